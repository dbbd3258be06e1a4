// The window's construction: its components, the command table with the menus, tool bars and
// keys made from it, the status bar and the dialogs.

#include "app/MainUnit.h"

#include "app/FindDialog.h"
#include "app/OpenWindows.h"
#include "app/ReplaceDialog.h"
#include "app/RecoveryKeeper.h"
#include "app/StatusPanel.h"
#include "app/StatusRow.h"
#include "app/ToolTipTiming.h"
#include "document/DocumentCodec.h"
#include "document/RecoveryCopy.h"
#include "document/Settings.h"
#include "editor/EditArea.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>
#include <QSizeGrip>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

using zelvar::Encoding;

namespace {

// A command of the window: caption, hint ("short|long", or one text for both), key and picture,
// written once in the table of createActions; menus, tool bars and tooltips are made from them.
// A command without a handler of its own opens a submenu, or stands in an empty one.
struct ActionSpec {
    // A pointer to member, not to an action: the table is shared by every window, and
    // createActions follows the pointer into the window it is building.
    QAction *TMainForm::*action;
    const char *objectName;
    const char *caption;
    const char *hint;
    const char *key; // more than one: "first; second", the first shown
    const char *picture;
    // The window comes in as an argument because the table's lambdas capture nothing; that is what
    // lets them convert to a plain function pointer.
    void (*execute)(TMainForm &);
};

// Key names in the order Shift+, Ctrl+, Alt+, then the key.
QString keyText(const QKeySequence &key)
{
    // An empty sequence has no first combination to read. Of a sequence with several strokes, only
    // the first would be written.
    if (key.isEmpty())
        return {};
    const QKeyCombination combination = key[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QString text;
    if (modifiers & Qt::ShiftModifier)
        text += QStringLiteral("Shift+");
    if (modifiers & Qt::ControlModifier)
        text += QStringLiteral("Ctrl+");
    if (modifiers & Qt::AltModifier)
        text += QStringLiteral("Alt+");
    // The key is turned into text without its modifiers, which are already written above in this
    // function's order. Ctrl+Shift+E so becomes "Shift+Ctrl+E", and Ctrl with the plus key becomes
    // "Ctrl++".
    return text + QKeySequence(combination.key()).toString(QKeySequence::PortableText);
}

// The open dialog's filters; the names are shown as written, the patterns after them are the
// ones the dialog applies.
const char *const fileFilters[] = {
    "すべてのファイル (*)",
    "C言語系ソースファイル(*.c,*.cpp,*.h,*.hpp) (*.c *.cpp *.h *.hpp)",
    "CGI/Perl系ソースファイル(*.pl,*.cgi) (*.pl *.cgi)",
    "CGI/Ruby系ソースファイル(*.ruby,*.cgi) (*.ruby *.cgi)",
    "Web系スクリプトソースファイル(*.js,*.vbs) (*.js *.vbs)",
    "テキストファイル(*.txt) (*.txt)",
};

} // namespace

// The order matters. The editor comes first because createActions and createMenus hand it keys and
// a popup menu; the menus and bars need the actions; and the signals are connected once the panels
// and actions exist, since their handlers write to both. A handler connected earlier could meet a
// member that is still null.
TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent), m_messageBoxes(this)
{
    // Registers the compiled-in resources explicitly, as Qt requires when they are linked in from
    // a static library. The ":/icons" paths used here and in createActions are found only once
    // this is done.
    Q_INIT_RESOURCE(resources);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Zelvar"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app-icon.svg")));
    resize(DesignSize);

    MainEdit = new EditArea(this);
    MainEdit->setObjectName(QStringLiteral("MainEdit"));
    // This text goes in before any of the editor's signals is connected, so no handler of the
    // window hears of it.
    MainEdit->setPlainText(QStringLiteral("abc = def;\ncde = fgh;\nijk = lmn;"));
    setCentralWidget(MainEdit);

    createActions();
    createMenus();
    createToolBars();
    createStatusBar();
    createDialogs();

    ProgramFolder = QCoreApplication::applicationDirPath();
    OpenDocument = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    connect(MainEdit, &EditArea::OnSelectionChange, this, &TMainForm::MainEditSelectionChange);
    // A file dropped on the window or on the editing area opens; dropped text goes in as text.
    setAcceptDrops(true);
    // A dropped file does not come through an action, so it gets its own runCommand: an error
    // while opening it ends in the error box instead of escaping into Qt's event handling.
    connect(MainEdit, &EditArea::FileDropped, this,
            [this](const QString &path) { runCommand([this, path] { OpenFromDesktop(path); }); });
    connect(MainEdit, &QPlainTextEdit::undoAvailable, this, &TMainForm::UpdateActions);
    connect(MainEdit, &EditArea::ModifiedChanged, this, &TMainForm::UpdateTitle);
    connect(MainEdit, &EditArea::FillProgress, this, &TMainForm::MainEditFillProgress);
    connect(MainEdit, &EditArea::FillFinished, this, &TMainForm::MainEditFillFinished);
    connect(&m_disk, &DiskWatch::settled, this, &TMainForm::LookAtDisk);
    connect(MainEdit, &EditArea::ZoomChanged, this, &TMainForm::UpdateActions);
    // The signal belongs to the application, so focus moving to a dialog or another window arrives
    // here too. followFocus then records a widget that is not MainEdit, and UpdateActions disables
    // the editing commands; when focus returns they are enabled again as the text and selection
    // allow.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { followFocus(now); });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TMainForm::readClipboardState);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TMainForm::commitData);
    connect(MainEdit, &EditArea::TextEdited, this, [this] { m_closing.apply(ClosingState::Request::TextEdited); });
    // The session manager's Die comes as the application's Quit.
    qApp->installEventFilter(this);
    // The clipboard signals only changes, so what it already holds at the start has to be read
    // once by hand. This also runs UpdateActions, which touches nearly every action and therefore
    // needs createActions to have run.
    readClipboardState();
    RecoveryFolder = recovery::defaultFolder();
    SettingsFile = defaultSettingsFile();

    openwindows::add(this);
    // The place is given as a function rather than as two strings: each call reads RecoveryFolder
    // and FileName as they are at that moment, so a later save under another name or a replaced
    // folder is taken into account.
    m_recoveryKeeper = new RecoveryKeeper(
        *MainEdit, [this] { return RecoveryKeeper::Place{RecoveryFolder, FileName}; }, this);
    // A recovery copy that fails is reported in panel 0, with the detail in its tooltip, and not
    // in a message box, which would interrupt the typing.
    connect(m_recoveryKeeper, &RecoveryKeeper::failed, this, [this](const QString &summary, const QString &error) {
        StatusPanels[0]->setText(summary);
        StatusPanels[0]->setToolTip(error);
    });

    // The document starts unnamed and unmodified.
    FileName.clear();
    MainEdit->SetModified(false);
    SaveSucceeded = false;
    UpdateActions();
}

TMainForm::~TMainForm()
{
    openwindows::remove(this);
    // The children go after this body has run; focus leaving them must not reach UpdateActions.
    disconnect(qApp, nullptr, this, nullptr);
    // The clipboard is a sender of its own and outlives the window, so the disconnect from qApp
    // does not cover it.
    disconnect(QApplication::clipboard(), nullptr, this, nullptr);
}

// Turns each table row into one QAction owned by the window, with its texts, keys, icon and
// handler, and stores it in the member the row names. The other create methods only arrange these
// actions, so a new command needs its member in the class and a row here before a menu or bar can
// hold it.
void TMainForm::createActions()
{
    // Built once and shared by all windows. That works because a row holds only literals, member
    // pointers and functions without captures, and so nothing of one particular window.
    static const ActionSpec actionTable[] = {
        {&TMainForm::ActionNew, "ActionNew", "新規(&N)", "現在編集中の内容をクリアします。", "Ctrl+N", "new",
         [](TMainForm &f) { f.ActionNewExecute(); }},
        {&TMainForm::ActionOpen, "ActionOpen", "ファイルを開く(&O)...", "ファイルを開きます。", "Ctrl+O", "open",
         [](TMainForm &f) { f.ActionOpenExecute(); }},
        {&TMainForm::ActionSave, "ActionSave", "ファイルに保存(&S)", "現在編集中の内容をファイルに保存します。", "Ctrl+S", "save",
         [](TMainForm &f) { f.ActionSaveExecute(); }},
        {&TMainForm::ActionSaveAs, "ActionSaveAs", "名前を付けて保存(&A)...", "現在編集中の内容に名前を付けて保存します。",
         "Ctrl+Alt+S; Ctrl+Shift+S", "save-as", [](TMainForm &f) { f.ActionSaveAsExecute(); }},
        {&TMainForm::ActionReopen, "ActionReopen", "文字コードを指定して開き直す(&R)",
         "現在のファイルを、指定した文字コードで読み込み直します。", "", "", nullptr},
        {&TMainForm::ActionReopenShiftJis, "ActionReopenShiftJis", "Shift-JIS(&S)",
         "現在のファイルを Shift-JIS として読み込み直します。", "", "",
         [](TMainForm &f) { f.ReopenInEncoding(Encoding::ShiftJis); }},
        {&TMainForm::ActionReopenUtf8, "ActionReopenUtf8", "UTF-8(&U)", "現在のファイルを UTF-8 として読み込み直します。", "", "",
         [](TMainForm &f) { f.ReopenInEncoding(Encoding::Utf8); }},
        {&TMainForm::ActionReopenUtf16Le, "ActionReopenUtf16Le", "UTF-16LE(&L)",
         "現在のファイルを UTF-16 (リトルエンディアン) として読み込み直します。", "", "",
         [](TMainForm &f) { f.ReopenInEncoding(Encoding::Utf16Le); }},
        {&TMainForm::ActionReopenUtf16Be, "ActionReopenUtf16Be", "UTF-16BE(&G)",
         "現在のファイルを UTF-16 (ビッグエンディアン) として読み込み直します。", "", "",
         [](TMainForm &f) { f.ReopenInEncoding(Encoding::Utf16Be); }},
        {&TMainForm::ActionReopenEucJp, "ActionReopenEucJp", "EUC-JP(&E)", "現在のファイルを EUC-JP として読み込み直します。", "", "",
         [](TMainForm &f) { f.ReopenInEncoding(Encoding::EucJp); }},
        {&TMainForm::ActionReopenIso2022Jp, "ActionReopenIso2022Jp", "ISO-2022-JP(&J)",
         "現在のファイルを ISO-2022-JP として読み込み直します。", "", "",
         [](TMainForm &f) { f.ReopenInEncoding(Encoding::Iso2022Jp); }},
        {&TMainForm::ActionSaveEncoding, "ActionSaveEncoding", "保存する文字コード(&E)",
         "次に保存するときの文字コードを選びます。", "", "", nullptr},
        {&TMainForm::ActionSaveShiftJis, "ActionSaveShiftJis", "Shift-JIS(&S)", "Shift-JIS で保存します。", "", "",
         [](TMainForm &f) { f.ChooseSaveEncoding(Encoding::ShiftJis); }},
        {&TMainForm::ActionSaveUtf8, "ActionSaveUtf8", "UTF-8(&U)", "UTF-8 で保存します（BOM なし）。", "", "",
         [](TMainForm &f) { f.ChooseSaveEncoding(Encoding::Utf8); }},
        {&TMainForm::ActionSaveUtf8Bom, "ActionSaveUtf8Bom", "UTF-8 (BOM)(&B)", "UTF-8 で、先頭に BOM を付けて保存します。", "",
         "", [](TMainForm &f) { f.ChooseSaveEncoding(Encoding::Utf8Bom); }},
        {&TMainForm::ActionSaveUtf16LeBom, "ActionSaveUtf16LeBom", "UTF-16LE (BOM)(&L)",
         "UTF-16 (リトルエンディアン) で、先頭に BOM を付けて保存します。", "", "",
         [](TMainForm &f) { f.ChooseSaveEncoding(Encoding::Utf16LeBom); }},
        {&TMainForm::ActionSaveUtf16Le, "ActionSaveUtf16Le", "UTF-16LE", "UTF-16 (リトルエンディアン) で保存します（BOM なし）。", "",
         "", [](TMainForm &f) { f.ChooseSaveEncoding(Encoding::Utf16Le); }},
        {&TMainForm::ActionSaveUtf16BeBom, "ActionSaveUtf16BeBom", "UTF-16BE (BOM)(&G)",
         "UTF-16 (ビッグエンディアン) で、先頭に BOM を付けて保存します。", "", "",
         [](TMainForm &f) { f.ChooseSaveEncoding(Encoding::Utf16BeBom); }},
        {&TMainForm::ActionSaveUtf16Be, "ActionSaveUtf16Be", "UTF-16BE", "UTF-16 (ビッグエンディアン) で保存します（BOM なし）。", "",
         "", [](TMainForm &f) { f.ChooseSaveEncoding(Encoding::Utf16Be); }},
        {&TMainForm::ActionSaveEucJp, "ActionSaveEucJp", "EUC-JP(&E)", "EUC-JP で保存します。", "", "",
         [](TMainForm &f) { f.ChooseSaveEncoding(Encoding::EucJp); }},
        {&TMainForm::ActionSaveIso2022Jp, "ActionSaveIso2022Jp", "ISO-2022-JP(&J)", "ISO-2022-JP で保存します。", "", "",
         [](TMainForm &f) { f.ChooseSaveEncoding(Encoding::Iso2022Jp); }},
        {&TMainForm::ActionLineBreak, "ActionLineBreak", "改行コード(&L)", "すべての行の改行コードを選びます。", "", "", nullptr},
        {&TMainForm::ActionBreakCrLf, "ActionBreakCrLf", "CR+LF (Windows)(&W)", "すべての行の改行を CR+LF にします。", "", "",
         [](TMainForm &f) { f.ChooseLineBreak(textlines::LineBreak::CrLf); }},
        {&TMainForm::ActionBreakLf, "ActionBreakLf", "LF (Linux、macOS)(&L)", "すべての行の改行を LF にします。", "", "",
         [](TMainForm &f) { f.ChooseLineBreak(textlines::LineBreak::Lf); }},
        {&TMainForm::ActionBreakCr, "ActionBreakCr", "CR (古い Mac)(&C)", "すべての行の改行を CR にします。", "", "",
         [](TMainForm &f) { f.ChooseLineBreak(textlines::LineBreak::Cr); }},
        {&TMainForm::ActionCopytoClipboard, "ActionCopytoClipboard", "全体をクリップボードへコピー(&C)",
         "現在編集中の内容をクリップボードに一括コピーします。", "Ctrl+B", "copy-all",
         [](TMainForm &f) { f.ActionCopytoClipboardExecute(); }},
        {&TMainForm::ActionRecent, "ActionRecent", "最近使ったファイル(&F)", "最近開いたり保存したりしたファイルを開きます。", "",
         "", nullptr},
        {&TMainForm::ActionRecentNone, "ActionRecentNone", "(なし)", "最近使ったファイルはありません。", "", "", nullptr},
        {&TMainForm::FileExit1, "FileExit1", "終了(&X)", "終了|アプリケーションを終了する", "Ctrl+Q", "exit",
         [](TMainForm &f) { f.CloseAllAfterGuard(); }},
        {&TMainForm::EditUndo1, "EditUndo1", "元に戻す(&U)", "元に戻す|直前の変更を元に戻す", "Ctrl+Z", "undo",
         [](TMainForm &f) { f.MainEdit->undo(); }},
        {&TMainForm::EditCut1, "EditCut1", "切り取り(&T)", "切り取り|選択部分を切り取り、クリップボードに送る", "Ctrl+X", "cut",
         [](TMainForm &f) { f.MainEdit->CutToClipboard(); }},
        {&TMainForm::EditCopy1, "EditCopy1", "コピー(&C)", "コピー|選択部分をコピーし、クリップボードに送る", "Ctrl+C", "copy",
         [](TMainForm &f) { f.MainEdit->copy(); }},
        {&TMainForm::EditPaste1, "EditPaste1", "貼り付け(&P)", "貼り付け|クリップボードの内容を貼り付ける", "Ctrl+V", "paste",
         [](TMainForm &f) { f.MainEdit->paste(); }},
        {&TMainForm::EditDelete1, "EditDelete1", "削除(&D)", "削除|選択部分を削除する", "", "delete",
         [](TMainForm &f) { f.MainEdit->ClearSelection(); }},
        {&TMainForm::EditSelectAll1, "EditSelectAll1", "すべてを選択(&A)", "すべてを選択|ドキュメント全体を選択する", "Ctrl+A", "",
         [](TMainForm &f) { f.MainEdit->selectAll(); }},
        {&TMainForm::SearchFind1, "SearchFind1", "検索(&F)...", "検索|指定された文字列を検索する", "Ctrl+F", "find",
         [](TMainForm &f) { f.FindDialogBox->present(); }},
        {&TMainForm::SearchFindNext, "SearchFindNext", "次を検索(&N)", "次を検索|前回の検索文字列を下へ検索する", "F3", "",
         [](TMainForm &f) { f.findNext(true); }},
        {&TMainForm::SearchFindPrevious, "SearchFindPrevious", "前を検索(&P)", "前を検索|前回の検索文字列を上へ検索する", "Shift+F3",
         "", [](TMainForm &f) { f.findNext(false); }},
        {&TMainForm::SearchGoToLine, "SearchGoToLine", "行へ移動(&G)...", "行へ移動|指定した行へカーソルを移動する", "Ctrl+G", "",
         [](TMainForm &f) { f.askGoToLine(); }},
        {&TMainForm::ActionReplace, "ActionReplace", "置換(&R)...", "置換|指定された文字列を別の文字列に置き換える", "Ctrl+H", "",
         [](TMainForm &f) { f.ReplaceDialogBox->present(); }},
        {&TMainForm::ViewLineNumbers, "ViewLineNumbers", "行番号(&L)", "行番号|行の左に行番号を表示する", "", "",
         [](TMainForm &f) { f.setLineNumbersShown(f.ViewLineNumbers->isChecked()); }},
        {&TMainForm::ViewWrap, "ViewWrap", "折り返し(&W)", "折り返し|長い行をウィンドウの幅で折り返して表示する", "", "",
         [](TMainForm &f) { f.setWrapped(f.ViewWrap->isChecked()); }},
        // Ctrl+= too, for keyboards where + needs Shift.
        {&TMainForm::ViewZoomIn, "ViewZoomIn", "拡大(&I)", "拡大|文字を大きく表示する", "Ctrl++; Ctrl+=", "",
         [](TMainForm &f) { f.setZoom(f.zoom() + 1); }},
        {&TMainForm::ViewZoomOut, "ViewZoomOut", "縮小(&O)", "縮小|文字を小さく表示する", "Ctrl+-", "",
         [](TMainForm &f) { f.setZoom(f.zoom() - 1); }},
        {&TMainForm::ViewZoomReset, "ViewZoomReset", "元のサイズ(&R)", "元のサイズ|文字を元の大きさで表示する", "Ctrl+0", "",
         [](TMainForm &f) { f.setZoom(0); }},
        {&TMainForm::ActionZelvar, "ActionZelvar", "イコール両辺置換", "イコール記号の右辺と左辺を入れ替えます。", "Ctrl+E", "zelvar",
         [](TMainForm &f) { f.ActionZelvarExecute(); }},
        {&TMainForm::ActionZelvarSelection, "ActionZelvarSelection", "選択範囲の両辺置換(&S)",
         "選択範囲にかかる行だけ、イコール記号の右辺と左辺を入れ替えます。", "Ctrl+Shift+E", "",
         [](TMainForm &f) { f.ActionZelvarSelectionExecute(); }},
        {&TMainForm::ActionHelp, "ActionHelp", "ヘルプ(&H)", "このソフトウェアの使用方法を表示します。", "F1", "help",
         [](TMainForm &f) { f.ActionHelpExecute(); }},
        {&TMainForm::ActionVerInfo, "ActionVerInfo", "バージョン情報(&V)", "バージョン情報を表示します。", "Ctrl+Alt+V", "",
         [](TMainForm &f) { f.ActionVerInfoExecute(); }},
        {&TMainForm::ActionReloadFromDisk, "ActionReloadFromDisk", "読み直す",
         "ファイルを読み直します。この文書で編集した内容は失われます。", "", "", [](TMainForm &f) { f.ActionReloadFromDiskExecute(); }},
        {&TMainForm::ActionCloseDiskNotice, "ActionCloseDiskNotice", "閉じる", "このお知らせを閉じます。", "", "",
         [](TMainForm &f) { f.HideDiskNotice(); }},
    };

    QList<QKeySequence> keys;
    for (const ActionSpec &entry : actionTable) {
        auto *action = new QAction(QString::fromUtf8(entry.caption), this);
        action->setObjectName(QString::fromUtf8(entry.objectName));
        const QString hint = QString::fromUtf8(entry.hint);
        // The part before the bar is the short hint: "終了|アプリケーションを終了する" gives "終了" for the tooltip
        // and the rest for the status panel. A hint without a bar comes back whole.
        const QString shortHint = hint.section(u'|', 0, 0);
        // The test for the bar is needed because section 1 of a text without one is empty, and the
        // command would then have no long hint.
        const QString longHint = hint.contains(u'|') ? hint.section(u'|', 1) : hint;
        // The list splits at "; ", so "Ctrl++; Ctrl+=" gives two sequences and both run the
        // command. Keep the space after the semicolon when adding a key.
        const QList<QKeySequence> entryKeys = QKeySequence::listFromString(QString::fromUtf8(entry.key));
        // value(0) gives an empty sequence where the row names no key, and the tooltip below then
        // leaves out the brackets.
        const QKeySequence key = entryKeys.value(0);
        action->setShortcuts(entryKeys);
        // With a key the tooltip reads, for example, "切り取り (Ctrl+X)"; of several keys only the
        // first is named.
        action->setToolTip(key.isEmpty() ? shortHint : shortHint + u' ' + u'(' + keyText(key) + u')');
        // The status tip reaches panel 0 by way of TMainForm::event, which catches the StatusTip
        // event before QMainWindow can show it.
        action->setStatusTip(longHint);
        // Tests for an empty string, not for a null pointer: rows without an icon hold "", so a
        // row must not use nullptr here.
        if (*entry.picture)
            action->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromUtf8(entry.picture))));
        // A command without a handler of its own opens a submenu, or stands in an empty one.
        if (const auto execute = entry.execute)
            connect(action, &QAction::triggered, this,
                    [this, execute] { runCommand([this, execute] { execute(*this); }); });
        // A shortcut works only while its action belongs to some widget. Adding each action to the
        // window itself keeps its keys working whichever menu or bar holds it, or none.
        addAction(action);
        keys.append(entryKeys);
        this->*entry.action = action;
    }
    // The editor gets every key of the table, second choices included. QPlainTextEdit claims some
    // editing keys for itself before a shortcut sees them, so it has to be told which ones belong
    // to commands.
    MainEdit->setCommandKeys(keys);
}

void TMainForm::createMenus()
{
    // Adds the actions in order, a null standing for a separator. The parameter type is spelled
    // out, so a plain nullptr in the lists below converts by itself.
    auto fill = [this](QMenu *menu, std::initializer_list<QAction *> actions) {
        for (QAction *action : actions) {
            if (action)
                menu->addAction(action);
            else
                menu->addSeparator();
        }
        // The enabled states are worked out afresh each time the menu is about to show, so it
        // opens with what holds at that moment.
        connect(menu, &QMenu::aboutToShow, this, &TMainForm::UpdateActions);
    };

    QMenu *file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    file->setObjectName(QStringLiteral("MenuFile"));
    fill(file, {ActionNew, ActionOpen, ActionSave, ActionSaveAs, nullptr, ActionReopen, ActionSaveEncoding, ActionLineBreak, nullptr,
                ActionCopytoClipboard, nullptr, ActionRecent, nullptr, FileExit1});
    // Gives their submenus to actions that already stand in the file menu. The menu holds the same
    // QAction objects, so a submenu set afterwards still appears there.
    createEncodingMenus();
    // The recent files are numbered as the list stands when the menu shows.
    auto *recent = new QMenu(this);
    recent->setObjectName(ActionRecent->objectName() + QStringLiteral("Menu"));
    ActionRecent->setMenu(recent);
    // It stands for an empty list and has nothing to run. UpdateActions leaves it alone, so it is
    // not enabled again there.
    ActionRecentNone->setEnabled(false);
    connect(recent, &QMenu::aboutToShow, this, &TMainForm::FillRecentMenu);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    edit->setObjectName(QStringLiteral("MenuEdit"));
    fill(edit, {EditUndo1, nullptr, EditCut1, EditCopy1, EditPaste1, EditDelete1, nullptr, EditSelectAll1});

    QMenu *search = menuBar()->addMenu(QStringLiteral("検索(&S)"));
    search->setObjectName(QStringLiteral("MenuSearch"));
    fill(search, {SearchFind1, SearchFindNext, SearchFindPrevious, ActionReplace, nullptr, SearchGoToLine});

    QMenu *view = menuBar()->addMenu(QStringLiteral("表示(&V)"));
    view->setObjectName(QStringLiteral("MenuView"));
    fill(view, {ViewLineNumbers, ViewWrap, nullptr, ViewZoomIn, ViewZoomOut, ViewZoomReset});
    // A click flips a checkable action before triggered is emitted, which is why the handlers in
    // the table can read isChecked as the wanted new state. The setters call setChecked in turn;
    // that emits toggled but not triggered, so the handler does not run again.
    for (QAction *toggle : {ViewLineNumbers, ViewWrap})
        toggle->setCheckable(true);

    // The swap item takes Z as its access key in this menu; its key stays with the command.
    QMenu *work = menuBar()->addMenu(QStringLiteral("処理(&W)"));
    work->setObjectName(QStringLiteral("MenuWork"));
    // A second action, because the access key belongs to this menu only. The text after the tab is
    // merely drawn in the shortcut column, as in "イコール両辺置換(&Z)" followed by Ctrl+E. Giving this
    // action the real shortcut as well would make the key ambiguous, and Qt would then trigger
    // neither action.
    auto *workZelvar = new QAction(ActionZelvar->icon(), ActionZelvar->text() + QStringLiteral("(&Z)\t")
                                       + ActionZelvar->shortcut().toString(QKeySequence::NativeText), work);
    workZelvar->setObjectName(QStringLiteral("MenuWorkZelvar"));
    workZelvar->setStatusTip(ActionZelvar->statusTip());
    // Passing the click on to the command's own trigger keeps a single path through runCommand;
    // the item needs no handler of its own.
    connect(workZelvar, &QAction::triggered, ActionZelvar, &QAction::trigger);
    // UpdateActions knows only ActionZelvar, so the menu item copies its state. Both start
    // enabled, and from then on each change is passed on.
    connect(ActionZelvar, &QAction::enabledChanged, workZelvar, &QAction::setEnabled);
    fill(work, {workZelvar, ActionZelvarSelection});

    QMenu *help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->setObjectName(QStringLiteral("MenuHelp"));
    fill(help, {ActionHelp, ActionVerInfo});

    // F10 opens the first menu, as in other programs of the desktop; Alt alone goes to the bar.
    auto *toMenuBar = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(toMenuBar, &QShortcut::activated, this, [this, file] {
        menuBar()->setActiveAction(file->menuAction());
        // Marks the first item so that the arrow keys and Enter work at once. constFirst needs a
        // menu that is not empty, which holds because the file menu was filled above.
        file->setActiveAction(file->actions().constFirst());
    });

    // The editor's context menu holds the same action objects as the edit menu, so captions, keys
    // and enabled states cannot differ between the two.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    fill(PopupMenu, {EditUndo1, nullptr, EditCut1, EditCopy1, EditPaste1, EditDelete1, nullptr, EditSelectAll1});
    MainEdit->setPopupMenu(PopupMenu);
}

void TMainForm::createEncodingMenus()
{
    // Makes a plain submenu and names it after its command, for example "ActionReopenMenu". The
    // reopen items stay uncheckable, being one-time commands rather than a state of the document.
    auto submenu = [this](QAction *command, std::initializer_list<QAction *> items) {
        auto *menu = new QMenu(this);
        menu->setObjectName(command->objectName() + QStringLiteral("Menu"));
        for (QAction *item : items)
            menu->addAction(item);
        command->setMenu(menu);
    };
    submenu(ActionReopen, {ActionReopenShiftJis, ActionReopenUtf8, ActionReopenUtf16Le, ActionReopenUtf16Be,
                           ActionReopenEucJp, ActionReopenIso2022Jp});
    // The save encodings show which one the document has.
    auto *saveMenu = new QMenu(this);
    saveMenu->setObjectName(ActionSaveEncoding->objectName() + QStringLiteral("Menu"));
    ActionSaveEncoding->setMenu(saveMenu);
    // A QActionGroup is exclusive by default: checking one encoding unchecks the one before, and a
    // click on the checked one leaves it checked.
    auto *choices = new QActionGroup(this);
    // The menu takes its order from saveEncodingChoices, so an encoding added to that list appears
    // here without further changes.
    for (const auto &[encoding, choice] : saveEncodingChoices()) {
        saveMenu->addAction(choice);
        choice->setCheckable(true);
        choices->addAction(choice);
    }
    // The breaks show the document's, and none where its lines mix breaks.
    submenu(ActionLineBreak, {ActionBreakCrLf, ActionBreakLf, ActionBreakCr});
    auto *breaks = new QActionGroup(this);
    // ExclusiveOptional allows at most one checked item and also none, which a text with mixed
    // breaks needs. Unlike in the group above, a click on the checked item unchecks it.
    breaks->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction *choice : {ActionBreakCrLf, ActionBreakLf, ActionBreakCr}) {
        choice->setCheckable(true);
        breaks->addAction(choice);
    }
}

void TMainForm::createToolBars()
{
    ToolBarMain = addToolBar(QStringLiteral("ToolBarMain"));
    ToolBarMain->setObjectName(QStringLiteral("ToolBarMain"));
    ToolBarMain->setMovable(false);
    ToolBarMain->setIconSize(QSize(16, 16));
    ToolBarMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The casts are needed because the loop deduces its list from the items, and a bare nullptr
    // has another type than QAction *. As in the menus, a null becomes a separator.
    for (QAction *action : {ActionNew, ActionOpen, ActionSave, ActionSaveAs, static_cast<QAction *>(nullptr), EditCut1,
                            EditCopy1, EditPaste1, EditUndo1, static_cast<QAction *>(nullptr), ActionCopytoClipboard}) {
        if (action)
            ToolBarMain->addAction(action);
        else
            ToolBarMain->addSeparator();
    }

    PanelWorkBar = addToolBar(QStringLiteral("PanelWorkBar"));
    PanelWorkBar->setObjectName(QStringLiteral("PanelWorkBar"));
    PanelWorkBar->setMovable(false);
    // Made by hand and not by addAction, so that it can have a fixed size and its text beside the
    // icon while the main bar shows icons only.
    BtnZelvar = new QToolButton(PanelWorkBar);
    BtnZelvar->setObjectName(QStringLiteral("BtnZelvar"));
    // The default action supplies the caption, icon, tooltip and enabled state and is triggered by
    // a click, so UpdateActions governs this button without knowing it.
    BtnZelvar->setDefaultAction(ActionZelvar);
    BtnZelvar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BtnZelvar->setAutoRaise(true);
    BtnZelvar->setIconSize(QSize(16, 16));
    BtnZelvar->setFixedSize(125, 22);
    PanelWorkBar->addWidget(BtnZelvar);

    // The disk notice stands on a row of its own under the bars, shown only while it has news.
    addToolBarBreak();
    DiskNoticeBar = addToolBar(QStringLiteral("DiskNoticeBar"));
    DiskNoticeBar->setObjectName(QStringLiteral("DiskNoticeBar"));
    DiskNoticeBar->setMovable(false);
    // Its text takes the width the buttons leave, cut where the window is narrower, so that the
    // buttons always show and the window needs no more width.
    auto *notice = new QWidget(DiskNoticeBar);
    notice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *noticeLayout = new QHBoxLayout(notice);
    noticeLayout->setContentsMargins(4, 0, 0, 0);
    DiskNoticeText = new QLabel(notice);
    DiskNoticeText->setObjectName(QStringLiteral("DiskNoticeText"));
    // Ignored makes the layout disregard the length of the text, even for the minimum width. The
    // stretch of 1 given below then hands the label whatever the buttons leave over.
    DiskNoticeText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    noticeLayout->addWidget(DiskNoticeText, 1);
    for (QAction *action : {ActionReloadFromDisk, ActionCloseDiskNotice}) {
        // These buttons stand in the layout of the notice widget and not on the bar as actions, so
        // the bar does not hide them when their action is hidden; the connection below does that.
        auto *button = new QToolButton(notice);
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        // A button shows only while its command does (reading again is no choice where the file went).
        connect(action, &QAction::visibleChanged, button, [button, action] { button->setVisible(action->isVisible()); });
        noticeLayout->addWidget(button);
    }
    DiskNoticeBar->addWidget(notice);
    DiskNoticeBar->hide();

    // The bar itself made these buttons when the actions were added, so they can be collected only
    // after it is filled. BtnZelvar stands on the other bar and is treated separately.
    for (QToolButton *button : ToolBarMain->findChildren<QToolButton *>())
        ToolTipTiming::keepBrief(button);
    ToolTipTiming::keepBrief(BtnZelvar);
}

void TMainForm::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    // The panels abut in one row of their own, so that no gap of the bar's comes between them:
    // panel 0 takes what the others leave, panels 1 and 2 keep at least their widths and always
    // their whole texts, and panel 3, the last, holds the size grip.
    bar->setSizeGripEnabled(false);
    auto *row = new StatusRow(bar);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Indexed like StatusPanels, one entry per panel; a panel added to the array needs its width
    // here too.
    const int widths[] = {0, 100, 125, 32};
    for (size_t i = 0; i < StatusPanels.size(); ++i) {
        auto *panel = new StatusPanel(widths[i], i > 0, row);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (i == 1 || i == 2)
            panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        StatusPanels[i] = panel;
    }
    // The width of panel 0 does not depend on its text, so a long hint or file message cannot push
    // the other panels aside or widen the window.
    StatusPanels[0]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusPanels[3]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The last panel gets a layout of its own to hold the grip in its lower right corner. The
    // bar's built-in grip is switched off above, so there is just this one.
    auto *endLayout = new QHBoxLayout(StatusPanels[3]);
    endLayout->setContentsMargins(0, 0, 0, 0);
    endLayout->addWidget(new QSizeGrip(StatusPanels[3]), 0, Qt::AlignRight | Qt::AlignBottom);
    // The document's encoding stands after panel 2, before the last panel, as wide as its longest
    // text so that a change of encoding moves no other panel.
    StatusPanelEncoding = new StatusPanel(0, true, row);
    StatusPanelEncoding->setObjectName(QStringLiteral("StatusPanelEncoding"));
    StatusPanelEncoding->setAlignment(Qt::AlignCenter);
    // The text must be set before the next line: sizeHint measures what the panel shows at that
    // moment, and the result becomes the minimum width. The line break panel below is measured the
    // same way with "CRLF".
    StatusPanelEncoding->setText(DocumentCodec(Encoding::Utf16LeBom).name());
    StatusPanelEncoding->setMinimumWidth(StatusPanelEncoding->sizeHint().width());
    StatusPanelBreak = new StatusPanel(0, true, row);
    StatusPanelBreak->setObjectName(QStringLiteral("StatusPanelBreak"));
    StatusPanelBreak->setAlignment(Qt::AlignCenter);
    StatusPanelBreak->setText(QStringLiteral("CRLF"));
    StatusPanelBreak->setMinimumWidth(StatusPanelBreak->sizeHint().width());
    for (size_t i = 0; i < StatusPanels.size(); ++i) {
        // Both extra panels go in just before the last one, so the row reads 0, 1, 2, encoding,
        // line break, 3, while the indexes of StatusPanels stay as they are.
        if (i == 3) {
            layout->addWidget(StatusPanelEncoding);
            layout->addWidget(StatusPanelBreak);
        }
        layout->addWidget(StatusPanels[i], i == 0 ? 1 : 0);
    }
    // A QStatusBar hides widgets added this way while it shows a temporary message. Status tips
    // would cause that, but TMainForm::event writes them to panel 0 and does not pass them on.
    bar->addWidget(row, 1);

    // Texts to start with; FormShow puts the welcome message in panel 0 at the first show.
    StatusPanels[0]->setText(QStringLiteral("for Automatic Help"));
    StatusPanels[1]->setText(QStringLiteral("12行 250桁"));
    StatusPanels[2]->setText(QStringLiteral("全 512行 2700文字"));
}

void TMainForm::createDialogs()
{
    FindDialogBox = new FindDialog(this);
    // findNext is called without a direction, so it uses the one chosen in the box, whereas the F3
    // and Shift+F3 commands pass their own.
    connect(FindDialogBox, &FindDialog::findNextRequested, this, [this] { runCommand([this] { findNext(); }); });
    ReplaceDialogBox = new ReplaceDialog(this);
    // A box the command shows gives the keyboard back to the main window when it closes: the
    // replace box takes it again, to go on from there.
    const auto fromReplaceBox = [this](void (TMainForm::*command)()) {
        return [this, command] {
            // runCommand catches the command's errors and returns, so the lines after it run after
            // an error box as well.
            runCommand([this, command] { (this->*command)(); });
            // The box may have been closed in the meantime, and a hidden one is left alone.
            if (ReplaceDialogBox->isVisible())
                ReplaceDialogBox->activateWindow();
        };
    };
    connect(ReplaceDialogBox, &ReplaceDialog::findNextRequested, this, fromReplaceBox(&TMainForm::ReplaceFindNext));
    connect(ReplaceDialogBox, &ReplaceDialog::replaceRequested, this, fromReplaceBox(&TMainForm::ReplaceExecute));
    connect(ReplaceDialogBox, &ReplaceDialog::replaceAllRequested, this, fromReplaceBox(&TMainForm::ReplaceAllExecute));
    // The open dialog starts on all files, the save dialog on text files; each then offers what
    // was last confirmed in it.
    m_openMemory = {QDir::currentPath(), {}, QString::fromUtf8(fileFilters[0])};
    // Index 5 is the text file filter, the last in fileFilters. The numbers are positions, so a
    // filter put in before it shifts this choice.
    m_saveMemory = {QDir::currentPath(), {}, QString::fromUtf8(fileFilters[5])};
}

QFileDialog *TMainForm::OpenDialog()
{
    if (!m_openDialog) {
        m_openDialog = new QFileDialog(this);
        m_openDialog->setObjectName(QStringLiteral("OpenDialog"));
        // Qt asks for the options to be set before the other properties. HideNameFilterDetails
        // drops the last pair of brackets from each filter, so "テキストファイル(*.txt) (*.txt)" shows as
        // "テキストファイル(*.txt)"; the native dialogs are not used.
        m_openDialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
        m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
        // AnyFile also accepts a name that no file has, so whoever uses the result cannot take it
        // for granted that the file exists.
        m_openDialog->setFileMode(QFileDialog::AnyFile);
        QStringList filters;
        for (const char *filter : fileFilters)
            filters.append(QString::fromUtf8(filter));
        m_openDialog->setNameFilters(filters);
    }
    return m_openDialog;
}

QFileDialog *TMainForm::SaveDialog()
{
    if (!m_saveDialog) {
        m_saveDialog = new QFileDialog(this);
        m_saveDialog->setObjectName(QStringLiteral("SaveDialog"));
        // With DontConfirmOverwrite the dialog returns the name of an existing file without a
        // question of its own.
        m_saveDialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails
                                 | QFileDialog::DontConfirmOverwrite);
        m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
        m_saveDialog->setFileMode(QFileDialog::AnyFile);
        // Added only to a name without a suffix: "memo" becomes "memo.txt", while "memo.c" stays
        // as typed.
        m_saveDialog->setDefaultSuffix(QStringLiteral("txt"));
        // Taking the list from the open dialog keeps the two the same. It also creates that dialog
        // if it does not exist yet, so a first save may make both.
        m_saveDialog->setNameFilters(OpenDialog()->nameFilters());
    }
    return m_saveDialog;
}
