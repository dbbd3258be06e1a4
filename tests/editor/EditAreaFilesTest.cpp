/*
 * Checks that an EditArea reads a file and writes it back byte for byte, and what a load does to
 * the text that was there before. Each case works in its own temporary folder and loads through
 * edit.Lines(), with writeFile and readFile handling the raw bytes on disk. The _data slots supply
 * rows to the slot of the same name, so a column's name and type must match its QFETCH. A load
 * that succeeds replaces text, undo history, caret and scroll position, while one that fails
 * throws UserError and leaves the text and its modified flag alone.
 */
#include "EditAreaHelpers.h"

#include "editor/EditArea.h"

#include "document/UserError.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace editortest;

// Opening a file into the area and saving it back.
class EditAreaFilesTest : public QObject {
    Q_OBJECT
private slots:
    void loadAndSave_data();
    void loadAndSave();
    void loadFailureKeepsTheText_data();
    void loadFailureKeepsTheText();
    void loadStartsAFreshDocument();
};

void EditAreaFilesTest::loadAndSave_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("text");
    // Each line keeps its break, and the last line its missing one.
    QTest::newRow("empty file") << QByteArray() << QByteArrayList{} << QByteArray();
    QTest::newRow("CR LF") << QByteArray("a=b;\r\nc\r\n") << QByteArrayList{"a=b;", "c"} << QByteArray("a=b;\r\nc\r\n");
    QTest::newRow("LF only") << QByteArray("a\nb\n\nc") << QByteArrayList{"a", "b", "", "c"} << QByteArray("a\nb\n\nc");
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << QByteArrayList{"a", "b"} << QByteArray("a\rb\r");
    // A CR pairs only with an LF right after it: in a, CR, CR, LF, b the first CR stands alone and
    // the second joins the LF, which leaves an empty line between.
    QTest::newRow("CR then CR LF is two breaks") << QByteArray("a\r\r\nb") << QByteArrayList{"a", "", "b"}
                                                 << QByteArray("a\r\r\nb");
    QTest::newRow("LF then CR is two breaks") << QByteArray("a\n\rb") << QByteArrayList{"a", "", "b"}
                                              << QByteArray("a\n\rb");
    QTest::newRow("mixed breaks, each kept") << QByteArray("a\r\nb\nc\rd\n") << QByteArrayList{"a", "b", "c", "d"}
                                             << QByteArray("a\r\nb\nc\rd\n");
    const QByteArray japanese("\x92\x6c\x81\x40\xb6 \x87\x40\xed\x40\xfa\x40");
    QTest::newRow("Shift-JIS kept, LF") << japanese + "\n" + japanese << QByteArrayList{japanese, japanese}
                                        << japanese + "\n" + japanese;
    // The length is given because the bytes include a zero, where a plain C string would end after
    // five of the nine. The last one is a lead byte placed right before the CR LF below, so the
    // break must not be taken as its second half.
    const QByteArray odd("\x80\xa0\xfd\xfe\xff\x00\x85\x20\x81", 9);
    QTest::newRow("bytes with no character kept") << odd + "\r\n\x81" << QByteArrayList{odd, "\x81"}
                                                  << odd + "\r\n\x81";
    QTest::newRow("lead byte before a break") << QByteArray("\x82\nx") << QByteArrayList{"\x82", "x"}
                                              << QByteArray("\x82\nx");
    // UTF-8 characters the text document would take for breaks of its own.
    const QByteArray separators("a = \xe5\x80\xa4\xe2\x80\xa9" "c\xef\xb7\x90;");
    QTest::newRow("UTF-8: paragraph separator and frame mark kept")
        << separators + "\r\nx" << QByteArrayList{separators, "x"} << separators + "\r\nx";
}

void EditAreaFilesTest::loadAndSave()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, text);
    QTemporaryDir folder;
    const QString path = folder.filePath("in.txt");
    writeFile(path, file);
    EditArea edit;
    // Created before the load so that a signal sent during it is counted.
    QSignalSpy changes(&edit, &EditArea::OnSelectionChange);

    edit.Lines()->LoadFromFile(path);

    QCOMPARE(edit.Lines()->Count(), lines.size());
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(edit.Lines()->Strings(i), lines[i]);
    QCOMPARE(edit.Text(), text);
    QCOMPARE(edit.TextLength(), qint64(text.size()));
    QVERIFY(changes.count() >= 1);

    // A second path, so the comparison reads what SaveToFile wrote and not the input file.
    const QString savedPath = folder.filePath("out.txt");
    edit.Lines()->SaveToFile(savedPath);
    QCOMPARE(readFile(savedPath), text);
}

void EditAreaFilesTest::loadFailureKeepsTheText_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << "missing.txt";
    // The message must quote the path as the caller gave it, with the sub/.. part left in.
    QTest::newRow("path kept as written") << "sub/../missing.txt";
    // Exists, since the test creates it, but a folder cannot be opened as a file.
    QTest::newRow("folder") << "sub";
}

void EditAreaFilesTest::loadFailureKeepsTheText()
{
    QFETCH(QString, name);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir("sub"));
    const QString path = folder.filePath(name);
    EditArea edit;
    QTest::keyClicks(&edit, "unsaved");
    QVERIFY(edit.Modified());

    try {
        edit.Lines()->LoadFromFile(path);
        QFAIL("no error");
    } catch (const UserError &error) {
        QCOMPARE(error.message(), QStringLiteral("ファイル %1 は開けません").arg(path));
    }
    QCOMPARE(edit.Text(), QByteArray("unsaved"));
    QCOMPARE(edit.TextLength(), qint64(7));
    QVERIFY(edit.Modified());
}

void EditAreaFilesTest::loadStartsAFreshDocument()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("in.txt");
    QByteArray file;
    // Line i carries i letters, so 200 lines overflow the 200 pixel height and the last, 210
    // characters long, overflows the 300 pixel width.
    for (int i = 0; i < 200; ++i)
        file += "line " + QByteArray::number(i) + " = " + QByteArray(i, 'x') + "\r\n";
    writeFile(path, file);
    EditArea edit;
    edit.resize(300, 200);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QTest::keyClicks(&edit, "unsaved");
    QVERIFY(edit.UndoAvailable());

    edit.Lines()->LoadFromFile(path);
    QCoreApplication::processEvents();

    QCOMPARE(edit.Text(), file);
    QVERIFY(!edit.Modified());
    QVERIFY(!edit.UndoAvailable());
    QCOMPARE(edit.SelStart(), 0);
    QVERIFY(!edit.textCursor().hasSelection());
    QCOMPARE(edit.verticalScrollBar()->value(), 0);
    QCOMPARE(edit.horizontalScrollBar()->value(), 0);
    // Shows that the text is wider than the view, so the zero above is a real position and not the
    // only possible value.
    QVERIFY(edit.horizontalScrollBar()->maximum() > 0);
}

QTEST_MAIN(EditAreaFilesTest)
#include "EditAreaFilesTest.moc"
