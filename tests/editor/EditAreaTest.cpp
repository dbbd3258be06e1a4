/*
 * Drives a live EditArea with simulated keys and checks what it does as a widget: which keys it
 * types, which it leaves to its window, which font it gets and how far it scrolls sideways. Text
 * is read back through Text(), which gives a break set as LF as CR LF. The shortcut and width
 * tests need a window on screen, so they show it and wait before going on; the width test also
 * runs the event loop after each change before reading the scroll bar.
 */
#include "EditAreaHelpers.h"

#include "editor/EditArea.h"

#include <QAction>
#include <QFontInfo>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace editortest;

// The area as a widget: its settings, the keys it leaves to the window, its width.
class EditAreaTest : public QObject {
    Q_OBJECT
private slots:
    void settings();
    void commandKeysAreLeftToTheWindow_data();
    void commandKeysAreLeftToTheWindow();
    void altWithALetterTypesNothing();
    void textWidthGrowsUntilTheTextIsReplaced();
};

void EditAreaTest::settings()
{
    EditArea edit;
    QCOMPARE(edit.lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(!edit.tabChangesFocus());
    QTest::keyClicks(&edit, "a");
    QTest::keyClick(&edit, Qt::Key_Tab);
    QTest::keyClicks(&edit, "b");
    QCOMPARE(edit.Text(), QByteArray("a\tb"));

    QCOMPARE(edit.font().pixelSize(), 16);
    QCOMPARE(edit.font().family(), QStringLiteral("Noto Sans Mono CJK JP"));
    QCOMPARE(edit.font().styleHint(), QFont::Monospace);
    // QFontInfo tells which font was really found for the request, so a machine without the named
    // family passes as long as its substitute has Mono in the name.
    const QFontInfo used(edit.font());
    QCOMPARE(used.pixelSize(), 16);
    QVERIFY2(used.family().contains("Mono"), qPrintable(used.family()));
}

void EditAreaTest::commandKeysAreLeftToTheWindow_data()
{
    QTest::addColumn<bool>("commandKey");
    QTest::addColumn<bool>("commandEnabled");
    QTest::addColumn<int>("commandRuns");
    QTest::addColumn<bool>("areaSelectsAll");
    QTest::newRow("command key, command enabled") << true << true << 1 << false;
    // A disabled command still keeps the key from the area: nothing runs and nothing gets
    // selected.
    QTest::newRow("command key, command disabled") << true << false << 0 << false;
    QTest::newRow("not a command key") << false << true << 0 << true;
}

void EditAreaTest::commandKeysAreLeftToTheWindow()
{
    QFETCH(bool, commandKey);
    QFETCH(bool, commandEnabled);
    QFETCH(int, commandRuns);
    QFETCH(bool, areaSelectsAll);
    QWidget window;
    auto *edit = new EditArea(&window);
    (new QVBoxLayout(&window))->addWidget(edit);
    QAction command(&window);
    command.setShortcut(QKeySequence("Ctrl+A"));
    command.setEnabled(commandEnabled);
    window.addAction(&command);
    QSignalSpy runs(&command, &QAction::triggered);
    if (commandKey)
        edit->setCommandKeys({QKeySequence("Ctrl+A")});
    window.show();
    window.activateWindow();
    // Window shortcuts fire only in the active window, so the key press must wait for that.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    edit->setPlainText("abc\ndef");

    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);

    QCOMPARE(runs.count(), commandRuns);
    QCOMPARE(edit->textCursor().hasSelection(), areaSelectsAll);

    // Other keys still reach the area.
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End has dropped the selection the third row makes, so the letters are added after def
    // and do not replace the whole text.
    QTest::keyClicks(edit, "xy");
    QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(edit->Text(), QByteArray("abc\r\ndefxy"));
    QCOMPARE(edit->textCursor().selectedText(), QStringLiteral("defxy"));
}

void EditAreaTest::altWithALetterTypesNothing()
{
    EditArea edit;
    edit.setPlainText(QStringLiteral("ab"));
    // With the caret at the end, Left later puts it between a and b, which gives acb.
    edit.moveCursor(QTextCursor::End);
    QTest::keyClick(&edit, Qt::Key_C, Qt::AltModifier);
    QTest::keyClick(&edit, Qt::Key_1, Qt::AltModifier);
    QTest::keyClick(&edit, Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier);
    QCOMPARE(edit.Text(), QByteArray("ab"));
    QVERIFY(!edit.Modified());
    // Other keys still reach the area.
    QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClicks(&edit, "c");
    QCOMPARE(edit.Text(), QByteArray("acb"));
}

void EditAreaTest::textWidthGrowsUntilTheTextIsReplaced()
{
    EditArea edit;
    edit.resize(400, 300);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QScrollBar &across = *edit.horizontalScrollBar();
    edit.setPlainText(QStringLiteral("short\n"));
    QCoreApplication::processEvents();
    QCOMPARE(across.maximum(), 0);

    // A separate cursor on the document edits the text without using the area's own caret.
    QTextCursor end(edit.document());
    end.movePosition(QTextCursor::End);
    end.insertText(QString(200, u'w'));
    QCoreApplication::processEvents();
    const int wide = across.maximum();
    QVERIFY(wide > 0);

    // Selects back over the 200 letters just inserted, so only the short line and its break
    // remain.
    end.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    end.removeSelectedText();
    QCoreApplication::processEvents();
    // Kept as the widest line seen: finding the next widest would lay out the whole text.
    QCOMPARE(across.maximum(), wide);

    QTemporaryDir folder;
    writeFile(folder.filePath("short.txt"), "tiny\r\n");
    edit.Lines()->LoadFromFile(folder.filePath("short.txt"));
    QCoreApplication::processEvents();
    QCOMPARE(across.maximum(), 0);
}

QTEST_MAIN(EditAreaTest)
#include "EditAreaTest.moc"
