#include "editor/EditArea.h"

#include "document/Cp932Codec.h"
#include "document/UserError.h"

#include <QAction>
#include <QClipboard>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

QByteArray sjis(const QString &text)
{
    return Cp932Codec::instance().encode(text);
}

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

// The area holds the file `bytes`, written as `path` and opened from it, with the caret at `caret`.
void loadWithCaret(EditArea &edit, const QString &path, const QByteArray &bytes, int caret)
{
    writeFile(path, bytes);
    edit.Lines()->LoadFromFile(path);
    QTextCursor at = edit.textCursor();
    at.setPosition(caret);
    edit.setTextCursor(at);
}

// A key press carrying `text`, as a keyboard layout with that character would send it.
void typeText(EditArea &edit, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(edit.viewport(), &press);
}

void commitText(EditArea &edit, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(&edit, &event);
}

void paste(EditArea &edit, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    edit.paste();
}

enum class Channel { Paste, Typing, InputMethod };

// The data the area makes for the desktop's primary selection, for a copy and for a drag.
class SelectingArea : public EditArea {
public:
    using EditArea::createMimeDataFromSelection;
};

} // namespace

Q_DECLARE_METATYPE(Channel)

class EditAreaTest : public QObject {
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
    void loadAndSave_data();
    void loadAndSave();
    void loadFailureKeepsTheText_data();
    void loadFailureKeepsTheText();
    void loadStartsAFreshDocument();
    void outsideTextIsReducedToShiftJis_data();
    void outsideTextIsReducedToShiftJis();
    void standInsFromOutsideReadBackAsTheyLook_data();
    void standInsFromOutsideReadBackAsTheyLook();
    void standInsJoinedByADeletionReadBackAsTheyLook_data();
    void standInsJoinedByADeletionReadBackAsTheyLook();
    void settings();
    void copyGivesPlainTextWithLineFeeds();
    void copiedTextPastesBackToTheSameBytes_data();
    void copiedTextPastesBackToTheSameBytes();
    void dropPrefersTheShiftJisBytes();
    void selectionDataIsMadeWhenAskedFor();
    void copiedAndDraggedTextStaysAsItWas_data();
    void copiedAndDraggedTextStaysAsItWas();
    void commandKeysAreLeftToTheWindow_data();
    void commandKeysAreLeftToTheWindow();
    void altWithALetterTypesNothing();
    void backspaceTakesADuplicateCodeWhole();
    void textWidthGrowsUntilTheTextIsReplaced();
};

void EditAreaTest::lineCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("one line, no break") << "a=b" << 1;
    QTest::newRow("one line and its break") << "a=b\n" << 1;
    QTest::newRow("two lines, no trailing break") << "a\nb" << 2;
    QTest::newRow("only a break") << "\n" << 1;
    QTest::newRow("three breaks") << "a\n\nb\n" << 3;
    QTest::newRow("blank lines at the end") << "a\n\n\n" << 3;
}

void EditAreaTest::lineCount()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    EditArea edit;
    edit.setPlainText(text);
    QCOMPARE(edit.Lines()->Count(), count);
}

void EditAreaTest::strings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("abc = def;\n値 = ｶﾀｶﾅ\n\nlast");
    QTest::newRow("first line") << text << 0 << QByteArray("abc = def;");
    QTest::newRow("Japanese as Shift-JIS") << text << 1 << QByteArray("\x92\x6c = \xb6\xc0\xb6\xc5");
    QTest::newRow("empty line") << text << 2 << QByteArray();
    QTest::newRow("last line") << text << 3 << QByteArray("last");
    QTest::newRow("before the text") << text << -1 << QByteArray();
    QTest::newRow("after the text") << text << 4 << QByteArray();
    QTest::newRow("empty line after the trailing break") << "a\n" << 1 << QByteArray();
    QTest::newRow("empty text") << "" << 0 << QByteArray();
}

void EditAreaTest::strings()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QByteArray, bytes);
    EditArea edit;
    edit.setPlainText(text);
    QCOMPARE(edit.Lines()->Strings(index), bytes);
}

void EditAreaTest::stringsReturnsAVeryLongLineWhole()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("long.txt");
    const QByteArray longLine = QByteArray("\x92\x6cx").repeated(100000);
    writeFile(path, "first\r\n" + longLine + "\r\nlast");
    EditArea edit;
    edit.Lines()->LoadFromFile(path);
    QCOMPARE(edit.Lines()->Strings(1).size(), 300000);
    QCOMPARE(edit.Lines()->Strings(1), longLine);
    QCOMPARE(edit.TextLength(), qint64(300000 + 5 + 4 + 4));
}

void EditAreaTest::setStrings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("result");
    QTest::newRow("middle of three") << "one\ntwo\nthree" << 1 << QByteArray("\x92\x6c=x;")
                                     << QByteArray("one\r\n\x92\x6c=x;\r\nthree");
    QTest::newRow("last line, trailing break kept") << "a\nb\n" << 1 << QByteArray("longer")
                                                    << QByteArray("a\r\nlonger\r\n");
    QTest::newRow("first line emptied") << "a = b\nc" << 0 << QByteArray() << QByteArray("\r\nc");
    QTest::newRow("empty line filled") << "a\n\nc" << 1 << QByteArray("b") << QByteArray("a\r\nb\r\nc");
    QTest::newRow("odd bytes kept") << "a\nb" << 0 << QByteArray("\x80\x81\xfd", 3)
                                    << QByteArray("\x80\x81\xfd\r\nb", 6);
}

void EditAreaTest::setStrings()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, result);
    EditArea edit;
    edit.setPlainText(text);
    edit.SetModified(false);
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

void EditAreaTest::setStringsOutsideTheTextDoesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << "a\nb" << -1;
    QTest::newRow("Count()") << "a\nb" << 2;
    QTest::newRow("empty last line after a trailing break") << "a\nb\n" << 2;
    QTest::newRow("empty text") << "" << 0;
}

void EditAreaTest::setStringsOutsideTheTextDoesNothing()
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

void EditAreaTest::textLengthFollowsEveryEdit()
{
    QTemporaryDir folder;
    EditArea edit;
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
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    check("Backspace across a line break");
    QCOMPARE(edit.Text(), sjis(QStringLiteral("ab=c値ｶ漢字")));
    paste(edit, QStringLiteral("一\r\n二\n\n三"));
    check("paste");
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
    QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    check("editing a loaded text");
}

void EditAreaTest::clearEmptiesAndClearsModified()
{
    EditArea edit;
    QVERIFY(!edit.Modified());
    QTest::keyClicks(&edit, "abc");
    QVERIFY(edit.Modified());
    edit.SetModified(false);
    QVERIFY(!edit.Modified());
    edit.SetModified(true);
    QVERIFY(edit.Modified());

    QSignalSpy changes(&edit, &EditArea::OnSelectionChange);
    edit.Clear();
    QCOMPARE(edit.Text(), QByteArray());
    QCOMPARE(edit.Lines()->Count(), 0);
    QVERIFY(!edit.Modified());
    QVERIFY(changes.count() >= 1);
}

void EditAreaTest::selStartIsTheLowerEnd_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("selStart");
    QTest::newRow("no selection") << 5 << 5 << 5;
    QTest::newRow("selected forwards") << 2 << 6 << 2;
    QTest::newRow("selected backwards") << 6 << 2 << 2;
    QTest::newRow("backwards over a break") << 9 << 1 << 1;
}

void EditAreaTest::selStartIsTheLowerEnd()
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

void EditAreaTest::lineFromCharAndLineIndex_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("lineStart");
    // "ab\n値de\nf": lines start at 0, 3 and 7.
    QTest::newRow("start of the first line") << 0 << 0 << 0;
    QTest::newRow("end of the first line") << 2 << 0 << 0;
    QTest::newRow("start of the middle line") << 3 << 1 << 3;
    QTest::newRow("inside the middle line") << 4 << 1 << 3;
    QTest::newRow("end of the middle line") << 6 << 1 << 3;
    QTest::newRow("start of the last line") << 7 << 2 << 7;
    QTest::newRow("end of the text") << 8 << 2 << 7;
}

void EditAreaTest::lineFromCharAndLineIndex()
{
    QFETCH(int, position);
    QFETCH(int, line);
    QFETCH(int, lineStart);
    EditArea edit;
    edit.setPlainText(QStringLiteral("ab\n値de\nf"));
    QCOMPARE(edit.LineFromChar(position), line);
    QCOMPARE(edit.LineIndex(line), lineStart);
}

void EditAreaTest::loadAndSave_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("text");
    // Each line keeps its break, and the last line its missing one.
    QTest::newRow("empty file") << QByteArray() << QByteArrayList{} << QByteArray();
    QTest::newRow("CR LF") << QByteArray("a=b;\r\nc\r\n") << QByteArrayList{"a=b;", "c"} << QByteArray("a=b;\r\nc\r\n");
    QTest::newRow("LF only") << QByteArray("a\nb\n\nc") << QByteArrayList{"a", "b", "", "c"} << QByteArray("a\nb\n\nc");
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << QByteArrayList{"a", "b"} << QByteArray("a\rb\r");
    QTest::newRow("CR then CR LF is two breaks") << QByteArray("a\r\r\nb") << QByteArrayList{"a", "", "b"}
                                                 << QByteArray("a\r\r\nb");
    QTest::newRow("LF then CR is two breaks") << QByteArray("a\n\rb") << QByteArrayList{"a", "", "b"}
                                              << QByteArray("a\n\rb");
    QTest::newRow("mixed breaks, each kept") << QByteArray("a\r\nb\nc\rd\n") << QByteArrayList{"a", "b", "c", "d"}
                                             << QByteArray("a\r\nb\nc\rd\n");
    const QByteArray japanese("\x92\x6c\x81\x40\xb6 \x87\x40\xed\x40\xfa\x40");
    QTest::newRow("Shift-JIS kept, LF") << japanese + "\n" + japanese << QByteArrayList{japanese, japanese}
                                        << japanese + "\n" + japanese;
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

void EditAreaTest::loadAndSave()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, text);
    QTemporaryDir folder;
    const QString path = folder.filePath("in.txt");
    writeFile(path, file);
    EditArea edit;
    QSignalSpy changes(&edit, &EditArea::OnSelectionChange);

    edit.Lines()->LoadFromFile(path);

    QCOMPARE(edit.Lines()->Count(), lines.size());
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(edit.Lines()->Strings(i), lines[i]);
    QCOMPARE(edit.Text(), text);
    QCOMPARE(edit.TextLength(), qint64(text.size()));
    QVERIFY(changes.count() >= 1);

    const QString savedPath = folder.filePath("out.txt");
    edit.Lines()->SaveToFile(savedPath);
    QCOMPARE(readFile(savedPath), text);
}

void EditAreaTest::loadFailureKeepsTheText_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << "missing.txt";
    QTest::newRow("path kept as written") << "sub/../missing.txt";
    QTest::newRow("folder") << "sub";
}

void EditAreaTest::loadFailureKeepsTheText()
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

void EditAreaTest::loadStartsAFreshDocument()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("in.txt");
    QByteArray file;
    for (int i = 0; i < 200; ++i)
        file += "line " + QByteArray::number(i) + " = " + QByteArray(i, 'x') + "\r\n";
    writeFile(path, file);
    EditArea edit;
    edit.resize(300, 200);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QTest::keyClicks(&edit, "unsaved");
    QVERIFY(edit.document()->isUndoAvailable());

    edit.Lines()->LoadFromFile(path);
    QCoreApplication::processEvents();

    QCOMPARE(edit.Text(), file);
    QVERIFY(!edit.Modified());
    QVERIFY(!edit.document()->isUndoAvailable());
    QCOMPARE(edit.SelStart(), 0);
    QVERIFY(!edit.textCursor().hasSelection());
    QCOMPARE(edit.verticalScrollBar()->value(), 0);
    QCOMPARE(edit.horizontalScrollBar()->value(), 0);
    QVERIFY(edit.horizontalScrollBar()->maximum() > 0);
}

void EditAreaTest::outsideTextIsReducedToShiftJis_data()
{
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("text");
    struct Case {
        const char *name;
        QString input;
        QByteArray text;
    };
    const Case common[] = {
        {"é", QStringLiteral("é"), "?"},
        {"€", QStringLiteral("€"), "?"},
        {"emoji is one ?", QStringLiteral("😀"), "?"},
        {"Japanese and half-width katakana", QStringLiteral("値=ｶﾅ。ー～"), sjis(QStringLiteral("値=ｶﾅ。ー～"))},
        {"mixed", QStringLiteral("é値"), QByteArray("?\x92\x6c")},
        {"customary substitutes", QStringLiteral("〜−¢¥"), QByteArray("\x81\x60\x81\x7c\x81\x91\x5c")},
    };
    const std::pair<Channel, const char *> channels[] = {
        {Channel::Paste, "paste"}, {Channel::Typing, "typing"}, {Channel::InputMethod, "input method"}};
    for (const auto &[channel, channelName] : channels)
        for (const Case &c : common)
            QTest::addRow("%s: %s", channelName, c.name) << channel << c.input << c.text;
    QTest::newRow("paste: breaks and missing codes") << Channel::Paste << QStringLiteral("é€😀\r\nx")
                                                     << QByteArray("???\r\nx");
    QTest::newRow("paste: lone CR and LF") << Channel::Paste << QStringLiteral("a\rb\nc\r") << QByteArray("a\r\nb\r\nc\r\n");
    QTest::newRow("paste: CR CR LF") << Channel::Paste << QStringLiteral("a\r\r\nb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("paste: Unicode line separators") << Channel::Paste << QStringLiteral("a\u2028b\u2029c")
                                                    << QByteArray("a?b?c");
}

void EditAreaTest::outsideTextIsReducedToShiftJis()
{
    QFETCH(Channel, channel);
    QFETCH(QString, input);
    QFETCH(QByteArray, text);
    EditArea edit;
    switch (channel) {
    case Channel::Paste:
        paste(edit, input);
        break;
    case Channel::Typing:
        typeText(edit, input);
        break;
    case Channel::InputMethod:
        commitText(edit, input);
        break;
    }
    QCOMPARE(edit.Text(), text);
    QCOMPARE(edit.TextLength(), qint64(text.size()));
}

void EditAreaTest::standInsFromOutsideReadBackAsTheyLook_data()
{
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("saved");
    const auto standIn = [](int byte) { return QString(QChar(char16_t(Cp932Codec::standInBase + byte))); };
    QTest::newRow("paste: LF stand-in, a one-line text stays one line")
        << Channel::Paste << QByteArray("ab") << 1 << standIn(0x0A) << QByteArray("a?b");
    QTest::newRow("paste: '=' stand-in is no '='") << Channel::Paste << QByteArray("ab") << 1 << standIn(0x3D)
                                                   << QByteArray("a?b");
    QTest::newRow("typing: LF stand-in") << Channel::Typing << QByteArray("ab") << 1 << standIn(0x0A) << QByteArray("a?b");
    QTest::newRow("input method: '=' stand-in") << Channel::InputMethod << QByteArray("ab") << 1 << standIn(0x3D)
                                                << QByteArray("a?b");
    QTest::newRow("paste: lead byte before a line break") << Channel::Paste << QByteArray("x\r\ny") << 1 << standIn(0x81)
                                                          << QByteArray("x\x81\r\ny");
    QTest::newRow("paste: lead byte before a byte it would pair with")
        << Channel::Paste << QByteArray("xA") << 1 << standIn(0x81) << QByteArray("x?A");
    QTest::newRow("paste: undefined code") << Channel::Paste << QByteArray("xA") << 1 << standIn(0x85) + standIn(0x40)
                                           << QByteArray("x\x85@A");
    // Text put right after a lead byte must not be read back as the second byte of its code.
    QTest::newRow("typing: after a lead byte") << Channel::Typing << QByteArray("\x81 = 1;") << 1 << QStringLiteral("@")
                                               << QByteArray("?@ = 1;");
    QTest::newRow("paste: after a lead byte") << Channel::Paste << QByteArray("\x81 = 1;") << 1 << QStringLiteral("@@")
                                              << QByteArray("?@@ = 1;");
    QTest::newRow("input method: after a lead byte")
        << Channel::InputMethod << QByteArray("\x81 = 1;") << 1 << QStringLiteral("@") << QByteArray("?@ = 1;");
    QTest::newRow("paste: invalid bytes") << Channel::Paste << QByteArray("") << 0
                                          << standIn(0x00) + standIn(0x80) + standIn(0xFF) << QByteArray("\0\x80\xff", 3);
}

void EditAreaTest::standInsFromOutsideReadBackAsTheyLook()
{
    QFETCH(Channel, channel);
    QFETCH(QByteArray, file);
    QFETCH(int, caret);
    QFETCH(QString, input);
    QFETCH(QByteArray, saved);
    QTemporaryDir folder;
    const QString path = folder.filePath("text.txt");
    EditArea edit;
    loadWithCaret(edit, path, file, caret);
    switch (channel) {
    case Channel::Paste:
        paste(edit, input);
        break;
    case Channel::Typing:
        typeText(edit, input);
        break;
    case Channel::InputMethod:
        commitText(edit, input);
        break;
    }
    const QString shown = edit.toPlainText();

    edit.Lines()->SaveToFile(path);
    QCOMPARE(readFile(path), saved);
    edit.Lines()->LoadFromFile(path);
    QCOMPARE(edit.toPlainText(), shown);
}

void EditAreaTest::standInsJoinedByADeletionReadBackAsTheyLook_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("Delete between a lead byte and '@'") << QByteArray("\x81 @") << 1 << int(Qt::Key_Delete)
                                                        << QByteArray("?@");
    QTest::newRow("Backspace between a lead byte and '@'") << QByteArray("\x81 @") << 2 << int(Qt::Key_Backspace)
                                                           << QByteArray("?@");
    QTest::newRow("a line break taken out") << QByteArray("a\x81\r\n@b") << 3 << int(Qt::Key_Backspace)
                                            << QByteArray("a?@b");
    QTest::newRow("UTF-8: a lead byte and its continuation bytes")
        << QByteArray("\xef\xbb\xbf" "a\xe6 \x97\xa5" "b") << 2 << int(Qt::Key_Delete)
        << QByteArray("\xef\xbb\xbf" "a?\x97\xa5" "b");
}

void EditAreaTest::standInsJoinedByADeletionReadBackAsTheyLook()
{
    QFETCH(QByteArray, file);
    QFETCH(int, caret);
    QFETCH(int, key);
    QFETCH(QByteArray, saved);
    QTemporaryDir folder;
    const QString path = folder.filePath("text.txt");
    EditArea edit;
    loadWithCaret(edit, path, file, caret);

    QTest::keyClick(&edit, Qt::Key(key));
    const QString shown = edit.toPlainText();
    // The mend is part of the deletion's undo step.
    edit.undo();
    QCOMPARE(edit.FileContent(), file);
    edit.redo();
    QCOMPARE(edit.toPlainText(), shown);
    edit.Lines()->SaveToFile(path);
    QCOMPARE(readFile(path), saved);
    edit.Lines()->LoadFromFile(path);
    QCOMPARE(edit.toPlainText(), shown);
    QCOMPARE(edit.TextLength(), qint64(saved.size() - edit.Codec().mark().size()));
}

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
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    edit->setPlainText("abc\ndef");

    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);

    QCOMPARE(runs.count(), commandRuns);
    QCOMPARE(edit->textCursor().hasSelection(), areaSelectsAll);

    // Other keys still reach the area.
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(edit, "xy");
    QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(edit->Text(), QByteArray("abc\r\ndefxy"));
    QCOMPARE(edit->textCursor().selectedText(), QStringLiteral("defxy"));
}

void EditAreaTest::altWithALetterTypesNothing()
{
    EditArea edit;
    edit.setPlainText(QStringLiteral("ab"));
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

void EditAreaTest::backspaceTakesADuplicateCodeWhole()
{
    // FA 5B is the second code of ∵: it shows as ∵ and a marker.
    const QByteArray file("a\xfa\x5b" "b\r\nx");
    QTemporaryDir folder;
    EditArea edit;
    loadWithCaret(edit, folder.filePath("text.txt"), file, 3);

    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.Text(), QByteArray("ab\r\nx"));
    QCOMPARE(edit.textCursor().position(), 1);
    edit.undo();
    QCOMPARE(edit.Text(), file);
}

void EditAreaTest::copyGivesPlainTextWithLineFeeds()
{
    EditArea edit;
    edit.setPlainText(QStringLiteral("a\n値\nc"));
    edit.selectAll();
    edit.CopyToClipboard();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data->formats(), (QStringList{QStringLiteral("text/plain"), DocumentCodec().mimeType()}));
    QCOMPARE(data->text(), QStringLiteral("a\n値\nc"));
    QCOMPARE(data->data(DocumentCodec().mimeType()), QByteArray("a\r\n\x92\x6c\r\nc"));
}

void EditAreaTest::copiedTextPastesBackToTheSameBytes_data()
{
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QByteArray>("fromPlain");
    // ≒ of NEC row 13 (8790) and its own code (81E0); 纊 of the NEC-selected IBM codes (ED40)
    // and of the IBM codes (FA5C); Ⅰ of the IBM codes (FA4A) and of NEC row 13 (8754).
    const QByteArray duplicates("\x87\x90\x81\xe0=\xed\x40\xfa\x5c\r\n\xfa\x4a\x87\x54");
    const QByteArray canonical("\x81\xe0\x81\xe0=\xfa\x5c\xfa\x5c\r\n\x87\x54\x87\x54");
    QTest::newRow("copy: duplicate codes") << false << duplicates << QStringLiteral("≒≒=纊纊\nⅠⅠ") << canonical;
    QTest::newRow("cut: duplicate codes") << true << duplicates << QStringLiteral("≒≒=纊纊\nⅠⅠ") << canonical;
    QTest::newRow("copy: invalid bytes") << false << QByteArray("a\x80\x85\x40\xff\x81")
                                         << QStringLiteral("a\uF780\uF785\uF740\uF7FF\uF781")
                                         << QByteArray("a\x80\x85@\xff\x81");
}

void EditAreaTest::copiedTextPastesBackToTheSameBytes()
{
    QFETCH(bool, cut);
    QFETCH(QByteArray, file);
    QFETCH(QString, plain);
    QFETCH(QByteArray, fromPlain);
    QTemporaryDir folder;
    writeFile(folder.filePath("in.txt"), file);
    EditArea source;
    source.Lines()->LoadFromFile(folder.filePath("in.txt"));
    source.selectAll();
    if (cut)
        source.cut();
    else
        source.CopyToClipboard();

    // Other programs get the characters as they look, with no marker after a duplicate code.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), plain);
    QCOMPARE(data->data(DocumentCodec().mimeType()), file);

    EditArea target;
    target.paste();
    QCOMPARE(target.Text(), file);

    // Without the bytes, the plain text gives each character its own code.
    EditArea fromOutside;
    paste(fromOutside, plain);
    QCOMPARE(fromOutside.Text(), fromPlain);
}

void EditAreaTest::dropPrefersTheShiftJisBytes()
{
    EditArea edit;
    edit.resize(400, 300);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QMimeData data;
    data.setText(QStringLiteral("≒"));
    data.setData(DocumentCodec().mimeType(), QByteArray("\x87\x90"));
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit.viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit.viewport(), &drop);
    QCOMPARE(edit.Text(), QByteArray("\x87\x90"));
}

void EditAreaTest::selectionDataIsMadeWhenAskedFor()
{
    // The primary selection is set at every caret move that selects: its text is made only when
    // another program asks, from what the selection holds then.
    auto *edit = new SelectingArea;
    edit->setPlainText(QStringLiteral("abc\ndef"));
    QTextCursor selection = edit->textCursor();
    selection.setPosition(1);
    selection.setPosition(6, QTextCursor::KeepAnchor);
    edit->setTextCursor(selection);
    std::unique_ptr<QMimeData> data(edit->createMimeDataFromSelection());
    QTextCursor inside(edit->document());
    inside.setPosition(2);
    inside.insertText(QStringLiteral("値"));
    QCOMPARE(data->text(), QStringLiteral("b値c\nde"));
    QCOMPARE(data->data(DocumentCodec().mimeType()), QByteArray("b\x92\x6c" "c\r\nde"));

    // Once the area is gone there is nothing to give.
    delete edit;
    QCOMPARE(data->text(), QString());
    QCOMPARE(data->data(DocumentCodec().mimeType()), QByteArray());
}

void EditAreaTest::copiedAndDraggedTextStaysAsItWas_data()
{
    QTest::addColumn<bool>("drag");
    QTest::newRow("copy") << false;
    // A drag enters the area it starts in; a move within the area takes the text away before the
    // drop reads it.
    QTest::newRow("drag") << true;
}

void EditAreaTest::copiedAndDraggedTextStaysAsItWas()
{
    QFETCH(bool, drag);
    SelectingArea edit;
    edit.resize(400, 300);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setPlainText(QStringLiteral("値 = x;\nnext"));
    edit.selectAll();
    const QMimeData *data = nullptr;
    std::unique_ptr<QMimeData> dragged;
    if (drag) {
        dragged.reset(edit.createMimeDataFromSelection());
        data = dragged.get();
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit.viewport(), &enter);
    } else {
        edit.CopyToClipboard();
        data = QGuiApplication::clipboard()->mimeData();
    }
    edit.textCursor().removeSelectedText();
    QCOMPARE(data->text(), QStringLiteral("値 = x;\nnext"));
    QCOMPARE(data->data(DocumentCodec().mimeType()), QByteArray("\x92\x6c = x;\r\nnext"));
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

    QTextCursor end(edit.document());
    end.movePosition(QTextCursor::End);
    end.insertText(QString(200, u'w'));
    QCoreApplication::processEvents();
    const int wide = across.maximum();
    QVERIFY(wide > 0);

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
