/*
 * Tests the command that swaps the two sides of the "=" on the lines of the text, and
 * SwapLineSides, which does so for a single line. The command is triggered through its action in a
 * shown window, and the tests then compare the text or its bytes, the recorded message boxes, the
 * caret and the undo state. A line is swapped only if it has something on both sides of a
 * half-width "="; the blanks around the sides are dropped. Texts are set or loaded first, so that
 * whatever can be undone afterwards comes from the test itself.
 */
#include "WindowHarness.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

// Each _data slot supplies the rows for the slot it is named after; the other tests run once.
class SwapCommandTest : public QObject {
    Q_OBJECT
private slots:
    void refusals_data();
    void refusals();
    void swapsTheWholeText_data();
    void swapsTheWholeText();
    void runningTwiceSwapsBack();
    void leavesEveryOtherLineByteForByte();
    void isOneUndoStep_data();
    void isOneUndoStep();
    void swapLineSides_data();
    void swapLineSides();
};

namespace {

// Used for the result whether or not a line was swapped; only the refusals have captions of their
// own.
const QString DoneCaption = QStringLiteral("置換処理完了");
const QString NothingSwapped = QStringLiteral("両辺を置換できた式は1つもありませんでした。");

// Shows the window holding `text`, with nothing to undo and the focus in the editing area.
bool showWith(WindowHarness &window, const QString &text)
{
    if (!window.showActive())
        return false;
    window.edit()->setPlainText(text);
    return true;
}

} // namespace

// The reasons to refuse, in two kinds: a text with nothing but blanks and line breaks gets an
// information box, a text without a half-width "=" a warning. The full-width "＝" does not count as
// one.
void SwapCommandTest::refusals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<unsigned>("flags");

    const QString blank = QStringLiteral("処理の対象となるデータが存在しません。\n\n対象を入力するか、ファイルを読み込んで下さい。");
    const QString noEquals = QStringLiteral("両辺の置換を行うためには、半角イコール記号「=」がなければなりません。\n\n"
                                            "現在のデータには、半角イコール記号が1つもありません。");
    const unsigned information = mb::Ok | mb::IconInformation;
    const unsigned warning = mb::Ok | mb::IconWarning;
    QTest::newRow("empty") << QString() << blank << "処理対象なし" << information;
    QTest::newRow("only blanks and breaks") << " \t\n\n  \t \n " << blank << "処理対象なし" << information;
    QTest::newRow("only full-width equals") << "abc ＝ def；\n＝" << noEquals << "置換対象なし" << warning;
}

void SwapCommandTest::refusals()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    QFETCH(unsigned, flags);

    WindowHarness window;
    QVERIFY(showWith(window, text));
    // The bytes are kept, not the text shown, so that a change to the blanks or line breaks would
    // be noticed as well.
    const QByteArray before = window.edit()->Text();

    window.parts.ActionZelvar->trigger();

    QCOMPARE(window.boxes.size(), 1);
    QCOMPARE(window.boxes[0].text, message);
    QCOMPARE(window.boxes[0].caption, caption);
    QCOMPARE(window.boxes[0].flags, flags);
    QCOMPARE(window.edit()->Text(), before);
    QVERIFY(!window.edit()->Modified());
    QVERIFY(!window.edit()->UndoAvailable());
}

void SwapCommandTest::swapsTheWholeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("swapped");
    QTest::addColumn<QString>("message");
    // The line the caret ends on (at its end), or -1 when it stays where it was.
    QTest::addColumn<int>("caretLine");

    QTest::newRow("three expressions") << "abc = def;\ncde = fgh;\nijk = lmn;" << "def=abc;\nfgh=cde;\nlmn=ijk;"
                                       << "3個の式を置換しました。" << 2;
    QTest::newRow("caret after the last changed line") << "a = b\n値 = 価格;\nplain\n=x\n"
                                                       << "b=a\n価格=値;\nplain\n=x\n"
                                                       << "2個の式を置換しました。" << 1;
    // Both lines have an "=", so the command is not refused, but neither has two sides. The
    // message says so, and the text stays unmodified.
    QTest::newRow("one side missing") << "=x\ny=" << "=x\ny=" << NothingSwapped << -1;
    // Swapping equal sides leaves the same text, yet it counts as a swap: the message says 1 and
    // the document is marked as modified.
    QTest::newRow("same on both sides") << "a=a" << "a=a" << "1個の式を置換しました。" << 0;
}

void SwapCommandTest::swapsTheWholeText()
{
    QFETCH(QString, text);
    QFETCH(QString, swapped);
    QFETCH(QString, message);
    QFETCH(int, caretLine);

    WindowHarness window;
    QVERIFY(showWith(window, text));
    EditArea *edit = window.edit();

    window.parts.ActionZelvar->trigger();

    QCOMPARE(edit->toPlainText(), swapped);
    QCOMPARE(window.boxes.size(), 1);
    QCOMPARE(window.boxes[0].text, message);
    QCOMPARE(window.boxes[0].caption, DoneCaption);
    QCOMPARE(window.boxes[0].flags, mb::Ok | mb::IconInformation);
    // A caret line of 0 or more means that a swap took place, so the same column tells whether the
    // text must be modified.
    QCOMPARE(edit->Modified(), caretLine >= 0);

    const QTextCursor caret = edit->textCursor();
    QVERIFY(!caret.hasSelection());
    if (caretLine < 0) {
        // With nothing swapped the caret keeps the place it had after the text was set, the very
        // start.
        QCOMPARE(caret.position(), 0);
        QCOMPARE(window.parts.StatusPanels[1]->text(), QStringLiteral("1行 1桁"));
        return;
    }
    const qsizetype length = edit->Lines()->LineText(caretLine).size();
    QCOMPARE(caret.position(), edit->LineIndex(caretLine) + length);
    // Lines and columns count from 1 in the status bar and from 0 in the code, hence the two
    // additions.
    QCOMPARE(window.parts.StatusPanels[1]->text(), QStringLiteral("%1行 %2桁").arg(caretLine + 1).arg(length + 1));
}

// The second run restores the sides but not the spacing: "a = b;" becomes "b=a;" and then "a=b;",
// because the first swap has already dropped the blanks.
void SwapCommandTest::runningTwiceSwapsBack()
{
    WindowHarness window;
    QVERIFY(showWith(window, QStringLiteral("a = b;")));

    window.parts.ActionZelvar->trigger();
    QCOMPARE(window.edit()->toPlainText(), QStringLiteral("b=a;"));
    window.parts.ActionZelvar->trigger();
    QCOMPARE(window.edit()->toPlainText(), QStringLiteral("a=b;"));

    QCOMPARE(window.boxes.size(), 2);
    for (const BoxCall &box : window.boxes)
        QCOMPARE(box.text, QStringLiteral("1個の式を置換しました。"));
}

void SwapCommandTest::leavesEveryOtherLineByteForByte()
{
    // Shift-JIS lines (値段, 表示 whose second byte is '\', a full-width ＝), stray bytes, and
    // lines with an '=' that cannot be swapped; '#' takes the line number, so a moved line shows.
    const QList<QByteArray> kept = {
        "plain text #", "\x92\x6c\x92\x69 #", "\x95\x5c\x8e\xa6\\#", "abc\x81#", "\xa0\xfd\xff #",
        "=x#",          "y#=",               "  \t= #",              "a\x81\x81 b#", "  indented\t#",
    };
    // The bytes before and after for two lines: one of Shift-JIS characters, one with the stray
    // bytes 80 and FD. In the second, the tab and the blanks go, also the one before ";", while
    // the stray bytes move with their sides.
    const QList<QPair<QByteArray, QByteArray>> swapped = {
        {"\x92\x6c = \x95\x5c;", "\x95\x5c=\x92\x6c;"},
        {"\x80x\t=  y\xfd ;", "y\xfd=\x80x;"},
    };

    QList<QByteArray> before;
    QList<QByteArray> after;
    for (int i = 0; i < 1000; ++i) {
        const int n = i / 100;
        if (i % 100 == 50) {
            const QByteArray number = QByteArray::number(n);
            before.append(n < swapped.size() ? swapped[n].first : "key" + number + " = value" + number + ";");
            after.append(n < swapped.size() ? swapped[n].second : "value" + number + "=key" + number + ";");
        } else {
            const QByteArray line = QByteArray(kept[i % kept.size()]).replace('#', QByteArray::number(i));
            before.append(line);
            after.append(line);
        }
    }

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("lines.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(before.join("\r\n") + "\r\n");
    // Closed before loading, so that everything written is in the file by then.
    file.close();

    WindowHarness window;
    QVERIFY(window.showActive());
    window.edit()->Lines()->LoadFromFile(path);
    window.parts.ActionZelvar->trigger();

    QCOMPARE(window.boxes.size(), 1);
    QCOMPARE(window.boxes[0].text, QStringLiteral("10個の式を置換しました。"));
    // The break after the last line does not begin another line, so the count is 1000.
    QCOMPARE(window.edit()->Lines()->Count(), 1000);
    for (int i = 0; i < 1000; ++i)
        QCOMPARE(window.edit()->Lines()->Strings(i), after[i]);
    // The lines were compared without their ends; this comparison covers the line breaks too, the
    // last one included.
    QCOMPARE(window.edit()->Text(), after.join("\r\n") + "\r\n");
}

// An empty string types nothing. The second row puts "xy" in front of the text first, to show that
// the swap does not join the undo step of the typing.
void SwapCommandTest::isOneUndoStep_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("nothing typed before") << QString();
    QTest::newRow("after typing") << QStringLiteral("xy");
}

void SwapCommandTest::isOneUndoStep()
{
    QFETCH(QString, typed);

    WindowHarness window;
    QVERIFY(showWith(window, QStringLiteral("abc = def;\nno swap here\ncde = fgh;")));
    EditArea *edit = window.edit();
    // Two states are kept: the text as set, and further down the text after typing. The first undo
    // must lead to the second, the next one to the first.
    const QByteArray loaded = edit->Text();
    QTest::keyClicks(edit, typed);
    const QByteArray beforeSwap = edit->Text();

    window.parts.ActionZelvar->trigger();
    QVERIFY(edit->Text() != beforeSwap);
    // The undo action is enabled according to the state at the last update, so it is updated
    // before the check.
    window.parts.UpdateActions();
    QVERIFY(window.parts.EditUndo1->isEnabled());
    window.parts.EditUndo1->trigger();

    QCOMPARE(edit->Text(), beforeSwap);
    if (typed.isEmpty()) {
        QVERIFY(!edit->UndoAvailable());
        QVERIFY(!edit->Modified());
        return;
    }
    // The swap is undone but the typed letters remain, so the text still differs from the one set.
    // One more undo takes back both letters together.
    QVERIFY(edit->Modified());
    edit->undo();
    QCOMPARE(edit->Text(), loaded);
}

// Indexes before the first and after the last line are allowed and simply return false. The text
// here must stay the same as the one the test sets, since the rows without a swap expect it back
// unchanged.
void SwapCommandTest::swapLineSides_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("swaps");
    QTest::addColumn<QString>("after");

    const QString text = QStringLiteral("no equals\n=x\na = a\nb = c;");
    QTest::newRow("no equals") << 0 << false << text;
    QTest::newRow("one side missing") << 1 << false << text;
    QTest::newRow("same on both sides") << 2 << true << QStringLiteral("no equals\n=x\na=a\nb = c;");
    QTest::newRow("last line") << 3 << true << QStringLiteral("no equals\n=x\na = a\nc=b;");
    QTest::newRow("past the end") << 4 << false << text;
    QTest::newRow("negative") << -1 << false << text;
}

void SwapCommandTest::swapLineSides()
{
    QFETCH(int, index);
    QFETCH(bool, swaps);
    QFETCH(QString, after);

    WindowHarness window;
    QVERIFY(showWith(window, QStringLiteral("no equals\n=x\na = a\nb = c;")));

    QCOMPARE(window.parts.SwapLineSides(index), swaps);
    QCOMPARE(window.edit()->toPlainText(), after);
    // The returned value, the change mark and the undo step go together: a line that is not
    // swapped leaves neither of the latter two. No box appears in either case, as the messages
    // belong to the command.
    QCOMPARE(window.edit()->Modified(), swaps);
    QCOMPARE(window.edit()->UndoAvailable(), swaps);
    QVERIFY(window.boxes.isEmpty());
}

// Supplies main(); the moc output is included after it because the class is declared in this
// source file and not in a header.
QTEST_MAIN(SwapCommandTest)
#include "SwapCommandTest.moc"
