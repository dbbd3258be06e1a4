/*
 * Pins down how the lines of an EditArea are counted, read, replaced and located, and that the
 * byte total stays right through edits. Two units are in play: Strings, SetStrings, Text and
 * TextLength deal in encoded bytes, the last two with breaks included, while SelStart,
 * LineFromChar and LineIndex count characters, a break being one. Where the text is set with
 * setPlainText, its LF breaks come back from Text() as CR LF; tests that need given bytes or
 * breaks load a file. An empty last line is not counted, and SetStrings follows that count.
 */
#include "EditAreaHelpers.h"

#include "editor/EditArea.h"

#include "document/Cp932Codec.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace editortest;

// The area's lines as the program reads and writes them: counts, bytes, positions, the byte total.
class EditLinesTest : public QObject {
    Q_OBJECT
private slots:
    void lineCount_data();
    void lineCount();
    void strings_data();
    void strings();
    void stringsReturnsAVeryLongLineWhole();
    void setStrings_data();
    void setStrings();
    void setStringsOutsideTheTextDoesNothing_data();
    void setStringsOutsideTheTextDoesNothing();
    void textLengthFollowsEveryEdit();
    void clearEmptiesAndClearsModified();
    void selStartIsTheLowerEnd_data();
    void selStartIsTheLowerEnd();
    void lineFromCharAndLineIndex_data();
    void lineFromCharAndLineIndex();
};

void EditLinesTest::lineCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    // Count is the number of breaks, plus one if text follows the last break: a, LF, LF, b, LF has
    // three breaks and nothing after them, so 3.
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("one line, no break") << "a=b" << 1;
    QTest::newRow("one line and its break") << "a=b\n" << 1;
    QTest::newRow("two lines, no trailing break") << "a\nb" << 2;
    QTest::newRow("only a break") << "\n" << 1;
    QTest::newRow("three breaks") << "a\n\nb\n" << 3;
    QTest::newRow("blank lines at the end") << "a\n\n\n" << 3;
}

void EditLinesTest::lineCount()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    EditArea edit;
    edit.setPlainText(text);
    QCOMPARE(edit.Lines()->Count(), count);
}

void EditLinesTest::strings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("abc = def;\n値 = ｶﾀｶﾅ\n\nlast");
    QTest::newRow("first line") << text << 0 << QByteArray("abc = def;");
    // The kanji takes two bytes and each half-width kana one, so these eight characters become
    // nine bytes.
    QTest::newRow("Japanese as Shift-JIS") << text << 1 << QByteArray("\x92\x6c = \xb6\xc0\xb6\xc5");
    QTest::newRow("empty line") << text << 2 << QByteArray();
    QTest::newRow("last line") << text << 3 << QByteArray("last");
    // An index outside the text gives empty bytes, the same as an empty line, so a caller must
    // compare with Count() to tell them apart.
    QTest::newRow("before the text") << text << -1 << QByteArray();
    QTest::newRow("after the text") << text << 4 << QByteArray();
    QTest::newRow("empty line after the trailing break") << "a\n" << 1 << QByteArray();
    QTest::newRow("empty text") << "" << 0 << QByteArray();
}

void EditLinesTest::strings()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QByteArray, bytes);
    EditArea edit;
    edit.setPlainText(text);
    QCOMPARE(edit.Lines()->Strings(index), bytes);
}

void EditLinesTest::stringsReturnsAVeryLongLineWhole()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("long.txt");
    // Three bytes but two characters per repeat: 300000 bytes in 200000 characters.
    const QByteArray longLine = QByteArray("\x92\x6cx").repeated(100000);
    writeFile(path, "first\r\n" + longLine + "\r\nlast");
    EditArea edit;
    edit.Lines()->LoadFromFile(path);
    QCOMPARE(edit.Lines()->Strings(1).size(), 300000);
    QCOMPARE(edit.Lines()->Strings(1), longLine);
    // The long line, then "first", two CR LF breaks and "last".
    QCOMPARE(edit.TextLength(), qint64(300000 + 5 + 4 + 4));
}

void EditLinesTest::setStrings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("result");
    QTest::newRow("middle of three") << "one\ntwo\nthree" << 1 << QByteArray("\x92\x6c=x;")
                                     << QByteArray("one\r\n\x92\x6c=x;\r\nthree");
    // Only the line's own bytes are replaced; its break stays, even when the line becomes empty as
    // in the next row.
    QTest::newRow("last line, trailing break kept") << "a\nb\n" << 1 << QByteArray("longer")
                                                    << QByteArray("a\r\nlonger\r\n");
    QTest::newRow("first line emptied") << "a = b\nc" << 0 << QByteArray() << QByteArray("\r\nc");
    QTest::newRow("empty line filled") << "a\n\nc" << 1 << QByteArray("b") << QByteArray("a\r\nb\r\nc");
    QTest::newRow("odd bytes kept") << "a\nb" << 0 << QByteArray("\x80\x81\xfd", 3)
                                    << QByteArray("\x80\x81\xfd\r\nb", 6);
}

void EditLinesTest::setStrings()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, result);
    EditArea edit;
    edit.setPlainText(text);
    edit.SetModified(false);
    // A selection over everything gives the later check its point: SetStrings has to drop it and
    // leave a bare caret. The spy comes after this, so it does not count a signal from SelectAll
    // itself.
    edit.SelectAll();
    QSignalSpy changes(&edit, &EditArea::OnSelectionChange);

    edit.Lines()->SetStrings(index, bytes);

    QCOMPARE(edit.Text(), result);
    QCOMPARE(edit.Lines()->Strings(index), bytes);
    QCOMPARE(edit.TextLength(), qint64(result.size()));
    const int written = int(Cp932Codec::instance().decode(std::string_view(bytes.constData(), size_t(bytes.size()))).size());
    QCOMPARE(edit.SelStart(), edit.LineIndex(index) + written);
    QVERIFY(!edit.textCursor().hasSelection());
    QVERIFY(edit.Modified());
    QVERIFY(changes.count() >= 1);
}

void EditLinesTest::setStringsOutsideTheTextDoesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << "a\nb" << -1;
    QTest::newRow("Count()") << "a\nb" << 2;
    // An empty line follows the last break, but Count() is 2, so index 2 is outside and SetStrings
    // cannot be used to append.
    QTest::newRow("empty last line after a trailing break") << "a\nb\n" << 2;
    QTest::newRow("empty text") << "" << 0;
}

void EditLinesTest::setStringsOutsideTheTextDoesNothing()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    EditArea edit;
    edit.setPlainText(text);
    edit.SetModified(false);
    const QByteArray before = edit.Text();

    edit.Lines()->SetStrings(index, "x");

    QCOMPARE(edit.Text(), before);
    QVERIFY(!edit.Modified());
}

void EditLinesTest::textLengthFollowsEveryEdit()
{
    QTemporaryDir folder;
    EditArea edit;
    // Compares the reported length with the size of Text(). A failure leaves only the lambda, so
    // the test goes on, and the step name tells which edit it was.
    auto check = [&](const char *step) {
        const QByteArray text = edit.Text();
        QVERIFY2(edit.TextLength() == text.size(),
                 qPrintable(QStringLiteral("%1: TextLength %2, Text() %3 bytes").arg(step).arg(edit.TextLength()).arg(text.size())));
    };

    QTest::keyClicks(&edit, "ab=c");
    typeText(edit, QStringLiteral("値ｶ"));
    check("typing");
    QCOMPARE(edit.Text(), sjis(QStringLiteral("ab=c値ｶ")));
    QTest::keyClick(&edit, Qt::Key_Return);
    typeText(edit, QStringLiteral("漢字"));
    check("Enter");
    QCOMPARE(edit.Text(), sjis(QStringLiteral("ab=c値ｶ\r\n漢字")));
    // Home then Backspace joins the two lines and takes out a break of two bytes, 13 down to 11,
    // with the caret left between the joined parts for the paste.
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    check("Backspace across a line break");
    QCOMPARE(edit.Text(), sjis(QStringLiteral("ab=c値ｶ漢字")));
    paste(edit, QStringLiteral("一\r\n二\n\n三"));
    check("paste");
    // Three breaks in the paste split the one line into four, the third of them empty; the CR LF
    // counts as one break.
    QCOMPARE(edit.Lines()->Count(), 4);
    edit.undo();
    check("undo");
    QCOMPARE(edit.Text(), sjis(QStringLiteral("ab=c値ｶ漢字")));
    edit.redo();
    check("redo");
    QCOMPARE(edit.Text(), sjis(QStringLiteral("ab=c値ｶ一\r\n二\r\n\r\n三漢字")));
    edit.SelectAll();
    paste(edit, QStringLiteral("x\ny"));
    check("paste over everything");
    edit.Clear();
    check("Clear");
    QCOMPARE(edit.TextLength(), qint64(0));
    const QString path = folder.filePath("t.txt");
    writeFile(path, "\x92\x6c\r\nab\n\x80\rz");
    edit.Lines()->LoadFromFile(path);
    check("load");
    // Ends at 8 of the loaded 10 bytes: the first Backspace removes z, the second the lone CR, a
    // break of one byte where Enter's took two.
    QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    check("editing a loaded text");
}

void EditLinesTest::clearEmptiesAndClearsModified()
{
    EditArea edit;
    QVERIFY(!edit.Modified());
    QTest::keyClicks(&edit, "abc");
    QVERIFY(edit.Modified());
    edit.SetModified(false);
    QVERIFY(!edit.Modified());
    // Set again so that the check after Clear sees the flag go from true to false.
    edit.SetModified(true);
    QVERIFY(edit.Modified());

    QSignalSpy changes(&edit, &EditArea::OnSelectionChange);
    edit.Clear();
    QCOMPARE(edit.Text(), QByteArray());
    QCOMPARE(edit.Lines()->Count(), 0);
    QVERIFY(!edit.Modified());
    QVERIFY(changes.count() >= 1);
}

void EditLinesTest::selStartIsTheLowerEnd_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("selStart");
    QTest::newRow("no selection") << 5 << 5 << 5;
    QTest::newRow("selected forwards") << 2 << 6 << 2;
    QTest::newRow("selected backwards") << 6 << 2 << 2;
    // Position 9 is the end of efgh, since the break after abcd takes position 4.
    QTest::newRow("backwards over a break") << 9 << 1 << 1;
}

void EditLinesTest::selStartIsTheLowerEnd()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, selStart);
    EditArea edit;
    edit.setPlainText("abcd\nefgh\nij");
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    QCOMPARE(edit.SelStart(), selStart);
}

void EditLinesTest::lineFromCharAndLineIndex_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("lineStart");
    // "ab\n値de\nf": lines start at 0, 3 and 7.
    QTest::newRow("start of the first line") << 0 << 0 << 0;
    // The position just before a break still belongs to the line it ends.
    QTest::newRow("end of the first line") << 2 << 0 << 0;
    QTest::newRow("start of the middle line") << 3 << 1 << 3;
    QTest::newRow("inside the middle line") << 4 << 1 << 3;
    QTest::newRow("end of the middle line") << 6 << 1 << 3;
    QTest::newRow("start of the last line") << 7 << 2 << 7;
    QTest::newRow("end of the text") << 8 << 2 << 7;
}

void EditLinesTest::lineFromCharAndLineIndex()
{
    QFETCH(int, position);
    QFETCH(int, line);
    QFETCH(int, lineStart);
    EditArea edit;
    edit.setPlainText(QStringLiteral("ab\n値de\nf"));
    // Positions are characters, not bytes of Text(), where the lines would start at 0, 4 and 10.
    QCOMPARE(edit.LineFromChar(position), line);
    QCOMPARE(edit.LineIndex(line), lineStart);
}

QTEST_MAIN(EditLinesTest)
#include "EditLinesTest.moc"
