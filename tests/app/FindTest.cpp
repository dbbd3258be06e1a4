/*
 * Checks the text search on its own and then the dialog that collects its options. The search
 * tests build a QTextDocument, place a selection in it, call the global findText and compare the
 * cursor it returns with expected positions, where a null cursor means no hit. They cover both
 * directions, lines split into several blocks, and a character followed by a selector, which must
 * not be split. The dialog tests work the child widgets, found by object name, and check the
 * values reported, the signal for the next search, and that one dialog is shown again rather than
 * replaced.
 */
#include "app/FindDialog.h"
#include "document/LinePieces.h"
#include "document/TextSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

// Qt Test runs the private slots in the order they are declared, and runs a test once for each row
// of the slot that has its name with _data added.
class FindTest : public QObject {
    Q_OBJECT
private slots:
    void findText_data();
    void findText();
    void findTextAcrossThePiecesOfALine_data();
    void findTextAcrossThePiecesOfALine();
    void findTextKeepsADuplicateCodeWhole_data();
    void findTextKeepsADuplicateCodeWhole();
    void upwardHitsEndBeforeTheSelection_data();
    void upwardHitsEndBeforeTheSelection();
    void dialogStartsEmptyGoingDown();
    void dialogReportsWhatWasChosen();
    void dialogAsksForTheSearch();
    void presentKeepsOneModelessDialog();
};

// Lines start at 0, 11 and 26; "ALPHA" is 20..25, the two 値 are at 26 and 30.
static const QString Text = QStringLiteral("Alpha beta\nalphabet ALPHA\n値 = 値段");

// Going down, the search starts at the end of the selection; going up, a hit has to end by its
// start. Anchor and position may come in either order: with 5 and 0 the selection is still 0 to 5,
// so the next "alpha" downwards is at 11, not the selected one at 0.
void FindTest::findText_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("down");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    // -1 when nothing is found.
    QTest::addColumn<int>("hitStart");
    QTest::addColumn<int>("hitEnd");

    QTest::newRow("down from the start") << "alpha" << false << false << true << 0 << 0 << 0 << 5;
    QTest::newRow("down from inside a hit") << "alpha" << false << false << true << 1 << 1 << 11 << 16;
    QTest::newRow("down skips the selected hit") << "alpha" << false << false << true << 0 << 5 << 11 << 16;
    QTest::newRow("down from a selection made leftwards") << "alpha" << false << false << true << 5 << 0 << 11 << 16;
    QTest::newRow("down across a line break") << "ALPHA" << false << false << true << 16 << 16 << 20 << 25;
    QTest::newRow("up from the end") << "alpha" << false << false << false << 32 << 32 << 20 << 25;
    QTest::newRow("up from the start of a selection") << "alpha" << false << false << false << 20 << 25 << 11 << 16;
    QTest::newRow("up from a selection made leftwards") << "alpha" << false << false << false << 25 << 20 << 11 << 16;
    QTest::newRow("up across a line break") << "alpha" << false << false << false << 11 << 16 << 0 << 5;
    // The search stops at the end of the document: after the "ALPHA" at 20 to 25 there is no
    // further hit, though there are two before it.
    QTest::newRow("no wrap at the end") << "alpha" << false << false << true << 20 << 25 << -1 << -1;
    QTest::newRow("no wrap at the start going up") << "alpha" << false << false << false << 0 << 5 << -1 << -1;
    QTest::newRow("nothing up from the very start") << "Alpha" << false << false << false << 0 << 0 << -1 << -1;
    QTest::newRow("case ignored") << "ALPHA" << false << false << true << 0 << 0 << 0 << 5;
    QTest::newRow("case matched") << "ALPHA" << false << true << true << 0 << 0 << 20 << 25;
    QTest::newRow("case matched going up") << "Alpha" << false << true << false << 32 << 32 << 0 << 5;
    QTest::newRow("case matched, no such text") << "ALPHa" << false << true << true << 0 << 0 << -1 << -1;
    QTest::newRow("part of a word") << "alpha" << false << false << true << 5 << 5 << 11 << 16;
    // From 5 the next "alpha" is at 11, but it runs on into "alphabet", so the whole word is the
    // one at 20.
    QTest::newRow("whole word skips part of a word") << "alpha" << true << false << true << 5 << 5 << 20 << 25;
    QTest::newRow("whole word, only parts of words") << "bet" << true << false << true << 0 << 0 << -1 << -1;
    QTest::newRow("Japanese") << "値段" << false << false << true << 0 << 0 << 30 << 32;
    QTest::newRow("Japanese after a selected hit") << "値" << false << false << true << 26 << 27 << 30 << 31;
    QTest::newRow("Japanese going up") << "値" << false << false << false << 30 << 31 << 26 << 27;
    // The search starts at 27, after the selected 値. The one left, at 30, is followed directly by
    // 段 and so is no word of its own.
    QTest::newRow("Japanese whole word") << "値" << true << false << true << 26 << 27 << -1 << -1;
    // An empty text must give no hit, rather than an empty one at the caret.
    QTest::newRow("empty text") << "" << false << false << true << 0 << 0 << -1 << -1;
    QTest::newRow("empty text going up") << "" << false << false << false << 32 << 32 << -1 << -1;
}

void FindTest::findText()
{
    QFETCH(QString, what);
    QFETCH(bool, wholeWord);
    QFETCH(bool, matchCase);
    QFETCH(bool, down);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, hitStart);
    QFETCH(int, hitEnd);

    // Qt's own search, and the search line by line that runs in a document that has had a long
    // line held as pieces: the same hits.
    for (const bool lineByLine : {false, true}) {
        QTextDocument document(Text);
        if (lineByLine) {
            QTextCursor first(&document);
            // The format is set and then cleared, so no block stays marked as a piece. The
            // characters do not move, and the same expected positions hold for both passes.
            first.setBlockFormat(linepieces::laterPieceFormat());
            first.setBlockFormat(QTextBlockFormat());
        }
        QTextCursor selection(&document);
        selection.setPosition(anchor);
        // KeepAnchor leaves the anchor where the line above put it, so a selection made leftwards
        // keeps its direction.
        selection.setPosition(position, QTextCursor::KeepAnchor);

        // The leading :: is needed: inside the class, findText alone would name the test slot.
        const QTextCursor hit = ::findText(&document, selection, what, wholeWord, matchCase, down);
        if (hitStart < 0) {
            QVERIFY(hit.isNull());
            // Goes on to the next pass instead of returning, so that a row without a hit is tried
            // with both searches.
            continue;
        }
        QVERIFY(!hit.isNull());
        QCOMPARE(hit.document(), &document);
        QCOMPARE(hit.selectionStart(), hitStart);
        QCOMPARE(hit.selectionEnd(), hitEnd);
    }
}

// Positions count the separator between two blocks, though the text looked for does not hold it.
// "defghi" is "def" at 4 to 7, the separator at 7 and "ghi" at 8 to 11, so six characters give a
// hit from 4 to 11. Across two edges, 13 characters take the 15 positions from 4 to 19.
void FindTest::findTextAcrossThePiecesOfALine_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("down");
    QTest::addColumn<int>("from");
    // -1 when nothing is found.
    QTest::addColumn<int>("hitStart");
    QTest::addColumn<int>("hitEnd");
    // "abc def" | "ghi jkl" | "mno", one line in three pieces, then "abc def" on a line of its own;
    // blocks start at 0, 8, 16 and 20.
    QTest::newRow("down across one edge") << "defghi" << false << true << 0 << 4 << 11;
    QTest::newRow("down across two edges") << "defghi jklmno" << false << true << 0 << 4 << 19;
    QTest::newRow("a whole word across an edge") << "defghi" << true << true << 0 << 4 << 11;
    // "jkl" ends its block at 15, but the line continues with "mno" in the next piece, so the word
    // is really "jklmno".
    QTest::newRow("not a whole word: the line goes on across the edge") << "jkl" << true << true << 0 << -1 << -1;
    QTest::newRow("down to the next line") << "abc" << false << true << 1 << 20 << 23;
    QTest::newRow("down from inside a later piece") << "mno" << false << true << 9 << 16 << 19;
    QTest::newRow("up across one edge") << "defghi" << false << false << 20 << 4 << 11;
    QTest::newRow("up, the hit ends at the start") << "abc" << false << false << 24 << 20 << 23;
    QTest::newRow("up from inside a piece") << "c d" << false << false << 11 << 2 << 5;
    // The block at 20 is not marked as a later piece, so the break before it is a real line end
    // and no hit may run across it.
    QTest::newRow("lines stay apart") << "mnoabc" << false << true << 0 << -1 << -1;
}

void FindTest::findTextAcrossThePiecesOfALine()
{
    QFETCH(QString, what);
    QFETCH(bool, wholeWord);
    QFETCH(bool, down);
    QFETCH(int, from);
    QFETCH(int, hitStart);
    QFETCH(int, hitEnd);

    QTextDocument document(QStringLiteral("abc def\nghi jkl\nmno\nabc def"));
    // Marks the second and third blocks as going on with the line of the first; the fourth keeps
    // the plain format and starts a line.
    for (const int piece : {1, 2})
        QTextCursor(document.findBlockByNumber(piece)).setBlockFormat(linepieces::laterPieceFormat());
    QTextCursor selection(&document);
    selection.setPosition(from);

    const QTextCursor hit = ::findText(&document, selection, what, wholeWord, false, down);
    if (hitStart < 0) {
        QVERIFY(hit.isNull());
        return;
    }
    QVERIFY(!hit.isNull());
    QCOMPARE(hit.selectionStart(), hitStart);
    QCOMPARE(hit.selectionEnd(), hitEnd);
}

// "x", the duplicate code of ≒ (its character and a selector), "y", the own code of ≒, "z":
// positions 0, 1-2, 3, 4, 5.
static const QString DuplicateText = QStringLiteral("x≒\uFE00y≒z");

// A hit may neither stop before a selector nor begin on one. Looking for "≒" therefore gives 1 to
// 3 for the first code and 4 to 5 for the second, which has no selector after it.
void FindTest::findTextKeepsADuplicateCodeWhole_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("down");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("hitStart");
    QTest::addColumn<int>("hitEnd");
    QTest::newRow("the character finds the duplicate whole") << "≒" << true << 0 << 0 << 1 << 3;
    QTest::newRow("then the own code") << "≒" << true << 1 << 3 << 4 << 5;
    QTest::newRow("going up, the own code") << "≒" << false << 6 << 6 << 4 << 5;
    QTest::newRow("going up, the duplicate whole") << "≒" << false << 4 << 5 << 1 << 3;
    // Two characters are looked for, but the hit ends at 3, as the selector at 2 belongs to the
    // second of them.
    QTest::newRow("text ending on the character") << "x≒" << true << 0 << 0 << 0 << 3;
    QTest::newRow("text with the selector") << "≒\uFE00" << true << 0 << 0 << 1 << 3;
    // These characters do stand at 2 and 3, but a hit there would cut the selector off from its
    // character at 1.
    QTest::newRow("text starting on the selector") << "\uFE00y" << true << 0 << 0 << -1 << -1;
    QTest::newRow("text starting on the selector, going up") << "\uFE00y" << false << 6 << 6 << -1 << -1;
}

void FindTest::findTextKeepsADuplicateCodeWhole()
{
    QFETCH(QString, what);
    QFETCH(bool, down);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, hitStart);
    QFETCH(int, hitEnd);

    QTextDocument document(DuplicateText);
    QTextCursor selection(&document);
    selection.setPosition(anchor);
    selection.setPosition(position, QTextCursor::KeepAnchor);

    const QTextCursor hit = ::findText(&document, selection, what, false, false, down);
    if (hitStart < 0) {
        QVERIFY(hit.isNull());
        return;
    }
    QVERIFY(!hit.isNull());
    // Both ends are checked, since a hit can be longer than the text looked for.
    QCOMPARE(hit.selectionStart(), hitStart);
    QCOMPARE(hit.selectionEnd(), hitEnd);
}

// Going up, a hit must end at or before the start of the selection; starting before it is not
// enough. "bca" in "abcabc" lies at 1 to 4: with the caret at 3 it is no hit, with the caret at 4
// it is.
void FindTest::upwardHitsEndBeforeTheSelection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    // -1 when nothing is found.
    QTest::addColumn<int>("hitStart");

    QTest::newRow("the only hit reaches into the selection") << "abcabc" << "bca" << false << 2 << 6 << -1;
    QTest::newRow("the only hit reaches past the caret") << "abcabc" << "bca" << false << 3 << 3 << -1;
    QTest::newRow("a hit ending at the caret") << "abcabc" << "bca" << false << 4 << 4 << 1;
    QTest::newRow("a hit ending at the selection's start") << "abcabc" << "bca" << false << 4 << 6 << 1;
    QTest::newRow("the nearest hit that ends in time") << "abcabc" << "abc" << false << 5 << 5 << 0;
    // Of the hits at 0, 1 and 2, the last ends at 4, past the selection's start at 3. The one at 1
    // ends just there, and is taken although it overlaps the one at 0.
    QTest::newRow("overlapping hits") << "aaaa" << "aa" << false << 3 << 4 << 1;
    QTest::newRow("case ignored") << "ABCabc" << "abc" << false << 4 << 4 << 0;
    QTest::newRow("on the line before") << "ab\nab" << "ab" << false << 4 << 4 << 0;
    // The word at 3 to 5 ends after the selection's start at 4, which leaves the one at 0.
    QTest::newRow("whole word reaching into the selection") << "ab ab" << "ab" << true << 4 << 5 << 0;
    QTest::newRow("Japanese") << "値段値段" << "段値" << false << 2 << 4 << -1;
}

void FindTest::upwardHitsEndBeforeTheSelection()
{
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(bool, wholeWord);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, hitStart);

    QTextDocument document(text);
    QTextCursor selection(&document);
    selection.setPosition(anchor);
    selection.setPosition(position, QTextCursor::KeepAnchor);

    const QTextCursor hit = ::findText(&document, selection, what, wholeWord, false, false);
    if (hitStart < 0) {
        QVERIFY(hit.isNull());
        return;
    }
    QVERIFY(!hit.isNull());
    QCOMPARE(hit.selectionStart(), hitStart);
    // Compared with the document and not with the text looked for, because the case may differ:
    // "abc" finds "ABC". Each line break is one character in the plain text, so the positions
    // agree.
    QCOMPARE(hit.selectedText(), document.toPlainText().mid(hitStart, what.size()));
}

void FindTest::dialogStartsEmptyGoingDown()
{
    FindDialog dialog;
    auto *findWhat = dialog.findChild<QLineEdit *>("findWhat");
    auto *findNext = dialog.findChild<QPushButton *>("findNext");
    // findChild gives null when no child has that type and name; the test stops here rather than
    // use such a pointer.
    QVERIFY(findWhat && findNext);

    QCOMPARE(dialog.windowTitle(), QStringLiteral("検索"));
    QCOMPARE(findWhat->maxLength(), 255);
    QVERIFY(dialog.findChild<QRadioButton *>("down")->isChecked());
    QVERIFY(!dialog.findChild<QRadioButton *>("up")->isChecked());
    QVERIFY(!dialog.findChild<QCheckBox *>("wholeWord")->isChecked());
    QVERIFY(!dialog.findChild<QCheckBox *>("matchCase")->isChecked());
    // As the default button of the dialog, it is what Enter presses from the text field.
    QVERIFY(findNext->isDefault());

    QVERIFY(!findNext->isEnabled());
    QTest::keyClicks(findWhat, "a");
    QVERIFY(findNext->isEnabled());
    // Emptying the field must disable the button again, not just leave it as the first key set it.
    QTest::keyClick(findWhat, Qt::Key_Backspace);
    QVERIFY(!findNext->isEnabled());
}

void FindTest::dialogReportsWhatWasChosen()
{
    FindDialog dialog;
    QCOMPARE(dialog.findWhat(), QString());
    QVERIFY(!dialog.wholeWord());
    QVERIFY(!dialog.matchCase());
    QVERIFY(dialog.searchDown());

    dialog.findChild<QLineEdit *>("findWhat")->setText(QStringLiteral("値段"));
    dialog.findChild<QCheckBox *>("wholeWord")->setChecked(true);
    // Checked with only one box ticked, so that two getters reading each other's box would show
    // up.
    QVERIFY(dialog.wholeWord());
    QVERIFY(!dialog.matchCase());
    dialog.findChild<QCheckBox *>("matchCase")->setChecked(true);
    // Only "up" is touched; searchDown turns false because choosing one radio button clears the
    // other.
    dialog.findChild<QRadioButton *>("up")->setChecked(true);
    QCOMPARE(dialog.findWhat(), QStringLiteral("値段"));
    QVERIFY(dialog.matchCase());
    QVERIFY(!dialog.searchDown());
}

void FindTest::dialogAsksForTheSearch()
{
    QWidget window;
    window.show();
    // The window is the parent and deletes the dialog when it goes out of scope.
    auto *dialog = new FindDialog(&window);
    dialog->present();
    auto *findWhat = dialog->findChild<QLineEdit *>("findWhat");
    QSignalSpy requested(dialog, &FindDialog::findNextRequested);

    // Nothing to find yet: Enter does not ask.
    QTest::keyClick(findWhat, Qt::Key_Return);
    QCOMPARE(requested.count(), 0);

    QTest::keyClicks(findWhat, "abc");
    QTest::mouseClick(dialog->findChild<QPushButton *>("findNext"), Qt::LeftButton);
    QCOMPARE(requested.count(), 1);
    QTest::keyClick(findWhat, Qt::Key_Return);
    QCOMPARE(requested.count(), 2);
    // Neither the click nor Enter closes the dialog, so the user can go on to the next hit.
    QVERIFY(dialog->isVisible());

    QTest::mouseClick(dialog->findChild<QPushButton *>("cancel"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    // The dialog was only hidden by Cancel, so the same object, with its field and the spy on it,
    // is used again.
    dialog->present();
    QTest::keyClick(findWhat, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    // Cancel and Escape close the dialog without asking for a search, although the field holds
    // text.
    QCOMPARE(requested.count(), 2);
}

void FindTest::presentKeepsOneModelessDialog()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *dialog = new FindDialog(&window);
    auto *findWhat = dialog->findChild<QLineEdit *>("findWhat");
    dialog->present();
    // The window system activates windows in its own time, so this is polled rather than checked
    // once.
    QTRY_COMPARE(QApplication::activeWindow(), dialog);
    QVERIFY(!dialog->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(findWhat->hasFocus());

    QTest::keyClicks(findWhat, "alpha");
    dialog->findChild<QCheckBox *>("matchCase")->setChecked(true);

    // Asked for again from the main window, first with the dialog left open behind it, then
    // after closing it: the same dialog comes back with the text selected, ready to type over,
    // and the tick kept.
    window.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    QVERIFY(dialog->isVisible());
    // Drops the selection first, so that the one found below can only come from present.
    findWhat->deselect();
    dialog->present();
    QTRY_COMPARE(QApplication::activeWindow(), dialog);
    // A second dialog would also be a child of the window and make this count two.
    QCOMPARE(window.findChildren<FindDialog *>().size(), 1);
    QVERIFY(findWhat->hasFocus());
    QCOMPARE(findWhat->selectedText(), QStringLiteral("alpha"));

    // Closes it the way Escape does; the text and the tick have to survive being hidden.
    dialog->reject();
    QVERIFY(!dialog->isVisible());
    window.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    findWhat->deselect();
    dialog->present();
    QTRY_COMPARE(QApplication::activeWindow(), dialog);
    QCOMPARE(window.findChildren<FindDialog *>().size(), 1);
    QVERIFY(findWhat->hasFocus());
    QCOMPARE(findWhat->selectedText(), QStringLiteral("alpha"));
    QVERIFY(dialog->matchCase());
}

// The class is declared in a source file, so the code moc makes for its Q_OBJECT has to be
// included below it.
QTEST_MAIN(FindTest)
#include "FindTest.moc"
