/*
 * Sends input method events straight to an editing area and checks the text, caret, undo state and
 * shown composition that result. Unless a second widget is needed, a test builds an Area, which
 * loads bytes from a temporary file and sets a selection, and then follows the order of a real
 * session: a deletion around the caret or compositions first, a commit last. The recurring
 * question is whether a commit lands once and in the right place, since the same text may be sent
 * again after a click, a change of focus or a fill.
 */
#include "editor/EditArea.h"
#include "editor/FileFill.h"

#include "document/Cp932Codec.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

// What an input method sends, as Qt's ibus support turns its signals into events: the
// composition shown at the caret, a commit, and a deletion of text around the caret.
namespace {

QByteArray sjis(const QString &text)
{
    return Cp932Codec::instance().encode(text);
}

// A failed check here marks the test as failed but leaves only this helper; the caller goes on.
// The file closes on return, so its bytes are written before anything loads it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The caret is shown after the last composed character. An empty `preedit` ends the composition
// without committing it, as Escape does.
void compose(EditArea &edit, const QString &preedit)
{
    QInputMethodEvent event(preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(preedit.size()), 1)});
    QCoreApplication::sendEvent(&edit, &event);
}

// The event carries no preedit, so it also ends a composition being shown. It takes any widget
// because a repeated commit can reach a field other than the area.
void commit(QWidget &edit, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(&edit, &event);
}

// `from` counts from the caret: with the caret at 15, a `from` of -4 and a length of 4 name
// positions 11 to 15.
void deleteAround(EditArea &edit, int from, int length)
{
    QInputMethodEvent event;
    event.setCommitString(QString(), from, length);
    QCoreApplication::sendEvent(&edit, &event);
}

// Qt keeps a composition in the layout of the caret's block, outside the document's text, so it
// has to be looked for here and not in the content.
QString shownComposition(const EditArea &edit)
{
    return edit.textCursor().block().layout()->preeditAreaText();
}

// A shown area holding `bytes`, read from a file, with `anchor` to `position` selected.
struct Area {
    // Declared before `edit`, so the folder is destroyed after it.
    QTemporaryDir folder;
    EditArea edit;

    explicit Area(const QByteArray &bytes, int anchor = 0, int position = 0)
    {
        const QString path = folder.filePath(QStringLiteral("a.txt"));
        writeFile(path, bytes);
        edit.resize(400, 300);
        edit.show();
        edit.setFocus();
        edit.Lines()->LoadFromFile(path);
        select(anchor, position);
    }

    void select(int anchor, int position)
    {
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
    }
};

const QByteArray twoLines = sjis(QStringLiteral("abc = def;\r\n漢字です\r\n"));

} // namespace

class InputMethodTest : public QObject {
    Q_OBJECT
private slots:
    void reconversionReplacesTheSelectionAlone_data();
    void reconversionReplacesTheSelectionAlone();
    void clickDuringACompositionCommitsItOnceWhereItStood();
    void focusLeavingDuringACompositionCommitsItOnceWhereItStood();
    void compositionOverASelection_data();
    void compositionOverASelection();
    void compositionDuringAFillNeverLands();
};

void InputMethodTest::reconversionReplacesTheSelectionAlone_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("from");
    // Line 2, 漢字です, with the caret at either end; the input method names it from the caret.
    QTest::newRow("made left to right") << 11 << 15 << -4;
    QTest::newRow("made right to left") << 15 << 11 << 0;
}

void InputMethodTest::reconversionReplacesTheSelectionAlone()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, from);
    Area area(twoLines, anchor, position);
    EditArea &edit = area.edit;

    // The deletion names the very text that is selected. If the selection were removed first and
    // four more characters were then counted from the caret, text outside it would be lost.
    deleteAround(edit, from, 4);
    compose(edit, QStringLiteral("感じです"));
    QCOMPARE(shownComposition(edit), QStringLiteral("感じです"));
    commit(edit, QStringLiteral("感じです"));

    QCOMPARE(edit.FileContent(), sjis(QStringLiteral("abc = def;\r\n感じです\r\n")));
    QCOMPARE(edit.textCursor().position(), 15);
    // One undo has to take back the deletion and the commit together.
    edit.undo();
    QCOMPARE(edit.FileContent(), twoLines);
}

void InputMethodTest::clickDuringACompositionCommitsItOnceWhereItStood()
{
    Area area(twoLines, 10, 10);
    EditArea &edit = area.edit;
    compose(edit, QStringLiteral("にほんご"));

    // Between b and c.
    QTextCursor between(edit.document());
    // The composition stands further on in the line, at 10, so it does not shift the place to
    // click.
    between.setPosition(2);
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, edit.cursorRect(between).center());
    // ibus, reset by the click, commits the composition once more.
    commit(edit, QStringLiteral("にほんご"));

    // The click has already committed the composition at 10; the repeat must not go in at 2, where
    // the caret is now.
    QCOMPARE(edit.FileContent(), sjis(QStringLiteral("abc = def;にほんご\r\n漢字です\r\n")));
    QCOMPARE(edit.textCursor().position(), 2);
    QVERIFY(shownComposition(edit).isEmpty());
    // What is typed next goes in.
    compose(edit, QStringLiteral("に"));
    commit(edit, QStringLiteral("に"));
    QCOMPARE(edit.FileContent(), sjis(QStringLiteral("abにc = def;にほんご\r\n漢字です\r\n")));
}

void InputMethodTest::focusLeavingDuringACompositionCommitsItOnceWhereItStood()
{
    QWidget window;
    auto *edit = new EditArea(&window);
    auto *field = new QLineEdit(&window);
    field->move(0, 320);
    window.resize(400, 360);
    window.show();
    // Widgets gain and lose keyboard focus only while their window is active, so this wait has to
    // come before setFocus().
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    commit(*edit, QStringLiteral("abc"));
    compose(*edit, QStringLiteral("にほんご"));

    field->setFocus();
    // ibus, reset as the focus left, commits the composition once more, to the field.
    commit(*field, QStringLiteral("にほんご"));

    QCOMPARE(edit->toPlainText(), QStringLiteral("abcにほんご"));
    QCOMPARE(field->text(), QString());
    // What is typed next goes in.
    commit(*field, QStringLiteral("検索"));
    // No composition comes before this commit: only the repeat may be held back, not whatever the
    // field receives next.
    QCOMPARE(field->text(), QStringLiteral("検索"));
}

void InputMethodTest::compositionOverASelection_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    // "def" on line 1.
    QTest::newRow("made left to right") << 6 << 9;
    QTest::newRow("made right to left") << 9 << 6;
}

void InputMethodTest::compositionOverASelection()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    {
        // Escape, or the composition deleted: the selection is back as it was.
        Area area(twoLines, anchor, position);
        EditArea &edit = area.edit;
        compose(edit, QStringLiteral("に"));
        compose(edit, QStringLiteral("にほ"));
        // While composing, the selected text is already out of the line, and the composition does
        // not count as content.
        QCOMPARE(edit.Lines()->Strings(0), QByteArray("abc = ;"));
        compose(edit, QString());
        QCOMPARE(edit.FileContent(), twoLines);
        QCOMPARE(edit.textCursor().anchor(), anchor);
        QCOMPARE(edit.textCursor().position(), position);
        // Giving the selection back must leave neither a modified mark nor a step to redo.
        QVERIFY(!edit.Modified());
        QVERIFY(!edit.document()->isRedoAvailable());
    }
    {
        // Committed: one undo step takes it back.
        Area area(twoLines, anchor, position);
        EditArea &edit = area.edit;
        compose(edit, QStringLiteral("に"));
        compose(edit, QStringLiteral("にほん"));
        commit(edit, QStringLiteral("日本"));
        QCOMPARE(edit.Lines()->Strings(0), sjis(QStringLiteral("abc = 日本;")));
        // The two committed characters start at 6, where the selection did, so the caret ends at
        // 8.
        QCOMPARE(edit.textCursor().position(), 8);
        edit.undo();
        QCOMPARE(edit.FileContent(), twoLines);
        QVERIFY(!edit.UndoAvailable());
    }
}

void InputMethodTest::compositionDuringAFillNeverLands()
{
    QByteArray large;
    // Twice `wholeBytes` makes the file large enough to be still filling after the load. Each line
    // holds the size reached before it: 0, then 12, and so on.
    while (large.size() < qsizetype(2 * FileFill::wholeBytes))
        large += "value = " + QByteArray::number(large.size()) + ";\r\n";
    Area area(large);
    EditArea &edit = area.edit;
    QVERIFY(edit.Filling());

    compose(edit, QStringLiteral("にほんご"));
    QVERIFY(shownComposition(edit).isEmpty());
    // Waiting runs the event loop, which lets the fill go on.
    QVERIFY(QTest::qWaitFor([&] { return !edit.Filling(); }, 20'000));
    // ibus, reset during the fill, commits what it had composed.
    commit(edit, QStringLiteral("にほんご"));
    // The composition was refused during the fill, so its late commit is dropped although the area
    // takes text again.
    QCOMPARE(edit.FileContent(), large);

    compose(edit, QStringLiteral("あ"));
    commit(edit, QStringLiteral("あ"));
    // The caret is still at 0, so the new text goes in ahead of the file's.
    QCOMPARE(edit.FileContent(), sjis(QStringLiteral("あ")) + large);
}

QTEST_MAIN(InputMethodTest)
#include "InputMethodTest.moc"
