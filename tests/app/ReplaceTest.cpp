/*
 * Tests the replace box of the application by driving a real window and reading back the text, the
 * message boxes, the selection and the undo state. A typical test shows a WindowHarness with a
 * known text, fills in the box with fillIn, clicks a button with press, then compares the editing
 * area and window.boxes, where the harness records message boxes. The window has to be shown and
 * filled before the box is used, since hits, selections and undo steps all refer to the text in
 * the editing area. Tests about encodings and long lines load a file instead, so that the bytes
 * held can be compared.
 */
#include "WindowHarness.h"
#include "tests/editor/HeldText.h"

#include "app/ReplaceDialog.h"
#include "document/LinePieces.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

using zelvar::Encoding;

// Qt Test runs the private slots as tests, and a slot whose name ends in _data first fills the
// rows for the slot of the same name without that ending. QFETCH looks a column up by name and
// type, so a change to addColumn has to be made in both slots.
class ReplaceTest : public QObject {
    Q_OBJECT
private slots:
    void commandOpensTheBoxBesideTheWindow();
    void replaceAllWithGroupsIsOneUndoStep();
    void replaceAllFindingNothingChangesNothing();
    void invalidPatternChangesNothing_data();
    void invalidPatternChangesNothing();
    void replaceAllInTheSelectionOnly_data();
    void replaceAllInTheSelectionOnly();
    void selectionOnlyWithoutASelectionAsks();
    void replaceTakesTheHitAndFindsTheNext_data();
    void replaceTakesTheHitAndFindsTheNext();
    void replaceWithoutAHitSelectedOnlyFinds();
    void hitAcrossTheRowsOfALongLine_data();
    void hitAcrossTheRowsOfALongLine();
    void bytesBesideTheHitsStay_data();
    void bytesBesideTheHitsStay();
    void replaceAllOverManyLines_data();
    void replaceAllOverManyLines();
    void replacementWithALineBreak_data();
    void replacementWithALineBreak();
};

namespace {

// Caption of the box that reports a count of replacements. A search that finds nothing is reported
// under AppTitle instead.
const QString DoneCaption = QStringLiteral("置換処理完了");

// The options of the box, all off by default, so that a test names just the ones it needs.
// Designated initializers must follow the order of declaration: selectionOnly can come after
// regularExpression but not before it.
struct Ticks {
    bool regularExpression = false;
    bool selectionOnly = false;
    bool up = false;
};

// Fills in the replace box as the user would.
ReplaceDialog *fillIn(WindowHarness &window, const QString &what, const QString &with, Ticks ticks = {})
{
    // The box belongs to the window and is filled without being opened, so most tests never show
    // it. Its fields are found by object name; renaming one in the dialog makes findChild return
    // null here.
    ReplaceDialog *box = window.parts.ReplaceDialogBox;
    box->findChild<QLineEdit *>(QStringLiteral("findWhat"))->setText(what);
    box->findChild<QLineEdit *>(QStringLiteral("replaceWith"))->setText(with);
    // Both check boxes are set whether ticked or not, so that filling the same box again keeps no
    // option from the time before.
    box->findChild<QCheckBox *>(QStringLiteral("regularExpression"))->setChecked(ticks.regularExpression);
    box->findChild<QCheckBox *>(QStringLiteral("selectionOnly"))->setChecked(ticks.selectionOnly);
    box->findChild<QRadioButton *>(ticks.up ? QStringLiteral("up") : QStringLiteral("down"))->setChecked(true);
    return box;
}

// Clicks the button with the given object name. A disabled button ignores click(), so the check
// reports that case by itself instead of leaving a puzzling failure later. QVERIFY returns from
// this helper alone, and the calling test still goes on to its own checks.
void press(ReplaceDialog *box, const char *button)
{
    QPushButton *push = box->findChild<QPushButton *>(QString::fromUtf8(button));
    QVERIFY(push->isEnabled());
    push->click();
}

// Gives a test its starting state: the text is in place, the document counts as unmodified and
// there is nothing to undo. Several tests check Modified() and UndoAvailable() against that state.
// Returns false when the window could not be made active.
bool showWith(WindowHarness &window, const QString &text)
{
    if (!window.showActive())
        return false;
    window.edit()->setPlainText(text);
    return true;
}

// Shows the window with `bytes` read from a file in `encoding`.
bool showWithFile(WindowHarness &window, const QTemporaryDir &folder, const QByteArray &bytes, Encoding encoding)
{
    const QString path = folder.filePath(QStringLiteral("text.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // Closing writes out what QFile still buffers; without it the load below could read a shorter
    // file.
    file.close();
    if (!window.showActive())
        return false;
    window.edit()->Lines()->LoadFromFile(path, encoding);
    // The fill is finished before the text is compared, so the tests start from a complete
    // document.
    window.edit()->FinishFill();
    // The bytes must come back exactly as written, stray ones included. Otherwise a later
    // difference could come from loading and not from replacing.
    return window.edit()->Text() == bytes;
}

// Selects from anchor to position and leaves the caret at position, which may lie before the
// anchor: 11 and 4 select characters 4 to 11 with the caret at 4.
void select(EditArea *edit, int anchor, int position)
{
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

} // namespace

// Checks the way in through the command: its caption, its shortcut, a box that leaves the window
// usable, and when the command and the buttons are enabled.
void ReplaceTest::commandOpensTheBoxBesideTheWindow()
{
    WindowHarness window;
    QVERIFY(showWith(window, QStringLiteral("abc")));
    QAction *command = window.parts.ActionReplace;
    QCOMPARE(command->text(), QStringLiteral("置換(&R)..."));
    QCOMPARE(command->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
    // The command's state is brought up to date by hand before each check of it, so the result
    // does not depend on when the window would do so.
    window.parts.UpdateActions();
    QVERIFY(command->isEnabled());

    // The key goes to the editing area, as it does while the user types, so this also shows that
    // the shortcut is not swallowed there.
    QTest::keyClick(window.edit(), Qt::Key_H, Qt::ControlModifier);
    ReplaceDialog *box = window.parts.ReplaceDialogBox;
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    // The buttons wait for a text to find.
    QVERIFY(!box->findChild<QPushButton *>(QStringLiteral("replaceAll"))->isEnabled());
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(!box->isVisible());

    // An empty text has nothing to replace.
    window.edit()->clear();
    // Clearing the text changes what the command may do, and the state checked next is the one
    // computed from the empty text.
    window.parts.UpdateActions();
    QVERIFY(!command->isEnabled());
}

void ReplaceTest::replaceAllWithGroupsIsOneUndoStep()
{
    WindowHarness window;
    const QString text = QStringLiteral("abc = def;\nno hit here\ncde = fgh;\n値 = 値段;");
    QVERIFY(showWith(window, text));
    EditArea *edit = window.edit();

    press(fillIn(window, QStringLiteral("(\\w+) = (\\w+);"), QStringLiteral("\\2=\\1;"), {.regularExpression = true}),
          "replaceAll");

    QCOMPARE(edit->toPlainText(), QStringLiteral("def=abc;\nno hit here\nfgh=cde;\n値段=値;"));
    QCOMPARE(window.boxes.size(), 1);
    QCOMPARE(window.boxes[0].text, QStringLiteral("3個の文字列を置換しました。"));
    QCOMPARE(window.boxes[0].caption, DoneCaption);
    QCOMPARE(window.boxes[0].flags, unsigned(mb::Ok | mb::IconInformation));
    QVERIFY(edit->Modified());

    // A single undo has to take back all three replacements, and nothing may remain to be undone
    // after it.
    edit->undo();
    QCOMPARE(edit->toPlainText(), text);
    QVERIFY(!edit->UndoAvailable());
}

// A search without a hit must leave no trace: no change mark and no empty undo step, which the
// user would otherwise have to step over.
void ReplaceTest::replaceAllFindingNothingChangesNothing()
{
    WindowHarness window;
    QVERIFY(showWith(window, QStringLiteral("abc = def;")));
    press(fillIn(window, QStringLiteral("xyz"), QStringLiteral("q")), "replaceAll");

    QCOMPARE(window.boxes.size(), 1);
    QCOMPARE(window.boxes[0].text, QStringLiteral("テキストファイル \"xyz\" が見つかりません。"));
    QCOMPARE(window.boxes[0].caption, AppTitle);
    QVERIFY(!window.edit()->Modified());
    QVERIFY(!window.edit()->UndoAvailable());
}

// The pattern "a(b" is three characters long and the message points near the 3rd, where the
// closing bracket is missed. In the last row the pattern is valid but has one group, so the \2 of
// the replacement refers to nothing. Only a part of that message is given, since the test looks
// for it with contains.
void ReplaceTest::invalidPatternChangesNothing_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("with");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("button");
    QTest::newRow("unclosed group, replace all") << "a(b" << "x" << "検索する正規表現が正しくありません（3 文字目の付近）。" << "replaceAll";
    QTest::newRow("unclosed group, replace") << "a(b" << "x" << "検索する正規表現が正しくありません（3 文字目の付近）。" << "replace";
    QTest::newRow("unclosed group, find") << "a(b" << "x" << "検索する正規表現が正しくありません（3 文字目の付近）。" << "findNext";
    QTest::newRow("no such group") << "(a)b" << "\\2" << "置換後の文字列の \\2 に当たるグループ" << "replaceAll";
}

void ReplaceTest::invalidPatternChangesNothing()
{
    QFETCH(QString, what);
    QFETCH(QString, with);
    QFETCH(QString, message);
    QFETCH(QString, button);

    WindowHarness window;
    // The text holds "a(b" literally and also "ab". Falling back to a plain search, or replacing
    // despite the missing group, would therefore change it.
    QVERIFY(showWith(window, QStringLiteral("a(b ab")));
    select(window.edit(), 0, 1);
    press(fillIn(window, what, with, {.regularExpression = true}), qPrintable(button));

    QCOMPARE(window.boxes.size(), 1);
    QVERIFY2(window.boxes[0].text.contains(message), qPrintable(window.boxes[0].text));
    QCOMPARE(window.boxes[0].flags, unsigned(mb::Ok | mb::IconError));
    QCOMPARE(window.edit()->toPlainText(), QStringLiteral("a(b ab"));
    QVERIFY(!window.edit()->Modified());
    // The selection made above still ends at 1, so a refused press, findNext included, has not
    // moved on to another place.
    QCOMPARE(window.edit()->textCursor().selectionEnd(), 1);
}

// Each row selects from anchor to position in three lines of "a a a a" and gives the text, the
// count and the end of the selection afterwards. From 3 to 7 the selection covers the letters at 4
// and 6, hence two replacements in the first line.
void ReplaceTest::replaceAllInTheSelectionOnly_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("replaced");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selectedEnd");
    // Lines start at 0, 8 and 16.
    QTest::newRow("within a line") << 3 << 7 << "a a b b\na a a a\na a a a" << 2 << 7;
    QTest::newRow("across lines, made leftwards") << 11 << 4 << "a a b b\nb b a a\na a a a" << 4 << 11;
    // The selection ends at 16, the start of the last line, but afterwards ends at 15, the end of
    // the middle line. The "a" at 16 is outside it and stays.
    QTest::newRow("whole lines, up to the next line's start") << 8 << 16 << "a a a a\nb b b b\na a a a" << 4 << 15;
    // Here " a" becomes " b b". The hits at 1 and 3 lie inside the selection from 1 to 6; the one
    // at 5 would end at 7 and is left alone. Each replacement adds two characters, so the end
    // moves from 6 to 10.
    QTest::newRow("a hit cut by the selection's edge is not one") << 1 << 6 << "a b b b b a\na a a a\na a a a" << 2 << 10;
}

void ReplaceTest::replaceAllInTheSelectionOnly()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, replaced);
    QFETCH(int, count);
    QFETCH(int, selectedEnd);

    WindowHarness window;
    QVERIFY(showWith(window, QStringLiteral("a a a a\na a a a\na a a a")));
    select(window.edit(), anchor, position);
    // One row replaces a hit with a longer text, to show the selection grow with it.
    const bool longer = QByteArray(QTest::currentDataTag()).startsWith("a hit cut");
    press(fillIn(window, longer ? QStringLiteral(" a") : QStringLiteral("a"), longer ? QStringLiteral(" b b") : QStringLiteral("b"),
                 {.selectionOnly = true}),
          "replaceAll");

    QCOMPARE(window.edit()->toPlainText(), replaced);
    QCOMPARE(window.boxes.size(), 1);
    QCOMPARE(window.boxes[0].text, QStringLiteral("%1個の文字列を置換しました。").arg(count));
    const QTextCursor selection = window.edit()->textCursor();
    // The start is the smaller of the two ends, also for the row that selects leftwards.
    QCOMPARE(selection.selectionStart(), std::min(anchor, position));
    QCOMPARE(selection.selectionEnd(), selectedEnd);
}

// With the option ticked but nothing selected, the box asks for a range and does not fall back to
// the whole text, where both letters would have been replaced.
void ReplaceTest::selectionOnlyWithoutASelectionAsks()
{
    WindowHarness window;
    QVERIFY(showWith(window, QStringLiteral("a a")));
    press(fillIn(window, QStringLiteral("a"), QStringLiteral("b"), {.selectionOnly = true}), "replaceAll");
    QCOMPARE(window.boxes.size(), 1);
    QVERIFY(window.boxes[0].text.startsWith(QStringLiteral("置換する範囲が選択されていません。")));
    QCOMPARE(window.edit()->toPlainText(), QStringLiteral("a a"));
}

// In each list, entry 0 is the state after the first search and entry i the state after i presses
// of the replace button. The replacements "X" and "[b]" do not contain "ab", so a replaced place
// cannot turn up as a hit again.
void ReplaceTest::replaceTakesTheHitAndFindsTheNext_data()
{
    QTest::addColumn<bool>("regularExpression");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("with");
    // After each press of 置換: the text, and the hit selected next ("" when none is left).
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("text, down") << false << false << "ab" << "X" << QStringList{"ab ab\nab", "X ab\nab", "X X\nab", "X X\nX"}
                                << QStringList{"ab", "ab", "ab", ""};
    QTest::newRow("text, up") << false << true << "ab" << "X" << QStringList{"ab ab\nab", "ab ab\nX", "ab X\nX", "X X\nX"}
                              << QStringList{"ab", "ab", "ab", ""};
    QTest::newRow("regular expression, down") << true << false << "a(b)" << "[\\1]"
                                              << QStringList{"ab ab\nab", "[b] ab\nab", "[b] [b]\nab", "[b] [b]\n[b]"}
                                              << QStringList{"ab", "ab", "ab", ""};
    QTest::newRow("regular expression, up") << true << true << "a(b)" << "[\\1]"
                                            << QStringList{"ab ab\nab", "ab ab\n[b]", "ab [b]\n[b]", "[b] [b]\n[b]"}
                                            << QStringList{"ab", "ab", "ab", ""};
}

void ReplaceTest::replaceTakesTheHitAndFindsTheNext()
{
    QFETCH(bool, regularExpression);
    QFETCH(bool, up);
    QFETCH(QString, what);
    QFETCH(QString, with);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, selected);

    WindowHarness window;
    QVERIFY(showWith(window, QStringLiteral("ab ab\nab")));
    QTextCursor from = window.edit()->textCursor();
    // The search starts at the edge it moves away from. Upwards that is the end of the text, which
    // makes the "ab" on the last line the first hit.
    from.movePosition(up ? QTextCursor::End : QTextCursor::Start);
    window.edit()->setTextCursor(from);
    ReplaceDialog *box = fillIn(window, what, with, {.regularExpression = regularExpression, .up = up});
    press(box, "findNext");
    // Starts at 1 because entry 0 describes the state before any replacement. The last press
    // replaces the third hit, finds no further one and leaves an empty selection.
    for (qsizetype i = 1; i < texts.size(); ++i) {
        QCOMPARE(window.edit()->textCursor().selectedText(), selected[i - 1]);
        press(box, "replace");
        QCOMPARE(window.edit()->toPlainText(), texts[i]);
        QCOMPARE(window.edit()->textCursor().selectedText(), selected[i]);
    }
    // One box in all: the presses that found another hit stayed silent, and only the last one
    // reports that the search text is not found.
    QCOMPARE(window.boxes.size(), 1);
    QCOMPARE(window.boxes[0].text, QStringLiteral("テキストファイル \"%1\" が見つかりません。").arg(what));
    // Each replacement is a step of its own.
    for (qsizetype i = texts.size() - 2; i >= 0; --i) {
        window.edit()->undo();
        QCOMPARE(window.edit()->toPlainText(), texts[i]);
    }
}

// The selected "xy" is not a hit for "ab", so the press acts as a search: it moves the selection
// to "ab" at 3 and changes nothing.
void ReplaceTest::replaceWithoutAHitSelectedOnlyFinds()
{
    WindowHarness window;
    QVERIFY(showWith(window, QStringLiteral("xy ab")));
    select(window.edit(), 0, 2);
    press(fillIn(window, QStringLiteral("ab"), QStringLiteral("X")), "replace");
    QCOMPARE(window.edit()->toPlainText(), QStringLiteral("xy ab"));
    QCOMPARE(window.edit()->textCursor().selectionStart(), 3);
    QVERIFY(!window.edit()->Modified());
}

// Both rows replace three characters with three, so the line keeps its length and one expected
// line fits either kind of search.
void ReplaceTest::hitAcrossTheRowsOfALongLine_data()
{
    QTest::addColumn<bool>("regularExpression");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("with");
    QTest::newRow("text") << false << "xyz" << "<=>";
    QTest::newRow("regular expression") << true << "x(y)z" << "<\\1>";
}

void ReplaceTest::hitAcrossTheRowsOfALongLine()
{
    QFETCH(bool, regularExpression);
    QFETCH(QString, what);
    QFETCH(QString, with);

    // One line of 20,000 characters, held as pieces of 4,096: "xyz" stands across the edge of
    // the first two pieces, then a line of its own.
    using linepieces::pieceLength;
    // With pieces of 4,096 this is 4,095 "a", then "xyz", then 15,902 "b", 20,000 in all. The "x"
    // is the last character of the first piece and "yz" begins the second.
    const QByteArray line = QByteArray(pieceLength - 1, 'a') + "xyz" + QByteArray(20'000 - pieceLength - 2, 'b');
    QTemporaryDir folder;
    WindowHarness window;
    QVERIFY(showWithFile(window, folder, line + "\r\nxyz\r\n", Encoding::ShiftJis));
    EditArea *edit = window.edit();
    // Without this the test would pass just as well on a line held whole, and show nothing about
    // the edge.
    QVERIFY(heldtext::piecesOf(*edit, 0) > 1);
    const QByteArray replacedLine =
        QByteArray(pieceLength - 1, 'a') + (regularExpression ? "<y>" : "<=>") + QByteArray(20'000 - pieceLength - 2, 'b');

    // Found across the edge, then replaced there.
    ReplaceDialog *box = fillIn(window, what, with, {.regularExpression = regularExpression});
    press(box, "findNext");
    // The edge between two pieces appears in the selected text as a paragraph separator, although
    // the line has no break there, so it is taken out before the comparison.
    QCOMPARE(edit->textCursor().selectedText().remove(QChar::ParagraphSeparator), QStringLiteral("xyz"));
    press(box, "replace");
    QCOMPARE(edit->Lines()->Strings(0), replacedLine);
    // The search has moved on to the "xyz" on the line of its own, which is whole and needs no
    // separator removed.
    QCOMPARE(edit->textCursor().selectedText(), QStringLiteral("xyz"));
    // Back to the loaded text, so that the replacement of all hits below meets both of them again.
    edit->undo();
    QCOMPARE(edit->Text(), line + "\r\nxyz\r\n");

    press(box, "replaceAll");
    QCOMPARE(window.boxes.last().text, QStringLiteral("2個の文字列を置換しました。"));
    QCOMPARE(edit->Lines()->Count(), 2);
    QCOMPARE(edit->Lines()->Strings(0), replacedLine);
    QCOMPARE(edit->Lines()->Strings(1), regularExpression ? QByteArray("<y>") : QByteArray("<=>"));
    // The 7 are the three characters of the second line and the two bytes of each of the two line
    // ends.
    QCOMPARE(edit->TextLength(), replacedLine.size() + 7);
    // The line is still as long as before, so it must still be held in pieces after the
    // replacement.
    QVERIFY(heldtext::piecesOf(*edit, 0) > 1);
    edit->undo();
    QCOMPARE(edit->Text(), line + "\r\nxyz\r\n");
}

// Each row gives the bytes of a file and the bytes expected after replacing. Bytes that have no
// character of their own, or more than one code, must come through unchanged when they stand
// beside a hit, where decoding and encoding the whole line again could alter them.
void ReplaceTest::bytesBesideTheHitsStay_data()
{
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("with");
    QTest::addColumn<bool>("regularExpression");
    QTest::addColumn<QByteArray>("replaced");
    // 87 90 is NEC row 13's ≒, 81 E0 its own code: a hit on the character takes the marker that
    // tells them apart, and one beside it leaves it.
    QTest::newRow("Shift-JIS, a duplicate code beside the hit")
        << Encoding::ShiftJis << QByteArray("\x87\x90\x61\x62\x87\x90\r\n") << "ab" << "X" << false
        << QByteArray("\x87\x90X\x87\x90\r\n");
    // The letters of the file are written as \x61\x62 because a hex escape takes every hex digit
    // that follows: "\x90ab" would be read as one escape.
    QTest::newRow("Shift-JIS, a duplicate code beside a pattern's hit")
        << Encoding::ShiftJis << QByteArray("\x87\x90\x61\x62\x87\x90\r\n") << "[a-z]+" << "X" << true
        << QByteArray("\x87\x90X\x87\x90\r\n");
    // Both codes read as the same character, so a search for it finds either one, and each becomes
    // "=".
    QTest::newRow("Shift-JIS, the duplicate code is the hit")
        << Encoding::ShiftJis << QByteArray("\x87\x90-\x81\xe0\r\n") << "≒" << "=" << false << QByteArray("=-=\r\n");
    // 81 can start a two-byte character, but neither "!" (21) nor "#" (23) can be its second byte.
    // It stays a stray byte before and after, and is kept.
    QTest::newRow("Shift-JIS, a stray lead byte before the hit")
        << Encoding::ShiftJis << QByteArray("\x81!\r\n") << "!" << "#" << false << QByteArray("\x81#\r\n");
    // "@" is 40, which is a valid second byte: 81 40 would read back as a full-width space. The
    // stray byte is therefore given up for "?", and the "@" stays a character of its own.
    QTest::newRow("Shift-JIS, a stray lead byte a hit would join")
        << Encoding::ShiftJis << QByteArray("\x81!\r\n") << "!" << "@" << false << QByteArray("?@\r\n");
    QTest::newRow("EUC-JP, bytes that are no character")
        << Encoding::EucJp << QByteArray("\xff\xa4\xa2\xff\n") << "あ" << "い" << false << QByteArray("\xff\xa4\xa4\xff\n");
    // The hit lies after the escape sequence that returns to ASCII, so both sequences around the
    // Japanese letter must survive and no further one may appear.
    QTest::newRow("ISO-2022-JP, Japanese")
        << Encoding::Iso2022Jp << QByteArray("\x1b$B$\"\x1b(B=a\r\n") << "=(.)" << " = \\1" << true
        << QByteArray("\x1b$B$\"\x1b(B = a\r\n");
    QTest::newRow("UTF-8, a byte that is no character beside a pattern's hit")
        << Encoding::Utf8 << QByteArray("\x81\xe5\x80\xa4\x81\n") << "値+" << "価" << true << QByteArray("\x81\xe4\xbe\xa1\x81\n");
    // The lengths 8 and 10 are given because the zero bytes would end the string early. The
    // literals are split so that the "a" after \xd8 is not read as one more hex digit.
    QTest::newRow("UTF-16LE, a lone surrogate beside the hit")
        << Encoding::Utf16Le << QByteArray("\x00\xd8" "a\x00" "b\x00" "\n\x00", 8) << "a" << "xy" << false
        << QByteArray("\x00\xd8" "x\x00" "y\x00" "b\x00" "\n\x00", 10);
}

void ReplaceTest::bytesBesideTheHitsStay()
{
    QFETCH(Encoding, encoding);
    QFETCH(QByteArray, file);
    QFETCH(QString, what);
    QFETCH(QString, with);
    QFETCH(bool, regularExpression);
    QFETCH(QByteArray, replaced);

    QTemporaryDir folder;
    WindowHarness window;
    QVERIFY(showWithFile(window, folder, file, encoding));
    press(fillIn(window, what, with, {.regularExpression = regularExpression}), "replaceAll");
    QCOMPARE(window.edit()->Text(), replaced);
    // The length the editing area keeps is counted in bytes of the file and must follow the
    // replacement, also where one character became two.
    QCOMPARE(window.edit()->TextLength(), replaced.size());
    // What shows is what the bytes read back as.
    const EditLines *lines = window.edit()->Lines();
    // Compares the text shown for each line with a fresh decoding of its bytes, which catches a
    // display that was updated differently from the bytes.
    for (int i = 0; i < lines->Count(); ++i) {
        const QByteArray bytes = lines->Strings(i);
        QCOMPARE(lines->LineText(i), window.edit()->Codec().decode(std::string_view(bytes.constData(), size_t(bytes.size()))));
    }
    window.edit()->undo();
    QCOMPARE(window.edit()->Text(), file);
}

void ReplaceTest::replaceAllOverManyLines_data()
{
    // The lines are replaced some hundreds at a time: ranges across their edges.
    QTest::addColumn<bool>("selectionOnly");
    QTest::addColumn<int>("firstLine");
    QTest::addColumn<int>("lastLine");
    QTest::newRow("the whole text") << false << 0 << 699;
    QTest::newRow("a selection across many lines") << true << 250 << 530;
}

void ReplaceTest::replaceAllOverManyLines()
{
    QFETCH(bool, selectionOnly);
    QFETCH(int, firstLine);
    QFETCH(int, lastLine);
    // Every third line has no hit.
    QStringList lines;
    for (int i = 0; i < 700; ++i)
        lines << (i % 3 == 2 ? QStringLiteral("none %1").arg(i) : QStringLiteral("x_%1 = y_%1;").arg(i));
    WindowHarness window;
    QVERIFY(showWith(window, lines.join(u'\n')));
    EditArea *edit = window.edit();
    // From the middle of the first line to the middle of the last.
    const int start = edit->LineIndex(firstLine) + 1;
    const int end = edit->LineIndex(lastLine) + 4;
    if (selectionOnly)
        select(edit, start, end);
    press(fillIn(window, QStringLiteral("(\\w)_(\\d+)"), QStringLiteral("\\2-\\1"),
                 {.regularExpression = true, .selectionOnly = selectionOnly}),
          "replaceAll");

    // The expected text is built line by line from the same rule, without the pattern. "x_4 =
    // y_4;" becomes "4-x = 4-y;", which is just as long.
    QStringList expected = lines;
    int count = 0;
    for (int i = firstLine; i <= lastLine; ++i) {
        if (i % 3 == 2)
            continue;
        // The first line's hit starts before the selection; the last line's second one after it.
        const bool first = selectionOnly && i == firstLine;
        const bool last = selectionOnly && i == lastLine;
        expected[i] = QStringLiteral("%1 = %2;")
                          .arg(first ? QStringLiteral("x_%1").arg(i) : QStringLiteral("%1-x").arg(i),
                               last ? QStringLiteral("y_%1").arg(i) : QStringLiteral("%1-y").arg(i));
        count += 2 - int(first) - int(last);
    }
    QCOMPARE(edit->toPlainText(), expected.join(u'\n'));
    QCOMPARE(window.boxes.size(), 1);
    QCOMPARE(window.boxes[0].text, QStringLiteral("%1個の文字列を置換しました。").arg(count));
    QCOMPARE(edit->TextLength(), edit->Text().size());
    if (selectionOnly) {
        const QTextCursor selection = edit->textCursor();
        QCOMPARE(selection.selectionStart(), start);
        QCOMPARE(selection.selectionEnd(), edit->LineIndex(lastLine) + 4);
    }
    edit->undo();
    QCOMPARE(edit->toPlainText(), lines.join(u'\n'));
    // However many lines were gone through, the replacement is one undo step.
    QVERIFY(!edit->UndoAvailable());
}

// The rows differ in what surrounds the new lines: nothing special, a selection whose end has to
// move along with them, or a line long enough to be held in pieces.
void ReplaceTest::replacementWithALineBreak_data()
{
    QTest::addColumn<bool>("selectionOnly");
    QTest::addColumn<bool>("longLine");
    QTest::newRow("the whole text") << false << false;
    QTest::newRow("a selection from the first line into the last") << true << false;
    QTest::newRow("a line held as pieces in the middle") << false << true;
}

void ReplaceTest::replacementWithALineBreak()
{
    // A replacement pasted with a line break in it makes new lines; every line after them is
    // still replaced, and the selection still ends where it did, after the new lines.
    QFETCH(bool, selectionOnly);
    QFETCH(bool, longLine);
    // 20,000 characters with 10,000 hits, well over the length of one piece. With the "_" in the
    // first and the last line that makes the 10,002 of the message.
    const QString pieced = QStringLiteral("x_").repeated(10000);
    const QString text = longLine ? QStringLiteral("a_1\n%1\nc_3").arg(pieced) : QStringLiteral("a_1\nb_2\nc_3");
    WindowHarness window;
    QVERIFY(showWith(window, text));
    EditArea *edit = window.edit();
    if (selectionOnly)
        select(edit, 1, edit->LineIndex(2) + 2);
    press(fillIn(window, QStringLiteral("_"), QStringLiteral("\n"), {.selectionOnly = selectionOnly}), "replaceAll");

    // The long line's last "_" ends it, so that an empty line follows its last new one.
    const QString middle = longLine ? QStringLiteral("x\n").repeated(10000) : QStringLiteral("b\n2");
    QCOMPARE(edit->toPlainText(), QStringLiteral("a\n1\n%1\nc\n3").arg(middle));
    QCOMPARE(window.boxes.size(), 1);
    QCOMPARE(window.boxes[0].text, QStringLiteral("%1個の文字列を置換しました。").arg(longLine ? 10002 : 3));
    QCOMPARE(edit->TextLength(), edit->Text().size());
    if (selectionOnly) {
        QCOMPARE(edit->textCursor().selectionStart(), 1);
        QCOMPARE(edit->textCursor().selectionEnd(), edit->LineIndex(5));
    }
    edit->undo();
    QCOMPARE(edit->toPlainText(), text);
    QVERIFY(!edit->UndoAvailable());
}

// Provides main(). The class with Q_OBJECT is declared in a .cpp file, so the output of moc has to
// be included at the end, where the class is already known.
QTEST_MAIN(ReplaceTest)
#include "ReplaceTest.moc"
