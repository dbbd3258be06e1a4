#include "app/RecoveryKeeper.h"
#include "document/RecoveryCopy.h"
#include "WindowHarness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// The text of the one recovery copy in `folder`; empty when there is none.
QByteArray copiedText(const QString &folder)
{
    const std::vector<recovery::Copy> copies = recovery::find(folder);
    return copies.size() == 1 ? readFile(copies[0].textPath) : QByteArray();
}

// The encoding of the one recovery copy in `folder`; none while there is none (a copy that
// changes its encoding is gone for a moment between its files' renames).
std::optional<zelvar::Encoding> copiedEncoding(const QString &folder)
{
    const std::vector<recovery::Copy> copies = recovery::find(folder);
    return copies.size() == 1 ? copies[0].encoding : std::nullopt;
}

enum class LetGo { Save, Discard, Undo };

} // namespace

Q_DECLARE_METATYPE(LetGo)

class PeriodicCopyTest : public QObject {
    Q_OBJECT
private slots:
    void typedTextIsKeptUntilItIsSavedOrLetGo_data();
    void typedTextIsKeptUntilItIsSavedOrLetGo();
    void longTypingIsKeptEveryFewSeconds();
    void aCopyThatCannotBeWrittenIsSaidOnce();
    void aRefusedNameIsRestoredUnnamed();
    void aNewEncodingOrBreakOfModifiedTextIsKept();
};

void PeriodicCopyTest::typedTextIsKeptUntilItIsSavedOrLetGo_data()
{
    QTest::addColumn<LetGo>("letGo");
    QTest::newRow("saved") << LetGo::Save;
    QTest::newRow("discarded through the guard") << LetGo::Discard;
    QTest::newRow("undone to the file's text") << LetGo::Undo;
}

void PeriodicCopyTest::typedTextIsKeptUntilItIsSavedOrLetGo()
{
    QFETCH(LetGo, letGo);
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("memo.txt"));
    QFile file(document);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old\r\n");
    file.close();
    WindowHarness h;
    h.show();
    h.openThroughDialog(document);
    QTRY_COMPARE(h.parts.FileName, document);
    const QString folder = h.parts.RecoveryFolder;

    h.edit()->moveCursor(QTextCursor::End);
    h.edit()->insertPlainText(QStringLiteral("\u8868 = 1;"));
    QElapsedTimer typed;
    typed.start();
    QTRY_COMPARE_WITH_TIMEOUT(copiedText(folder), QByteArray("old\r\n\x95\x5c = 1;"), 3000);
    // A second after the text stopped changing, not before.
    QVERIFY2(typed.elapsed() >= RecoveryKeeper::IdleMs - 50, qPrintable(QString::number(typed.elapsed())));
    const std::vector<recovery::Copy> copies = recovery::find(folder);
    QCOMPARE(copies[0].fileName, document);
    QCOMPARE(copies[0].encoding, zelvar::Encoding::ShiftJis);
    // Written again, in place of the last one, as the text changes.
    h.edit()->insertPlainText(QStringLiteral("x"));
    QTRY_COMPARE_WITH_TIMEOUT(copiedText(folder), QByteArray("old\r\n\x95\x5c = 1;x"), 3000);
    QCOMPARE(recovery::find(folder).size(), size_t(1));

    switch (letGo) {
    case LetGo::Save:
        h.answers = {mb::IdYes};
        h.parts.ActionSave->trigger();
        QVERIFY(h.parts.SaveSucceeded);
        break;
    case LetGo::Discard:
        h.answers = {mb::IdNo};
        h.parts.ActionNew->trigger();
        break;
    case LetGo::Undo:
        while (h.edit()->document()->isUndoAvailable())
            h.edit()->undo();
        QVERIFY(!h.edit()->Modified());
        break;
    }
    QVERIFY(recovery::find(folder).empty());
    // Nothing comes back once the text needs no copy.
    QTest::qWait(RecoveryKeeper::IdleMs + 300);
    QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void PeriodicCopyTest::longTypingIsKeptEveryFewSeconds()
{
    WindowHarness h;
    h.show();
    const QString folder = h.parts.RecoveryFolder;
    // A key every 200 ms never lets the text rest for a second.
    QTimer typist;
    int keys = 0;
    connect(&typist, &QTimer::timeout, [&] {
        h.edit()->insertPlainText(QStringLiteral("a"));
        ++keys;
    });
    typist.start(200);
    QElapsedTimer typing;
    typing.start();
    QTRY_VERIFY_WITH_TIMEOUT(!copiedText(folder).isEmpty(), RecoveryKeeper::LongestMs + 1000);
    typist.stop();
    QVERIFY2(typing.elapsed() < RecoveryKeeper::LongestMs + 1000, qPrintable(QString::number(typing.elapsed())));
    const QByteArray copied = copiedText(folder);
    QCOMPARE(copied, QByteArray(copied.size(), 'a'));
    QVERIFY2(copied.size() >= (RecoveryKeeper::LongestMs - 400) / 200, copied.constData());
}

void PeriodicCopyTest::aCopyThatCannotBeWrittenIsSaidOnce()
{
    WindowHarness h;
    h.show();
    // The state folder cannot be made: a file stands in its way.
    QFile inTheWay(h.parts.RecoveryFolder);
    QVERIFY(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    const QString said = QStringLiteral("復元用のコピーを作成できません。入力した内容は、保存するまで異常終了に備えて残せません。");

    h.edit()->insertPlainText(QStringLiteral("a = b"));
    QTRY_COMPARE_WITH_TIMEOUT(h.parts.StatusPanels[0]->text(), said, 3000);
    QCOMPARE(h.parts.StatusPanels[0]->toolTip(), QStringLiteral("復元用のフォルダ %1 を作成できません").arg(h.parts.RecoveryFolder));
    QVERIFY(h.boxes.isEmpty());
    // Said once: the next failures leave the panel to other news.
    h.parts.StatusPanels[0]->clear();
    h.edit()->insertPlainText(QStringLiteral("c"));
    QTest::qWait(RecoveryKeeper::IdleMs + 500);
    QCOMPARE(h.parts.StatusPanels[0]->text(), QString());
    QCOMPARE(h.edit()->toPlainText(), QStringLiteral("a = bc"));

    // Once a copy can be written again, the next failure is said again.
    QVERIFY(QFile::remove(h.parts.RecoveryFolder));
    h.edit()->insertPlainText(QStringLiteral("d"));
    QTRY_COMPARE_WITH_TIMEOUT(copiedText(h.parts.RecoveryFolder), QByteArray("a = bcd"), 3000);
    QVERIFY(QDir(h.parts.RecoveryFolder).removeRecursively());
    QVERIFY(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    h.edit()->insertPlainText(QStringLiteral("e"));
    QTRY_VERIFY_WITH_TIMEOUT(h.parts.StatusPanels[0]->text().startsWith(QStringLiteral("復元用のコピーを作成できません")), 3000);
}

void PeriodicCopyTest::aRefusedNameIsRestoredUnnamed()
{
    QTemporaryDir dir;
    WindowHarness h;
    const QString folder = h.parts.RecoveryFolder;
    const QString victim = dir.filePath(QStringLiteral("victim"));
    recovery::write(folder, QStringLiteral("20260101-000000000-1"), "a = b", QStringLiteral("/x.txt"), zelvar::Encoding::Utf8);
    // A name that the system would end at its NUL: Save would write `victim`.
    QFile name(QDir(folder).filePath(QStringLiteral("20260101-000000000-1.name")));
    QVERIFY(name.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QString nulName = victim + QChar(0) + QStringLiteral(".txt");
    name.write(reinterpret_cast<const char *>(nulName.utf16()), nulName.size() * 2);
    name.close();
    const QDateTime written = recovery::find(folder)[0].written;
    h.show();
    h.answers = {mb::IdYes};

    h.form->OfferRecoveryCopies();

    QCOMPARE(h.boxes.size(), 1);
    QVERIFY2(h.boxes[0].text.contains(QStringLiteral("\n新規\n（ファイル名が読めないため、名前のない文書として復元します）\n")),
             qPrintable(h.boxes[0].text));
    QVERIFY2(h.boxes[0].text.contains(written.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + QStringLiteral(" 時点の内容")),
             qPrintable(h.boxes[0].text));
    QCOMPARE(h.edit()->Text(), QByteArray("a = b"));
    QCOMPARE(h.parts.FileName, QString());
    QVERIFY(h.parts.StatusPanels[0]->text().contains(QStringLiteral("名前のない文書として復元しました")));
    // Save asks where to write it.
    h.answerDialog(h.parts.SaveDialog(), QString());
    h.parts.ActionSave->trigger();
    QCOMPARE(h.dialogRuns.size(), 1);
    QVERIFY(!QFile::exists(victim));
    // The restored copy is written again as the text changes, unnamed, under its claimed id.
    const QString claimed = recovery::find(folder)[0].id;
    h.edit()->insertPlainText(QStringLiteral("x"));
    QTRY_COMPARE_WITH_TIMEOUT(copiedText(folder), QByteArray("xa = b"), 3000);
    const std::vector<recovery::Copy> copies = recovery::find(folder);
    QCOMPARE(copies[0].id, claimed);
    QVERIFY(!copies[0].nameRefused);
    QCOMPARE(copies[0].fileName, QString());
}

void PeriodicCopyTest::aNewEncodingOrBreakOfModifiedTextIsKept()
{
    WindowHarness h;
    h.show();
    const QString folder = h.parts.RecoveryFolder;
    h.edit()->insertPlainText(QStringLiteral("a = b\nc"));
    QTRY_COMPARE_WITH_TIMEOUT(copiedText(folder), QByteArray("a = b\r\nc"), 3000);

    // Neither changes a character of the text, modified already.
    h.parts.ActionBreakLf->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(copiedText(folder), QByteArray("a = b\nc"), 3000);
    // Undone, the break comes back in the copy too.
    h.edit()->undo();
    QTRY_COMPARE_WITH_TIMEOUT(copiedText(folder), QByteArray("a = b\r\nc"), 3000);
    h.parts.ActionSaveUtf8->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(copiedEncoding(folder), std::optional(zelvar::Encoding::Utf8), 3000);
}

QTEST_MAIN(PeriodicCopyTest)
#include "PeriodicCopyTest.moc"
