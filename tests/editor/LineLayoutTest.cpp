#include "editor/EditArea.h"

#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <new>

// Every allocation of the program is counted while counting is on: laying a line out makes a
// layout object and its engine, so a layout that visits every line shows as thousands of them.
namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

class AllocationCount {
public:
    AllocationCount()
    {
        allocations = 0;
        counting = true;
    }
    ~AllocationCount() { counting = false; }
    long count() const { return allocations; }
};

// Shows `edit` and opens a file of `text` in it.
void showAndLoad(EditArea &edit, const QByteArray &text)
{
    QTemporaryDir folder;
    QFile file(folder.filePath("lines.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    file.close();
    edit.resize(400, 300);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.Lines()->LoadFromFile(file.fileName());
    QCoreApplication::processEvents();
}

} // namespace

void *operator new(std::size_t size)
{
    if (counting)
        ++allocations;
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

class LineLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void shorteningTheWidestLineLaysOutOnlyWhatIsShown_data();
    void shorteningTheWidestLineLaysOutOnlyWhatIsShown();
    void oneLineReachesItsEndWithTheScrollBar_data();
    void oneLineReachesItsEndWithTheScrollBar();
    void aWidthChangeLaysNothingOut();
    void aChangedSelectionIsRepaintedAcrossTheView();
};

void LineLayoutTest::shorteningTheWidestLineLaysOutOnlyWhatIsShown_data()
{
    QTest::addColumn<int>("widest");
    // The last line's change is passed on into the line before it, any other's into the next.
    QTest::newRow("first line") << 0;
    QTest::newRow("a line in the middle") << 5000;
    QTest::newRow("last line") << 9999;
}

void LineLayoutTest::shorteningTheWidestLineLaysOutOnlyWhatIsShown()
{
    QFETCH(int, widest);
    const int lines = 10000;
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += (i == widest ? QByteArray(300, 'w') : "line " + QByteArray::number(i) + " = x;") + "\r\n";
    EditArea edit;
    showAndLoad(edit, text);

    // The widest line shown, then made wider: Qt's own layout would now take it for its widest.
    QTextCursor cursor(edit.document()->findBlockByNumber(widest));
    cursor.movePosition(QTextCursor::EndOfBlock);
    edit.setTextCursor(cursor);
    cursor.insertText(QStringLiteral("ww"));
    QCoreApplication::processEvents();
    edit.repaint();

    AllocationCount count;
    cursor.deletePreviousChar();
    edit.repaint();
    QCoreApplication::processEvents();
    const long made = count.count();

    // Qt's own layout makes a layout object for every line here: some 30,000 allocations. Laying
    // out the edited and the shown lines takes a few hundred.
    QVERIFY2(made < lines / 4, qPrintable(QStringLiteral("%1 allocations for one edit").arg(made)));
}

void LineLayoutTest::oneLineReachesItsEndWithTheScrollBar_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("one line") << QByteArray(2000, '=');
    QTest::newRow("one line and a break") << QByteArray(2000, '=') + "\r\n";
}

void LineLayoutTest::oneLineReachesItsEndWithTheScrollBar()
{
    QFETCH(QByteArray, file);
    EditArea edit;
    showAndLoad(edit, file);
    // Typing in the line widens it again.
    QTextCursor end(edit.document()->firstBlock());
    end.movePosition(QTextCursor::EndOfBlock);
    edit.setTextCursor(end);
    QTest::keyClicks(&edit, QStringLiteral("=="));
    QCoreApplication::processEvents();

    const qreal lineWidth = edit.document()->firstBlock().layout()->lineAt(0).naturalTextWidth();
    QScrollBar *bar = edit.horizontalScrollBar();
    QVERIFY2(bar->maximum() + edit.viewport()->width() >= lineWidth,
             qPrintable(QStringLiteral("%1 + %2 < %3").arg(bar->maximum()).arg(edit.viewport()->width()).arg(lineWidth)));
}

void LineLayoutTest::aWidthChangeLaysNothingOut()
{
    const int lines = 10000;
    QByteArray text = QByteArray(300, 'w') + "\r\n";
    for (int i = 1; i < lines; ++i)
        text += "line " + QByteArray::number(i) + " = x;\r\n";
    EditArea edit;
    showAndLoad(edit, text);
    edit.repaint();

    AllocationCount count;
    edit.resize(300, 300);
    QCoreApplication::processEvents();
    edit.resize(500, 300);
    QCoreApplication::processEvents();
    const long made = count.count();

    // Qt's plain-text edit makes a layout object for every line at each change of width.
    QVERIFY2(made < lines / 4, qPrintable(QStringLiteral("%1 allocations for two resizes").arg(made)));
    // The scroll bar follows the new width.
    const qreal lineWidth = edit.document()->firstBlock().layout()->lineAt(0).naturalTextWidth();
    QScrollBar *bar = edit.horizontalScrollBar();
    QCOMPARE(bar->pageStep(), edit.viewport()->width());
    QVERIFY(bar->maximum() + edit.viewport()->width() >= lineWidth);
}

void LineLayoutTest::aChangedSelectionIsRepaintedAcrossTheView()
{
    // Lines narrower than the view: Qt repaints a changed selection across the text's frame.
    EditArea edit;
    showAndLoad(edit, "a = b;\r\nc = d;\r\n");
    edit.resize(600, 300);
    QCoreApplication::processEvents();
    QTextDocument *document = edit.document();
    QCOMPARE(document->documentLayout()->frameBoundingRect(document->rootFrame()).width(),
             qreal(edit.viewport()->width()));
}

QTEST_MAIN(LineLayoutTest)
#include "LineLayoutTest.moc"
