#include "MainUnit.h"

#include "Cp932Codec.h"
#include "EditArea.h"
#include "FindDialog.h"
#include "SessionRequest.h"
#include "StatusPanel.h"
#include "SwapCommand.h"
#include "SwapRule.h"
#include "TextSearch.h"
#include "UserError.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCompleter>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QSessionManager>
#include <QShortcut>
#include <QSizeGrip>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <new>

namespace {

const QString VersionTitle = QStringLiteral("Quillon Zelvar   Ver 1.00");

// The commands of the window: caption, hint ("short|long", or one text for both), key and
// picture, written once; menus, tool bars and tooltips are made from them.
struct ActionSpec {
    QAction *TMainForm::*action;
    const char *objectName;
    const char *caption;
    const char *hint;
    const char *key;
    const char *picture;
    void (*execute)(TMainForm &);
};

const ActionSpec actionTable[] = {
    {&TMainForm::ActionNew, "ActionNew", "新規(&N)", "現在編集中の内容をクリアします。", "Ctrl+N", "new",
     [](TMainForm &f) { f.ActionNewExecute(); }},
    {&TMainForm::ActionOpen, "ActionOpen", "ファイルを開く(&O)...", "ファイルを開きます。", "Ctrl+O", "open",
     [](TMainForm &f) { f.ActionOpenExecute(); }},
    {&TMainForm::ActionSave, "ActionSave", "ファイルに保存(&S)", "現在編集中の内容をファイルに保存します。", "Ctrl+S", "save",
     [](TMainForm &f) { f.ActionSaveExecute(); }},
    {&TMainForm::ActionSaveAs, "ActionSaveAs", "名前を付けて保存(&A)...", "現在編集中の内容に名前を付けて保存します。",
     "Ctrl+Alt+S", "save-as", [](TMainForm &f) { f.ActionSaveAsExecute(); }},
    {&TMainForm::ActionCopytoClipboard, "ActionCopytoClipboard", "全体をクリップボードへコピー(&C)",
     "現在編集中の内容をクリップボードに一括コピーします。", "Ctrl+B", "copy-all",
     [](TMainForm &f) { f.ActionCopytoClipboardExecute(); }},
    {&TMainForm::FileExit1, "FileExit1", "終了(&X)", "終了|アプリケーションを終了する", "Ctrl+Q", "exit",
     [](TMainForm &f) { f.CloseAfterGuard(); }},
    {&TMainForm::EditUndo1, "EditUndo1", "元に戻す(&U)", "元に戻す|直前の変更を元に戻す", "Ctrl+Z", "undo",
     [](TMainForm &f) { f.MainEdit->undo(); }},
    {&TMainForm::EditCut1, "EditCut1", "切り取り(&T)", "切り取り|選択部分を切り取り、クリップボードに送る", "Ctrl+X", "cut",
     [](TMainForm &f) { f.MainEdit->cut(); }},
    {&TMainForm::EditCopy1, "EditCopy1", "コピー(&C)", "コピー|選択部分をコピーし、クリップボードに送る", "Ctrl+C", "copy",
     [](TMainForm &f) { f.MainEdit->copy(); }},
    {&TMainForm::EditPaste1, "EditPaste1", "貼り付け(&P)", "貼り付け|クリップボードの内容を貼り付ける", "Ctrl+V", "paste",
     [](TMainForm &f) { f.MainEdit->paste(); }},
    {&TMainForm::EditDelete1, "EditDelete1", "削除(&D)", "削除|選択部分を削除する", "", "delete",
     [](TMainForm &f) { f.MainEdit->textCursor().removeSelectedText(); }},
    {&TMainForm::EditSelectAll1, "EditSelectAll1", "すべてを選択(&A)", "すべてを選択|ドキュメント全体を選択する", "Ctrl+A", "",
     [](TMainForm &f) { f.MainEdit->selectAll(); }},
    {&TMainForm::SearchFind1, "SearchFind1", "検索(&F)...", "検索|指定された文字列を検索する", "Ctrl+F", "find",
     [](TMainForm &f) { f.FindDialogBox->present(); }},
    {&TMainForm::ActionZelvar, "ActionZelvar", "イコール両辺置換", "イコール記号の右辺と左辺を入れ替えます。", "Ctrl+E", "zelvar",
     [](TMainForm &f) { f.ActionZelvarExecute(); }},
    {&TMainForm::ActionHelp, "ActionHelp", "ヘルプ(&H)", "このソフトウェアの使用方法を表示します。", "F1", "help",
     [](TMainForm &f) { f.ActionHelpExecute(); }},
    {&TMainForm::ActionVerInfo, "ActionVerInfo", "バージョン情報(&V)", "バージョン情報を表示します。", "Ctrl+Alt+V", "",
     [](TMainForm &f) { f.ActionVerInfoExecute(); }},
};

// Key names in the order Shift+, Ctrl+, Alt+, then the key.
QString keyText(const QKeySequence &key)
{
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

// Everything after the last '/'.
QString fileNamePart(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The session manager's request as Qt hands it to the window.
class QtSessionRequest : public SessionRequest {
public:
    explicit QtSessionRequest(QSessionManager &manager) : m_manager(manager) {}
    bool allowsInteraction() override { return m_manager.allowsInteraction(); }
    void release() override { m_manager.release(); }
    void cancel() override { m_manager.cancel(); }

private:
    QSessionManager &m_manager;
};

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent), m_messageBoxes(this)
{
    Q_INIT_RESOURCE(resources);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Zelvar"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app-icon.svg")));
    resize(696, 480);

    MainEdit = new EditArea(this);
    MainEdit->setObjectName(QStringLiteral("MainEdit"));
    MainEdit->setPlainText(QStringLiteral("abc = def;\ncde = fgh;\nijk = lmn;"));
    setCentralWidget(MainEdit);

    createActions();
    createMenus();
    createToolBars();
    createStatusBar();
    createFindDialog();

    ProgramFolder = QCoreApplication::applicationDirPath();
    OpenDocument = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    connect(MainEdit, &EditArea::OnSelectionChange, this, &TMainForm::MainEditSelectionChange);
    connect(MainEdit, &QPlainTextEdit::undoAvailable, this, &TMainForm::UpdateActions);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { followFocus(now); });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TMainForm::readClipboardState);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TMainForm::commitData);
    connect(MainEdit->document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (removed || added)
            m_sessionAnswered = false;
    });
    // The session manager's Die comes as the application's Quit.
    qApp->installEventFilter(this);
    readClipboardState();
    RecoveryFolder = recovery::defaultFolder();

    // The document starts unnamed and unmodified. The open dialog starts on all files, the save
    // dialog on text files; each then offers what was last confirmed in it.
    FileName.clear();
    MainEdit->SetModified(false);
    m_openMemory = {QDir::currentPath(), {}, QString::fromUtf8(fileFilters[0])};
    m_saveMemory = {QDir::currentPath(), {}, QString::fromUtf8(fileFilters[5])};
    SaveSucceeded = false;
    UpdateActions();
}

TMainForm::~TMainForm()
{
    // The children go after this body has run; focus leaving them must not reach UpdateActions.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QApplication::clipboard(), nullptr, this, nullptr);
}

void TMainForm::createActions()
{
    QList<QKeySequence> keys;
    for (const ActionSpec &entry : actionTable) {
        auto *action = new QAction(QString::fromUtf8(entry.caption), this);
        action->setObjectName(QString::fromUtf8(entry.objectName));
        const QString hint = QString::fromUtf8(entry.hint);
        const QString shortHint = hint.section(u'|', 0, 0);
        const QString longHint = hint.contains(u'|') ? hint.section(u'|', 1) : hint;
        const QKeySequence key(QString::fromUtf8(entry.key));
        action->setShortcut(key);
        action->setToolTip(key.isEmpty() ? shortHint : shortHint + u' ' + u'(' + keyText(key) + u')');
        action->setStatusTip(longHint);
        if (*entry.picture)
            action->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromUtf8(entry.picture))));
        const auto execute = entry.execute;
        connect(action, &QAction::triggered, this, [this, execute] { runCommand([this, execute] { execute(*this); }); });
        addAction(action);
        if (!key.isEmpty())
            keys.append(key);
        this->*entry.action = action;
    }
    MainEdit->setCommandKeys(keys);
}

void TMainForm::createMenus()
{
    auto fill = [this](QMenu *menu, std::initializer_list<QAction *> actions) {
        for (QAction *action : actions) {
            if (action)
                menu->addAction(action);
            else
                menu->addSeparator();
        }
        connect(menu, &QMenu::aboutToShow, this, &TMainForm::UpdateActions);
    };

    QMenu *file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    file->setObjectName(QStringLiteral("MenuFile"));
    fill(file, {ActionNew, ActionOpen, ActionSave, ActionSaveAs, nullptr, ActionCopytoClipboard, nullptr, FileExit1});

    QMenu *edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    edit->setObjectName(QStringLiteral("MenuEdit"));
    fill(edit, {EditUndo1, nullptr, EditCut1, EditCopy1, EditPaste1, EditDelete1, nullptr, EditSelectAll1});

    // The swap item takes Z as its access key in this menu; its key stays with the command.
    QMenu *work = menuBar()->addMenu(QStringLiteral("処理(&W)"));
    work->setObjectName(QStringLiteral("MenuWork"));
    auto *workZelvar = new QAction(ActionZelvar->icon(), ActionZelvar->text() + QStringLiteral("(&Z)\t")
                                       + ActionZelvar->shortcut().toString(QKeySequence::NativeText), work);
    workZelvar->setObjectName(QStringLiteral("MenuWorkZelvar"));
    workZelvar->setStatusTip(ActionZelvar->statusTip());
    connect(workZelvar, &QAction::triggered, ActionZelvar, &QAction::trigger);
    fill(work, {workZelvar});

    QMenu *help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->setObjectName(QStringLiteral("MenuHelp"));
    fill(help, {ActionHelp, ActionVerInfo});

    // F10 opens the first menu, as in other programs of the desktop; Alt alone goes to the bar.
    auto *toMenuBar = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(toMenuBar, &QShortcut::activated, this, [this, file] {
        menuBar()->setActiveAction(file->menuAction());
        file->setActiveAction(file->actions().constFirst());
    });

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    fill(PopupMenu, {EditUndo1, nullptr, EditCut1, EditCopy1, EditPaste1, EditDelete1, nullptr, EditSelectAll1});
    MainEdit->setPopupMenu(PopupMenu);
}

void TMainForm::createToolBars()
{
    ToolBarMain = addToolBar(QStringLiteral("ToolBarMain"));
    ToolBarMain->setObjectName(QStringLiteral("ToolBarMain"));
    ToolBarMain->setMovable(false);
    ToolBarMain->setIconSize(QSize(16, 16));
    ToolBarMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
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
    BtnZelvar = new QToolButton(PanelWorkBar);
    BtnZelvar->setObjectName(QStringLiteral("BtnZelvar"));
    BtnZelvar->setDefaultAction(ActionZelvar);
    BtnZelvar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BtnZelvar->setAutoRaise(true);
    BtnZelvar->setIconSize(QSize(16, 16));
    BtnZelvar->setFixedSize(125, 22);
    PanelWorkBar->addWidget(BtnZelvar);

    // Tooltips stay 2.5 s.
    for (QToolButton *button : ToolBarMain->findChildren<QToolButton *>())
        button->installEventFilter(this);
    BtnZelvar->installEventFilter(this);
}

void TMainForm::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    // The panels abut in one row of their own, so that no gap of the bar's comes between them:
    // panel 0 takes what the others leave, panels 1 and 2 keep at least their widths and always
    // their whole texts, and panel 3 is the end piece that holds the size grip.
    bar->setSizeGripEnabled(false);
    auto *row = new QWidget(bar);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const int widths[] = {0, 100, 125, 32};
    for (size_t i = 0; i < StatusPanels.size(); ++i) {
        auto *panel = new StatusPanel(widths[i], i > 0, row);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (i == 1 || i == 2)
            panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        StatusPanels[i] = panel;
    }
    StatusPanels[0]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusPanels[3]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *endLayout = new QHBoxLayout(StatusPanels[3]);
    endLayout->setContentsMargins(0, 0, 0, 0);
    endLayout->addWidget(new QSizeGrip(StatusPanels[3]), 0, Qt::AlignRight | Qt::AlignBottom);
    for (size_t i = 0; i < StatusPanels.size(); ++i)
        layout->addWidget(StatusPanels[i], i == 0 ? 1 : 0);
    bar->addWidget(row, 1);

    StatusPanels[0]->setText(QStringLiteral("for Automatic Help"));
    StatusPanels[1]->setText(QStringLiteral("12行 250桁"));
    StatusPanels[2]->setText(QStringLiteral("全 512行 2700文字"));
}

void TMainForm::createFindDialog()
{
    FindDialogBox = new FindDialog(this);
    connect(FindDialogBox, &FindDialog::findNextRequested, this, [this] { runCommand([this] { findNext(); }); });
}

QFileDialog *TMainForm::OpenDialog()
{
    if (!m_openDialog) {
        m_openDialog = new QFileDialog(this);
        m_openDialog->setObjectName(QStringLiteral("OpenDialog"));
        m_openDialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
        m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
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
        m_saveDialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails
                                 | QFileDialog::DontConfirmOverwrite);
        m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
        m_saveDialog->setFileMode(QFileDialog::AnyFile);
        m_saveDialog->setDefaultSuffix(QStringLiteral("txt"));
        m_saveDialog->setNameFilters(OpenDialog()->nameFilters());
    }
    return m_saveDialog;
}

int TMainForm::MessageBox(const QString &text, const QString &caption, unsigned flags)
{
    return m_messageBoxes.show(text, caption, flags);
}

bool TMainForm::runCommand(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const UserError &error) {
        ShowErrorBox(error.message());
    } catch (const std::bad_alloc &) {
        // A text too large for the memory left: the command stops, the window stays.
        ShowErrorBox(QStringLiteral("メモリが不足しているため、処理を完了できませんでした"));
    } catch (const std::exception &error) {
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

void TMainForm::ShowErrorBox(const QString &message)
{
    MessageBox(errorBoxText(message), AppTitle, mb::Ok | mb::IconError);
}

// --- Swap command ---

bool TMainForm::SwapLineSides(int index)
{
    const QByteArray line = MainEdit->Lines()->Strings(index);
    std::string swapped;
    if (!zelvar::swapLineSides(std::string_view(line.constData(), size_t(line.size())), swapped))
        return false;
    // SetStrings reads the bytes before it returns: they need no copy of their own.
    MainEdit->Lines()->SetStrings(index, QByteArray::fromRawData(swapped.data(), qsizetype(swapped.size())));
    return true;
}

bool TMainForm::CheckTargetText()
{
    // The character '=' is the byte '=', which is no blank: a text holding one passes both
    // checks, and only other texts are encoded to be checked.
    if (!MainEdit->document()->find(QStringLiteral("=")).isNull())
        return true;
    const QByteArray text = MainEdit->Text();
    switch (zelvar::checkTarget(std::string_view(text.constData(), size_t(text.size())))) {
    case zelvar::TargetCheck::Blank:
        MessageBox(QString::fromUtf8(zelvar::swapText::blankMessage), QString::fromUtf8(zelvar::swapText::blankCaption),
                   mb::Ok | mb::IconInformation);
        return false;
    case zelvar::TargetCheck::NoEquals:
        MessageBox(QString::fromUtf8(zelvar::swapText::noEqualsMessage),
                   QString::fromUtf8(zelvar::swapText::noEqualsCaption), mb::Ok | mb::IconWarning);
        return false;
    case zelvar::TargetCheck::Ok:
        break;
    }
    return true;
}

void TMainForm::ActionZelvarExecute()
{
    if (!CheckTargetText())
        return;
    long long count = 0;
    {
        WaitCursor wait;
        EditArea::LineWrites oneEdit(*MainEdit);
        // SwapLineSides leaves a line without '=' alone, and a swapped line holds no break, so
        // the number of lines stays as it is.
        const int lines = MainEdit->Lines()->Count();
        for (int i = 0; i < lines; ++i) {
            if (SwapLineSides(i))
                ++count;
        }
    }
    MessageBox(QString::fromStdString(zelvar::swapResultMessage(count)), QString::fromUtf8(zelvar::swapText::doneCaption),
               mb::Ok | mb::IconInformation);
}

// --- Files and the unsaved-changes guard ---

bool TMainForm::CheckSaveModified()
{
    if (!MainEdit->Modified())
        return true;
    const QScopedValueRollback asking(m_asking, true);
    switch (MessageBox(QStringLiteral("変更内容がまだ保存されていません。保存しますか？"), QStringLiteral("保存確認"),
                       mb::YesNoCancel | mb::IconQuestion)) {
    case mb::IdYes:
        ActionSaveExecute();
        return SaveSucceeded;
    case mb::IdNo:
        return true;
    default:
        return false;
    }
}

void TMainForm::SetTitleName(const QString &name)
{
    setWindowTitle(name + QStringLiteral(" - ") + VersionTitle);
}

void TMainForm::OpenFile(const QString &path)
{
    WaitCursor wait;
    MainEdit->Lines()->LoadFromFile(path);
    FileName = path;
    MainEdit->SetModified(false);
}

void TMainForm::SaveFile(const QString &path)
{
    // A failed save is reported, and leaves the document, its name and the panels as they were.
    SaveSucceeded = false;
    runCommand([&] {
        WaitCursor wait;
        MainEdit->Lines()->SaveToFile(path);
        MainEdit->SetModified(false);
        SaveSucceeded = true;
        FileName = path;
        SetTitleName(fileNamePart(path));
        StatusPanels[0]->setText(path + QStringLiteral(" に保存しました。"));
    });
    if (SaveSucceeded)
        DropOwnRecoveryCopy();
}

void TMainForm::ActionNewExecute()
{
    if (!CheckSaveModified())
        return;
    MainEdit->Clear();
    FileName.clear();
    SetTitleName(QStringLiteral("新規"));
}

void TMainForm::ActionOpenExecute()
{
    if (!CheckSaveModified())
        return;
    const QString path = runFileDialog(OpenDialog(), m_openMemory);
    if (path.isEmpty())
        return;
    OpenFile(path);
    SetTitleName(fileNamePart(path));
    StatusPanels[0]->setText(path + QStringLiteral(" を開きました。"));
}

void TMainForm::ActionSaveExecute()
{
    if (FileName.isEmpty()) {
        ActionSaveAsExecute();
        return;
    }
    if (MessageBox(QStringLiteral("上書き保存しようとしています。上書き保存しても問題ありませんか？"),
                   QStringLiteral("上書き確認"), mb::YesNo | mb::IconQuestion)
        == mb::IdYes)
        SaveFile(FileName);
    else
        ActionSaveAsExecute();
}

void TMainForm::ActionSaveAsExecute()
{
    const QString path = runFileDialog(SaveDialog(), m_saveMemory);
    if (path.isEmpty()) {
        SaveSucceeded = false;
        return;
    }
    SaveFile(path);
}

QString TMainForm::runFileDialog(QFileDialog *dialog, DialogMemory &memory)
{
    // Each dialog offers what was last confirmed in it; a cancel changes nothing.
    dialog->setDirectory(memory.directory);
    dialog->selectFile(memory.path.isEmpty() ? QString() : fileNamePart(memory.path));
    // The name stands in the field without its file picked in the list. With the file picked,
    // a full path typed over the name can leave the folder itself picked beside the typed file
    // (when the file is the first one listed) and the dialog refuses to open.
    if (auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView")))
        list->selectionModel()->clearSelection();
    if (!memory.filter.isEmpty())
        dialog->selectNameFilter(memory.filter);
    const int result = dialog->exec();
    // Return pressed while the file name's completion list shows leaves the list open after the
    // dialog closes, over the window and holding the keyboard.
    for (QCompleter *completer : dialog->findChildren<QCompleter *>())
        completer->popup()->hide();
    if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    memory.path = dialog->selectedFiles().constFirst();
    memory.directory = QFileInfo(memory.path).absolutePath();
    memory.filter = dialog->selectedNameFilter();
    return memory.path;
}

void TMainForm::FormCloseQuery(bool &CanClose)
{
    if (!CheckSaveModified())
        CanClose = false;
}

void TMainForm::CloseAfterGuard()
{
    if (m_asking)
        return;
    bool canClose = true;
    if (!runCommand([&] { FormCloseQuery(canClose); }) || !canClose)
        return;
    m_closeAllowed = true;
    close();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (m_closeAllowed || (!m_asking && !MainEdit->Modified())) {
        if (!m_closeKeepsCopy)
            DropOwnRecoveryCopy();
        event->accept();
        return;
    }
    // The guard asks after this event, never inside it: while Qt handles one close of the
    // window, it takes a second close request (the close box again, the task bar) as granted,
    // closes the window under the open box and ends the program. A request that comes while a
    // question is open is ignored.
    event->ignore();
    if (m_asking || m_closePending)
        return;
    m_closePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_closePending = false;
            CloseAfterGuard();
        },
        Qt::QueuedConnection);
}

void TMainForm::commitData(QSessionManager &manager)
{
    QtSessionRequest request(manager);
    CommitSessionData(request);
}

void TMainForm::CommitSessionData(SessionRequest &request)
{
    m_sessionAnswered = false;
    if (!MainEdit->Modified())
        return;
    // No question now (the manager allows none, or the guard's question is open already and
    // waits for its answer): the text is kept as a recovery copy, never written over its file.
    // The session does not end while the user is answering, nor when the text could not be kept.
    if (m_asking || !request.allowsInteraction()) {
        try {
            KeepRecoveryCopy();
        } catch (const UserError &) {
            request.cancel();
            return;
        }
        if (m_asking)
            request.cancel();
        return;
    }
    bool canClose = true;
    if (runCommand([&] { FormCloseQuery(canClose); }) && canClose) {
        // The answer holds for this session's end: its Die closes the window without a question.
        m_sessionAnswered = true;
        request.release();
    } else {
        // Qt ends the question with the end of the session cancelled.
        request.cancel();
    }
}

bool TMainForm::KeepTextForQuit()
{
    // Qt quits on its own once the window has closed: the guard has dealt with the text then.
    if (m_closeAllowed || !MainEdit->Modified() || m_sessionAnswered) {
        m_closeAllowed = true;
        return true;
    }
    if (m_keeping)
        return false;
    const QScopedValueRollback keeping(m_keeping, true);
    if (!runCommand([this] { KeepRecoveryCopy(); }))
        return false;
    m_closeAllowed = true;
    m_closeKeepsCopy = true;
    return true;
}

void TMainForm::KeepRecoveryCopy()
{
    m_ownCopy = recovery::write(RecoveryFolder, m_ownCopy ? m_ownCopy->id : recovery::newId(), MainEdit->Text(),
                                FileName);
}

void TMainForm::DropOwnRecoveryCopy()
{
    // The text was saved, or the user let it go: a copy this run kept of it is stale. One that
    // cannot be removed is offered again at the next start, which loses nothing.
    if (!m_ownCopy)
        return;
    try {
        recovery::remove(*m_ownCopy);
        m_ownCopy.reset();
    } catch (const UserError &) {
    }
}

void TMainForm::OfferRecoveryCopies()
{
    const QScopedValueRollback asking(m_asking, true);
    for (const recovery::Copy &copy : recovery::find(RecoveryFolder)) {
        const QString name = copy.fileName.isEmpty() ? QStringLiteral("新規") : copy.fileName;
        // Declining removes the text for good, so it takes "No" itself: Cancel, Escape and the
        // box's close button keep the copy for the next start.
        const int answer = MessageBox(QStringLiteral("保存されないまま終了した内容が残っています。復元しますか？\n\n%1\n\n"
                                                     "「いいえ」を選ぶと破棄します。「キャンセル」を選ぶと次回の起動時に"
                                                     "もう一度尋ねます。")
                                          .arg(name),
                                      QStringLiteral("復元確認"), mb::YesNoCancel | mb::IconQuestion);
        if (answer == mb::IdYes) {
            RestoreRecoveryCopy(copy);
            return;
        }
        if (answer != mb::IdNo)
            return;
        recovery::remove(copy);
    }
}

void TMainForm::RestoreRecoveryCopy(const recovery::Copy &copy)
{
    {
        WaitCursor wait;
        MainEdit->Lines()->LoadFromFile(copy.textPath);
    }
    // The text comes back as it was left: unsaved, under its file's name.
    FileName = copy.fileName;
    MainEdit->SetModified(true);
    SetTitleName(FileName.isEmpty() ? QStringLiteral("新規") : fileNamePart(FileName));
    StatusPanels[0]->setText(QStringLiteral("保存されていなかった内容を復元しました。"));
    recovery::remove(copy);
}

// --- Status bar and first show ---

void TMainForm::UpdateStatusBar()
{
    const int position = MainEdit->SelStart();
    const int line = MainEdit->LineFromChar(position);
    const int start = MainEdit->LineIndex(line);
    // A duplicate code shows as its character and a selector: the selector takes no column.
    // Only the line's text before the caret is read.
    QTextCursor before(MainEdit->document());
    before.setPosition(start);
    before.setPosition(position, QTextCursor::KeepAnchor);
    const QString text = before.selectedText();
    const auto selectors = std::count_if(text.begin(), text.end(), [](QChar c) { return Cp932Codec::isSelector(c.unicode()); });
    StatusPanels[1]->setText(QStringLiteral("%1行 %2桁").arg(line + 1).arg(position - start - selectors + 1));
    StatusPanels[2]->setText(QStringLiteral("全 %1行 %2文字").arg(MainEdit->Lines()->Count()).arg(MainEdit->TextLength()));
    StatusPanels[3]->setText(QString());
}

void TMainForm::MainEditSelectionChange()
{
    UpdateStatusBar();
    UpdateActions();
}

void TMainForm::FormShow()
{
    ActionNewExecute();
    StatusPanels[0]->setText(QStringLiteral("ようこそ！ ここにはヘルプや作業報告が表示されます。"));
    MainEdit->SetFocus();
    MainEditSelectionChange();
}

void TMainForm::showEvent(QShowEvent *event)
{
    if (!m_shown) {
        m_shown = true;
        runCommand([this] { FormShow(); });
    }
    QMainWindow::showEvent(event);
}

bool TMainForm::event(QEvent *event)
{
    // The long hint of whatever is under the mouse goes to the message panel.
    if (event->type() == QEvent::StatusTip) {
        StatusPanels[0]->setText(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The session ends now (the manager's Die): no question can be asked any more.
    if (watched == qApp && event->type() == QEvent::Quit)
        return !KeepTextForQuit();
    if (event->type() == QEvent::ToolTip) {
        auto *button = static_cast<QToolButton *>(watched);
        if (button->defaultAction())
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), button->defaultAction()->toolTip(), button,
                               {}, 2500);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::UpdateActions()
{
    if (!MainEdit || !EditUndo1)
        return;
    const bool focused = m_commandFocus == MainEdit;
    const bool selection = MainEdit->textCursor().hasSelection();
    const bool hasText = !MainEdit->document()->isEmpty();
    EditUndo1->setEnabled(focused && MainEdit->document()->isUndoAvailable());
    EditCut1->setEnabled(focused && selection);
    EditCopy1->setEnabled(focused && selection);
    EditDelete1->setEnabled(focused && selection);
    EditPaste1->setEnabled(focused && m_clipboardHasText);
    EditSelectAll1->setEnabled(focused && hasText);
    SearchFind1->setEnabled(focused && hasText);
}

void TMainForm::followFocus(QWidget *now)
{
    if (!qobject_cast<QMenuBar *>(now) && !qobject_cast<QMenu *>(now))
        m_commandFocus = now;
    UpdateActions();
}

void TMainForm::readClipboardState()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    m_clipboardHasText = data && data->hasText();
    UpdateActions();
}

void TMainForm::findNext()
{
    const QTextCursor hit = findText(MainEdit->document(), MainEdit->textCursor(), FindDialogBox->findWhat(),
                                     FindDialogBox->wholeWord(), FindDialogBox->matchCase(), FindDialogBox->searchDown());
    if (hit.isNull()) {
        MessageBox(QStringLiteral("テキストファイル \"%1\" が見つかりません。").arg(FindDialogBox->findWhat()), AppTitle,
                   mb::Ok | mb::ScreenCentred);
        return;
    }
    MainEdit->setTextCursor(hit);
}

// --- Help, version, copy all ---

void TMainForm::ActionCopytoClipboardExecute()
{
    MainEdit->SelectAll();
    MainEdit->CopyToClipboard();
    StatusPanels[0]->setText(QStringLiteral("クリップボードに %1バイト コピーしました。").arg(MainEdit->TextLength()));
}

void TMainForm::ActionHelpExecute()
{
    const QString folder = ProgramFolder + u'/';
    const QString chm = folder + QStringLiteral("Zelvar.chm");
    const QString txt = folder + QStringLiteral("Zelvar.txt");
    if (QFileInfo(chm).isFile())
        OpenDocument(chm);
    else if (QFileInfo(txt).isFile())
        OpenDocument(txt);
    else
        MessageBox(QStringLiteral("ヘルプファイルが見つかりません。プログラムと同じフォルダに存在するかどうか確認して下さい。\n\n")
                       + chm,
                   QStringLiteral("ヘルプ実行失敗"), mb::Ok | mb::IconWarning);
}

void TMainForm::ActionVerInfoExecute()
{
    MessageBox(QStringLiteral("Quillon Zelvar   Ver 1.00\n\n"
                              "イコール記号の左辺と右辺を入れ替えるテキストエディタ\n"
                              "Copyright (C) 2026 Quillon Zelvar 開発チーム"),
               QStringLiteral("バージョン情報"), mb::Ok | mb::IconInformation);
}
