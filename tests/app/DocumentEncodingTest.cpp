#include "WindowHarness.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

namespace {

const QString ShiftJis = QStringLiteral("Shift-JIS");
const QString Utf8 = QStringLiteral("UTF-8");
const QString Utf8Bom = QStringLiteral("UTF-8 (BOM)");
const QString ChangeQuestion = QStringLiteral("文字コードの変更");
const QString UnheldSaveQuestion = QStringLiteral("文字コードの確認");
const QString OverwriteQuestion = QStringLiteral("上書き確認");

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// A fixture file copied into `folder`, so that saving over it leaves the fixture as it is.
QString copyOfFixture(const QTemporaryDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    QFile::copy(QStringLiteral(ZELVAR_FIXTURES "/") + name, path);
    return path;
}

QString line(const WindowHarness &h, int index)
{
    return h.edit()->Lines()->LineText(index);
}

// Saves over the document's file, answering the overwrite question Yes.
void saveOver(WindowHarness &h)
{
    h.answers.push_back(mb::IdYes);
    h.parts.ActionSave->trigger();
}

} // namespace

// The document's encoding in the window: found on Open, kept on Save, shown, chosen, and
// followed by the counts and the swap.
class DocumentEncodingTest : public QObject {
    Q_OBJECT
private slots:
    void openFindsTheEncodingAndSaveKeepsIt_data();
    void openFindsTheEncodingAndSaveKeepsIt();
    void swapAndCountsFollowUtf8();
    void everyEncodingComesBackAsItWentIn_data();
    void everyEncodingComesBackAsItWentIn();
    void choosingTheSaveEncoding_data();
    void choosingTheSaveEncoding();
    void saveAsksBeforeWritingWhatTheEncodingCannotHold_data();
    void saveAsksBeforeWritingWhatTheEncodingCannotHold();
    void reopenInAnotherEncoding();
    void copiedBytesGoBackOnlyIntoTheSameEncoding();
    void undoNeverBringsBackTheOldEncodingsForm();
    void lineBreaksShownAndChosen();
};

void DocumentEncodingTest::openFindsTheEncodingAndSaveKeepsIt_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<int>("markBytes");

    QTest::newRow("Shift-JIS") << "sjis.txt" << ShiftJis << QStringLiteral("x = ぁ;") << 0;
    QTest::newRow("UTF-8") << "utf8.txt" << Utf8 << QStringLiteral("x = ぁ;") << 0;
    QTest::newRow("UTF-8 with a mark") << "utf8-bom.txt" << Utf8Bom << QStringLiteral("x = ぁ;") << 3;
    // C3 BD is also ý in UTF-8.
    QTest::newRow("Shift-JIS half-width katakana pair") << "sjis-katakana.txt" << ShiftJis << QStringLiteral("s = \"ﾃｽ\";")
                                                        << 0;
    // E3 81 81 is ぁ in UTF-8, but the stray FF makes the file Shift-JIS, read byte for byte:
    // E3 81 is 縺 and the 81 before ';' a byte alone.
    QTest::newRow("UTF-8 with a stray byte")
        << "utf8-stray-byte.txt" << ShiftJis << QString::fromUcs4(U"x = \u7E3A\uF781;") << 0;
}

void DocumentEncodingTest::openFindsTheEncodingAndSaveKeepsIt()
{
    QFETCH(QString, fixture);
    QFETCH(QString, panel);
    QFETCH(QString, firstLine);
    QFETCH(int, markBytes);

    QTemporaryDir folder;
    const QString path = copyOfFixture(folder, fixture);
    const QByteArray original = readFile(path);
    WindowHarness h;
    h.show();
    QCOMPARE(h.parts.StatusPanelEncoding->text(), ShiftJis);

    h.openThroughDialog(path);
    QCOMPARE(h.parts.FileName, path);
    QCOMPARE(h.parts.StatusPanelEncoding->text(), panel);
    QCOMPARE(line(h, 0), firstLine);
    // The mark is no part of the text.
    QCOMPARE(h.edit()->TextLength(), original.size() - markBytes);

    h.edit()->setFocus();
    h.edit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(h.edit(), QStringLiteral("z"));
    saveOver(h);
    QVERIFY(h.parts.SaveSucceeded);
    QCOMPARE(readFile(path), original + "z");
    QCOMPARE(h.parts.StatusPanelEncoding->text(), panel);

    h.parts.ActionNew->trigger();
    QCOMPARE(h.parts.StatusPanelEncoding->text(), ShiftJis);
}

void DocumentEncodingTest::everyEncodingComesBackAsItWentIn_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<int>("markBytes");

    // The same two lines, 「漢字かなカナ、ｶﾀｶﾅ～①」 CR LF and 値 = 旧値; LF, in each encoding.
    QTest::newRow("Shift-JIS") << "sample-sjis.txt" << ShiftJis << 0;
    QTest::newRow("UTF-16LE with a mark") << "sample-utf16le-bom.txt" << QStringLiteral("UTF-16LE (BOM)") << 2;
    QTest::newRow("UTF-16BE with a mark") << "sample-utf16be-bom.txt" << QStringLiteral("UTF-16BE (BOM)") << 2;
    QTest::newRow("EUC-JP") << "sample-eucjp.txt" << QStringLiteral("EUC-JP") << 0;
    QTest::newRow("ISO-2022-JP") << "sample-iso2022jp.txt" << QStringLiteral("ISO-2022-JP") << 0;
}

void DocumentEncodingTest::everyEncodingComesBackAsItWentIn()
{
    QFETCH(QString, fixture);
    QFETCH(QString, panel);
    QFETCH(int, markBytes);

    QTemporaryDir folder;
    const QString path = copyOfFixture(folder, fixture);
    const QByteArray original = readFile(path);
    WindowHarness h;
    h.show();
    h.openThroughDialog(path);
    QCOMPARE(h.parts.StatusPanelEncoding->text(), panel);
    QCOMPARE(line(h, 0), QStringLiteral("「漢字かなカナ、ｶﾀｶﾅ～①」"));
    QCOMPARE(line(h, 1), QStringLiteral("値 = 旧値;"));
    QCOMPARE(h.edit()->TextLength(), original.size() - markBytes);

    // Edited and edited back, the file is saved as it was read.
    h.edit()->setFocus();
    QTest::keyClicks(h.edit(), QStringLiteral("z"));
    QTest::keyClick(h.edit(), Qt::Key_Backspace);
    saveOver(h);
    QVERIFY(h.parts.SaveSucceeded);
    QCOMPARE(readFile(path), original);

    // The swap changes the second line only; the count is the saved file's.
    h.parts.ActionZelvar->trigger();
    QCOMPARE(h.boxes.constLast().text, QStringLiteral("1個の式を置換しました。"));
    QCOMPARE(line(h, 1), QStringLiteral("旧値=値;"));
    saveOver(h);
    const QByteArray saved = readFile(path);
    QCOMPARE(h.edit()->TextLength(), saved.size() - markBytes);
    // No byte 0A stands inside a character of the first line in any of them.
    const qsizetype firstLineEnd = original.indexOf('\n');
    QCOMPARE(saved.left(firstLineEnd), original.left(firstLineEnd));
    QVERIFY(saved != original);

    h.parts.ActionNew->trigger();
    QCOMPARE(h.parts.StatusPanelEncoding->text(), ShiftJis);
}

void DocumentEncodingTest::swapAndCountsFollowUtf8()
{
    QTemporaryDir folder;
    const QString path = copyOfFixture(folder, QStringLiteral("utf8.txt"));
    WindowHarness h;
    h.show();
    h.parts.OpenFile(path);

    h.parts.ActionZelvar->trigger();
    QCOMPARE(h.boxes.constLast().text, QStringLiteral("2個の式を置換しました。"));
    QCOMPARE(line(h, 0), QStringLiteral("ぁ=x;"));
    QCOMPARE(line(h, 1), QStringLiteral("値=合計;"));
    // ぁ=x; 6, 値=合計; 11, // 😀 7, three breaks.
    QCOMPARE(h.parts.StatusPanels[2]->text(), QStringLiteral("全 3行 27文字"));
    h.parts.ActionCopytoClipboard->trigger();
    QCOMPARE(h.parts.StatusPanels[0]->text(), QStringLiteral("クリップボードに 27バイト コピーしました。"));

    saveOver(h);
    QCOMPARE(readFile(path), QByteArray("\xe3\x81\x81=x;\n\xe5\x80\xa4=\xe5\x90\x88\xe8\xa8\x88;\n// \xf0\x9f\x98\x80\n"));
}

void DocumentEncodingTest::choosingTheSaveEncoding_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("choice");    // the action's object name
    QTest::addColumn<QString>("question");  // empty when none is asked
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("checked");   // the choice the menu then shows
    QTest::addColumn<QByteArray>("saved");  // empty when the encoding stays

    // ∵ from its NEC code 87 9A, and a stray 80: one character and the byte as it was.
    QTest::newRow("Shift-JIS to UTF-8") << "sjis-duplicate-and-stray.txt" << "ActionSaveUtf8" << QString() << 0 << Utf8
                                        << "ActionSaveUtf8" << QByteArray("a = \xe2\x88\xb5;\r\nb = \x80;\r\n");
    QTest::newRow("Shift-JIS to UTF-8 with a mark")
        << "sjis.txt" << "ActionSaveUtf8Bom" << QString() << 0 << Utf8Bom << "ActionSaveUtf8Bom"
        << QByteArray("\xef\xbb\xbfx = \xe3\x81\x81;\r\n\xe5\x90\x88\xe8\xa8\x88 = \xe5\x80\xa4;\r\n");
    QTest::newRow("UTF-8 with a mark to UTF-8") << "utf8-bom.txt" << "ActionSaveUtf8" << QString() << 0 << Utf8
                                                << "ActionSaveUtf8" << QByteArray("x = \xe3\x81\x81;\r\n");
    const QString lossy = QStringLiteral("この文書には Shift-JIS で保存できない文字が 1 個あります。\n\n「😀」\n\n"
                                         "文字コードを Shift-JIS にすると、これらの文字は「?」に置き換わります（元に戻せません）。"
                                         "変更しますか？");
    QTest::newRow("UTF-8 to Shift-JIS, declined") << "utf8.txt" << "ActionSaveShiftJis" << lossy << int(mb::IdNo) << Utf8
                                                  << "ActionSaveUtf8" << QByteArray();
    QTest::newRow("UTF-8 to Shift-JIS, accepted")
        << "utf8.txt" << "ActionSaveShiftJis" << lossy << int(mb::IdYes) << ShiftJis << "ActionSaveShiftJis"
        << QByteArray("x = \x82\x9f;\n\x8d\x87\x8c\x76 = \x92\x6c;\n// ?\n");
}

void DocumentEncodingTest::choosingTheSaveEncoding()
{
    QFETCH(QString, fixture);
    QFETCH(QString, choice);
    QFETCH(QString, question);
    QFETCH(int, answer);
    QFETCH(QString, panel);
    QFETCH(QString, checked);
    QFETCH(QByteArray, saved);

    QTemporaryDir folder;
    const QString path = copyOfFixture(folder, fixture);
    const QByteArray original = readFile(path);
    WindowHarness h;
    h.show();
    h.parts.OpenFile(path);
    const QString textBefore = h.edit()->toPlainText();

    if (!question.isEmpty())
        h.answers = {answer};
    h.form->findChild<QAction *>(choice)->trigger();
    QCOMPARE(h.boxes.size(), question.isEmpty() ? 0 : 1);
    if (!question.isEmpty()) {
        QCOMPARE(h.boxes[0].text, question);
        QCOMPARE(h.boxes[0].caption, ChangeQuestion);
        QCOMPARE(h.boxes[0].flags, mb::YesNo | mb::IconWarning | mb::DefaultButton2);
    }
    QCOMPARE(h.parts.StatusPanelEncoding->text(), panel);
    // The menu shows the encoding the document has, whatever was picked.
    for (QAction *item : h.parts.ActionSaveEncoding->menu()->actions())
        QCOMPARE(item->isChecked(), item->objectName() == checked);

    if (saved.isEmpty()) {
        QVERIFY(!h.edit()->Modified());
        QCOMPARE(h.edit()->toPlainText(), textBefore);
        return;
    }
    // The next save writes other bytes.
    QVERIFY(h.edit()->Modified());
    QCOMPARE(h.edit()->TextLength(), saved.size() - (panel == Utf8Bom ? 3 : 0));
    h.boxes.clear();
    saveOver(h);
    QCOMPARE(h.boxes.size(), 1);
    QCOMPARE(h.boxes[0].caption, OverwriteQuestion);
    QCOMPARE(readFile(path), saved);
    QVERIFY(!h.edit()->Modified());
}

void DocumentEncodingTest::saveAsksBeforeWritingWhatTheEncodingCannotHold_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("written");

    QTest::newRow("Yes") << int(mb::IdYes) << true;
    QTest::newRow("No") << int(mb::IdNo) << false;
}

void DocumentEncodingTest::saveAsksBeforeWritingWhatTheEncodingCannotHold()
{
    QFETCH(int, answer);
    QFETCH(bool, written);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("saved.txt"));
    WindowHarness h;
    h.show();
    // Text put in by the program itself, past what typing and pasting let in.
    h.edit()->setPlainText(QStringLiteral("a😀b😀é"));
    h.edit()->SetModified(true);
    h.answers = {answer};
    h.answerDialog(h.parts.SaveDialog(), path);
    h.parts.ActionSaveAs->trigger();

    QCOMPARE(h.boxes.size(), 1);
    QCOMPARE(h.boxes[0].caption, UnheldSaveQuestion);
    QCOMPARE(h.boxes[0].flags, mb::YesNo | mb::IconWarning | mb::DefaultButton2);
    QCOMPARE(h.boxes[0].text, QStringLiteral("この文書には Shift-JIS で保存できない文字が 3 個あります。\n\n「😀」「é」\n\n"
                                             "このまま保存すると、これらの文字は「?」になります。保存しますか？"));
    QCOMPARE(h.parts.SaveSucceeded, written);
    QCOMPARE(QFile::exists(path), written);
    QCOMPARE(h.edit()->Modified(), !written);
    if (written)
        QCOMPARE(readFile(path), QByteArray("a?b??"));
}

void DocumentEncodingTest::reopenInAnotherEncoding()
{
    QTemporaryDir folder;
    const QString path = copyOfFixture(folder, QStringLiteral("sjis-katakana.txt"));
    WindowHarness h;
    h.show();

    // Nothing to read again yet.
    h.parts.ActionReopenUtf8->trigger();
    QCOMPARE(h.boxes.size(), 1);
    QCOMPARE(h.boxes[0].caption, QStringLiteral("開き直し"));
    QCOMPARE(h.parts.StatusPanelEncoding->text(), ShiftJis);

    h.parts.OpenFile(path);
    h.parts.SetTitleName(QStringLiteral("sjis-katakana.txt"));
    QCOMPARE(line(h, 0), QStringLiteral("s = \"ﾃｽ\";"));
    h.boxes.clear();
    h.parts.ActionReopenUtf8->trigger();
    QCOMPARE(h.boxes.size(), 0);
    QCOMPARE(line(h, 0), QStringLiteral("s = \"ý\";"));
    QCOMPARE(h.parts.StatusPanelEncoding->text(), Utf8);
    QCOMPARE(h.parts.StatusPanels[0]->text(), path + QStringLiteral(" を UTF-8 で開き直しました。"));
    QCOMPARE(h.form->windowTitle(), QStringLiteral("sjis-katakana.txt - Quillon Zelvar   Ver 1.00"));
    QVERIFY(!h.edit()->Modified());

    // Through the guard: cancelled, the edited text stays; declined, the file is read again.
    h.edit()->insertPlainText(QStringLiteral("edited"));
    h.answers = {mb::IdCancel};
    h.parts.ActionReopenShiftJis->trigger();
    QCOMPARE(h.boxes.constLast().caption, QStringLiteral("保存確認"));
    QVERIFY(h.edit()->Modified());
    QCOMPARE(h.parts.StatusPanelEncoding->text(), Utf8);
    h.answers = {mb::IdNo};
    h.parts.ActionReopenShiftJis->trigger();
    QCOMPARE(line(h, 0), QStringLiteral("s = \"ﾃｽ\";"));
    QCOMPARE(h.parts.StatusPanelEncoding->text(), ShiftJis);

    // A file that is gone: the error box, and the document as it was.
    QVERIFY(QFile::remove(path));
    h.parts.ActionReopenUtf8->trigger();
    QCOMPARE(h.boxes.constLast().text, QStringLiteral("ファイル %1 は開けません.").arg(path));
    QCOMPARE(h.parts.StatusPanelEncoding->text(), ShiftJis);
    QCOMPARE(line(h, 0), QStringLiteral("s = \"ﾃｽ\";"));
}

void DocumentEncodingTest::copiedBytesGoBackOnlyIntoTheSameEncoding()
{
    // A UTF-8 text with a stray byte, and three documents to paste it into.
    QTemporaryDir folder;
    const QString path = copyOfFixture(folder, QStringLiteral("utf8-stray-byte.txt"));
    EditArea source;
    source.Lines()->LoadFromFile(path, zelvar::Encoding::Utf8);
    source.SelectAll();
    source.CopyToClipboard();

    EditArea utf8;
    utf8.ChangeCodec(DocumentCodec(zelvar::Encoding::Utf8Bom));
    utf8.paste();
    QCOMPARE(utf8.Text(), QByteArray("x = \xe3\x81\x81;\r\n\xff\r\n"));

    // In Shift-JIS the plain text goes in, as Shift-JIS holds it.
    EditArea shiftJis;
    shiftJis.paste();
    QCOMPARE(shiftJis.Text(), QByteArray("x = \x82\x9f;\r\n?\r\n"));
}

void DocumentEncodingTest::undoNeverBringsBackTheOldEncodingsForm()
{
    // ≒ of 8790 (its character and a marker) and a stray byte, each deleted before the change:
    // the undo history holds them as Shift-JIS holds them, which UTF-8 would write otherwise.
    EditArea edit;
    edit.Lines()->LoadFromFile(QStringLiteral(ZELVAR_FIXTURES "/sjis-lines-to-delete.txt"));
    QTextCursor lines(edit.document());
    lines.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
    lines.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    lines.removeSelectedText();
    QCOMPARE(edit.Text(), QByteArray("\r\nz = 1"));

    edit.ChangeCodec(DocumentCodec(zelvar::Encoding::Utf8));
    QVERIFY(!edit.UndoAvailable());
    edit.undo();
    QCOMPARE(edit.Text(), QByteArray("\r\nz = 1"));
    // UTF-8 with or without its mark holds the text alike: the history stays.
    QTest::keyClicks(&edit, "a");
    edit.ChangeCodec(DocumentCodec(zelvar::Encoding::Utf8Bom));
    QVERIFY(edit.UndoAvailable());
}

QTEST_MAIN(DocumentEncodingTest)
#include "DocumentEncodingTest.moc"

void DocumentEncodingTest::lineBreaksShownAndChosen()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("script.sh"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nx = 1\r\necho ok\n");
    file.close();
    WindowHarness h;
    h.show();
    QCOMPARE(h.parts.StatusPanelBreak->text(), QStringLiteral("CRLF"));
    QVERIFY(h.parts.ActionBreakCrLf->isChecked());

    h.parts.OpenFile(path);
    QCOMPARE(h.parts.StatusPanelBreak->text(), QStringLiteral("混在"));
    QVERIFY(!h.parts.ActionBreakCrLf->isChecked() && !h.parts.ActionBreakLf->isChecked() && !h.parts.ActionBreakCr->isChecked());
    QCOMPARE(h.parts.StatusPanels[2]->text(), QStringLiteral("全 3行 25文字"));

    h.parts.ActionBreakLf->trigger();
    QCOMPARE(h.parts.StatusPanelBreak->text(), QStringLiteral("LF"));
    QVERIFY(h.parts.ActionBreakLf->isChecked());
    QVERIFY(h.edit()->Modified());
    QCOMPARE(h.parts.StatusPanels[0]->text(), QStringLiteral("すべての行の改行を LF にしました。"));
    QCOMPARE(h.parts.StatusPanels[2]->text(), QStringLiteral("全 3行 24文字"));
    saveOver(h);
    QCOMPARE(readFile(path), QByteArray("#!/bin/sh\nx = 1\necho ok\n"));

    h.edit()->undo();
    QCOMPARE(h.parts.StatusPanelBreak->text(), QStringLiteral("混在"));
    QCOMPARE(h.parts.StatusPanels[2]->text(), QStringLiteral("全 3行 25文字"));

    h.answers = {mb::IdNo};
    h.parts.ActionNew->trigger();
    QCOMPARE(h.parts.StatusPanelBreak->text(), QStringLiteral("CRLF"));
}
