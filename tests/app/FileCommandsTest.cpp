/*
 * Drives the main window through New, Open, Save, Save As and Close and checks what is left on
 * disk, in the text, in the modified flag, and in FileName, the window title and the status
 * panels. A test builds its own WindowHarness, puts message box answers in h.answers and file
 * dialog answers in with answerDialog, and only then triggers the action, since the questions come
 * up while the action runs. Afterwards h.boxes and h.dialogRuns tell what came up and in which
 * order. The last test queues nothing and types into the real open dialog from a timer instead.
 */
#include "WindowHarness.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <new>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Title of an unnamed, unmodified document. With unsaved changes a '*' stands in front of it, as
// openingAMissingFileChangesNothing expects.
const QString Untitled = QStringLiteral("新規 - Quillon Zelvar   Ver 1.00");
const QString SaveQuestion = QStringLiteral("保存確認");
const QString OverwriteQuestion = QStringLiteral("上書き確認");

// Title of a saved or freshly opened document; `fileName` is the bare name without its folder.
QString captionFor(const QString &fileName)
{
    return fileName + QStringLiteral(" - Quillon Zelvar   Ver 1.00");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

// A path that cannot be opened, such as a folder, gives the marker text, so a comparison fails
// with a readable value instead of matching an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// The order of the boxes is kept, so comparing the result checks the sequence of questions as well
// as their number.
QStringList captions(const QList<BoxCall> &boxes)
{
    QStringList list;
    for (const BoxCall &box : boxes)
        list.append(box.caption);
    return list;
}

// The three commands that would drop the current document and so pass through the save question
// first.
enum class Command { New, Open, Close };
// What saving does when the guard's question is answered Yes.
enum class SaveOutcome {
    // No save is attempted: the document is unmodified, or the question is answered No or Cancel.
    NotAsked,
    Overwrites,       // the document has a name; the overwrite question is answered Yes
    FailsOnFolder,    // the same, but a folder stands where the file was
    SaveAsCancelled,  // the document has no name and the save dialog is cancelled
};

} // namespace

// Lets the enums travel through addColumn and QFETCH, which hold their values in a QVariant. The
// macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(SaveOutcome)

class FileCommandsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row defined there; the names must stay in step.
    void guard_data();
    void guard();
    void saveAsAfterDecliningTheOverwriteThenNew();
    void saveAsksBeforeOverwritingEveryTime();
    void saveAsReplacesAFileWithoutAsking();
    void openingAMissingFileChangesNothing();
    void aFailedSaveChangesNothing_data();
    void aFailedSaveChangesNothing();
    void aSaveWithoutRoomKeepsTheOldFileAndTheText();
    void runningOutOfMemoryIsReportedInJapanese();
    void everyByteComesBack();
    void saveDialogAddsTheSuffix_data();
    void saveDialogAddsTheSuffix();
    void dialogsStartOnTheirFilters();
    void eachDialogOffersWhatWasLastConfirmedInIt();
    void aTypedPathOpensAfterTheFirstListedFile();
};

// One row is one command, one state of the document and one way the questions are answered.
// `goesOn` says whether the command is carried out in the end, and `asked` lists the captions of
// the message boxes in order; file dialogs are not in that list.
void FileCommandsTest::guard_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::addColumn<SaveOutcome>("save");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<QStringList>("asked");

    const QStringList none;
    const QStringList guardOnly{SaveQuestion};
    const QStringList overwrite{SaveQuestion, OverwriteQuestion};
    // A failed save ends in the error box, which carries the application's title as its caption.
    const QStringList failed{SaveQuestion, OverwriteQuestion, AppTitle};
    const auto New = Command::New;
    const auto Open = Command::Open;
    const auto Close = Command::Close;
    const auto NotAsked = SaveOutcome::NotAsked;

    // With nothing to save no question comes up, so the 0 in the answer column is not used.
    QTest::newRow("new, unmodified") << New << false << 0 << NotAsked << true << none;
    QTest::newRow("open, unmodified") << Open << false << 0 << NotAsked << true << none;
    QTest::newRow("close, unmodified") << Close << false << 0 << NotAsked << true << none;
    QTest::newRow("new, No") << New << true << mb::IdNo << NotAsked << true << guardOnly;
    QTest::newRow("open, No") << Open << true << mb::IdNo << NotAsked << true << guardOnly;
    QTest::newRow("close, No") << Close << true << mb::IdNo << NotAsked << true << guardOnly;
    // Cancel stops the command itself, while No in the rows above goes on without saving.
    QTest::newRow("new, Cancel") << New << true << mb::IdCancel << NotAsked << false << guardOnly;
    QTest::newRow("open, Cancel") << Open << true << mb::IdCancel << NotAsked << false << guardOnly;
    QTest::newRow("close, Cancel") << Close << true << mb::IdCancel << NotAsked << false << guardOnly;
    QTest::newRow("new, Yes, saved") << New << true << mb::IdYes << SaveOutcome::Overwrites << true << overwrite;
    QTest::newRow("open, Yes, saved") << Open << true << mb::IdYes << SaveOutcome::Overwrites << true << overwrite;
    QTest::newRow("close, Yes, saved") << Close << true << mb::IdYes << SaveOutcome::Overwrites << true << overwrite;
    // A save that was asked for and failed must stop the command, or the edited text would be
    // lost.
    QTest::newRow("new, Yes, save fails") << New << true << mb::IdYes << SaveOutcome::FailsOnFolder << false << failed;
    QTest::newRow("close, Yes, save fails") << Close << true << mb::IdYes << SaveOutcome::FailsOnFolder << false << failed;
    // Only the save question shows up in `asked`: an unnamed document goes to the save dialog
    // without an overwrite question, and cancelling that dialog stops the command.
    QTest::newRow("new, Yes, save as cancelled")
        << New << true << mb::IdYes << SaveOutcome::SaveAsCancelled << false << guardOnly;
    QTest::newRow("open, Yes, save as cancelled")
        << Open << true << mb::IdYes << SaveOutcome::SaveAsCancelled << false << guardOnly;
    QTest::newRow("close, Yes, save as cancelled")
        << Close << true << mb::IdYes << SaveOutcome::SaveAsCancelled << false << guardOnly;
}

// Sets up the row's document, queues just the answers the row expects, runs the command, then
// checks the questions, the disk and the window. For "new, Yes, saved" doc.txt holds "old", the
// edit makes it "editedold", the answers are Yes and Yes, and the window ends up empty and
// untitled with "editedold" on disk.
void FileCommandsTest::guard()
{
    QFETCH(Command, command);
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(SaveOutcome, save);
    QFETCH(bool, goesOn);
    QFETCH(QStringList, asked);

    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("doc.txt"));
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    writeFile(document, "old");
    writeFile(other, "other");

    WindowHarness h;
    h.show();
    TMainForm &form = *h.form;
    TMainForm::TestAccess &parts = h.parts;
    // The document is doc.txt, opened and edited (or a folder has since taken its place).
    // SaveAsCancelled rows start a new, unnamed one after saving another: that earlier
    // success must not count for it.
    if (save == SaveOutcome::SaveAsCancelled) {
        h.answerDialog(parts.SaveDialog(), dir.filePath(QStringLiteral("earlier.txt")));
        parts.ActionSaveAs->trigger();
        // Proves that the flag is true before the command, so a guard that looked at a leftover
        // success would go on and fail the row.
        QVERIFY(parts.SaveSucceeded);
        parts.ActionNew->trigger();
    } else {
        h.answerDialog(parts.OpenDialog(), document);
        parts.ActionOpen->trigger();
        QCOMPARE(parts.FileName, document);
    }
    // Done after opening, because the document needs its name first. Saving to that name then runs
    // into the folder.
    if (save == SaveOutcome::FailsOnFolder) {
        QVERIFY(QFile::remove(document));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("doc.txt")));
    }
    // The cursor is at the start of a freshly opened document, so the text becomes "editedold".
    if (modified)
        h.edit()->insertPlainText(QStringLiteral("edited"));
    QCOMPARE(h.edit()->Modified(), modified);
    const QString textBefore = h.edit()->toPlainText();
    const QString fileNameBefore = parts.FileName;
    const QString captionBefore = form.windowTitle();

    // Drops whatever the setup raised, so that only the command's own boxes are compared with
    // `asked`.
    h.boxes.clear();
    h.answers = {answer};
    // The second Yes is for the overwrite question, which follows the save question when the
    // document has a name.
    if (save == SaveOutcome::Overwrites || save == SaveOutcome::FailsOnFolder)
        h.answers.push_back(mb::IdYes);
    // An empty path stands for cancelling the dialog.
    if (save == SaveOutcome::SaveAsCancelled)
        h.answerDialog(parts.SaveDialog(), QString());
    // Queued only when the open dialog is expected. If it came up although the guard should have
    // stopped the command, its run would count as unanswered and fail the check below.
    if (command == Command::Open && goesOn)
        h.answerDialog(parts.OpenDialog(), other);
    // The setup has already run a dialog; the check after the command starts behind it.
    const qsizetype runsBefore = h.dialogRuns.size();

    switch (command) {
    case Command::New:
        parts.ActionNew->trigger();
        break;
    case Command::Open:
        parts.ActionOpen->trigger();
        break;
    case Command::Close:
        // The guard asks once the close request has been handled.
        form.close();
        QCoreApplication::processEvents();
        break;
    }

    QCOMPARE(captions(h.boxes), asked);
    // Every dialog that came up was one the row expected, and every expected one came up.
    for (qsizetype i = runsBefore; i < h.dialogRuns.size(); ++i)
        QVERIFY(h.dialogRuns[i].answered);
    QVERIFY(h.dialogAnswers.empty());

    // FailsOnFolder has no branch here, as doc.txt is a folder by then and has no content to
    // compare. For a cancelled Save As the folder listing shows that no further file was created.
    if (save == SaveOutcome::Overwrites)
        QCOMPARE(readFile(document), QByteArray("editedold"));
    else if (save == SaveOutcome::NotAsked)
        QCOMPARE(readFile(document), QByteArray("old"));
    else if (save == SaveOutcome::SaveAsCancelled)
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList({QStringLiteral("doc.txt"), QStringLiteral("earlier.txt"), QStringLiteral("other.txt")}));

    // A stopped command leaves all as it was. The modified flag can be expected to be true because
    // the rows that stop are all modified ones.
    if (!goesOn) {
        QVERIFY(form.isVisible());
        QCOMPARE(h.edit()->toPlainText(), textBefore);
        QVERIFY(h.edit()->Modified());
        QCOMPARE(parts.FileName, fileNameBefore);
        QCOMPARE(form.windowTitle(), captionBefore);
        return;
    }
    switch (command) {
    case Command::New:
        QVERIFY(form.isVisible());
        QCOMPARE(h.edit()->toPlainText(), QString());
        QCOMPARE(parts.FileName, QString());
        QCOMPARE(form.windowTitle(), Untitled);
        QVERIFY(!h.edit()->Modified());
        break;
    case Command::Open:
        QVERIFY(form.isVisible());
        QCOMPARE(h.edit()->toPlainText(), QStringLiteral("other"));
        QCOMPARE(parts.FileName, other);
        QCOMPARE(form.windowTitle(), captionFor(QStringLiteral("other.txt")));
        QVERIFY(!h.edit()->Modified());
        break;
    case Command::Close:
        QVERIFY(!form.isVisible());
        break;
    }
}

// Saying No to overwriting does not cancel the save: the save dialog opens instead, and once the
// copy is written New goes on. The original file keeps its content.
void FileCommandsTest::saveAsAfterDecliningTheOverwriteThenNew()
{
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("doc.txt"));
    const QString copy = dir.filePath(QStringLiteral("copy.txt"));
    writeFile(document, "old");

    WindowHarness h;
    h.show();
    h.openThroughDialog(document);
    h.edit()->selectAll();
    h.edit()->insertPlainText(QStringLiteral("line 1\nline 2"));

    h.answers = {mb::IdYes, mb::IdNo};
    h.answerDialog(h.parts.SaveDialog(), copy);
    h.parts.ActionNew->trigger();

    QCOMPARE(captions(h.boxes), QStringList({SaveQuestion, OverwriteQuestion}));
    QVERIFY(h.dialogAnswers.empty());
    // The inserted "\n" is written as CR LF, since the document had no other kind of break to
    // follow.
    QCOMPARE(readFile(copy), QByteArray("line 1\r\nline 2"));
    QCOMPARE(readFile(document), QByteArray("old"));
    QCOMPARE(h.edit()->toPlainText(), QString());
    QVERIFY(!h.edit()->Modified());
    QCOMPARE(h.parts.FileName, QString());
    QCOMPARE(h.form->windowTitle(), Untitled);
}

// Two rounds on the same document show that an earlier Yes is not remembered. Each round inserts
// the first character of its expected content: "1" gives "1old", then "2" gives "21old".
void FileCommandsTest::saveAsksBeforeOverwritingEveryTime()
{
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("doc.txt"));
    writeFile(document, "old");

    WindowHarness h;
    h.show();
    h.openThroughDialog(document);
    QCOMPARE(h.parts.StatusPanels[0]->text(), document + QStringLiteral(" を開きました。"));

    for (const QByteArray &expected : {QByteArray("1old"), QByteArray("21old")}) {
        // After the first round the cursor stands behind the "1"; without this move the second
        // round would give "12old".
        h.edit()->moveCursor(QTextCursor::Start);
        h.edit()->insertPlainText(QString::fromLatin1(expected.left(1)));
        h.boxes.clear();
        h.answers = {mb::IdYes};
        h.parts.ActionSave->trigger();

        QCOMPARE(h.boxes.size(), 1);
        QCOMPARE(h.boxes[0].text, QStringLiteral("上書き保存しようとしています。上書き保存しても問題ありませんか？"));
        QCOMPARE(h.boxes[0].caption, OverwriteQuestion);
        QCOMPARE(h.boxes[0].flags, mb::YesNo | mb::IconQuestion);
        QCOMPARE(readFile(document), expected);
        QVERIFY(h.parts.SaveSucceeded);
        QVERIFY(!h.edit()->Modified());
        QCOMPARE(h.parts.FileName, document);
        QCOMPARE(h.form->windowTitle(), captionFor(QStringLiteral("doc.txt")));
        QCOMPARE(h.parts.StatusPanels[0]->text(), document + QStringLiteral(" に保存しました。"));
    }
}

// Choosing an existing file in the save dialog is enough to replace it: neither a message box nor
// the dialog itself asks. The old content is 11 bytes and the new one 3, so a file that was not
// cut to its new length would show.
void FileCommandsTest::saveAsReplacesAFileWithoutAsking()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.txt"));
    writeFile(target, "old content");

    WindowHarness h;
    h.show();
    h.edit()->setPlainText(QStringLiteral("new"));
    h.answerDialog(h.parts.SaveDialog(), target);
    h.parts.ActionSaveAs->trigger();

    QVERIFY(h.boxes.isEmpty());
    QCOMPARE(h.dialogQuestions, QStringList());
    QVERIFY(h.dialogAnswers.empty());
    QCOMPARE(readFile(target), QByteArray("new"));
    QCOMPARE(h.parts.FileName, target);
    QCOMPARE(h.form->windowTitle(), captionFor(QStringLiteral("target.txt")));
    QVERIFY(h.parts.SaveSucceeded);
}

// Answering No gives the text up for the file to be opened, but the text may go only once that
// file has been read. As the open fails, text, modified flag, title and status panel stay.
void FileCommandsTest::openingAMissingFileChangesNothing()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));

    WindowHarness h;
    h.show();
    h.edit()->insertPlainText(QStringLiteral("kept"));
    const QString panelBefore = h.parts.StatusPanels[0]->text();
    h.answers = {mb::IdNo};
    h.openThroughDialog(missing);

    QCOMPARE(h.boxes.size(), 2);
    QCOMPARE(h.boxes[0].caption, SaveQuestion);
    QCOMPARE(h.boxes[1].text, QStringLiteral("ファイル %1 は開けません.").arg(missing));
    QCOMPARE(h.boxes[1].caption, AppTitle);
    QCOMPARE(h.boxes[1].flags, mb::Ok | mb::IconError);
    QCOMPARE(h.edit()->toPlainText(), QStringLiteral("kept"));
    QVERIFY(h.edit()->Modified());
    QCOMPARE(h.parts.FileName, QString());
    QCOMPARE(h.form->windowTitle(), u'*' + Untitled);
    QCOMPARE(h.parts.StatusPanels[0]->text(), panelBefore);
}

// Both rows make creating the file impossible, once at the document's own name and once at a new
// name chosen in the save dialog.
void FileCommandsTest::aFailedSaveChangesNothing_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<QString>("target");  // relative to the test folder

    // Running as root, only a folder in the way or a missing folder stops a save.
    QTest::newRow("save, a folder in the way") << false << "doc.txt";
    // The link points to missing/new.txt beside it, and the folder "missing" does not exist, so
    // the file cannot be created through it.
    QTest::newRow("save as, through a link into a missing folder") << true << "link.txt";
}

void FileCommandsTest::aFailedSaveChangesNothing()
{
    QFETCH(bool, saveAs);
    QFETCH(QString, target);

    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("doc.txt"));
    writeFile(document, "old");

    WindowHarness h;
    h.show();
    h.openThroughDialog(document);
    h.edit()->insertPlainText(QStringLiteral("edited"));
    if (saveAs) {
        QVERIFY(QFile::link(QStringLiteral("missing/new.txt"), dir.filePath(target)));
    } else {
        QVERIFY(QFile::remove(document));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("doc.txt")));
    }
    // QDir::System is needed to list a link whose target is missing. The same listing is taken
    // after the save to show that nothing was added, removed or renamed.
    const QStringList entriesBefore = QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    // Set by hand so that the false expected below must come from the failed save and not from a
    // value that was there before.
    h.parts.SaveSucceeded = true;
    QStringList panelsBefore;
    for (QLabel *panel : h.parts.StatusPanels)
        panelsBefore.append(panel->text());
    const QString captionBefore = h.form->windowTitle();

    if (saveAs) {
        h.answerDialog(h.parts.SaveDialog(), dir.filePath(target));
        h.parts.ActionSaveAs->trigger();
    } else {
        h.answers = {mb::IdYes};
        h.parts.ActionSave->trigger();
    }

    QVERIFY(!h.boxes.isEmpty());
    // The error is the last box and not always the only one: the plain save asks the overwrite
    // question first.
    QCOMPARE(h.boxes.last().text, QStringLiteral("ファイル %1 を作成できません.").arg(dir.filePath(target)));
    QCOMPARE(h.boxes.last().caption, AppTitle);
    QCOMPARE(h.boxes.last().flags, mb::Ok | mb::IconError);
    QVERIFY(!h.parts.SaveSucceeded);
    QCOMPARE(h.parts.FileName, document);
    QCOMPARE(h.form->windowTitle(), captionBefore);
    for (size_t i = 0; i < h.parts.StatusPanels.size(); ++i)
        QCOMPARE(h.parts.StatusPanels[i]->text(), panelsBefore[qsizetype(i)]);
    QVERIFY(h.edit()->Modified());
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System), entriesBefore);
}

// Lets a write fail midway and checks that file and document both survive it. The old file has 100
// lines of 13 bytes, 1300 in all; with 5000 more characters the new content is 6300 bytes and hits
// the limit of 4096, while the old 1300 still fit when they are put back.
void FileCommandsTest::aSaveWithoutRoomKeepsTheOldFileAndTheText()
{
    // No file may grow past 4 KiB in this process meanwhile, as on a full disk. The document has
    // a second name, so it is overwritten in place and its old content put back.
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("doc.txt"));
    const QString otherName = dir.filePath(QStringLiteral("other.txt"));
    const QByteArray old = QByteArray("old = text;\r\n").repeated(100);
    writeFile(document, old);
    // A hard link: both names lead to the same data, so replacing doc.txt by a new file would cut
    // it off from other.txt.
    QCOMPARE(::link(QFile::encodeName(document).constData(), QFile::encodeName(otherName).constData()), 0);

    WindowHarness h;
    h.show();
    h.openThroughDialog(document);
    h.edit()->insertPlainText(QString(5000, u'x'));
    h.answers = {mb::IdYes};
    // Holds the limits found at the start, whatever they are, so they can be put back.
    rlimit unlimited{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    // Only the soft limit is lowered. A process without privileges could not raise the hard limit
    // again.
    const rlimit small{4096, unlimited.rlim_max};
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write past the limit returns an
    // error, which the program can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // No check stands between this and the restoring lines: a failing one would return from the
    // test and leave the limit in place for the tests after it.
    h.parts.ActionSave->trigger();
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, oldHandler);

    // The overwrite question, then the error.
    QCOMPARE(h.boxes.size(), 2);
    QCOMPARE(h.boxes.last().text, QStringLiteral("ストリームへの書き込みに失敗しました."));
    QCOMPARE(h.boxes.last().flags, mb::Ok | mb::IconError);
    QVERIFY(!h.parts.SaveSucceeded);
    QVERIFY(h.edit()->Modified());
    QCOMPARE(readFile(document), old);
    // Equal content under the second name shows that the shared data itself was restored.
    QCOMPARE(readFile(otherName), old);
    // QDir::Hidden is included so that a temporary file left behind would show up even with a
    // dotted name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System),
             (QStringList{QStringLiteral("doc.txt"), QStringLiteral("other.txt")}));
}

// The exception is thrown by hand, so no memory has to run out. runCommand must catch it, show the
// message and return false.
void FileCommandsTest::runningOutOfMemoryIsReportedInJapanese()
{
    WindowHarness h;
    h.show();
    QVERIFY(!h.form->runCommand([] { throw std::bad_alloc(); }));
    QCOMPARE(h.boxes.size(), 1);
    QCOMPARE(h.boxes[0].text, QStringLiteral("メモリが不足しているため、処理を完了できませんでした."));
    QCOMPARE(h.boxes[0].flags, mb::Ok | mb::IconError);
}

// Opening a file and saving it unedited must give the same bytes, even where they form no valid
// text or where two codes mean the same character.
void FileCommandsTest::everyByteComesBack()
{
    QByteArray bytes;
    // All 256 values in ascending order, which also puts a lone LF, a lone CR and a NUL into the
    // text.
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    bytes += "\r\n";
    bytes += "\x92\x6c\x92\x69\x82\xa0\n";         // 値段あ, lone LF
    // 87 90 and 81 E0 both read as ≒, so the character alone does not tell which of the two codes
    // to write back.
    bytes += "\x87\x90\x81\xe0\x87\x40\r";         // NEC row 13 ≒, its JIS twin, ①; lone CR
    bytes += "\xfa\x4a\x87\x54\xed\x40\xfa\x5c\r\n"; // IBM Ⅰ, NEC Ⅰ, NEC-selected IBM, IBM
    // 81 opens a two-byte character in Shift-JIS, but CR cannot be its second byte. The 81 must
    // stay alone and the line break must stay whole.
    bytes += "stray lead\x81\r\n";
    bytes += "cut lead\x9f\n";
    // The length is given because a plain literal would end at its first NUL: 3 + 1 + 2 + 1 + 4 =
    // 11 bytes.
    bytes += QByteArray("nul\0in\0line", 11) + "\r\n";
    // The last line has no break, and saving must not add one.
    bytes += "\xfc\x4b\xfc\xfc\xa0\x80 end";

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("bytes.txt"));
    const QString copy = dir.filePath(QStringLiteral("copy.txt"));
    writeFile(source, bytes);

    WindowHarness h;
    h.show();
    h.openThroughDialog(source);
    h.answerDialog(h.parts.SaveDialog(), copy);
    h.parts.ActionSaveAs->trigger();

    // No box means that the save did not ask about characters it could not hold either.
    QVERIFY(h.boxes.isEmpty());
    QCOMPARE(readFile(copy), bytes);
}

void FileCommandsTest::saveDialogAddsTheSuffix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");

    QTest::newRow("no suffix") << "notes" << "notes.txt";
    QTest::newRow("a suffix of its own") << "notes.csv" << "notes.csv";
}

// The suffix has to reach both the file on disk and the document's name: typing "notes" gives
// notes.txt in both places, while "notes.csv" stays as typed.
void FileCommandsTest::saveDialogAddsTheSuffix()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);

    QTemporaryDir dir;
    WindowHarness h;
    h.show();
    h.edit()->setPlainText(QStringLiteral("x"));
    h.answerDialog(h.parts.SaveDialog(), dir.filePath(typed));
    h.parts.ActionSaveAs->trigger();

    QCOMPARE(h.parts.FileName, dir.filePath(saved));
    QCOMPARE(readFile(dir.filePath(saved)), QByteArray("x"));
}

// Both dialogs are cancelled at once; what counts is the filter that was selected when they came
// up.
void FileCommandsTest::dialogsStartOnTheirFilters()
{
    WindowHarness h;
    h.show();
    h.answerDialog(h.parts.OpenDialog(), QString());
    h.parts.ActionOpen->trigger();
    h.answerDialog(h.parts.SaveDialog(), QString());
    h.parts.ActionSaveAs->trigger();

    QCOMPARE(h.dialogRuns.size(), 2);
    QVERIFY2(h.dialogRuns[0].nameFilter.startsWith(QStringLiteral("すべてのファイル")),
             qPrintable(h.dialogRuns[0].nameFilter));
    QVERIFY2(h.dialogRuns[1].nameFilter.startsWith(QStringLiteral("テキストファイル(*.txt)")),
             qPrintable(h.dialogRuns[1].nameFilter));
    QVERIFY(!h.parts.SaveSucceeded);
}

// Each dialog remembers its own folder and filter. Two different folders are used so that a choice
// leaking from one dialog into the other would show.
void FileCommandsTest::eachDialogOffersWhatWasLastConfirmedInIt()
{
    QTemporaryDir dir;
    const QString openFolder = dir.filePath(QStringLiteral("opened"));
    const QString saveFolder = dir.filePath(QStringLiteral("saved"));
    for (const QString &folder : {openFolder, saveFolder})
        QVERIFY(QDir().mkpath(folder));
    writeFile(openFolder + QStringLiteral("/a.c"), "int a;");

    WindowHarness h;
    h.show();
    // Picks the second filter, which is not the one the dialog starts on, so finding it again
    // later proves that it was remembered.
    h.answerDialog(h.parts.OpenDialog(), openFolder + QStringLiteral("/a.c"), h.parts.OpenDialog()->nameFilters().at(1));
    h.parts.ActionOpen->trigger();
    h.answerDialog(h.parts.SaveDialog(), saveFolder + QStringLiteral("/b.txt"));
    h.parts.ActionSaveAs->trigger();
    // A cancelled run is forgotten: the next one offers the confirmed choice again.
    for (int run = 0; run < 2; ++run) {
        h.answerDialog(h.parts.OpenDialog(), QString());
        h.parts.ActionOpen->trigger();
        h.answerDialog(h.parts.SaveDialog(), QString());
        h.parts.ActionSaveAs->trigger();
    }

    // Runs 0 and 1 are the confirmed ones and runs 2 to 5 the cancelled ones, taking turns: even
    // numbers are the open dialog, odd numbers the save dialog.
    QCOMPARE(h.dialogRuns.size(), 6);
    for (qsizetype i = 2; i < h.dialogRuns.size(); i += 2) {
        QCOMPARE(h.dialogRuns[i].dialog, h.parts.OpenDialog());
        QCOMPARE(h.dialogRuns[i].directory, openFolder);
        QVERIFY(h.dialogRuns[i].nameFilter.startsWith(QStringLiteral("C言語系ソースファイル")));
        QCOMPARE(h.dialogRuns[i + 1].dialog, h.parts.SaveDialog());
        QCOMPARE(h.dialogRuns[i + 1].directory, saveFolder);
        QVERIFY(h.dialogRuns[i + 1].nameFilter.startsWith(QStringLiteral("テキストファイル(*.txt)")));
    }
    // The cancelled runs have not touched the document's name either.
    QCOMPARE(h.parts.FileName, saveFolder + QStringLiteral("/b.txt"));
}

// Types `path` into the open dialog's name field when it comes up and presses Return, as the
// user does; a dialog that stays after that is cancelled and the result is false.
bool typeIntoOpenDialog(WindowHarness &h, const QString &path)
{
    bool accepted = false;
    QFileDialog *dialog = h.parts.OpenDialog();
    // Queued before the action is triggered, because trigger() does not return while the dialog is
    // up. The timer fires inside the dialog's own event loop, so the locals captured by reference
    // are still alive.
    QTimer::singleShot(0, dialog, [&] {
        if (!QTest::qWaitFor([&] { return dialog->isVisible(); }))
            return;
        // The object name that Qt's own file dialog gives to its name field.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // Keys are typed only once the field has the focus. If that does not happen the dialog is
        // closed, so that trigger() can return.
        if (!QTest::qWaitFor([&] { return name->hasFocus(); })) {
            dialog->reject();
            return;
        }
        // On X the name comes up selected, ready to be typed over.
        name->selectAll();
        // The pause of 5 ms after each key lets the dialog react to the text as it grows, as with
        // a real user.
        QTest::keyClicks(name, path, Qt::NoModifier, 5);
        QTest::keyClick(name, Qt::Key_Return);
        // Return may leave the dialog open, for instance when it does not take the name, so the
        // wait ends after a second.
        accepted = QTest::qWaitFor([&] { return !dialog->isVisible(); }, 1000);
        if (!accepted)
            dialog->reject();
    });
    h.parts.ActionOpen->trigger();
    return accepted;
}

// Opens the first listed file by its typed path and then another one the same way. The second path
// must replace the name already in the field and not be mixed with it.
void FileCommandsTest::aTypedPathOpensAfterTheFirstListedFile()
{
    // The dialog lists the folder with a hidden folder in it: the home lies inside.
    QTemporaryDir dir;
    const QDir folder(dir.path());
    QVERIFY(folder.mkpath(QStringLiteral(".profile/user")));
    for (const char *name : {"aa-first.txt", "mm-middle.txt", "zz-last.txt"})
        writeFile(folder.filePath(QString::fromLatin1(name)), name);
    const QByteArray home = qgetenv("HOME");
    const QString current = QDir::currentPath();
    qputenv("HOME", QFile::encodeName(folder.filePath(QStringLiteral(".profile/user"))));
    QDir::setCurrent(dir.path());
    // Runs on every way out, including a failed check, so later tests get the old home and folder
    // back. It is declared after `dir` and so runs before the temporary folder is removed.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", home);
        QDir::setCurrent(current);
    });

    WindowHarness h;
    // The window has to be active here, not just visible, since the dialog's field must take the
    // keyboard focus.
    QVERIFY(h.showActive());
    QVERIFY(typeIntoOpenDialog(h, folder.filePath(QStringLiteral("aa-first.txt"))));
    QCOMPARE(h.parts.FileName, folder.filePath(QStringLiteral("aa-first.txt")));
    // The dialog comes up again with the first file's name in its field.
    QVERIFY(typeIntoOpenDialog(h, folder.filePath(QStringLiteral("zz-last.txt"))));
    QCOMPARE(h.parts.FileName, folder.filePath(QStringLiteral("zz-last.txt")));
}

// Supplies main() with an application object and runs the slots above. The moc file is included
// after it because a Q_OBJECT class defined in a .cpp file needs its generated code in the same
// file.
QTEST_MAIN(FileCommandsTest)
#include "FileCommandsTest.moc"
