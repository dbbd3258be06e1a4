/*
 * Runs a real window through WindowHarness and checks what the view commands do to layout,
 * numbering and font. A test loads text from a temporary file or sets it directly, switches a
 * setting through its action, a key, the wheel or the form's setter, then reads back the margin,
 * scroll bars, rows, fonts or status bar. The text is held in blocks, and a long line takes
 * several of them, so the tests keep block numbers apart from line numbers. Layout may lag behind
 * a change, which is why events are processed or the view is repainted before some measurements.
 */
#include "WindowHarness.h"
#include "tests/editor/HeldText.h"

#include "editor/LineNumberMargin.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>
#include <QtTest>

// The 表示 menu: line numbers in a margin, lines wrapped at the window's width, and the text's zoom.
class ViewMenuTest : public QObject {
    Q_OBJECT
private slots:
    // Functions ending in _data fill the table for the slot of the same name, which Qt Test then
    // runs once for each row.
    void numbersShowEachLineOnceOnItsFirstRow_data();
    void numbersShowEachLineOnceOnItsFirstRow();
    void numbersAfterScrollingIntoALongLine();
    void marginWidensWithTheDigits();
    void wrapFollowsTheWidth();
    void wrapKeepsTheStatusBarsLineAndColumn();
    void wrapToggleKeepsTheTopLine();
    void zoomChangesTheTextFontOnly();
    void zoomStopsAtItsEnds();
    void zoomKeys_data();
    void zoomKeys();
    void controlWheelZooms_data();
    void controlWheelZooms();
};

namespace {

// A line held as pieces: five blocks of up to 4,096 characters.
const QByteArray longLine(20'000, 'x');

// Opens a file of `bytes` in the shown window.
bool showFile(WindowHarness &window, QTemporaryDir &folder, const QByteArray &bytes)
{
    // The window is shown before the file is opened because its first show empties the text.
    if (!window.showActive() || !folder.isValid())
        return false;
    const QString path = folder.filePath(QStringLiteral("view.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // Closing flushes what QFile still buffers; opened earlier, the document could read a shorter
    // file.
    file.close();
    window.parts.OpenFile(path);
    QCoreApplication::processEvents();
    return true;
}

// Looks the margin up among the editing area's children. A hidden margin is found too, which the
// check after switching the numbers off relies on.
LineNumberMargin *margin(WindowHarness &window)
{
    return window.edit()->findChild<LineNumberMargin *>();
}

// The range runs from the top edge of the viewport to its bottom edge, so a line whose first row
// lies above the view gives no number.
std::vector<LineNumberMargin::Number> numbersInSight(WindowHarness &window)
{
    return margin(window)->numbersBetween(0, window.edit()->viewport()->height());
}

// Keeps the order and any repeats, so a number drawn twice makes a comparison with the expected
// list fail.
QList<int> lines(const std::vector<LineNumberMargin::Number> &numbers)
{
    QList<int> result;
    for (const LineNumberMargin::Number &number : numbers)
        result.append(number.line);
    return result;
}

// Refreshes the status bar first, so the text belongs to the caret's present place. Line and
// column both count from 1: the start of the second line reads "2行 1桁".
QString caretPanel(WindowHarness &window)
{
    window.parts.UpdateStatusBar();
    return window.parts.StatusPanels[1]->text();
}

// The block at the top of the view.
int topBlock(WindowHarness &window)
{
    // Counts blocks from 0. This equals the line's index only while no line above takes more than
    // one block.
    return window.edit()->cursorForPosition(QPoint(0, 0)).blockNumber();
}

// Reads the layout as it stands and lays nothing out itself, so after a change of width or
// wrapping the view has to be laid out again before the count means anything.
int rowsOf(const QTextBlock &block)
{
    return block.layout()->lineCount();
}

// Ends every line with a line feed, so opening the result gives one more, empty line: a count of
// 40 makes 41 lines.
QByteArray numberedLines(int count)
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += "line" + QByteArray::number(i) + " = x;\n";
    return bytes;
}

} // namespace

void ViewMenuTest::numbersShowEachLineOnceOnItsFirstRow_data()
{
    QTest::addColumn<bool>("wrapped");
    QTest::newRow("unwrapped") << false;
    QTest::newRow("wrapped") << true;
}

void ViewMenuTest::numbersShowEachLineOnceOnItsFirstRow()
{
    QFETCH(bool, wrapped);
    WindowHarness window;
    QTemporaryDir folder;
    QVERIFY(showFile(window, folder, "a\n" + longLine + "\nb\n"));
    QCOMPARE(heldtext::piecesOf(*window.edit(), 1), 5);
    if (wrapped)
        window.parts.ViewWrap->trigger();
    window.parts.ViewLineNumbers->trigger();
    QVERIFY(window.form->lineNumbersShown());
    QCOMPARE(window.form->wrapped(), wrapped);

    // The last line, empty, has its number too, as the caret can stand on it. Wrapped, line 2
    // reaches far below the view: the numbers are read as far down as the text goes.
    const std::vector<LineNumberMargin::Number> numbers = margin(window)->numbersBetween(0, 1'000'000);
    QCOMPARE(lines(numbers), QList<int>({1, 2, 3, 4}));
    // Line 3 comes after every row of line 2, each piece of it one row or (wrapped) several.
    const qreal row = numbers[0].height;
    const QTextBlock firstPiece = window.edit()->document()->findBlockByNumber(1);
    QCOMPARE(numbers[1].top, numbers[0].top + row);
    if (wrapped)
        QVERIFY(numbers[2].top - numbers[1].top > 5 * 2 * row);
    else
        QCOMPARE(numbers[2].top, numbers[1].top + 5 * row);
    QCOMPARE(rowsOf(firstPiece) > 1, wrapped);
}

void ViewMenuTest::numbersAfterScrollingIntoALongLine()
{
    WindowHarness window;
    QTemporaryDir folder;
    QVERIFY(showFile(window, folder, "a\n" + longLine + "\n" + numberedLines(40)));
    window.form->setLineNumbersShown(true);
    QVERIFY(window.parts.ViewLineNumbers->isChecked());

    // The view starts at the third piece of line 2: its number is out of sight with its first row.
    window.edit()->verticalScrollBar()->setValue(3);
    QList<int> shown = lines(numbersInSight(window));
    QCOMPARE(shown.value(0), 3);
    // Further down each block is a line of its own, numbered as the file's lines are.
    window.edit()->verticalScrollBar()->setValue(20);
    shown = lines(numbersInSight(window));
    QCOMPARE(topBlock(window), 20);
    QCOMPARE(shown.value(0), 20 - 4 + 1);
    for (int i = 1; i < shown.size(); ++i)
        QCOMPARE(shown[i], shown[i - 1] + 1);
    // The long line taken out above the view: the lines shown move up four blocks' worth.
    QTextCursor cut = window.edit()->textCursor();
    cut.setPosition(window.edit()->LineIndex(1));
    // The selection runs to the start of the next line, so the line break goes with the text and
    // no empty line stays behind. All five blocks disappear.
    cut.setPosition(window.edit()->LineIndex(2), QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    window.edit()->verticalScrollBar()->setValue(20);
    QCOMPARE(lines(numbersInSight(window)).value(0), 21);
    // Hidden, the margin gives its room back.
    window.form->setLineNumbersShown(false);
    QVERIFY(margin(window)->isHidden());
    QCOMPARE(window.edit()->viewport()->x(), window.edit()->frameWidth());
}

void ViewMenuTest::marginWidensWithTheDigits()
{
    WindowHarness window;
    QVERIFY(window.showActive());
    window.form->setLineNumbersShown(true);
    // Sets a text of exactly `count` lines and returns the margin's width for it. The last line
    // feed is chopped off because it would add a line: 99 lines would become 100 and need a third
    // digit.
    const auto marginFor = [&](int count) {
        window.edit()->setPlainText(QString::fromLatin1(numberedLines(count)).chopped(1));
        QCoreApplication::processEvents();
        return margin(window)->width();
    };
    const int digit = margin(window)->fontMetrics().horizontalAdvance(u'9');
    const int two = marginFor(9);
    // There is room for two digits even when the last number has one, so the margin keeps its
    // width from 9 lines to 99. After that it grows by one digit's width at a time: 100 lines add
    // one, 10,000 lines add three.
    QVERIFY(two > 2 * digit);
    QCOMPARE(marginFor(99), two);
    QCOMPARE(marginFor(100), two + digit);
    QCOMPARE(marginFor(10'000), two + 3 * digit);
    // The text starts where the margin ends.
    QCOMPARE(window.edit()->viewport()->x(), window.edit()->frameWidth() + margin(window)->width());
    // It takes the text's size.
    window.form->setZoom(4);
    QVERIFY(margin(window)->width() > two + 3 * digit);
    QCOMPARE(window.edit()->viewport()->x(), window.edit()->frameWidth() + margin(window)->width());
}

void ViewMenuTest::wrapFollowsTheWidth()
{
    WindowHarness window;
    QTemporaryDir folder;
    // The middle line has 500 characters, well under a block's 4,096, so it is one block and its
    // row count is that of the whole line.
    QVERIFY(showFile(window, folder, "short\n" + QByteArray("word ").repeated(100) + "\nend"));
    QScrollBar *across = window.edit()->horizontalScrollBar();
    QVERIFY(across->maximum() > 0);
    window.form->setWrapped(true);
    QVERIFY(window.parts.ViewWrap->isChecked());
    QCoreApplication::processEvents();
    // Wrapped text has nothing to scroll to sideways, so the range shrinks to zero.
    QCOMPARE(across->maximum(), 0);
    const QTextBlock line = window.edit()->document()->findBlockByNumber(1);
    const int rowsWide = rowsOf(line);
    QVERIFY(rowsWide > 1);
    for (int i = 0; i < rowsWide; ++i)
        QVERIFY(line.layout()->lineAt(i).naturalTextWidth() <= window.edit()->viewport()->width());

    // A narrower window wraps the line into more rows; no row reaches past the view.
    window.form->resize(window.form->width() - 200, window.form->height());
    QCoreApplication::processEvents();
    // The repaint makes the view lay out the visible lines at the new width before the rows are
    // counted.
    window.edit()->viewport()->repaint();
    QVERIFY(rowsOf(line) > rowsWide);
    for (int i = 0; i < rowsOf(line); ++i)
        QVERIFY(line.layout()->lineAt(i).naturalTextWidth() <= window.edit()->viewport()->width());

    // Unwrapped again, the line is one row, and the view scrolls across it.
    window.form->setWrapped(false);
    window.edit()->viewport()->repaint();
    QCOMPARE(rowsOf(line), 1);
    QVERIFY(across->maximum() > 0);
}

void ViewMenuTest::wrapKeepsTheStatusBarsLineAndColumn()
{
    WindowHarness window;
    QTemporaryDir folder;
    QVERIFY(showFile(window, folder, "short\n" + QByteArray("word ").repeated(100) + "\nend"));
    window.form->setWrapped(true);
    QCoreApplication::processEvents();
    QTextCursor caret = window.edit()->textCursor();
    caret.setPosition(window.edit()->LineIndex(1));
    window.edit()->setTextCursor(caret);
    QCOMPARE(caretPanel(window), QStringLiteral("2行 1桁"));

    // Down goes to the line's next row: still line 2, its column the characters before the caret.
    QTest::keyClick(window.edit(), Qt::Key_Down);
    // The column is measured from the start of the line, not of the row, so the first character of
    // the second row continues the count of the first.
    const int column = window.edit()->textCursor().position() - window.edit()->LineIndex(1);
    QVERIFY(column > 10);
    QCOMPARE(window.edit()->LineFromChar(window.edit()->textCursor().position()), 1);
    QCOMPARE(caretPanel(window), QStringLiteral("2行 %1桁").arg(column + 1));
    // End moves the caret within the wrapped text; wherever it stops, the panel has to show its
    // distance from the line's start plus 1.
    QTest::keyClick(window.edit(), Qt::Key_End);
    QCOMPARE(caretPanel(window), QStringLiteral("2行 %1桁").arg(window.edit()->textCursor().position() - window.edit()->LineIndex(1) + 1));
    // The total stays at the file's three lines, however many rows wrapping makes of them.
    QCOMPARE(window.parts.StatusPanels[2]->text().section(u' ', 1, 1), QStringLiteral("3行"));
}

void ViewMenuTest::wrapToggleKeepsTheTopLine()
{
    WindowHarness window;
    QTemporaryDir folder;
    QByteArray text;
    // Each line has a little over 200 characters, enough to wrap but far from filling a block, so
    // line index and block number agree here.
    for (int i = 0; i < 300; ++i)
        text += QByteArray::number(i) + " " + QByteArray("word ").repeated(40) + "\n";
    QVERIFY(showFile(window, folder, text));
    window.edit()->verticalScrollBar()->setValue(120);
    QCOMPARE(topBlock(window), 120);
    QTextCursor caret = window.edit()->textCursor();
    // Puts the caret on the line just below the top one, so it is in sight while the wrapping
    // changes.
    caret.setPosition(window.edit()->LineIndex(121));
    window.edit()->setTextCursor(caret);
    // Goes through both directions and then wraps once more, so a shift that only shows on a
    // second change is caught as well.
    for (const bool wrapped : {true, false, true}) {
        window.form->setWrapped(wrapped);
        QCoreApplication::processEvents();
        QCOMPARE(topBlock(window), 120);
    }
}

void ViewMenuTest::zoomChangesTheTextFontOnly()
{
    WindowHarness window;
    QVERIFY(window.showActive());
    window.edit()->setPlainText(QStringLiteral("a = b\nc = d"));
    // Clears the flag that setting the text may leave, so that a modified text at the end can only
    // come from zooming. The spy is made after this for the same reason.
    window.edit()->SetModified(false);
    // The text is not touched: nothing is counted again, nothing can be undone, nothing is to save.
    QSignalSpy changes(window.edit()->document(), &QTextDocument::contentsChange);
    const QFont interfaceFont = window.form->font();
    // The sizes below follow 16 pixels plus 2 for each step: zoom 2 gives 20, zoom -1 gives 14.
    const auto textSize = [&] { return window.edit()->font().pixelSize(); };
    QCOMPARE(textSize(), 16);
    QVERIFY(!window.parts.ViewZoomReset->isEnabled());

    window.parts.ViewZoomIn->trigger();
    QCOMPARE(textSize(), 18);
    window.parts.ViewZoomIn->trigger();
    QCOMPARE(textSize(), 20);
    QCOMPARE(window.form->zoom(), 2);
    QCOMPARE(window.edit()->font().family(), EditArea::textFont().family());
    QVERIFY(window.parts.ViewZoomReset->isEnabled());
    window.parts.ViewZoomOut->trigger();
    QCOMPARE(textSize(), 18);
    window.parts.ViewZoomReset->trigger();
    QCOMPARE(textSize(), 16);
    window.parts.ViewZoomOut->trigger();
    QCOMPARE(textSize(), 14);
    QCOMPARE(window.form->zoom(), -1);
    // The rows follow the size; the window, its menus and its status bar keep the desktop's font.
    QCOMPARE(window.edit()->document()->defaultFont().pixelSize(), 14);
    QCOMPARE(window.form->font(), interfaceFont);
    QCOMPARE(window.form->menuBar()->font(), interfaceFont);
    QCOMPARE(window.parts.StatusPanels[1]->font(), interfaceFont);
    QCOMPARE(changes.size(), 0);
    QVERIFY(!window.edit()->Modified());
    QVERIFY(!window.edit()->UndoAvailable());
}

void ViewMenuTest::zoomStopsAtItsEnds()
{
    WindowHarness window;
    QVERIFY(window.showActive());
    // A value beyond the range is brought to the nearest end instead of being refused, and the
    // action that would go further is disabled while the opposite one stays enabled.
    window.form->setZoom(100);
    QCOMPARE(window.edit()->font().pixelSize(), 72);
    QCOMPARE(window.form->zoom(), EditArea::MaxZoom);
    QVERIFY(!window.parts.ViewZoomIn->isEnabled());
    QVERIFY(window.parts.ViewZoomOut->isEnabled());
    window.form->setZoom(-100);
    QCOMPARE(window.edit()->font().pixelSize(), 8);
    QCOMPARE(window.form->zoom(), EditArea::MinZoom);
    QVERIFY(window.parts.ViewZoomIn->isEnabled());
    QVERIFY(!window.parts.ViewZoomOut->isEnabled());
}

void ViewMenuTest::zoomKeys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("size");
    QTest::newRow("Ctrl+plus") << "Ctrl++" << 18;
    QTest::newRow("Ctrl+= where + needs Shift") << "Ctrl+=" << 18;
    QTest::newRow("Ctrl+minus") << "Ctrl+-" << 14;
    // One sequence may hold several key presses separated by commas: 16 goes to 18, to 20, and
    // back to 16.
    QTest::newRow("Ctrl+0 after zooming in") << "Ctrl++, Ctrl++, Ctrl+0" << 16;
}

void ViewMenuTest::zoomKeys()
{
    QFETCH(QString, keys);
    QFETCH(int, size);
    WindowHarness window;
    QVERIFY(window.showActive());
    window.edit()->setPlainText(QStringLiteral("a = b"));
    window.edit()->setFocus();
    QTest::keySequence(window.edit(), QKeySequence(keys));
    QCOMPARE(window.edit()->font().pixelSize(), size);
    // The keys must act as commands only; none of them may type its character into the text.
    QCOMPARE(window.edit()->toPlainText(), QStringLiteral("a = b"));
}

void ViewMenuTest::controlWheelZooms_data()
{
    QTest::addColumn<QList<int>>("turns");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("zoom");
    QTest::newRow("a notch up") << QList<int>{120} << Qt::KeyboardModifiers(Qt::ControlModifier) << 1;
    QTest::newRow("two notches down") << QList<int>{-240} << Qt::KeyboardModifiers(Qt::ControlModifier) << -2;
    // Turns are in Qt's wheel units, 120 to a usual notch. Smaller turns add up across events: 60
    // + 30 + 30 makes one step, while 90 alone makes none.
    QTest::newRow("a touchpad's halves") << QList<int>{60, 30, 30} << Qt::KeyboardModifiers(Qt::ControlModifier) << 1;
    QTest::newRow("less than a notch") << QList<int>{90} << Qt::KeyboardModifiers(Qt::ControlModifier) << 0;
    QTest::newRow("without Ctrl it scrolls") << QList<int>{-120} << Qt::KeyboardModifiers() << 0;
}

void ViewMenuTest::controlWheelZooms()
{
    QFETCH(QList<int>, turns);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, zoom);
    WindowHarness window;
    QTemporaryDir folder;
    // 200 lines are taller than the view, so there is room to scroll and a wheel turn without Ctrl
    // has a visible effect.
    QVERIFY(showFile(window, folder, numberedLines(200)));
    QWidget *view = window.edit()->viewport();
    const QPointF at(view->width() / 2, view->height() / 2);
    for (const int turn : turns) {
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, turn), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        // Each turn is an event of its own, sent straight to the viewport, where a real wheel turn
        // over the text would arrive.
        QApplication::sendEvent(view, &wheel);
    }
    QCOMPARE(window.form->zoom(), zoom);
    QCOMPARE(window.edit()->font().pixelSize(), EditArea::textFont(zoom).pixelSize());
    // The view starts at the top, so a value above 0 means the wheel scrolled. That may happen
    // only without Ctrl; with it, the turn is used up by the zoom.
    QCOMPARE(window.edit()->verticalScrollBar()->value() > 0, !modifiers);
}

QTEST_MAIN(ViewMenuTest)
#include "ViewMenuTest.moc"
