/*
 * Tests the main window by driving it through a WindowHarness and reading back what its actions,
 * text area, find box, clipboard and message boxes then hold. The data functions fill tables of
 * inputs and expected results, and the test of the same name runs once for every row. Tests of
 * layout share one window that is never shown; the others build their own, so text, undo history
 * and recorded boxes start afresh. The clipboard belongs to the whole process, so tests whose
 * result depends on it set or clear it first. Menus are examined from a timer, since an open menu
 * may hold up the code that opened it.
 */
#include "app/FindDialog.h"
#include "document/UserError.h"
#include "WindowHarness.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <stdexcept>

// Qt Test finds tests through the private slots and runs them in the order declared. A slot whose
// name ends in _data is no test itself: it runs just before its namesake to fill the table.
// initTestCase runs before the first test and cleanupTestCase after the last.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void actions_data();
    void actions();
    void menuBarTitles();
    void commandLists_data();
    void commandLists();
    void swapItemAndButton();
    void keys_data();
    void keys();
    void enabledStates_data();
    void enabledStates();
    void errorBox_data();
    void errorBox();
    void findThroughTheWindow();
    void exitClosesAnUnmodifiedWindow();
    void menuFromTheKeyboardKeepsTheEditingCommands();
    void selectionStaysInSightUnderAMenu_data();
    void selectionStaysInSightUnderAMenu();
    void menuKeys_data();
    void menuKeys();
    void oneUserInterfaceFont();
    void noMenuOnTheBars_data();
    void noMenuOnTheBars();

private:
    // One window, never shown, for the tests that only read how the commands are laid out.
    std::unique_ptr<WindowHarness> m_layout;
    // The desktop's font, as Qt has it before the program sets its own.
    QFont m_desktopFont;
};

namespace {

// Put on the clipboard before a key is sent. A test can then tell a clipboard left alone ("clip")
// from one that was emptied or overwritten.
const QString Sentinel = QStringLiteral("clip");

// The commands that do not depend on the focus, the text or the clipboard.
const char *const alwaysEnabled[] = {"ActionNew",    "ActionOpen", "ActionSave",    "ActionSaveAs", "ActionCopytoClipboard",
                                     "ActionZelvar", "ActionHelp", "ActionVerInfo", "FileExit1"};

// Searches the whole object tree below the form. The result is null for an unknown name and
// callers use it at once, so the name must belong to an existing action.
QAction *command(const WindowHarness &window, const char *name)
{
    return window.form->findChild<QAction *>(QString::fromLatin1(name));
}

// Object names in order, "-" for a separator.
QStringList names(const QList<QAction *> &actions)
{
    // A separator becomes "-" whatever its object name is. An action without an object name gives
    // an empty string, which makes a comparison with an expected list fail.
    QStringList result;
    for (const QAction *action : actions)
        result.append(action->isSeparator() ? QStringLiteral("-") : action->objectName());
    return result;
}

// The title is compared with its mnemonic, so "編集(&E)" matches and "編集" does not. The result is
// null if no title matches, and also if the matching item opens no menu.
QMenu *menuTitled(const WindowHarness &window, const QString &title)
{
    for (QAction *item : window.form->menuBar()->actions()) {
        if (item->text() == title)
            return item->menu();
    }
    return nullptr;
}

// Runs `act` and, a moment later, `look` with the popup then open (nullptr for none), then closes
// that popup. A popup that runs its own event loop is looked at from inside it.
void lookAtPopup(const std::function<void()> &act, const std::function<void(QWidget *popup)> &look)
{
    // Captured by reference by the timer's function, so this variable has to live until the timer
    // has fired; the wait at the end sees to that.
    bool looked = false;
    // The timer must be started before `act` runs. If `act` opens a menu with its own event loop,
    // it does not return until the menu closes, and only this timer closes it.
    QTimer::singleShot(100, [&] {
        QWidget *popup = QApplication::activePopupWidget();
        look(popup);
        if (popup)
            popup->close();
        looked = true;
    });
    // If `act` blocked in a popup, `looked` is already true when it returns and the wait ends at
    // once. If `act` returned immediately, the wait runs the event loop until the timer has fired.
    act();
    QVERIFY(QTest::qWaitFor([&] { return looked; }));
}

// Whether the editing area shows a selection: some of its pixels have the highlight colour.
bool showsHighlight(EditArea *edit)
{
    // The colour comes from the Active group, so a selection painted in a different inactive
    // colour does not count as shown.
    const QRgb highlight = QApplication::palette(edit).color(QPalette::Active, QPalette::Highlight).rgb();
    // grab() renders the widget itself, so a menu lying over it on the screen does not cover the
    // pixels. In Format_RGB32 pixel() reports full opacity, as QColor::rgb() does, which lets the
    // two values be compared directly.
    const QImage image = edit->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // One exact match is enough. Blended pixels at the edges of letters differ from the
            // highlight colour, but the plain background of a selection matches it.
            if (image.pixel(x, y) == highlight)
                return true;
        }
    }
    return false;
}

} // namespace

void MainWindowTest::initTestCase()
{
    // Read before the first window is built: oneUserInterfaceFont later needs the point size that
    // held before the program could change the application's font.
    m_desktopFont = QApplication::font();
    m_layout = std::make_unique<WindowHarness>();
}

void MainWindowTest::cleanupTestCase()
{
    // Widgets have to be destroyed while the QApplication still exists, so the shared window goes
    // as soon as the last test is over.
    m_layout.reset();
}

// Each row describes one action. The key column holds the complete list of shortcuts as one
// string, joined by "; ", so a missing, extra or reordered key fails the comparison in actions().
void MainWindowTest::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("statusTip");

    // The tooltip names the first key, its modifiers in the order Shift+, Ctrl+, Alt+ (`tipKey`
    // where that differs from the key's own text).
    const auto row = [](const char *name, const char *caption, const char *key, bool picture, const char *shortHint,
                        const char *longHint, const char *tipKey = nullptr) {
        const QString keyText = QString::fromUtf8(key);
        const QString hint = QString::fromUtf8(shortHint);
        // Takes the part before the first "; ". For "Ctrl++; Ctrl+=" that is "Ctrl++", so the
        // expected tooltip of ViewZoomIn is "拡大 (Ctrl++)". A single key has no "; " and is taken
        // whole.
        const QString tip = tipKey ? QString::fromUtf8(tipKey) : keyText.section(QStringLiteral("; "), 0, 0);
        // Without a key there are no brackets either: EditDelete1 expects just "削除". The name
        // serves as the row's label too, so a failure says which action it concerns.
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption) << keyText << picture
                            << (keyText.isEmpty() ? hint : hint + QStringLiteral(" (") + tip + u')')
                            << QString::fromUtf8(longHint);
    };
    // For the commands that use these constants the tooltip and the status tip share one text, so
    // the constant is passed twice. The rows with literals have a short hint and a longer one.
    const char *clear = "現在編集中の内容をクリアします。";
    const char *open = "ファイルを開きます。";
    const char *save = "現在編集中の内容をファイルに保存します。";
    const char *saveAs = "現在編集中の内容に名前を付けて保存します。";
    const char *copyAll = "現在編集中の内容をクリップボードに一括コピーします。";
    const char *swap = "イコール記号の右辺と左辺を入れ替えます。";
    const char *help = "このソフトウェアの使用方法を表示します。";
    const char *version = "バージョン情報を表示します。";
    row("ActionNew", "新規(&N)", "Ctrl+N", true, clear, clear);
    row("ActionOpen", "ファイルを開く(&O)...", "Ctrl+O", true, open, open);
    row("ActionSave", "ファイルに保存(&S)", "Ctrl+S", true, save, save);
    // The desktop's key for Save As beside the program's own; the tooltip names the first.
    row("ActionSaveAs", "名前を付けて保存(&A)...", "Ctrl+Alt+S; Ctrl+Shift+S", true, saveAs, saveAs);
    row("ActionCopytoClipboard", "全体をクリップボードへコピー(&C)", "Ctrl+B", true, copyAll, copyAll);
    row("FileExit1", "終了(&X)", "Ctrl+Q", true, "終了", "アプリケーションを終了する");
    row("EditUndo1", "元に戻す(&U)", "Ctrl+Z", true, "元に戻す", "直前の変更を元に戻す");
    row("EditCut1", "切り取り(&T)", "Ctrl+X", true, "切り取り", "選択部分を切り取り、クリップボードに送る");
    row("EditCopy1", "コピー(&C)", "Ctrl+C", true, "コピー", "選択部分をコピーし、クリップボードに送る");
    row("EditPaste1", "貼り付け(&P)", "Ctrl+V", true, "貼り付け", "クリップボードの内容を貼り付ける");
    row("EditDelete1", "削除(&D)", "", true, "削除", "選択部分を削除する");
    row("EditSelectAll1", "すべてを選択(&A)", "Ctrl+A", false, "すべてを選択", "ドキュメント全体を選択する");
    row("SearchFind1", "検索(&F)...", "Ctrl+F", true, "検索", "指定された文字列を検索する");
    row("SearchFindNext", "次を検索(&N)", "F3", false, "次を検索", "前回の検索文字列を下へ検索する");
    row("SearchFindPrevious", "前を検索(&P)", "Shift+F3", false, "前を検索", "前回の検索文字列を上へ検索する");
    row("ActionReplace", "置換(&R)...", "Ctrl+H", false, "置換", "指定された文字列を別の文字列に置き換える");
    row("SearchGoToLine", "行へ移動(&G)...", "Ctrl+G", false, "行へ移動", "指定した行へカーソルを移動する");
    row("ViewLineNumbers", "行番号(&L)", "", false, "行番号", "行の左に行番号を表示する");
    row("ViewWrap", "折り返し(&W)", "", false, "折り返し", "長い行をウィンドウの幅で折り返して表示する");
    row("ViewZoomIn", "拡大(&I)", "Ctrl++; Ctrl+=", false, "拡大", "文字を大きく表示する");
    row("ViewZoomOut", "縮小(&O)", "Ctrl+-", false, "縮小", "文字を小さく表示する");
    row("ViewZoomReset", "元のサイズ(&R)", "Ctrl+0", false, "元のサイズ", "文字を元の大きさで表示する");
    row("ActionZelvar", "イコール両辺置換", "Ctrl+E", true, swap, swap);
    const char *selectionSwap = "選択範囲にかかる行だけ、イコール記号の右辺と左辺を入れ替えます。";
    row("ActionZelvarSelection", "選択範囲の両辺置換(&S)", "Ctrl+Shift+E", false, selectionSwap, selectionSwap,
        "Shift+Ctrl+E");
    row("ActionHelp", "ヘルプ(&H)", "F1", true, help, help);
    row("ActionVerInfo", "バージョン情報(&V)", "Ctrl+Alt+V", false, version, version);
}

void MainWindowTest::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, key);
    QFETCH(bool, picture);
    QFETCH(QString, toolTip);
    QFETCH(QString, statusTip);

    const WindowHarness &window = *m_layout;
    // findChildren instead of findChild, so that two actions with the same object name are
    // noticed. command() takes the first match and would hide the second.
    const QList<QAction *> found = window.form->findChildren<QAction *>(name);
    QCOMPARE(found.size(), 1);
    QAction *action = found[0];
    QCOMPARE(action->text(), caption);
    // PortableText keeps the key names independent of the language and platform, so the table can
    // hold fixed strings.
    QCOMPARE(QKeySequence::listToString(action->shortcuts(), QKeySequence::PortableText), key);
    QCOMPARE(!action->icon().isNull(), picture);
    QCOMPARE(action->toolTip(), toolTip);
    QCOMPARE(action->statusTip(), statusTip);
    // Its key works wherever the focus is in the window.
    QVERIFY(window.form->actions().contains(action));
}

void MainWindowTest::menuBarTitles()
{
    const WindowHarness &window = *m_layout;
    // Collecting the titles first lets one comparison check their number, order and mnemonics
    // together.
    QStringList titles;
    for (const QAction *item : window.form->menuBar()->actions())
        titles.append(item->text());
    QCOMPARE(titles, QStringList({"ファイル(&F)", "編集(&E)", "検索(&S)", "表示(&V)", "処理(&W)", "ヘルプ(&H)"}));
}

void MainWindowTest::commandLists_data()
{
    // Holds either an object name or, for the menus of the menu bar, the visible title with its
    // mnemonic. commandLists() works out which.
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("items");

    // Used for both the edit menu and the context menu, so the two must offer the same commands in
    // the same order.
    const QStringList editing = {"EditUndo1", "-", "EditCut1", "EditCopy1", "EditPaste1", "EditDelete1", "-", "EditSelectAll1"};
    // A submenu shows up here under the name of the action that opens it, such as ActionReopen.
    // Its own contents are checked in a separate row under the menu's name, ActionReopenMenu.
    QTest::newRow("file menu") << "ファイル(&F)"
                               << QStringList{"ActionNew", "ActionOpen", "ActionSave", "ActionSaveAs", "-",
                                              "ActionReopen", "ActionSaveEncoding", "ActionLineBreak", "-",
                                              "ActionCopytoClipboard", "-", "ActionRecent", "-",
                                              "FileExit1"};
    QTest::newRow("reopen submenu") << "ActionReopenMenu"
                                    << QStringList{"ActionReopenShiftJis", "ActionReopenUtf8", "ActionReopenUtf16Le",
                                                   "ActionReopenUtf16Be", "ActionReopenEucJp", "ActionReopenIso2022Jp"};
    QTest::newRow("save encoding submenu")
        << "ActionSaveEncodingMenu"
        << QStringList{"ActionSaveShiftJis",   "ActionSaveUtf8",      "ActionSaveUtf8Bom",
                       "ActionSaveUtf16LeBom", "ActionSaveUtf16Le",   "ActionSaveUtf16BeBom",
                       "ActionSaveUtf16Be",    "ActionSaveEucJp",     "ActionSaveIso2022Jp"};
    QTest::newRow("line break submenu") << "ActionLineBreakMenu" << QStringList{"ActionBreakCrLf", "ActionBreakLf", "ActionBreakCr"};
    QTest::newRow("edit menu") << "編集(&E)" << editing;
    QTest::newRow("search menu") << "検索(&S)"
                                 << QStringList{"SearchFind1", "SearchFindNext", "SearchFindPrevious", "ActionReplace", "-", "SearchGoToLine"};
    QTest::newRow("view menu") << "表示(&V)"
                               << QStringList{"ViewLineNumbers", "ViewWrap", "-", "ViewZoomIn", "ViewZoomOut", "ViewZoomReset"};
    // The first item is MenuWorkZelvar, an action apart from ActionZelvar; swapItemAndButton
    // checks that the two are connected.
    QTest::newRow("work menu") << "処理(&W)" << QStringList{"MenuWorkZelvar", "ActionZelvarSelection"};
    QTest::newRow("help menu") << "ヘルプ(&H)" << QStringList{"ActionHelp", "ActionVerInfo"};
    QTest::newRow("context menu") << "PopupMenu" << editing;
    QTest::newRow("tool bar") << "ToolBarMain"
                              << QStringList{"ActionNew", "ActionOpen", "ActionSave", "ActionSaveAs", "-", "EditCut1",
                                             "EditCopy1", "EditPaste1", "EditUndo1", "-", "ActionCopytoClipboard"};
}

void MainWindowTest::commandLists()
{
    QFETCH(QString, where);
    QFETCH(QStringList, items);

    const WindowHarness &window = *m_layout;
    QList<QAction *> actions;
    // Object names are tried before titles. If nothing matches, `actions` stays empty and the
    // comparison fails, because no row expects an empty list.
    if (where == QLatin1String("PopupMenu"))
        actions = window.parts.PopupMenu->actions();
    else if (where == QLatin1String("ToolBarMain"))
        actions = window.parts.ToolBarMain->actions();
    else if (auto *submenu = window.form->findChild<QMenu *>(where))
        actions = submenu->actions();
    else if (QMenu *menu = menuTitled(window, where))
        actions = menu->actions();
    QCOMPARE(names(actions), items);
}

void MainWindowTest::swapItemAndButton()
{
    // A window of its own, because this test runs commands, and the boxes they raise would
    // otherwise stay recorded in the shared one.
    WindowHarness window;
    QVERIFY(window.showActive());
    QCOMPARE(window.form->windowTitle(), QStringLiteral("新規 - Quillon Zelvar   Ver 1.00"));

    auto *item = window.form->findChild<QAction *>(QStringLiteral("MenuWorkZelvar"));
    QVERIFY(item);
    // Only the beginning is compared, so whatever follows the mnemonic in the caption is left
    // open.
    QVERIFY(item->text().startsWith(QStringLiteral("イコール両辺置換(&Z)")));
    QToolButton *button = window.parts.BtnZelvar;
    // A QToolButton triggers its default action when clicked, and this is what leads the mouse
    // click below to the swap.
    QCOMPARE(button->defaultAction(), window.parts.ActionZelvar);
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QCOMPARE(button->text(), QStringLiteral("イコール両辺置換"));
    QVERIFY(!button->icon().isNull());

    // Both run the swap, which refuses the empty text with a box.
    QSignalSpy swaps(window.parts.ActionZelvar, &QAction::triggered);
    // The spy watches ActionZelvar, but this triggers MenuWorkZelvar. The count of 2 is therefore
    // reached only if the menu item passes its trigger on, with the button's click as the second.
    item->trigger();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(swaps.size(), 2);
    QCOMPARE(window.boxes.size(), 2);
    QCOMPARE(window.boxes[1].caption, QStringLiteral("処理対象なし"));
}

void MainWindowTest::keys_data()
{
    // The first three columns are the starting state and the key; the rest is the state expected
    // afterwards. Every row states all of it, so an unwanted side effect on the selection,
    // clipboard or find box fails too.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QString>("selectedAfter");
    QTest::addColumn<QString>("clipboardAfter");
    // The box's text, or empty for no box.
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("findShown");

    const QString abc = QStringLiteral("abc");
    // An empty string stands for empty text, no selection or no box, depending on the column.
    const QString none;
    // The swap also drops the spaces around the equals sign: "a = b" becomes "b=a". It reports the
    // number of expressions in a box and leaves the clipboard alone.
    QTest::newRow("Ctrl+E swaps") << "a = b" << false << "Ctrl+E" << "b=a" << none << Sentinel
                                  << "1個の式を置換しました。" << false;
    const QString blank = QStringLiteral("処理の対象となるデータが存在しません。\n\n対象を入力するか、ファイルを読み込んで下さい。");
    QTest::newRow("Ctrl+E on empty text") << none << false << "Ctrl+E" << none << none << Sentinel << blank << false;
    // Find is disabled while the text is empty, as enabledStates checks, so the key must neither
    // open the find box nor raise a message.
    QTest::newRow("Ctrl+F on empty text") << none << false << "Ctrl+F" << none << none << Sentinel << none << false;
    QTest::newRow("Ctrl+F with text") << abc << false << "Ctrl+F" << abc << none << Sentinel << none << true;
    // One key sequence of two strokes, sent one after the other. A single undo has to bring back
    // the whole original text, spaces included, and the only box is the one from the swap.
    QTest::newRow("Ctrl+Z undoes the swap") << "a = b" << false << "Ctrl+E, Ctrl+Z" << "a = b" << none << Sentinel
                                            << "1個の式を置換しました。" << false;
    // setPlainText does not count as an edit to undo, so the text given at the start has to
    // survive Ctrl+Z.
    QTest::newRow("Ctrl+Z with nothing to undo") << abc << false << "Ctrl+Z" << abc << none << Sentinel << none << false;
    QTest::newRow("Ctrl+A selects all") << abc << false << "Ctrl+A" << abc << abc << Sentinel << none << false;
    QTest::newRow("Ctrl+A on empty text") << none << false << "Ctrl+A" << none << none << Sentinel << none << false;
    QTest::newRow("Ctrl+X cuts") << abc << true << "Ctrl+X" << none << none << abc << none << false;
    QTest::newRow("Ctrl+X without selection") << abc << false << "Ctrl+X" << abc << none << Sentinel << none << false;
    QTest::newRow("Ctrl+C copies") << abc << true << "Ctrl+C" << abc << abc << abc << none << false;
    QTest::newRow("Ctrl+C without selection") << abc << false << "Ctrl+C" << abc << none << Sentinel << none << false;
    // Copying everything also leaves everything selected, hence "abc" both as the selection and on
    // the clipboard.
    QTest::newRow("Ctrl+B copies all") << abc << false << "Ctrl+B" << abc << abc << abc << none << false;
    // Text put in by setPlainText counts as unmodified, so it is cleared without a question; a box
    // here would fail the row.
    QTest::newRow("Ctrl+N clears unmodified text") << abc << false << "Ctrl+N" << none << none << Sentinel << none << false;
    // The pasted text replaces the selected "abc" instead of joining it, and nothing is selected
    // afterwards.
    QTest::newRow("Ctrl+V pastes") << abc << true << "Ctrl+V" << Sentinel << none << Sentinel << none << false;
}

void MainWindowTest::keys()
{
    QFETCH(QString, text);
    QFETCH(bool, selectAll);
    QFETCH(QString, key);
    QFETCH(QString, textAfter);
    QFETCH(QString, selectedAfter);
    QFETCH(QString, clipboardAfter);
    QFETCH(QString, box);
    QFETCH(bool, findShown);

    WindowHarness window;
    QVERIFY(window.showActive());
    // Must come before the key is sent. The clipboard outlives the window, so the previous row's
    // contents would still be there.
    QGuiApplication::clipboard()->setText(Sentinel);
    window.edit()->setPlainText(text);
    if (selectAll)
        window.edit()->selectAll();

    // Shortcuts are matched against the active window, which is why showActive() has to succeed
    // first.
    QTest::keySequence(window.edit(), QKeySequence(key));

    QCOMPARE(window.edit()->toPlainText(), textAfter);
    // selectedText() gives line breaks as U+2029 instead of a newline. The rows use single-line
    // text, so plain strings can be compared.
    QCOMPARE(window.edit()->textCursor().selectedText(), selectedAfter);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
    // The number is checked as well as the text, so a second box would fail the row even if the
    // first one is right.
    QCOMPARE(window.boxes.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QCOMPARE(window.boxes[0].text, box);
    QCOMPARE(window.parts.FindDialogBox->isVisible(), findShown);
    QVERIFY(!window.parts.FindDialogBox->isModal());
}

void MainWindowTest::enabledStates_data()
{
    // Where the focus is: "edit", "find" (the find box's field) or "none".
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<bool>("clipboard");
    // Typed after the text is set. Unlike setPlainText it leaves something to undo, so it is what
    // separates the rows with undo enabled from the rest.
    QTest::addColumn<QString>("typed");
    // Cut, Copy and Delete; Paste; Select all and Find; Undo.
    QTest::addColumn<bool>("selectionCommands");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<bool>("textCommands");
    QTest::addColumn<bool>("undo");

    const QString abc = QStringLiteral("abc");
    QTest::newRow("empty") << "edit" << QString() << false << false << QString() << false << false << false << false;
    QTest::newRow("text") << "edit" << abc << false << false << QString() << false << false << true << false;
    QTest::newRow("selection") << "edit" << abc << true << false << QString() << true << false << true << false;
    QTest::newRow("clipboard") << "edit" << QString() << false << true << QString() << false << true << false << false;
    QTest::newRow("typed") << "edit" << QString() << false << false << "x" << false << false << true << true;
    QTest::newRow("everything") << "edit" << abc << true << true << "x" << true << true << true << true;
    // The same text, selection, clipboard and undo history as in the row above; only the focus
    // differs. The editing commands act on the editing area, so all of them go off when it loses
    // the focus, even Paste while the cursor is in a text field.
    QTest::newRow("everything, focus in find box") << "find" << abc << true << true << "x" << false << false << false << false;
    QTest::newRow("everything, no focus") << "none" << abc << true << true << "x" << false << false << false << false;
}

void MainWindowTest::enabledStates()
{
    QFETCH(QString, focus);
    QFETCH(QString, text);
    QFETCH(bool, selection);
    QFETCH(bool, clipboard);
    QFETCH(QString, typed);
    QFETCH(bool, selectionCommands);
    QFETCH(bool, paste);
    QFETCH(bool, textCommands);
    QFETCH(bool, undo);

    WindowHarness window;
    QVERIFY(window.showActive());
    // Both cases have to act: without the clear(), text left by an earlier row or test would
    // enable Paste.
    if (clipboard)
        QGuiApplication::clipboard()->setText(Sentinel);
    else
        QGuiApplication::clipboard()->clear();
    window.edit()->setPlainText(text);
    QTest::keyClicks(window.edit(), typed);
    // Selecting has to follow the typing, or the typed "x" would replace the selection and leave
    // nothing selected.
    if (selection)
        window.edit()->selectAll();
    if (focus == QLatin1String("find")) {
        window.parts.FindDialogBox->present();
        // The focus may arrive only after some events, so this waits for it instead of checking
        // once.
        QTRY_VERIFY(window.parts.FindDialogBox->findChild<QLineEdit *>(QStringLiteral("findWhat"))->hasFocus());
    } else if (focus == QLatin1String("none")) {
        window.edit()->clearFocus();
    }
    // Pending focus and clipboard events are delivered first, then the states are worked out by a
    // direct call. The checks below therefore do not depend on when the window would update them
    // by itself.
    QCoreApplication::processEvents();
    window.parts.UpdateActions();

    const auto enabled = [&](const char *name) { return command(window, name)->isEnabled(); };
    QCOMPARE(enabled("EditCut1"), selectionCommands);
    QCOMPARE(enabled("EditCopy1"), selectionCommands);
    QCOMPARE(enabled("EditDelete1"), selectionCommands);
    QCOMPARE(enabled("EditPaste1"), paste);
    QCOMPARE(enabled("EditSelectAll1"), textCommands);
    QCOMPARE(enabled("SearchFind1"), textCommands);
    QCOMPARE(enabled("EditUndo1"), undo);
    // Checked in every row, so these commands must stay enabled without focus, text or clipboard
    // too. QVERIFY2 puts the name of the failing action in the report.
    for (const char *name : alwaysEnabled)
        QVERIFY2(enabled(name), name);
}

void MainWindowTest::errorBox_data()
{
    QTest::addColumn<QString>("message");
    // A UserError, or else a standard exception.
    QTest::addColumn<bool>("userError");
    QTest::addColumn<QString>("shown");

    // The stop added is the ASCII ".", also after Japanese text. A message that already ends in
    // "." or "!" is left as it is, and an empty one stays empty instead of becoming a lone stop.
    QTest::newRow("gets a full stop") << "ファイル x は開けません" << true << "ファイル x は開けません.";
    QTest::newRow("ends with a full stop") << "Disk full." << true << "Disk full.";
    QTest::newRow("ends with an exclamation mark") << "Disk full!" << true << "Disk full!";
    QTest::newRow("empty") << QString() << true << QString();
    QTest::newRow("standard exception") << "out of memory" << false << "out of memory.";
}

void MainWindowTest::errorBox()
{
    QFETCH(QString, message);
    QFETCH(bool, userError);
    QFETCH(QString, shown);

    WindowHarness window;
    QVERIFY(window.showActive());
    // runCommand has to catch the exception, show it in a box and return false. An exception that
    // got through would end the test here.
    const bool finished = window.form->runCommand([&] {
        if (userError)
            throw UserError(message);
        // Takes the path for exceptions that are not a UserError; its text has to get the same
        // full stop and the same box.
        throw std::runtime_error(message.toStdString());
    });

    QVERIFY(!finished);
    QCOMPARE(window.boxes.size(), 1);
    QCOMPARE(window.boxes[0].text, shown);
    QCOMPARE(window.boxes[0].caption, QStringLiteral("Quillon Zelvar"));
    QCOMPARE(window.boxes[0].flags, mb::Ok | mb::IconError);

    // The window goes on.
    QVERIFY(window.form->runCommand([] {}));
    window.edit()->setPlainText(QStringLiteral("a = b"));
    window.parts.ActionZelvar->trigger();
    QCOMPARE(window.edit()->toPlainText(), QStringLiteral("b=a"));
    // The second box is the swap's own report, not another error.
    QCOMPARE(window.boxes.size(), 2);
}

void MainWindowTest::findThroughTheWindow()
{
    WindowHarness window;
    QVERIFY(window.showActive());
    // The matches lie at 0 to 3 and 4 to 7, with the cursor at the start of the text.
    window.edit()->setPlainText(QStringLiteral("abc abc"));
    window.parts.SearchFind1->trigger();
    FindDialog *dialog = window.parts.FindDialogBox;
    QVERIFY(dialog->isVisible());
    auto *findWhat = dialog->findChild<QLineEdit *>(QStringLiteral("findWhat"));
    auto *findNext = dialog->findChild<QPushButton *>(QStringLiteral("findNext"));
    QVERIFY(findWhat && findNext);

    findWhat->setText(QStringLiteral("abc"));
    // Each click searches on from the match before it: the first selects 0 to 3, the second 4 to
    // 7. If the search began again at the top, the second pass would find 0 instead of 4.
    for (const int start : {0, 4}) {
        findNext->click();
        QCOMPARE(window.edit()->textCursor().selectionStart(), start);
        QCOMPARE(window.edit()->textCursor().selectionEnd(), start + 3);
    }
    QVERIFY(window.boxes.isEmpty());

    findWhat->setText(QStringLiteral("zzz"));
    findNext->click();
    QCOMPARE(window.boxes.size(), 1);
    QCOMPARE(window.boxes[0].text, QStringLiteral("テキストファイル \"zzz\" が見つかりません。"));
    QCOMPARE(window.boxes[0].caption, QStringLiteral("Quillon Zelvar"));
    QCOMPARE(window.boxes[0].flags, mb::Ok | mb::ScreenCentred);
    // A search without a result must not move the cursor: the selection is still the last match, 4
    // to 7.
    QCOMPARE(window.edit()->textCursor().selectionStart(), 4);
    QCOMPARE(window.edit()->textCursor().selectionEnd(), 7);
}

void MainWindowTest::exitClosesAnUnmodifiedWindow()
{
    WindowHarness window;
    QVERIFY(window.showActive());
    // There is text, but it counts as unmodified, so closing must not ask about saving.
    window.edit()->setPlainText(QStringLiteral("abc"));
    window.parts.FileExit1->trigger();
    QVERIFY(!window.form->isVisible());
    QVERIFY(window.boxes.isEmpty());
}

void MainWindowTest::menuFromTheKeyboardKeepsTheEditingCommands()
{
    WindowHarness window;
    QVERIFY(window.showActive());
    // Emptied so that Paste can be enabled later only by the Ctrl+C below.
    QGuiApplication::clipboard()->clear();
    EditArea *edit = window.edit();
    // Typed instead of set, because Undo needs an edit to take back.
    QTest::keyClicks(edit, QStringLiteral("abc"));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    // End drops the selection but keeps the text, the clipboard and the undo history. That gives a
    // mixed state: Undo, Paste and Select all on; Cut, Copy and Delete off.
    QTest::keyClick(edit, Qt::Key_End);

    // Opening the menu takes the keyboard away from the editing area. The commands must still show
    // the state they had for it, or the menu would open with all of them disabled.
    QTest::keyClick(edit, Qt::Key_E, Qt::AltModifier);
    QMenu *menu = menuTitled(window, QStringLiteral("編集(&E)"));
    QTRY_VERIFY(menu->isVisible());
    const auto enabled = [&](const char *name) { return command(window, name)->isEnabled(); };
    QVERIFY(enabled("EditUndo1"));
    QVERIFY(enabled("EditPaste1"));
    QVERIFY(enabled("EditSelectAll1"));
    QVERIFY(!enabled("EditCut1"));
    QVERIFY(!enabled("EditCopy1"));
    QVERIFY(!enabled("EditDelete1"));
    // The tool bar's buttons keep their states while the menu is open.
    for (QAction *action : {window.parts.EditPaste1, window.parts.EditUndo1})
        QVERIFY(window.parts.ToolBarMain->widgetForAction(action)->isEnabled());

    // A is the mnemonic of "すべてを選択(&A)", so the key goes to the open menu and chooses that item,
    // which also closes the menu.
    QTest::keyClick(menu, Qt::Key_A);
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(edit->textCursor().selectedText(), QStringLiteral("abc"));
    // Waits for the focus to come back, since Cut is enabled only while the editing area has it.
    QTRY_VERIFY(edit->hasFocus());
    QVERIFY(enabled("EditCut1"));
}

void MainWindowTest::selectionStaysInSightUnderAMenu_data()
{
    QTest::addColumn<bool>("rightClick"); // else the edit menu from the keyboard
    QTest::newRow("context menu") << true;
    QTest::newRow("menu from the keyboard") << false;
}

void MainWindowTest::selectionStaysInSightUnderAMenu()
{
    QFETCH(bool, rightClick);

    WindowHarness window;
    QVERIFY(window.showActive());
    EditArea *edit = window.edit();
    edit->setPlainText(QStringLiteral("abc = def;"));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // Makes sure the highlight can be seen to begin with; otherwise a failure further down could
    // not be put down to the menu.
    QVERIFY(showsHighlight(edit));

    // The results are stored and checked only after the popup has closed, because a QVERIFY inside
    // the function would leave that function and not the test.
    bool shown = false;
    bool highlighted = false;
    lookAtPopup(
        [&] {
            if (rightClick) {
                const QPoint at(5, 5);
                // Sent straight to the viewport, with no mouse press that could move the cursor
                // and drop the selection.
                QContextMenuEvent click(QContextMenuEvent::Mouse, at, edit->viewport()->mapToGlobal(at));
                QCoreApplication::sendEvent(edit->viewport(), &click);
            } else {
                QTest::keyClick(edit, Qt::Key_E, Qt::AltModifier);
            }
        },
        [&](QWidget *popup) {
            shown = popup;
            highlighted = showsHighlight(edit);
        });
    QVERIFY(shown);
    QVERIFY(highlighted);

    // The focus going elsewhere hides it, also straight from the menu bar.
    window.parts.FindDialogBox->present();
    // The find box must really have the focus before the pixels are read, or the selection could
    // still be painted as active.
    QTRY_VERIFY(window.parts.FindDialogBox->findChild<QLineEdit *>(QStringLiteral("findWhat"))->hasFocus());
    QVERIFY(!showsHighlight(edit));
}

void MainWindowTest::menuKeys_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("menu");
    QTest::newRow("Shift+F10") << QKeyCombination(Qt::ShiftModifier, Qt::Key_F10) << "PopupMenu";
    QTest::newRow("F10") << QKeyCombination(Qt::Key_F10) << "MenuFile";
}

void MainWindowTest::menuKeys()
{
    QFETCH(QKeyCombination, key);
    QFETCH(QString, menu);

    WindowHarness window;
    QVERIFY(window.showActive());
    window.edit()->setPlainText(QStringLiteral("abc"));
    // Stays empty if no popup opens, and then matches no row, since each row names a menu.
    QString shown;
    lookAtPopup([&] { QTest::keyClick(window.edit(), key.key(), key.keyboardModifiers()); },
                [&](QWidget *popup) { shown = popup ? popup->objectName() : QString(); });
    QCOMPARE(shown, menu);
}

void MainWindowTest::oneUserInterfaceFont()
{
    WindowHarness window;
    // The fonts can be read without keyboard focus, so the window is shown but need not become
    // active.
    window.show();
    TMainForm &form = *window.form;
    const QList<QWidget *> parts = {form.menuBar(), menuTitled(window, QStringLiteral("ファイル(&F)")), window.parts.PopupMenu,
                                    window.parts.BtnZelvar, window.parts.StatusPanels[0], window.parts.StatusPanels[2],
                                    window.parts.FindDialogBox, window.parts.OpenDialog()};
    for (QWidget *part : parts) {
        // QFontInfo gives the font actually in use, not the one asked for, so this passes only
        // where the family is installed. The size is read from the QFont itself and must equal the
        // desktop's.
        QCOMPARE(QFontInfo(part->font()).family(), QStringLiteral("Noto Sans CJK JP"));
        QCOMPARE(part->font().pointSizeF(), m_desktopFont.pointSizeF());
    }
    const QFontInfo text(window.edit()->font());
    QCOMPARE(text.family(), QStringLiteral("Noto Sans Mono CJK JP"));
    // The text's size is fixed in pixels, unlike the parts above, which follow the desktop's point
    // size.
    QCOMPARE(text.pixelSize(), 16);
}

void MainWindowTest::noMenuOnTheBars_data()
{
    QTest::addColumn<QString>("bar");
    QTest::newRow("tool bar") << "ToolBarMain";
    QTest::newRow("work bar") << "PanelWorkBar";
    // An empty name stands for the menu bar, which noMenuOnTheBars() takes from the form directly.
    QTest::newRow("menu bar") << "";
}

// A QMainWindow by default answers a right click on its bars with a menu for hiding tool bars.
// This test requires that no such menu opens and that both bars stay visible.
void MainWindowTest::noMenuOnTheBars()
{
    QFETCH(QString, bar);

    WindowHarness window;
    QVERIFY(window.showActive());
    // The cast gives both branches a common type: QMenuBar and QToolBar pointers do not convert to
    // each other, but both convert to QWidget.
    QWidget *target = bar.isEmpty() ? static_cast<QWidget *>(window.form->menuBar())
                                    : window.form->findChild<QToolBar *>(bar);
    QVERIFY(target);
    // A right click at the bar's far end, where no button is.
    const QPoint at(target->width() - 2, target->height() / 2);
    bool shown = false;
    QStringList items;
    lookAtPopup(
        [&] {
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
            QCoreApplication::sendEvent(target, &click);
        },
        [&](QWidget *popup) {
            shown = popup;
            if (popup)
                for (const QAction *item : popup->actions())
                    items.append(item->text());
        });
    // Compared before `shown` so that a failure lists the entries of the unwanted menu. The check
    // of `shown` then catches a popup without entries.
    QCOMPARE(items, QStringList());
    QVERIFY(!shown);
    QVERIFY(window.parts.ToolBarMain->isVisible());
    QVERIFY(window.parts.PanelWorkBar->isVisible());
}

// Creates the QApplication and runs the tests. The class with Q_OBJECT is defined in this source
// file and not in a header, so the moc output has to be included at the end.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
