/*
 * Checks that an editing area which stores a very long line as several text blocks, called pieces,
 * still behaves as if the line were one. The tests load or build a text around the limits
 * longestWholeLine and pieceLength, act on it (open and save, rewrite, cut and paste, a key, an
 * input method commit, filling by slices) and compare lines, bytes and TextLength with values
 * worked out from the unsplit text. Positions need care throughout: the document counts one
 * position for the break between two pieces, which the line's own text does not have. Where undo
 * is tested, the earlier text must return byte for byte.
 */
#include "tests/editor/HeldText.h"

#include "editor/EditArea.h"
#include "editor/LineInsertion.h"
#include "editor/LineRewrite.h"

#include "document/Cp932Codec.h"
#include "document/LinePieces.h"

#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>
#include <QTextBlock>
#include <QtTest>

// Lines longer than a block may hold are kept in pieces; everything that reads lines sees them
// whole, byte for byte.
namespace {

using linepieces::longestWholeLine;
using linepieces::pieceLength;

// Expected values are built as characters and turned into bytes here, because Strings and Text
// give encoded bytes while carets and cuts are counted in characters.
QByteArray sjis(const QString &text)
{
    return Cp932Codec::instance().encode(text);
}

// `length` characters of minified-looking text: short names, '=' and Japanese words.
QString minified(qsizetype length)
{
    // The unit is 15 characters but 19 bytes in Shift-JIS, as its four Japanese characters take
    // two bytes each. So minified(40000) is 2666 units and 10 characters, 50665 bytes, and a
    // length in bytes cannot pass for one in characters.
    const QString unit = QStringLiteral("v=f(a);値=\"日本語\";");
    QString text;
    while (text.size() < length)
        text += unit;
    // The loop overshoots by less than one unit. Each character of the unit is a single UTF-16
    // unit, so the cut cannot split one.
    text.truncate(length);
    return text;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The text given for an unreadable file makes a comparison fail with a visible reason, where
    // an empty result would look like an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot read>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A short write fails here. The file closes when `file` goes out of scope, so the bytes are
    // written out before the caller loads them.
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArrayList lines(const EditArea &edit)
{
    // Goes through Count and Strings, so a line in pieces has to come back as one entry, without
    // its line break.
    QByteArrayList result;
    for (int i = 0; i < edit.Lines()->Count(); ++i)
        result += edit.Lines()->Strings(i);
    return result;
}

// An area holding the file `bytes`, as opened from a file.
void load(EditArea &edit, const QByteArray &bytes)
{
    // The folder and its file are deleted when this returns, so the area must hold the whole text
    // by then.
    QTemporaryDir folder;
    const QString path = folder.filePath("in.txt");
    writeFile(path, bytes);
    edit.Lines()->LoadFromFile(path);
}
} // namespace

// A slot ending in `_data` fills the rows for the slot it is named after, which Qt runs once per
// row. Each run makes its own EditArea, so no row builds on an earlier one. Only the clipboard
// outlives a run, and the tests that paste fill it first.
class LinePiecesTest : public QObject {
    Q_OBJECT
private slots:
    void openAndSaveKeepEveryByte_data();
    void openAndSaveKeepEveryByte();
    void rewritingALongLine_data();
    void rewritingALongLine();
    void copyAcrossPiecesGivesTheLine();
    void removingFromALineStartIntoAPieceKeepsTheBreak();
    void keysAtABoundary_data();
    void keysAtABoundary();
    void pastedLines_data();
    void pastedLines();
    void inputMethodLinesIntoAPiece();
    void fileTextInSlices_data();
    void fileTextInSlices();
};

void LinePiecesTest::openAndSaveKeepEveryByte_data()
{
    QTest::addColumn<QByteArray>("file");
    // True when at least one line has to be stored in pieces; checking it keeps a row from passing
    // without ever meeting a split.
    QTest::addColumn<bool>("pieces");

    const QByteArray longSjis = sjis(minified(40000));
    QTest::newRow("Shift-JIS: a long line between short ones") << "a=b;\r\n" + longSjis + "\r\nc=d;" << true;
    QTest::newRow("Shift-JIS: a one-line file") << longSjis << true;
    QTest::newRow("Shift-JIS: long last line and a break") << "a\r\n" + longSjis + "\r\n" << true;
    // Only the second line, one byte over the limit, has to be split. Together with the next row,
    // whose line is exactly at the limit, this fixes the limit from both sides.
    QTest::newRow("Shift-JIS: the longest line kept whole")
        << QByteArray(longestWholeLine, '=') + "\r\n" + QByteArray(longestWholeLine + 1, '=') << true;
    QTest::newRow("Shift-JIS: no line too long") << QByteArray(longestWholeLine, 'x') + "\r\ny" << false;
    // ≒ of 8790 is its character and a marker; the marker would be the first of the second piece.
    QTest::newRow("Shift-JIS: a duplicate code at the cut")
        << QByteArray(pieceLength - 1, 'a') + "\x87\x90" + QByteArray(longestWholeLine, 'b') << true;
    QTest::newRow("UTF-8: a long line") << ("x\r\n" + minified(40000) + "\r\n").toUtf8() << true;
    // The emoji is a surrogate pair in UTF-16: its first half has index pieceLength - 1 and its
    // second half index pieceLength. A cut at exactly pieceLength would leave half a character in
    // each piece, and neither half can be encoded alone.
    QTest::newRow("UTF-8: a character outside the BMP at the cut")
        << (QString(pieceLength - 1, u'a') + QStringLiteral("😀") + QString(longestWholeLine, u'b')).toUtf8() << true;
    // The ideograph has index pieceLength - 1 and its selector starts at pieceLength, so a cut
    // there falls between two whole code points that show as one character.
    QTest::newRow("UTF-8: a character and its variation selector at the cut")
        << (QString(pieceLength - 1, u'a') + QString::fromUcs4(U"\u845B\U000E0100") + QString(20000, u'b')).toUtf8() << true;
    // Here the mark itself has index pieceLength and belongs to the last 'a' before it.
    QTest::newRow("UTF-8: a combining mark at the cut")
        << (QString(pieceLength, u'a') + QString::fromUcs4(U"\u0301") + QString(20000, u'b')).toUtf8() << true;
    // The first emoji fills indexes pieceLength - 2 and pieceLength - 1, so the joiner would open
    // the second piece, parted from the emoji it joins.
    QTest::newRow("UTF-8: a joined emoji across the cut")
        << (QString(pieceLength - 2, u'a') + QString::fromUcs4(U"\U0001F468\u200D\U0001F469") + QString(20000, u'b')).toUtf8()
        << true;
    QTest::newRow("UTF-8 with its mark") << "\xEF\xBB\xBF" + minified(20000).toUtf8() << true;
    // Each byte that is no UTF-8 shows as a character of its own, which a cut may follow.
    QTest::newRow("UTF-8: a long run of NULs") << QStringLiteral("ログ\r\n").toUtf8() + QByteArray(40000, '\0') + "\r\nend" << true;
    QTest::newRow("UTF-8: a long run of bytes that are no UTF-8")
        << "\xEF\xBB\xBF" + QByteArray(40000, '\x97') + "\r\nabc = def;" << true;
}

void LinePiecesTest::openAndSaveKeepEveryByte()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, pieces);
    QTemporaryDir folder;
    const QString path = folder.filePath("in.txt");
    writeFile(path, file);
    EditArea edit;

    edit.Lines()->LoadFromFile(path);

    heldtext::verify(edit);
    QCOMPARE(heldtext::anyInPieces(edit), pieces);
    // FileContent includes the encoding mark at the front of the file, while Text and TextLength
    // leave it out. That is why the file is compared here and the length below is compared with
    // Text.
    QCOMPARE(edit.FileContent(), file);
    QCOMPARE(edit.TextLength(), qint64(edit.Text().size()));
    const QByteArray text = edit.Text();
    QByteArrayList expected = text.split('\n');
    for (QByteArray &line : expected)
        line.chop(line.endsWith('\r') ? 1 : 0);
    // A text ending in a break splits into one more, empty, entry, which the area does not count
    // as a line: "a\r\n" gives "a" and "", but Count is 1.
    if (expected.last().isEmpty())
        expected.removeLast();
    QCOMPARE(lines(edit), expected);
    // Every line starts where the area says, and its last character is on it.
    for (int i = 0; i < edit.Lines()->Count(); ++i) {
        // LineIndex and LineFromChar must undo each other in terms of whole lines: no piece may be
        // numbered as a line of its own.
        const int start = edit.LineIndex(i);
        QCOMPARE(edit.LineFromChar(start), i);
        int next = edit.LineIndex(i + 1);
        // For the last line there may be no later start to use. The end of the text then serves,
        // with 1 added because the check below takes 1 off again.
        if (next <= start)
            next = edit.TextEnd() + 1;
        QCOMPARE(edit.LineFromChar(next - 1), i);
    }
    // Saved under a second name, so that the comparison cannot be met by the input file still
    // lying there.
    const QString saved = folder.filePath("out.txt");
    edit.Lines()->SaveToFile(saved);
    QCOMPARE(readFile(saved), file);
}

void LinePiecesTest::rewritingALongLine_data()
{
    QTest::addColumn<bool>("inOneRewrite");
    QTest::addColumn<QByteArray>("newLong");

    const QByteArray swapped = sjis(minified(50000)) + ";";
    QTest::newRow("alone: longer") << false << swapped;
    QTest::newRow("alone: made short") << false << QByteArray("short=line;");
    QTest::newRow("every line in one rewrite: longer") << true << swapped;
    QTest::newRow("every line in one rewrite: made short") << true << QByteArray("short=line;");
}

void LinePiecesTest::rewritingALongLine()
{
    QFETCH(bool, inOneRewrite);
    QFETCH(QByteArray, newLong);
    const QByteArray original = "a = b;\r\n" + sjis(minified(40000)) + "\r\nc = d;\r\n" + sjis(minified(30000)) + "\r\ne;";
    EditArea edit;
    load(edit, original);
    QByteArrayList expected = lines(edit);
    expected[0] = "b=a;";
    expected[1] = newLong;
    expected[2] = "d=c;";
    // One character in front moves the rest of this long line along by one, so the text in each of
    // its pieces changes.
    expected[3] = "x" + expected[3];

    {
        // Holding the rewrite in an optional lets both kinds of row share one loop. The rewrite
        // ends with the enclosing braces, before anything is checked.
        std::optional<LineRewrite> rewrite;
        if (inOneRewrite)
            rewrite.emplace(edit);
        for (int i = 0; i < edit.Lines()->Count(); ++i) {
            if (edit.Lines()->Strings(i) != expected[i])
                edit.Lines()->SetStrings(i, expected[i]);

        }
    }

    QCOMPARE(lines(edit), expected);
    QCOMPARE(edit.Text(), expected.join("\r\n"));
    QCOMPARE(edit.TextLength(), qint64(edit.Text().size()));
    QVERIFY(edit.Modified());
    heldtext::verify(edit);
    // The loop does not ask how many steps there are, only that together they lead back to the
    // original. Count must then be 5 again, with no piece left as a line.
    while (edit.UndoAvailable())
        edit.undo();
    QCOMPARE(edit.Text(), original);
    QCOMPARE(edit.Lines()->Count(), 5);
    QCOMPARE(edit.TextLength(), qint64(original.size()));
}

void LinePiecesTest::copyAcrossPiecesGivesTheLine()
{
    const QString line = minified(longestWholeLine + 100);
    const QByteArray file = "a\r\n" + sjis(line);
    EditArea edit;
    load(edit, file);
    // From inside the first piece to inside the fourth: two whole pieces and three block breaks.
    const int from = 2 + pieceLength - 5;
    QTextCursor cursor(edit.document());
    cursor.setPosition(from);
    // The 13 is 10 characters and 3 block breaks: the selection takes 5 characters of the first
    // piece, two whole pieces and 5 characters of the fourth.
    cursor.setPosition(from + 2 * pieceLength + 13, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);

    edit.cut();

    const QString taken = line.mid(pieceLength - 5, 2 * pieceLength + 10);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // The breaks between pieces are not part of the line, so the clipboard text must have none of
    // the three that were selected.
    QCOMPARE(data->text(), taken);
    // The area also offers the encoded bytes under a type of its own, and these have to leave out
    // the piece breaks as well.
    QCOMPARE(data->data(DocumentCodec().mimeType()), sjis(taken));
    QCOMPARE(edit.Lines()->Strings(1), sjis(line.left(pieceLength - 5) + line.mid(3 * pieceLength + 5)));
    QCOMPARE(edit.TextLength(), qint64(edit.Text().size()));

    // The caret stays where the text was cut out, so pasting puts the same characters back and
    // must rebuild the file exactly.
    edit.paste();
    QCOMPARE(edit.Text(), file);
    QCOMPARE(edit.TextLength(), qint64(file.size()));
}

void LinePiecesTest::removingFromALineStartIntoAPieceKeepsTheBreak()
{
    // Qt takes away a block emptied from its start and leaves the next one, a piece, in its place.
    const QString line = minified(longestWholeLine + 100);
    EditArea edit;
    load(edit, "a=b\r\n" + sjis(line));
    QTextCursor cursor(edit.document());
    cursor.setPosition(4);
    // Position 4 is the start of the long line, after "a=b" and its break. The selection takes the
    // whole first piece, the break after it and 10 characters of the second piece.
    cursor.setPosition(4 + pieceLength + 1 + 10, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);

    QTest::keyClick(&edit, Qt::Key_Delete);

    const QByteArrayList after{"a=b", sjis(line.mid(pieceLength + 10))};
    QCOMPARE(lines(edit), after);
    QCOMPARE(edit.TextLength(), qint64(edit.Text().size()));
    // The line's start comes back with the deletion, in its one undo step.
    edit.undo();
    QCOMPARE(edit.Text(), "a=b\r\n" + sjis(line));
    edit.redo();
    QCOMPARE(lines(edit), after);
    QCOMPARE(edit.TextLength(), qint64(edit.Text().size()));
    heldtext::verify(edit);
}

void LinePiecesTest::keysAtABoundary_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("caret"); // in the long line, counted in its characters
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("modifiers");

    const QString line = minified(longestWholeLine + 100);
    const int boundary = int(pieceLength);
    // Just the character at index boundary - 1 goes. Qt alone would join the two blocks at this
    // place and delete no character of the line.
    QTest::newRow("Backspace at the start of a piece deletes the character before")
        << int(Qt::Key_Backspace) << boundary << QStringList{line.left(boundary - 1) + line.mid(boundary)} << 0;
    // The negative caret puts the key at the end of the first piece, where the character to
    // delete, index boundary, lies in the next block.
    QTest::newRow("Delete at the end of a piece deletes the character after")
        << int(Qt::Key_Delete) << -boundary << QStringList{line.left(boundary) + line.mid(boundary + 1)} << 0;
    QTest::newRow("Enter at the start of a piece breaks the line there")
        << int(Qt::Key_Return) << boundary << QStringList{line.left(boundary), line.mid(boundary)} << 0;
    QTest::newRow("Enter inside a piece breaks the line there")
        << int(Qt::Key_Return) << boundary + 10 << QStringList{line.left(boundary + 10), line.mid(boundary + 10)} << 0;
    QTest::newRow("Backspace inside a piece") << int(Qt::Key_Backspace) << boundary + 10
                                              << QStringList{line.left(boundary + 9) + line.mid(boundary + 10)} << 0;
    // The piece before ends in "=f(a);v": Qt's word before the boundary is the "v".
    QTest::newRow("Ctrl+Backspace at the start of a piece deletes the word before")
        << int(Qt::Key_Backspace) << boundary << QStringList{line.left(boundary - 1) + line.mid(boundary)}
        << int(Qt::ControlModifier);
}

void LinePiecesTest::keysAtABoundary()
{
    QFETCH(int, key);
    QFETCH(int, caret);
    QFETCH(QStringList, after);
    QFETCH(int, modifiers);
    const QString line = minified(longestWholeLine + 100);
    // The short lines on both sides show whether an edit in the long line leaks into its
    // neighbours.
    const QByteArray file = "a=b\r\n" + sjis(line) + "\r\nc";
    EditArea edit;
    load(edit, file);
    // A caret given as negative stands at the end of the piece before that boundary, else at the
    // start of the piece (or inside it).
    const int blockBreaks = std::abs(caret) / int(pieceLength) - (caret < 0 ? 1 : 0);
    QTextCursor cursor(edit.document());
    // 4 is the start of the long line. A caret of pieceLength adds one break and gives 4 +
    // pieceLength + 1; a caret of -pieceLength adds none and gives 4 + pieceLength, the same place
    // in the line but one block earlier.
    cursor.setPosition(4 + std::abs(caret) + blockBreaks);
    edit.setTextCursor(cursor);
    // Confirms that the caret stands in the intended block before the key is sent; block 0 is
    // "a=b".
    QCOMPARE(edit.textCursor().block().blockNumber(), 1 + blockBreaks);

    QTest::keyClick(&edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QByteArrayList expected{"a=b"};
    for (const QString &part : after)
        expected += sjis(part);
    expected += "c";
    QCOMPARE(lines(edit), expected);
    QCOMPARE(edit.Text(), expected.join("\r\n"));
    QCOMPARE(edit.TextLength(), qint64(edit.Text().size()));
    heldtext::verify(edit);
    // Undo brings the pieces back as they were, marks included.
    edit.undo();
    QCOMPARE(edit.Text(), file);
    QCOMPARE(edit.Lines()->Count(), 3);
    QCOMPARE(edit.TextLength(), qint64(file.size()));
    edit.redo();
    QCOMPARE(edit.Text(), expected.join("\r\n"));
}

void LinePiecesTest::pastedLines_data()
{
    QTest::addColumn<QString>("text");     // the file's text, lines split by '\n'
    QTest::addColumn<int>("at");           // where the paste goes in it
    QTest::addColumn<int>("pieceBreaks");  // the breaks between pieces before that place
    QTest::addColumn<QString>("pasted");

    const QString longLine = minified(longestWholeLine + 100);
    QTest::newRow("a long line into short ones") << QStringLiteral("a=b\nc") << 4 << 0 << minified(40000) + "\n";
    QTest::newRow("lines into a piece") << "x\n" + longLine << int(2 + pieceLength + 10) << 1
                                        << QStringLiteral("P\nQ\r\nR");
    QTest::newRow("a long line into a piece") << longLine << int(pieceLength + 10) << 1 << minified(20000);
}

void LinePiecesTest::pastedLines()
{
    QFETCH(QString, text);
    QFETCH(int, at);
    QFETCH(int, pieceBreaks);
    QFETCH(QString, pasted);
    EditArea edit;
    // Changing the breaks after encoding is sound because 0x0A is never the second byte of a
    // Shift-JIS code.
    load(edit, sjis(text).replace("\n", "\r\n"));
    QTextCursor cursor(edit.document());
    cursor.setPosition(at + pieceBreaks);
    edit.setTextCursor(cursor);

    // Only plain text is put on the clipboard, without the area's own type, so the paste has to
    // take the path for text from elsewhere.
    QGuiApplication::clipboard()->setText(pasted);
    edit.paste();

    QString whole = text.left(at) + pasted + text.mid(at);
    // The pasted "P\nQ\r\nR" mixes two kinds of break. Both are brought to '\n' first, or the step
    // to "\r\n" below would turn one into "\r\r\n".
    whole.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(edit.Text(), sjis(whole).replace("\n", "\r\n"));
    QCOMPARE(edit.TextLength(), qint64(edit.Text().size()));
    // A final break ends the last line and does not open another, hence the 1 is added only when
    // the text does not end in one.
    QCOMPARE(edit.Lines()->Count(), whole.count(u'\n') + (whole.endsWith(u'\n') ? 0 : 1));
    heldtext::verify(edit);
}

// An input method may commit a line break, as a paste may hold one.
void LinePiecesTest::inputMethodLinesIntoAPiece()
{
    const QString line = minified(longestWholeLine + 100);
    EditArea edit;
    load(edit, sjis("x\n" + line).replace("\n", "\r\n"));
    const int at = 2 + int(pieceLength) + 10;
    QTextCursor cursor(edit.document());
    // `at` is an index in the file's text, including "x" and its break; the 1 is the break between
    // the first and second piece.
    cursor.setPosition(at + 1);
    edit.setTextCursor(cursor);

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("P\nQ"));
    QCoreApplication::sendEvent(&edit, &commit);

    const QString whole = "x\n" + line.left(at - 2) + "P\nQ" + line.mid(at - 2);
    QCOMPARE(edit.Text(), sjis(whole).replace("\n", "\r\n"));
    QCOMPARE(edit.Lines()->Count(), 3);
    QCOMPARE(edit.TextLength(), qint64(edit.Text().size()));
    heldtext::verify(edit);
    // The whole commit, its line break included, must go back in one undo step.
    edit.undo();
    QCOMPARE(edit.Text(), sjis("x\n" + line).replace("\n", "\r\n"));
}

void LinePiecesTest::fileTextInSlices_data()
{
    QTest::addColumn<QList<int>>("cuts");
    // A cut just before a line break leaves the break out of both slices: the next one starts a
    // line of its own.
    QTest::addColumn<bool>("breaksLeftOut");

    // "ab = c;" and its break take indexes 0 to 7, so the long line starts at 8 and longLine - 1
    // is the break before it.
    const int longLine = 8;
    QTest::newRow("one slice") << QList<int>{} << false;
    QTest::newRow("cuts inside the long line") << QList<int>{longLine + 10, longLine + 20000} << false;
    QTest::newRow("cut at a line's end, the break in the next slice") << QList<int>{longLine - 1} << false;
    QTest::newRow("cut at a line's end, the break left out") << QList<int>{longLine - 1} << true;
    // longLine + 50000 is the break that ends the long line. With that left out, the next slice is
    // "\nend", whose own first break must still yield the empty line.
    QTest::newRow("cut before an empty line, the break left out") << QList<int>{longLine + 50000} << true;
    // The first slice leaves a block at the greatest length allowed whole. The second adds a
    // single character, which pushes the line over the limit, so the block already in the document
    // has to be split.
    QTest::newRow("a slice that fills a block to the longest whole line")
        << QList<int>{longLine + int(longestWholeLine), longLine + int(longestWholeLine) + 1} << false;
}

void LinePiecesTest::fileTextInSlices()
{
    QFETCH(QList<int>, cuts);
    QFETCH(bool, breaksLeftOut);
    const QString text = QStringLiteral("ab = c;\n") + minified(50000) + QStringLiteral("\n\nend");
    EditArea edit;
    QTextDocument &document = *edit.document();
    document.clear();

    // The end of the text is the last cut, so the loop also hands over what follows the final
    // listed one.
    cuts.append(int(text.size()));
    int from = 0;
    bool continues = false;
    for (const int cut : cuts) {
        // `continues` tells whether the slice goes on in the document's last line or starts a new
        // one. It is false for the first slice and after a break that was left out.
        appendLines(document, QStringView(text).sliced(from, cut - from), continues);

        from = cut;
        continues = true;
        // After the last slice `from` equals the text's size, so the size is tested before the
        // character is read.
        if (breaksLeftOut && from < text.size() && text[from] == u'\n') {
            ++from;
            continues = false;
        }
    }

    const QByteArray expected = sjis(text).replace("\n", "\r\n");
    QCOMPARE(edit.Text(), expected);
    QCOMPARE(edit.TextLength(), qint64(expected.size()));
    // The same four lines must result for each set of cuts: the short one, the long one, the empty
    // one and "end".
    QCOMPARE(edit.Lines()->Count(), 4);
    heldtext::verify(edit);
}

QTEST_MAIN(LinePiecesTest)
#include "LinePiecesTest.moc"
