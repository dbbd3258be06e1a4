#include "tests/editor/HeldText.h"

#include "editor/EditArea.h"
#include "editor/FileFill.h"

#include "document/TextFormat.h"
#include "document/UserError.h"

#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed check returns from this helper only; the calling test runs on but is still recorded
    // as failed.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// About `size` bytes of lines of many lengths, each ended by the next of `breaks` in turn, with
// `extra` in every seventh line.
QByteArray manyLines(qsizetype size, const QList<QByteArray> &breaks, const QByteArray &extra)
{
    QByteArray text;
    // The size is tested before a line is added, so the text may run past `size` by part of a
    // line. `breaks` must not be empty, as its size is the divisor below.
    for (int i = 0; text.size() < size; ++i) {
        text += "value_" + QByteArray::number(i) + " = " + QByteArray(i % 37, 'x') + (i % 7 == 0 ? extra : "") + ";";
        text += breaks[i % breaks.size()];
    }
    return text;
}

// The number of lines the editor counts in a file: a last line that is empty does not count.
int lineCount(const QByteArray &file)
{
    int lines = 0;
    bool lastEmpty = false;
    textlines::forEachLine(std::string_view(file.constData(), size_t(file.size())), [&](std::string_view line) {
        ++lines;
        lastEmpty = line.empty();
    });
    return lastEmpty ? lines - 1 : lines;
}

bool waitForFill(EditArea &edit)
{
    // Runs the event loop, which the fill needs to go on, and returns false if 20 seconds pass
    // first.
    return QTest::qWaitFor([&] { return !edit.Filling(); }, 20'000);
}

// Opens `bytes` from a file in a shown area; the fill is then under way.
struct Filling {
    // The order of the members matters: `path` is built from `folder`, and `edit`, declared last,
    // is destroyed before the folder and its file are removed.
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("large.txt"));
    EditArea edit;

    explicit Filling(const QByteArray &bytes)
    {
        writeFile(path, bytes);
        edit.resize(400, 300);
        edit.show();
        edit.Lines()->LoadFromFile(path);
    }
};

// Twice the limit, so that the fill is still going when the constructor of Filling returns.
const QByteArray large = manyLines(2 * FileFill::wholeBytes, {"\r\n"}, "\x93\xfa\x96\x7b");
// One line of 3 MB, Japanese and ASCII.
const QByteArray longLine = QByteArray(3 * 1024 * 1024 / 16, 'x').replace("x", "\x93\xfa\x96\x7b\x8c\xea a=b;(c) ") + "\r\nend";

} // namespace

// Qt Test runs each private slot as a test, once for each row that the slot of the same name with
// `_data` added has set up. The two names must change together.
class FileFillTest : public QObject {
    Q_OBJECT
private slots:
    void sliceEndsWhereALineBreakStarts_data();
    void sliceEndsWhereALineBreakStarts();
    void theWholeFileGoesInExactly_data();
    void theWholeFileGoesInExactly();
    void aSmallFileGoesInAtOnce();
    void theTextCannotChangeWhileFilling_data();
    void theTextCannotChangeWhileFilling();
    void theCaretStaysWhereTheUserLeftIt();
    void anotherOpenOrNewStopsTheFill();
    void aFileThatCannotBeReadLeavesTheFillGoing();
};

void FileFillTest::sliceEndsWhereALineBreakStarts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("bytes");
    // An offset from the start of the text, not from `from`: in the row that starts at 4, the end
    // is 6, the CR after "cd".
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("atBreak");
    QTest::newRow("a LF after the size") << QByteArray("abcd\nef") << 0 << 2 << 4 << true;
    QTest::newRow("the size reaches a lone CR") << QByteArray("ab\rcd") << 0 << 2 << 2 << true;
    QTest::newRow("the size reaches the CR of CR LF") << QByteArray("ab\r\ncd") << 0 << 2 << 2 << true;
    // Offset 3 lies between CR and LF, so the end steps back to the CR at 2. A cut between them
    // could make two breaks of one.
    QTest::newRow("the size reaches the LF of CR LF") << QByteArray("ab\r\ncd") << 0 << 3 << 2 << true;
    QTest::newRow("from a later line") << QByteArray("ab\r\ncd\r\nef") << 4 << 1 << 6 << true;
    QTest::newRow("no break after the size") << QByteArray("ab\ncdef") << 0 << 4 << 7 << false;
    QTest::newRow("the size covers the rest") << QByteArray("ab\ncd") << 3 << 2 << 5 << false;
    // A line that goes on for more than another slice is cut inside, where a character starts.
    QTest::newRow("a long line, cut before a blank") << QByteArray("abcdefgh ijklmnopqrstuvwxyz\n") << 0 << 4 << 8 << false;
    QTest::newRow("a long line, cut before '='") << QByteArray("abcdefgh=ijklmnopqrstuvwxyz") << 0 << 4 << 8 << false;
    // Size 3 lands on 0x41, the second byte of a pair and also the code of 'A'. The cut has to
    // wait for the ';' at 8, after four whole pairs.
    QTest::newRow("Shift-JIS pairs, whose trail bytes may look like letters, are not cut")
        << QByteArray("\x82\xa0\x83\x41\x83\x42\x83\x43;\x83\x44\x83\x45\x83\x46\x83\x47\x83\x48") << 0 << 3 << 8 << false;
    QTest::newRow("a long line without such a byte runs to its break")
        << QByteArray("abcdefghijklmnopqrstuvwxyz\r\nab") << 0 << 4 << 26 << true;
    // The blank at 4 could take a cut, but the break at 8 is within 4 more bytes and is preferred.
    QTest::newRow("a line that ends within another slice is not cut") << QByteArray("abcd efg\nhij") << 0 << 4 << 8 << true;
}

void FileFillTest::sliceEndsWhereALineBreakStarts()
{
    QFETCH(QByteArray, text);
    QFETCH(int, from);
    QFETCH(int, bytes);
    QFETCH(int, end);
    QFETCH(bool, atBreak);
    const FileFill::Cut cut =
        FileFill::sliceEnd(std::string_view(text.constData(), size_t(text.size())), size_t(from), size_t(bytes));
    QCOMPARE(int(cut.end), end);
    QCOMPARE(cut.atBreak, atBreak);
}

void FileFillTest::theWholeFileGoesInExactly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("Shift-JIS, CR LF") << large;
    QTest::newRow("every kind of break, empty lines, an empty last line")
        << manyLines(2 * FileFill::wholeBytes, {"\r\n", "\n", "\r", "\r\n\r\n", "\r\r", "\n\n"}, "\x82\xa0") + "\r\n";
    QTest::newRow("no break at the end") << manyLines(2 * FileFill::wholeBytes, {"\n"}, "") + "last";
    QTest::newRow("one line of 3 MB, cut inside") << longLine;
    // The slices must treat the stray byte just as decoding the whole file does, since the
    // expected text is made that way.
    QTest::newRow("UTF-8 with its mark, and bytes that are no character")
        << "\xef\xbb\xbf" + manyLines(2 * FileFill::wholeBytes, {"\r\n", "\n"}, "\xe6\x97\xa5\xe6\x9c\xac\xff");
}

void FileFillTest::theWholeFileGoesInExactly()
{
    QFETCH(QByteArray, bytes);
    Filling fill(bytes);
    QSignalSpy progress(&fill.edit, &EditArea::FillProgress);
    QSignalSpy finished(&fill.edit, &EditArea::FillFinished);
    // The file comes back as it is, every line with its own break.
    const QByteArray &whole = bytes;

    // The first lines are in at once, the rest comes from the event loop.
    QVERIFY(fill.edit.Filling());
    QVERIFY(fill.edit.TextLength() > 0);
    QVERIFY(fill.edit.TextLength() < whole.size());
    QCoreApplication::processEvents();
    const int firstRange = fill.edit.verticalScrollBar()->maximum();
    QVERIFY(waitForFill(fill.edit));
    // The scroll bar grew with the lines.
    QVERIFY(fill.edit.verticalScrollBar()->maximum() > firstRange);

    QVERIFY(!progress.isEmpty());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(fill.edit.FileContent(), whole);
    QCOMPARE(fill.edit.TextLength() + qsizetype(fill.edit.Codec().mark().size()), whole.size());
    QCOMPARE(fill.edit.Lines()->Count(), lineCount(whole));
    QVERIFY(!fill.edit.Modified());
    QVERIFY(!fill.edit.UndoAvailable());
    QVERIFY(!fill.edit.isReadOnly());
    QVERIFY(fill.edit.textInteractionFlags() & Qt::TextEditable);
}

void FileFillTest::aSmallFileGoesInAtOnce()
{
    // 8 bytes and `wholeBytes - 10` more come to 2 bytes under the limit.
    Filling fill("a = b;\r\n" + QByteArray(FileFill::wholeBytes - 10, 'x'));
    QVERIFY(!fill.edit.Filling());
    QCOMPARE(fill.edit.Lines()->Count(), 2);
}

void FileFillTest::theTextCannotChangeWhileFilling_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("many lines") << large;
    QTest::newRow("one line held as pieces") << longLine;
}

void FileFillTest::theTextCannotChangeWhileFilling()
{
    QFETCH(QByteArray, bytes);
    Filling fill(bytes);
    EditArea &edit = fill.edit;
    QVERIFY(edit.Filling());
    edit.setFocus();
    // At the start of the second block: a line's, or a piece's, where the keys join pieces.
    QTextCursor caret = edit.textCursor();
    caret.setPosition(heldtext::blockStart(edit, 1));
    edit.setTextCursor(caret);

    for (const auto &[key, text] : {std::pair{Qt::Key_A, QStringLiteral("a")}, {Qt::Key_Backspace, QString()},
                                    {Qt::Key_Return, QString()}, {Qt::Key_Left, QString()}, {Qt::Key_Delete, QString()}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit.viewport(), &press);
    }
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("日本"));
    QCoreApplication::sendEvent(&edit, &committed);
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    edit.paste();
    QMimeData dropped;
    dropped.setText(QStringLiteral("dropped"));
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit.viewport(), &drop);
    edit.undo();

    QVERIFY(waitForFill(edit));
    QCOMPARE(edit.FileContent(), bytes);
    QVERIFY(!edit.Modified());
    QVERIFY(!edit.UndoAvailable());
}

void FileFillTest::theCaretStaysWhereTheUserLeftIt()
{
    // Inside the text, and at its end as far as it has come: text added after it does not take
    // it along, and the view stays.
    for (const auto move : {QTextCursor::Down, QTextCursor::End}) {
        // Each move needs a new fill, as the one before has run to its end.
        Filling fill(large);
        EditArea &edit = fill.edit;
        edit.moveCursor(move);
        // Read before any events are handled. A text cursor normally moves along with text
        // inserted at its position, which is what the End case guards against.
        const int position = edit.textCursor().position();
        const int top = edit.verticalScrollBar()->value();
        QVERIFY(waitForFill(edit));
        QCOMPARE(edit.textCursor().position(), position);
        QCOMPARE(edit.verticalScrollBar()->value(), top);
    }
}

void FileFillTest::anotherOpenOrNewStopsTheFill()
{
    Filling fill(large);
    const QString small = fill.folder.filePath(QStringLiteral("small.txt"));
    writeFile(small, "a = b;\r\n");
    fill.edit.Lines()->LoadFromFile(small);
    QVERIFY(!fill.edit.Filling());
    // A slice would come from a zero-time timer: whatever is due runs now.
    QCoreApplication::processEvents();
    QCOMPARE(fill.edit.FileContent(), QByteArray("a = b;\r\n"));

    fill.edit.Lines()->LoadFromFile(fill.path);
    QVERIFY(fill.edit.Filling());
    fill.edit.Clear();
    QVERIFY(!fill.edit.Filling());
    // A slice would come from a zero-time timer: whatever is due runs now.
    QCoreApplication::processEvents();
    QVERIFY(fill.edit.IsEmpty());
    QCOMPARE(fill.edit.TextLength(), 0);
}

void FileFillTest::aFileThatCannotBeReadLeavesTheFillGoing()
{
    Filling fill(large);
    QVERIFY_THROWS_EXCEPTION(UserError, fill.edit.Lines()->LoadFromFile(fill.folder.filePath(QStringLiteral("missing.txt"))));
    QVERIFY(fill.edit.Filling());
    QVERIFY(waitForFill(fill.edit));
    QCOMPARE(fill.edit.FileContent(), large);
}

QTEST_MAIN(FileFillTest)
#include "FileFillTest.moc"
