/*
 * Checks which bytes end each line after a file is loaded, edited, undone, copied or saved. In the
 * document a break is one position whatever its bytes, so the tests compare Text() or the saved
 * file, where LF, CR LF and CR can be told apart. Edits take the routes a user's would: keys, the
 * clipboard and input method events. Files that mix their breaks show whether a break stays with
 * its own line when lines around it are split, joined or removed.
 */
#include "editor/EditArea.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

using textlines::LineBreak;

// A failure gives a text that no case expects, so it shows as a mismatch; an empty result could
// pass for an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot read>";
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The caret at `position`, or the text from `anchor` to `position` selected.
void select(EditArea &edit, int anchor, int position)
{
    // The anchor is set first, because setPosition() without KeepAnchor moves both ends. A CR LF
    // counts as one position: in "a\nb\r\nc\nd\n", c is at position 4 although it is byte 5.
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
}

// The key is sent straight to the area, which is why these tests need not show it or give it the
// focus.
void press(EditArea &edit, Qt::Key key)
{
    QTest::keyClick(&edit, key);
}

void type(EditArea &edit, const QString &text)
{
    QTest::keyClicks(&edit, text);
}

// Replaces the clipboard with plain text alone, without the format in which copy() keeps the bytes
// of each break.
void paste(EditArea &edit, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    edit.paste();
}

// A line feed in `text` has to make a new line, as Enter would.
void commit(EditArea &edit, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(&edit, &event);
}

using Edit = std::function<void(EditArea &)>;

} // namespace

// Needed for the columns of test data that hold these types. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(textlines::LineBreak)

// Each line keeps the break it was read with; the breaks the user makes take the document's.
class LineBreaksTest : public QObject {
    Q_OBJECT
private slots:
    void editsKeepEveryOtherBreak_data();
    void editsKeepEveryOtherBreak();
    void theDocumentsBreakIsTheOneMostLinesHave_data();
    void theDocumentsBreakIsTheOneMostLinesHave();
    void changingEveryBreakIsOneUndoableEdit();
    void copiedBytesKeepTheirBreaks();
    void aNewDocumentBreaksWithCrLf();
    void aLongLineHeldAsPiecesKeepsItsBreaks();
};

void LineBreaksTest::editsKeepEveryOtherBreak_data()
{
    // Each row gives the bytes loaded, the edit made on them and the bytes expected afterwards,
    // both in memory and on disk.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QByteArray>("saved");

    const QByteArray script = "#!/bin/sh\necho ok\n";
    QTest::newRow("LF script: a letter typed and deleted")
        << script << Edit([](EditArea &e) { select(e, 9, 9); type(e, "x"); press(e, Qt::Key_Backspace); }) << script;
    // Position 9 is the end of "#!/bin/sh", so the new line comes between the two that were there.
    QTest::newRow("LF script: Enter makes an LF line")
        << script << Edit([](EditArea &e) { select(e, 9, 9); press(e, Qt::Key_Return); type(e, "set -e"); })
        << QByteArray("#!/bin/sh\nset -e\necho ok\n");
    QTest::newRow("CR LF file: Enter makes a CR LF line")
        << QByteArray("a\r\nb") << Edit([](EditArea &e) { select(e, 1, 1); press(e, Qt::Key_Return); })
        << QByteArray("a\r\n\r\nb");
    // The CR LF in the pasted text is not kept: the line takes the CR that the file uses.
    QTest::newRow("CR file: a pasted line takes CR")
        << QByteArray("a\rb\r") << Edit([](EditArea &e) { select(e, 2, 2); paste(e, "x\r\n"); })
        << QByteArray("a\rx\rb\r");
    QTest::newRow("missing last break stays missing")
        << QByteArray("a\nb") << Edit([](EditArea &e) { select(e, 3, 3); type(e, "c"); }) << QByteArray("a\nbc");

    // Mixed: most lines end with LF; line b ends with CR LF, so line c starts after a break of
    // its own.
    const QByteArray mixed = "a\nb\r\nc\nd\n";
    // In `mixed`, a is at 0, b at 2, c at 4 and d at 6. Typing x at 4 and pressing Enter splits
    // line c: the new break is LF, and the CR LF before it stays with b.
    QTest::newRow("mixed: Enter inside a line after its own break takes the document's")
        << mixed << Edit([](EditArea &e) { select(e, 4, 4); type(e, "x"); press(e, Qt::Key_Return); type(e, "y"); })
        << QByteArray("a\nb\r\nx\nyc\nd\n");
    QTest::newRow("mixed: a paste there takes the document's too")
        << mixed << Edit([](EditArea &e) { select(e, 4, 4); paste(e, "p\nq\n"); })
        << QByteArray("a\nb\r\np\nq\nc\nd\n");
    QTest::newRow("mixed: an input method's line there too")
        << mixed << Edit([](EditArea &e) { select(e, 4, 4); commit(e, QStringLiteral("漢\n")); })
        << QByteArray("a\nb\r\n\x8a\xbf\nc\nd\n");
    QTest::newRow("mixed: deleting the line after its own break keeps the break before it")
        << mixed << Edit([](EditArea &e) { select(e, 4, 6); e.ClearSelection(); }) << QByteArray("a\nb\r\nd\n");
    // Backspace at 4 removes the CR LF after b, so the joined line bc ends with the LF that c had.
    QTest::newRow("mixed: deleting its break joins the lines and takes the line's own")
        << mixed << Edit([](EditArea &e) { select(e, 4, 4); press(e, Qt::Key_Backspace); })
        << QByteArray("a\nbc\nd\n");
    // From 3 to 5 lie the CR LF after b and the letter c; what is left of the two lines ends with
    // c's LF.
    QTest::newRow("mixed: deleting from inside one line into the next")
        << mixed << Edit([](EditArea &e) { select(e, 3, 5); e.ClearSelection(); }) << QByteArray("a\nb\nd\n");
    QTest::newRow("mixed: undo of a deletion brings its break back")
        << mixed << Edit([](EditArea &e) { select(e, 0, 6); e.ClearSelection(); e.undo(); }) << mixed;
    QTest::newRow("mixed: undo of Enter")
        << mixed << Edit([](EditArea &e) { select(e, 4, 4); press(e, Qt::Key_Return); e.undo(); }) << mixed;
    // The last break goes with the text, so none is saved after z.
    QTest::newRow("mixed: select all and type")
        << mixed << Edit([](EditArea &e) { e.selectAll(); type(e, "z"); }) << QByteArray("z");
}

void LineBreaksTest::editsKeepEveryOtherBreak()
{
    QFETCH(QByteArray, file);
    QFETCH(Edit, edit);
    QFETCH(QByteArray, saved);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("in.txt"));
    writeFile(path, file);
    EditArea area;
    area.Lines()->LoadFromFile(path);
    // The load must give back the file's bytes unchanged, or the comparison after the edit would
    // say nothing about the edit.
    QCOMPARE(area.Text(), file);

    edit(area);

    QCOMPARE(area.Text(), saved);
    // The length is in bytes and counts a CR LF as two, so it has to follow a change of breaks as
    // well as one of letters.
    QCOMPARE(area.TextLength(), qint64(saved.size()));
    area.Lines()->SaveToFile(path);
    QCOMPARE(readFile(path), saved);
}

void LineBreaksTest::theDocumentsBreakIsTheOneMostLinesHave_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<LineBreak>("documentBreak");
    QTest::addColumn<bool>("mixed");
    // With no break to count, the document's break is CR LF, which also wins the tie in the last
    // row, one LF against one CR LF.
    QTest::newRow("no break at all") << QByteArray("abc") << LineBreak::CrLf << false;
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << LineBreak::CrLf << false;
    QTest::newRow("LF") << QByteArray("a\nb\n") << LineBreak::Lf << false;
    QTest::newRow("CR") << QByteArray("a\rb\r") << LineBreak::Cr << false;
    QTest::newRow("mostly LF") << QByteArray("a\nb\r\nc\n") << LineBreak::Lf << true;
    QTest::newRow("a tie goes to CR LF") << QByteArray("a\nb\r\n") << LineBreak::CrLf << true;
}

void LineBreaksTest::theDocumentsBreakIsTheOneMostLinesHave()
{
    QFETCH(QByteArray, file);
    QFETCH(LineBreak, documentBreak);
    QFETCH(bool, mixed);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("in.txt"));
    writeFile(path, file);
    EditArea area;
    area.Lines()->LoadFromFile(path);
    QCOMPARE(area.DocumentBreak(), documentBreak);
    QCOMPARE(area.MixedBreaks(), mixed);
    QCOMPARE(area.Text(), file);
}

void LineBreaksTest::changingEveryBreakIsOneUndoableEdit()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("in.txt"));
    // Two LF, one CR LF and one CR: LF is the document's break although it ends only half of the
    // lines.
    const QByteArray mixed = "a\nb\r\nc\rd\n";
    writeFile(path, mixed);
    EditArea area;
    area.Lines()->LoadFromFile(path);
    QSignalSpy changes(&area, &EditArea::OnSelectionChange);

    area.ChangeBreaks(LineBreak::CrLf);
    QCOMPARE(area.Text(), QByteArray("a\r\nb\r\nc\r\nd\r\n"));
    // Four lines of one letter and two break bytes make 12, against 9 before the change.
    QCOMPARE(area.TextLength(), qint64(12));
    QVERIFY(area.Modified());
    QVERIFY(!area.MixedBreaks());
    QCOMPARE(area.DocumentBreak(), LineBreak::CrLf);
    // A line made now takes the new break.
    select(area, 1, 1);
    press(area, Qt::Key_Return);
    QCOMPARE(area.Text(), QByteArray("a\r\n\r\nb\r\nc\r\nd\r\n"));

    // The first undo takes back Enter, the second the change of breaks.
    area.undo();
    area.undo();
    QCOMPARE(area.Text(), mixed);
    QCOMPARE(area.TextLength(), qint64(mixed.size()));
    QVERIFY(area.MixedBreaks());
    QCOMPARE(area.DocumentBreak(), LineBreak::Lf);
    // Cleared so that only a signal sent by the redo can satisfy the check below.
    changes.clear();
    area.redo();
    QCOMPARE(area.Text(), QByteArray("a\r\nb\r\nc\r\nd\r\n"));
    QVERIFY(!changes.isEmpty()); // the status bar follows an undo or redo of the breaks alone

    // Choosing the break a document already has changes nothing.
    area.SetModified(false);
    // The mark is cleared first, since the redo left the text changed and the check would
    // otherwise fail for that reason.
    area.ChangeBreaks(LineBreak::CrLf);
    QVERIFY(!area.Modified());
}

void LineBreaksTest::copiedBytesKeepTheirBreaks()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("in.txt"));
    writeFile(path, "a\nb\r\nc\n");
    EditArea area;
    area.Lines()->LoadFromFile(path);
    area.selectAll();
    area.copy();
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    // Plain text gives each break as a line feed; only the area's own format tells that b ended
    // with CR LF. The clipboard owns `copied`, so it is not deleted here.
    QCOMPARE(copied->text(), QStringLiteral("a\nb\nc\n"));
    QCOMPARE(copied->data(area.Codec().mimeType()), QByteArray("a\nb\r\nc\n"));
}

void LineBreaksTest::aNewDocumentBreaksWithCrLf()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("in.txt"));
    writeFile(path, "a\nb\n");
    EditArea area;
    area.Lines()->LoadFromFile(path);
    // An LF file is loaded first, so that the check fails if Clear() leaves the old document's
    // break in force.
    area.Clear();
    QCOMPARE(area.DocumentBreak(), LineBreak::CrLf);
    type(area, "x");
    press(area, Qt::Key_Return);
    type(area, "y");
    QCOMPARE(area.Text(), QByteArray("x\r\ny"));
}

void LineBreaksTest::aLongLineHeldAsPiecesKeepsItsBreaks()
{
    // A line too long for one block, after a break of its own, in a file of LF lines.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("in.txt"));
    // Three LF against one CR LF make LF the document's break, so the CR LF before the long line
    // differs from what a newly made line would get.
    const QByteArray file = "a\r\n" + QByteArray(40000, 'x') + " = y\nb\nc\n";
    writeFile(path, file);
    EditArea area;
    area.Lines()->LoadFromFile(path);
    // The whole file has to be in before its text and length are compared.
    area.FinishFill();
    // The joints between the pieces must add no bytes: the long line reads as one line with a
    // single break after it.
    QCOMPARE(area.Text(), file);
    QCOMPARE(area.TextLength(), qint64(file.size()));
    // Rewritten, the long line keeps its break before it and after it.
    area.Lines()->SetStrings(1, "y=" + QByteArray(40000, 'x'));
    QCOMPARE(area.Text(), "a\r\ny=" + QByteArray(40000, 'x') + "\nb\nc\n");
}

// The class is declared in a .cpp file, so the code moc generates for it has to be included here.
QTEST_MAIN(LineBreaksTest)
#include "LineBreaksTest.moc"
