#include "EditAreaHelpers.h"

#include "editor/EditArea.h"

#include "document/Cp932Codec.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace editortest;

// Text from outside (typed, pasted, committed) as the document can store it, and stand-ins that it would fuse with.
class OutsideTextTest : public QObject {
    Q_OBJECT
private slots:
    void outsideTextIsReducedToShiftJis_data();
    void outsideTextIsReducedToShiftJis();
    void standInsFromOutsideReadBackAsTheyLook_data();
    void standInsFromOutsideReadBackAsTheyLook();
    void standInsFusedByADeletionReadBackAsTheyLook_data();
    void standInsFusedByADeletionReadBackAsTheyLook();
    void backspaceTakesADuplicateCodeWhole();
};

void OutsideTextTest::outsideTextIsReducedToShiftJis_data()
{
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("text");
    struct Case {
        const char *name;
        QString input;
        QByteArray text;
    };
    // These inputs have no line break, so they apply to all three channels. In the last one the
    // wave dash, minus, cent and yen signs become 81 60, 81 7C, 81 91 and 5C, and not '?'.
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
    // Pairs each channel with each common case, 3 times 6 rows, so the channels cannot come to
    // differ unnoticed.
    for (const auto &[channel, channelName] : channels)
        for (const Case &c : common)
            QTest::addRow("%s: %s", channelName, c.name) << channel << c.input << c.text;
    QTest::newRow("paste: breaks and missing codes") << Channel::Paste << QStringLiteral("é€😀\r\nx")
                                                     << QByteArray("???\r\nx");
    // A lone CR and a lone LF each count as a break and become CR LF, the CR at the very end
    // included.
    QTest::newRow("paste: lone CR and LF") << Channel::Paste << QStringLiteral("a\rb\nc\r") << QByteArray("a\r\nb\r\nc\r\n");
    // The first CR is a break by itself and the following CR LF is one more, so there are two
    // breaks, not three.
    QTest::newRow("paste: CR CR LF") << Channel::Paste << QStringLiteral("a\r\r\nb") << QByteArray("a\r\n\r\nb");
    // Qt takes U+2029 for a paragraph break when it is inserted into a document, so both
    // separators have to be replaced before they get there.
    QTest::newRow("paste: Unicode line separators") << Channel::Paste << QStringLiteral("a\u2028b\u2029c")
                                                    << QByteArray("a?b?c");
}

void OutsideTextTest::outsideTextIsReducedToShiftJis()
{
    QFETCH(Channel, channel);
    QFETCH(QString, input);
    QFETCH(QByteArray, text);
    EditArea edit;
    putIn(edit, channel, input);
    QCOMPARE(edit.Text(), text);
    QCOMPARE(edit.TextLength(), qint64(text.size()));
}

void OutsideTextTest::standInsFromOutsideReadBackAsTheyLook_data()
{
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("saved");
    const auto standIn = [](int byte) { return QString(QChar(char16_t(Cp932Codec::standInBase + byte))); };
    // If this were saved as its byte 0A, loading would find a line break and show two lines where
    // there was one.
    QTest::newRow("paste: LF stand-in, a one-line text stays one line")
        << Channel::Paste << QByteArray("ab") << 1 << standIn(0x0A) << QByteArray("a?b");
    QTest::newRow("paste: '=' stand-in is no '='") << Channel::Paste << QByteArray("ab") << 1 << standIn(0x3D)
                                                   << QByteArray("a?b");
    QTest::newRow("typing: LF stand-in") << Channel::Typing << QByteArray("ab") << 1 << standIn(0x0A) << QByteArray("a?b");
    QTest::newRow("input method: '=' stand-in") << Channel::InputMethod << QByteArray("ab") << 1 << standIn(0x3D)
                                                << QByteArray("a?b");
    // 81 starts a two-byte code, but the CR after it cannot be a second byte. It stays alone on
    // reading back, so the byte may be kept.
    QTest::newRow("paste: lead byte before a line break") << Channel::Paste << QByteArray("x\r\ny") << 1 << standIn(0x81)
                                                          << QByteArray("x\x81\r\ny");
    QTest::newRow("paste: lead byte before a byte it would pair with")
        << Channel::Paste << QByteArray("xA") << 1 << standIn(0x81) << QByteArray("x?A");
    QTest::newRow("paste: undefined code") << Channel::Paste << QByteArray("xA") << 1 << standIn(0x85) + standIn(0x40)
                                           << QByteArray("x\x85@A");
    // Text put right after a lead byte must not be read back as the second byte of its code.
    QTest::newRow("typing: after a lead byte") << Channel::Typing << QByteArray("\x81 = 1;") << 1 << QStringLiteral("@")
                                               << QByteArray("?@ = 1;");
    // Only the first '@' touches the lead byte. 81 40 would read as a full-width space, so the
    // lead byte already in the document is replaced and the pasted text stays as it was.
    QTest::newRow("paste: after a lead byte") << Channel::Paste << QByteArray("\x81 = 1;") << 1 << QStringLiteral("@@")
                                              << QByteArray("?@@ = 1;");
    QTest::newRow("input method: after a lead byte")
        << Channel::InputMethod << QByteArray("\x81 = 1;") << 1 << QStringLiteral("@") << QByteArray("?@ = 1;");
    // The length 3 is given because the first byte is NUL, at which a plain string constant would
    // end.
    QTest::newRow("paste: invalid bytes") << Channel::Paste << QByteArray("") << 0
                                          << standIn(0x00) + standIn(0x80) + standIn(0xFF) << QByteArray("\0\x80\xff", 3);
}

void OutsideTextTest::standInsFromOutsideReadBackAsTheyLook()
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
    putIn(edit, channel, input);
    // Taken before saving: what the user sees now is what the reloaded file must show again.
    const QString shown = edit.toPlainText();

    edit.Lines()->SaveToFile(path);
    QCOMPARE(readFile(path), saved);
    edit.Lines()->LoadFromFile(path);
    QCOMPARE(edit.toPlainText(), shown);
}

void OutsideTextTest::standInsFusedByADeletionReadBackAsTheyLook_data()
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
    // Without the space, E6 97 A5 would be the UTF-8 form of 日. Replacing the lead byte is enough,
    // as 97 and A5 cannot start a character. The literals are split so that 'a' and 'b' are not
    // read as further hex digits.
    QTest::newRow("UTF-8: a lead byte and its continuation bytes")
        << QByteArray("\xef\xbb\xbf" "a\xe6 \x97\xa5" "b") << 2 << int(Qt::Key_Delete)
        << QByteArray("\xef\xbb\xbf" "a?\x97\xa5" "b");
}

void OutsideTextTest::standInsFusedByADeletionReadBackAsTheyLook()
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
    // One undo brings back both the deleted character and the byte that '?' had replaced.
    QCOMPARE(edit.FileContent(), file);
    edit.redo();
    QCOMPARE(edit.toPlainText(), shown);
    edit.Lines()->SaveToFile(path);
    QCOMPARE(readFile(path), saved);
    edit.Lines()->LoadFromFile(path);
    QCOMPARE(edit.toPlainText(), shown);
    // TextLength leaves out the encoding mark: in the UTF-8 row 8 bytes are saved, 3 of them the
    // mark, and the length is 5.
    QCOMPARE(edit.TextLength(), qint64(saved.size() - edit.Codec().mark().size()));
}

void OutsideTextTest::backspaceTakesADuplicateCodeWhole()
{
    // FA 5B is the second code of ∵: it shows as ∵ and a marker.
    const QByteArray file("a\xfa\x5b" "b\r\nx");
    QTemporaryDir folder;
    EditArea edit;
    // The caret at 3 is behind 'a', ∵ and the marker, which are three characters in the document
    // for three bytes in the file.
    loadWithCaret(edit, folder.filePath("text.txt"), file, 3);

    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.Text(), QByteArray("ab\r\nx"));
    // Both ∵ and its marker are gone. A marker left behind would hold the caret at 2 and could
    // attach itself to the wrong character.
    QCOMPARE(edit.textCursor().position(), 1);
    edit.undo();
    // The undo must restore the marker too, since ∵ without it would be saved under another of its
    // codes and change the file.
    QCOMPARE(edit.Text(), file);
}

QTEST_MAIN(OutsideTextTest)
#include "OutsideTextTest.moc"
