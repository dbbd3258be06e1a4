/*
 * Checks LineRewrite, which is set up on an EditArea for the length of a scope while lines are
 * changed through SetStrings. With no other edits in between, the writes must form one undo step
 * and raise one OnSelectionChange, yet a read inside the scope must already see them. Results are
 * compared with something kept apart from the rewrite: a list of strings, the document's own text
 * or its character formats. Some cases let events run in the middle of the scope, so that other
 * edits reach the document while the rewrite is alive.
 */
#include "tests/editor/HeldText.h"

#include "editor/EditArea.h"
#include "editor/LineRewrite.h"

#include "document/Cp932Codec.h"

#include <QSignalSpy>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

QByteArray sjis(const QString &text)
{
    return Cp932Codec::instance().encode(text);
}

// Line `index` as the document holds it, read without the rewrite.
QByteArray documentLine(const EditArea &edit, int index)
{
    return sjis(heldtext::storedLine(edit, index));
}

using OtherEdit = std::function<void(EditArea &)>;

} // namespace

// Lets a test row carry a function as its value through addColumn and QFETCH. The macro
// specializes a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(OtherEdit)

class LineRewriteTest : public QObject {
    Q_OBJECT
private slots:
    void writesAreOneUndoStepWithOneNotification();
    void readsSeeEveryWrite_data();
    void readsSeeEveryWrite();
    void otherEditsWhileEventsRun_data();
    void otherEditsWhileEventsRun();
    void writesTakeTheFormatQtGives();
};

void LineRewriteTest::writesAreOneUndoStepWithOneNotification()
{
    EditArea edit;
    edit.setPlainText("a = b;\nkeep\nc=d\n");
    const QByteArray before = edit.Text();
    // Created after the text is set, so that the signals from filling the area are not counted.
    QSignalSpy changes(&edit, &EditArea::OnSelectionChange);
    {
        LineRewrite rewrite(edit);
        edit.Lines()->SetStrings(0, "b=a;");
        edit.Lines()->SetStrings(2, "d=c");
        // Nothing may be reported while the rewrite is open; the single notification counted below
        // comes when the scope closes.
        QCOMPARE(changes.count(), 0);
    }
    const QByteArray after = "b=a;\r\nkeep\r\nd=c\r\n";
    QCOMPARE(edit.Text(), after);
    QCOMPARE(edit.SelStart(), edit.LineIndex(2) + 3);
    QCOMPARE(changes.count(), 1);

    edit.undo();
    QCOMPARE(edit.Text(), before);
    // One undo took back both writes, and filling the area left no step of its own behind.
    QVERIFY(!edit.UndoAvailable());
    edit.redo();
    QCOMPARE(edit.Text(), after);
}

void LineRewriteTest::readsSeeEveryWrite_data()
{
    // Steps: "r<line>" reads a line and checks it; "w<line>:<text>" writes one.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("each line read, then written, in turn")
        << QStringList{"r0", "w0:b=a;", "r1", "w1:long line now", "r2", "w2:", "r3", "w3:d", "r4", "w4:last"};
    QTest::newRow("lines skipped") << QStringList{"r0", "r1", "r2", "w2:two", "r3", "r4", "w4:four!", "r4"};
    // Going back to an earlier line after a longer or shorter write fails if the rewrite only ever
    // looks forward from the last line it reached.
    QTest::newRow("a later line, then an earlier one")
        << QStringList{"r3", "w3:three", "r1", "w1:one, longer", "r3", "r4", "w4:four", "r0", "w0:zero"};
    QTest::newRow("one line twice") << QStringList{"r2", "w2:x", "r2", "w2:xyz", "r2", "r3", "w3:y", "r2"};
    QTest::newRow("written before the first read") << QStringList{"w1:first", "r1", "r2", "w2:second", "r3"};
    QTest::newRow("a write that adds lines")
        << QStringList{"r0", "w0:a\nnew", "r1", "r2", "w2:after", "r5", "w5:end", "r3"};
}

void LineRewriteTest::readsSeeEveryWrite()
{
    QFETCH(QStringList, steps);
    const QString start = QStringLiteral("a = b;\nkeep 値\n\nc=d\nlast = ｶﾅ");
    QStringList lines = start.split(u'\n');
    EditArea edit;
    edit.setPlainText(start);
    {
        LineRewrite rewrite(edit);
        for (const QString &step : steps) {
            const int colon = step.indexOf(u':');
            // A read step has no colon, and the length -1 then takes everything after the letter.
            // For "w0:b=a;" the colon is at 2, so one character, "0", is taken.
            const int line = step.mid(1, colon < 0 ? -1 : colon - 1).toInt();
            if (step.startsWith(u'r')) {
                QCOMPARE(edit.Lines()->Strings(line), sjis(lines[line]));
            } else {
                const QString text = step.mid(colon + 1);
                edit.Lines()->SetStrings(line, sjis(text));
                // `lines` is the model of the document. A written text holding '\n' replaces one
                // entry by several, and an empty text splits into one empty part, so "w2:" leaves
                // an empty line there and does not remove it.
                lines.removeAt(line);
                int at = line;
                for (const QString &part : text.split(u'\n'))
                    lines.insert(at++, part);
            }
        }
    }
    const QByteArray expected = sjis(lines.join(u'\n')).replace("\n", "\r\n");
    QCOMPARE(edit.Text(), expected);
    QCOMPARE(edit.TextLength(), qint64(expected.size()));
    // However the steps jumped between lines, a single undo has to restore the starting text.
    edit.undo();
    QCOMPARE(edit.Text(), sjis(start).replace("\n", "\r\n"));
    QCOMPARE(edit.TextLength(), edit.Text().size());
}

void LineRewriteTest::otherEditsWhileEventsRun_data()
{
    // What lands while a progress display lets events run, after the rewrite wrote lines 0 and 1.
    // Undo then takes the text back step by step, the rewrite's steps around the other edit.
    QTest::addColumn<OtherEdit>("otherEdit");
    QTest::addColumn<bool>("oneUndoStep");
    QTest::newRow("nothing") << OtherEdit([](EditArea &) {}) << true;
    QTest::newRow("a key typed at the caret")
        << OtherEdit([](EditArea &edit) { QTest::keyClicks(&edit, "X"); }) << false;
    // The new line pushes the others down, so index 2, read next, is the line just written at
    // index 1. It already starts with '<' and is skipped instead of being marked twice.
    QTest::newRow("a line put in before") << OtherEdit([](EditArea &edit) {
        QTextCursor(edit.document()).insertText(QStringLiteral("NEW LINE\n"));
    }) << false;
    QTest::newRow("the line being reached joined to the one before") << OtherEdit([](EditArea &edit) {
        QTextCursor join(edit.document()->findBlockByNumber(1));
        join.movePosition(QTextCursor::EndOfBlock);
        join.deleteChar();
    }) << false;
    QTest::newRow("what was written so far undone") << OtherEdit([](EditArea &edit) { edit.undo(); }) << true;
}

void LineRewriteTest::otherEditsWhileEventsRun()
{
    QFETCH(OtherEdit, otherEdit);
    QFETCH(bool, oneUndoStep);
    const QString start = QStringLiteral("a = b\n値 = ｶﾅ;\nno equals\ne = 表示\ng=h");
    EditArea edit;
    edit.setPlainText(start);
    QTextCursor caret = edit.textCursor();
    caret.setPosition(8);
    edit.setTextCursor(caret);
    const QByteArray startBytes = edit.Text();
    QSignalSpy changes(&edit, &EditArea::OnSelectionChange);

    // The swap command's loop, with a rule that marks a line with '='.
    int lastWritten = -1;
    {
        LineRewrite rewrite(edit);
        // Count is asked again on each turn because the other edit may add or remove a line.
        for (int i = 0; i < edit.Lines()->Count(); ++i) {
            const QByteArray line = edit.Lines()->Strings(i);
            // Compares the rewrite's answer with the document itself, which shows at once if the
            // rewrite still goes by line places from before the other edit.
            QCOMPARE(line, documentLine(edit, i));
            // Looking for single bytes works in Shift-JIS text, since second bytes start at 0x40,
            // above '=' (0x3D) and '<' (0x3C).
            if (!line.contains('=') || line.startsWith('<'))
                continue;
            // Taken from the document just before the write, so the comparison below proves that
            // this one line changed, that it changed at once, and that the rest stayed as it was.
            QStringList expected = edit.toPlainText().split(u'\n');
            const QByteArray written = '<' + line + '>';
            expected[i] = Cp932Codec::instance().decode(std::string_view(written.constData(), size_t(written.size())));
            edit.Lines()->SetStrings(i, written);
            QCOMPARE(edit.toPlainText(), expected.join(u'\n'));
            lastWritten = i;
            if (i == 1) {
                // The timer fires inside processEvents on the next line, while the rewrite is
                // still in scope. The captured references are therefore still valid when the other
                // edit runs.
                QTimer::singleShot(0, &edit, [&] { otherEdit(edit); });
                QCoreApplication::processEvents();
            }
        }
    }

    QCOMPARE(edit.TextLength(), edit.Text().size());
    QCOMPARE(changes.count(), 1);
    const QTextBlock last = edit.document()->findBlockByNumber(lastWritten);
    // A block's length includes its separator, so position + length - 1 is the end of the last
    // written line, wherever the other edit moved it.
    QCOMPARE(edit.textCursor().position(), last.position() + last.length() - 1);

    const QByteArray endBytes = edit.Text();
    QVERIFY(edit.UndoAvailable());
    edit.undo();
    QCOMPARE(edit.TextLength(), edit.Text().size());
    // After one undo, nothing may be left to undo exactly in the rows that promise a single step.
    QCOMPARE(!edit.UndoAvailable(), oneUndoStep);
    while (edit.UndoAvailable()) {
        edit.undo();
        QCOMPARE(edit.TextLength(), edit.Text().size());
    }
    QCOMPARE(edit.Text(), startBytes);
    // Redoing each step must lead to the same end text, so the other edit's place among the
    // rewrite's steps has to survive the way there and back.
    while (edit.document()->isRedoAvailable())
        edit.redo();
    QCOMPARE(edit.Text(), endBytes);
    QCOMPARE(edit.TextLength(), endBytes.size());
}

void LineRewriteTest::writesTakeTheFormatQtGives()
{
    // Plain text has one format, which the rewrite gives its lines without adding another.
    EditArea plain;
    plain.setPlainText("a = b\nc = d");
    // Counted before the rewrite, because a rewrite that made its own equal-looking format would
    // leave the text the same and only raise this number.
    const int formats = heldtext::charFormatCount(plain);
    {
        LineRewrite rewrite(plain);
        plain.Lines()->SetStrings(0, "b=a");
        plain.Lines()->SetStrings(1, "d=c");
    }
    QCOMPARE(heldtext::charFormatCount(plain), formats);

    // A line of another format keeps it, as Qt's own replacement of its text does: line 1 has it
    // from the start, line 2 from an edit while the rewrite lets events run.
    EditArea edit;
    edit.setPlainText("a = b\nc = d\ne = f\ng = h");
    heldtext::makeBold(edit, 1);
    EditArea later;
    later.setPlainText("a = b\nc = d\ne = f\ng = h");
    for (EditArea *area : {&edit, &later}) {
        LineRewrite rewrite(*area);
        area->Lines()->SetStrings(0, "b=a");
        if (area == &later) {
            QTimer::singleShot(0, area, [area] { heldtext::makeBold(*area, 2); });
            QCoreApplication::processEvents();
        }
        area->Lines()->SetStrings(1, "d=c");
        area->Lines()->SetStrings(2, "f=e");
        area->Lines()->SetStrings(3, "h=g");
    }
    for (EditArea *area : {&edit, &later}) {
        QCOMPARE(area->toPlainText(), QStringLiteral("b=a\nd=c\nf=e\nh=g"));
        for (int line = 0; line < 4; ++line)
            QCOMPARE(heldtext::isBold(*area, line), line == (area == &edit ? 1 : 2));
    }
}

QTEST_MAIN(LineRewriteTest)
#include "LineRewriteTest.moc"
