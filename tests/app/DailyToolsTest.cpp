/*
 * Drives whole windows through `WindowHarness`: a test puts text or a file into the editor,
 * triggers the same actions as the menus, and reads back the selection, the status panels, the
 * caption and the message boxes. Replies to boxes go into `answers` before the action is
 * triggered, because the box is asked and answered inside that call; `boxes` keeps what was shown.
 * Each test makes its own windows, and two of them make a pair to see how windows of one program
 * act on each other.
 */
#include "WindowHarness.h"

#include "app/FindDialog.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

// The tools of every day: find again, go to a line, the swap of the selected lines, and the
// caption's mark of unsaved changes.
class DailyToolsTest : public QObject {
    Q_OBJECT
private slots:
    void findAgainRepeatsTheLastSearchEitherWay();
    void findAgainWithoutASearchShowsTheFindBox();
    // Qt Test pairs a slot ending in `_data` with the test of the same name and runs that test
    // once for each row.
    void goToLine_data();
    void goToLine();
    void goToLineAsksWithTheCurrentLine();
    void selectionSwap_data();
    void selectionSwap();
    void selectionSwapIsOneUndoStep();
    void captionMarksUnsavedChanges();
    void aFileOpenInAnotherWindowIsBroughtToTheFront();
    void exitClosesEveryWindowUntilAGuardIsCancelled();
};

namespace {

// A file in `folder` holding `bytes`; its path.
QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    // A failed open or a short write gives a null path. On success the file is closed as `file`
    // leaves the scope, so the bytes are on disk before the caller uses the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// Reports failure by its result, as a QVERIFY in here would leave just this helper and let the
// test go on. Callers wrap the call in QVERIFY.
bool showWith(WindowHarness &window, const QString &text)
{
    if (!window.showActive())
        return false;
    window.edit()->setPlainText(text);
    return true;
}

// The caret's line and column as the status bar shows them.
QString caretPanel(WindowHarness &window)
{
    // Brings the panel up to date first, so the text read belongs to where the caret stands now.
    window.parts.UpdateStatusBar();
    return window.parts.StatusPanels[1]->text();
}

} // namespace

void DailyToolsTest::findAgainRepeatsTheLastSearchEitherWay()
{
    WindowHarness window;
    QVERIFY(showWith(window, QStringLiteral("ab\nab x\nab")));
    window.parts.FindDialogBox->present();
    // The search text is typed into the box and the box hidden again, so the actions below have to
    // repeat a search whose box is closed.
    window.parts.FindDialogBox->findChild<QLineEdit *>()->setText(QStringLiteral("ab"));
    window.parts.FindDialogBox->hide();
    // A disabled QAction ignores `trigger()`, so the actions are brought up to date with the text
    // before they are used.
    window.parts.UpdateActions();

    // `selectionStart` is the lower end of the selection, so a hit gives the same number whichever
    // way it was searched. In "ab\nab x\nab" the hits start at 0, 3 and 8.
    const auto hitAt = [&] { return std::pair(window.edit()->textCursor().selectionStart(), window.edit()->textCursor().selectedText()); };
    window.parts.SearchFindNext->trigger();
    QCOMPARE(hitAt(), std::pair(0, QStringLiteral("ab")));
    window.parts.SearchFindNext->trigger();
    QCOMPARE(hitAt().first, 3);
    window.parts.SearchFindNext->trigger();
    QCOMPARE(hitAt().first, 8);
    window.parts.SearchFindPrevious->trigger();
    QCOMPARE(hitAt().first, 3);
    // Past the last hit, the box of the find command says so, and the selection stays.
    window.parts.SearchFindNext->trigger();
    // The step before this one went from 3 to 8. This one finds nothing further and does not go
    // round to the hit at 0, so one box is expected in all.
    window.parts.SearchFindNext->trigger();
    QCOMPARE(window.boxes.size(), 1);
    QCOMPARE(window.boxes[0].text, QStringLiteral("テキストファイル \"ab\" が見つかりません。"));
    QCOMPARE(hitAt().first, 8);
    QVERIFY(!window.parts.FindDialogBox->isVisible());
}

// With nothing searched for yet there is nothing to repeat, so the command opens the find box and
// shows no message.
void DailyToolsTest::findAgainWithoutASearchShowsTheFindBox()
{
    WindowHarness window;
    QVERIFY(showWith(window, QStringLiteral("ab")));
    window.parts.UpdateActions();
    window.parts.SearchFindPrevious->trigger();
    QVERIFY(window.parts.FindDialogBox->isVisible());
    QVERIFY(window.boxes.isEmpty());
}

void DailyToolsTest::goToLine_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("panel");
    QTest::newRow("a line") << 3 << QStringLiteral("3行 1桁");
    QTest::newRow("the line after a long one") << 2 << QStringLiteral("2行 1桁");
    QTest::newRow("past the end goes to the last") << 99 << QStringLiteral("4行 1桁");
    QTest::newRow("before the start goes to the first") << 0 << QStringLiteral("1行 1桁");
}

void DailyToolsTest::goToLine()
{
    QFETCH(int, line);
    QFETCH(QString, panel);
    WindowHarness window;
    // The first line is held as pieces: its pieces are no lines of their own.
    QVERIFY(showWith(window, QString(20000, u'a') + QStringLiteral("\nb = c;\nd\ne")));
    window.parts.GoToLine(line);
    QCOMPARE(caretPanel(window), panel);
    QVERIFY(!window.edit()->textCursor().hasSelection());
}

void DailyToolsTest::goToLineAsksWithTheCurrentLine()
{
    WindowHarness window;
    QVERIFY(showWith(window, QStringLiteral("a\nb\nc\nd")));
    window.parts.GoToLine(2);
    window.parts.UpdateActions();
    // Starts at a value the dialog should not offer, so the comparison with 2 fails if the timer's
    // code never got to read it.
    int offered = 0;
    QString label;
    // Set before the trigger, because `trigger()` does not return until the dialog is closed. The
    // timer fires in the dialog's own event loop, reads what it offers and accepts it.
    QTimer::singleShot(0, [&] {
        auto *dialog = window.form->findChild<QInputDialog *>(QStringLiteral("GoToLineDialog"));
        QVERIFY(dialog);
        offered = dialog->intValue();
        label = dialog->labelText();
        dialog->setIntValue(4);
        dialog->accept();
    });
    window.parts.SearchGoToLine->trigger();
    QCOMPARE(offered, 2);
    // The range in the label comes from the text, which has four lines.
    QCOMPARE(label, QStringLiteral("行番号 (1 - 4):"));
    QCOMPARE(caretPanel(window), QStringLiteral("4行 1桁"));
}

void DailyToolsTest::selectionSwap_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("message");
    // Lines start at 0, 6, 12 and 18.
    const QString swapped2 = QStringLiteral("a = b\nd=c;\ne = f\ng = h");
    // Anchor and position are equal, so nothing is selected and the line around the caret is
    // taken: "c = d;" becomes "d=c;", without the spaces but with its semicolon last.
    QTest::newRow("the caret's line") << 8 << 8 << swapped2 << QStringLiteral("1個の式を置換しました。");
    QTest::newRow("part of a line") << 7 << 9 << swapped2 << QStringLiteral("1個の式を置換しました。");
    // From 14 back to 2 the selection touches three lines. Each is swapped whole, though the first
    // and third are selected in part, and the fourth stays as it is.
    QTest::newRow("two lines, made leftwards") << 14 << 2 << QStringLiteral("b=a\nd=c;\nf=e\ng = h")
                                               << QStringLiteral("3個の式を置換しました。");
    QTest::newRow("whole lines up to the next line's start") << 6 << 12 << swapped2 << QStringLiteral("1個の式を置換しました。");
}

void DailyToolsTest::selectionSwap()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, expected);
    QFETCH(QString, message);
    WindowHarness window;
    QVERIFY(showWith(window, QStringLiteral("a = b\nc = d;\ne = f\ng = h")));
    QTextCursor cursor = window.edit()->textCursor();
    cursor.setPosition(anchor);
    // Keeping the anchor makes the selection run from `anchor` to `position`, leftwards when the
    // second is the smaller.
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    window.edit()->setTextCursor(cursor);
    window.parts.UpdateActions();
    window.parts.ActionZelvarSelection->trigger();
    QCOMPARE(window.edit()->toPlainText(), expected);
    QCOMPARE(window.boxes.size(), 1);
    QCOMPARE(window.boxes[0].caption, QStringLiteral("置換処理完了"));
    QCOMPARE(window.boxes[0].text, message);
}

void DailyToolsTest::selectionSwapIsOneUndoStep()
{
    WindowHarness window;
    QVERIFY(showWith(window, QStringLiteral("a = b\nc = d;\nno\ne = f")));
    const QByteArray before = window.edit()->Text();
    QTextCursor cursor = window.edit()->textCursor();
    cursor.setPosition(0);
    // Position 14 lies inside "no", so the selection covers two lines that can be swapped and one
    // that has no "=". That one is passed over, and "e = f" lies outside.
    cursor.setPosition(14, QTextCursor::KeepAnchor);
    window.edit()->setTextCursor(cursor);
    window.parts.ActionZelvarSelection->trigger();
    QCOMPARE(window.edit()->toPlainText(), QStringLiteral("b=a\nd=c;\nno\ne = f"));
    window.edit()->undo();
    QCOMPARE(window.edit()->Text(), before);
    // One undo took back both swaps and nothing is left to undo, so the swaps were a single step.
    QVERIFY(!window.edit()->UndoAvailable());

    // Lines without "=" are said so, as the whole text's swap says it.
    cursor.setPosition(13);
    // Position 13 is the start of "no": the first line takes 6 characters with its break, the
    // second 7.
    window.edit()->setTextCursor(cursor);
    window.parts.ActionZelvarSelection->trigger();
    QCOMPARE(window.boxes.last().caption, QStringLiteral("置換対象なし"));
    QCOMPARE(window.edit()->Text(), before);
}

void DailyToolsTest::captionMarksUnsavedChanges()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("memo.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x = y\r\n") == 7);
    file.close();
    WindowHarness window;
    QVERIFY(window.showActive());
    window.parts.OpenFromDesktop(path);
    const QString caption = QStringLiteral("memo.txt - Quillon Zelvar   Ver 1.00");
    QCOMPARE(window.form->windowTitle(), caption);
    // Typed as key presses, so the mark has to come from an edit made the way a user makes it.
    QTest::keyClicks(window.edit(), QStringLiteral("a"));
    QCOMPARE(window.form->windowTitle(), u'*' + caption);
    // Undone to what was read, the text is unmodified again.
    window.edit()->undo();
    QCOMPARE(window.form->windowTitle(), caption);
    QTest::keyClicks(window.edit(), QStringLiteral("b"));
    // The save asks before it writes over the file; Yes lets it go on, and the mark goes once the
    // text is saved.
    window.answers = {mb::IdYes};
    window.parts.ActionSave->trigger();
    QCOMPARE(window.form->windowTitle(), caption);
}

void DailyToolsTest::aFileOpenInAnotherWindowIsBroughtToTheFront()
{
    QTemporaryDir folder;
    const QString a = writeFile(folder, QStringLiteral("a.c"), "a = 1;\n");
    const QString b = writeFile(folder, QStringLiteral("b.c"), "b = 2;\n");
    const QString link = folder.filePath(QStringLiteral("link.c"));
    // A symbolic link gives the file a second path. Comparing the paths as text would not find
    // that both lead to `a.c`.
    QVERIFY(QFile::link(a, link));
    WindowHarness first;
    WindowHarness second;
    QVERIFY(first.showActive());
    second.show();
    first.parts.OpenFromDesktop(a);
    QCOMPARE(first.parts.FileName, a);

    // From the desktop, by another name of the same file, and through the open command.
    second.parts.OpenFromDesktop(a);
    second.parts.OpenFromDesktop(link);
    // Neither attempt opened anything in the second window.
    QCOMPARE(second.parts.FileName, QString());
    // The panel of the window that holds the file names the path last asked for, here the link,
    // not the path it was opened by.
    QCOMPARE(first.parts.StatusPanels[0]->text(), link + QStringLiteral(" はこのウィンドウで開いています。"));
    second.openThroughDialog(b);
    QCOMPARE(second.parts.FileName, b);
    // `b.c` is now open in the second window, so the first keeps `a.c` and its text.
    first.openThroughDialog(b);
    QCOMPARE(first.parts.FileName, a);
    QCOMPARE(first.edit()->Text(), QByteArray("a = 1;\n"));
    QVERIFY(first.boxes.isEmpty() && second.boxes.isEmpty());
}

void DailyToolsTest::exitClosesEveryWindowUntilAGuardIsCancelled()
{
    WindowHarness first;
    WindowHarness second;
    QVERIFY(first.showActive());
    second.show();
    // Makes the second window the one with unsaved text, so its guard is the one that asks.
    QTest::keyClicks(second.edit(), QStringLiteral("x"));
    second.answers = {mb::IdCancel};
    first.parts.FileExit1->trigger();
    QCOMPARE(second.boxes.size(), 1);
    QCOMPARE(second.boxes[0].caption, QStringLiteral("保存確認"));
    // A cancel in one window keeps both open, including the first, which had nothing to save.
    QVERIFY(first.form->isVisible() && second.form->isVisible());

    // No gives up the typed text, so this time nothing holds the exit back and both windows close.
    second.answers = {mb::IdNo};
    first.parts.FileExit1->trigger();
    QVERIFY(!first.form->isVisible() && !second.form->isVisible());
}

QTEST_MAIN(DailyToolsTest)
#include "DailyToolsTest.moc"
