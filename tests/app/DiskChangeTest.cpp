/*
 * Changes an open file behind the window's back, with real files in a temporary folder, and checks
 * how the window takes it. An unmodified text is read in again by itself; a modified one stays and
 * a notice bar appears, as it does when the file is gone. Saving over a change made outside has to
 * ask a question of its own, while the program's own saves must not be taken for such a change. A
 * test usually opens the document, makes the change, polls until the window reacts, and then waits
 * `SettleMs` so that a late second reaction would still be caught.
 */
#include "WindowHarness.h"

#include "document/DiskWatch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolBar>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Original = "abc = def;\nsecond line\nthird line\n";
const QString ChangeQuestion = QStringLiteral("ほかのプログラムによる変更");
const QString OverwriteQuestion = QStringLiteral("上書き確認");
// Long enough for the watch to settle and anything after it to happen.
constexpr int SettleMs = DiskWatch::quietMilliseconds * 3;
// The upper limit for a polled condition, not a fixed delay: the QTRY macros go on as soon as it
// holds.
constexpr int TimeoutMs = 5000;

// A failed check in here marks the test as failed but returns from this helper alone. The file is
// closed on return, so the bytes are on disk for whatever comes next.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A marker in place of an empty result, so that a missing file can't pass for an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// Comparing the whole list of captions checks which boxes came, how many and in what order, all at
// once.
QStringList captions(const QList<BoxCall> &boxes)
{
    QStringList list;
    for (const BoxCall &box : boxes)
        list.append(box.caption);
    return list;
}

// What another program does to the open file.
enum class Outside {
    Append,           // echo EXTERNAL >> file
    RewriteInPlace,   // echo ... > file: emptied, then written
    ReplaceByRename,  // an editor that saves through a new file renamed over the old
    Delete,
    MoveAway,
};

// Does `kind` to the file at `path`; returns what the file then holds (empty when it is gone).
QByteArray changeOutside(Outside kind, const QString &path)
{
    const QByteArray changed = Original + "EXTERNAL\n";
    switch (kind) {
    case Outside::Append: {
        QFile file(path);
        // The marker matches no expected text, so a change that could not be made shows up as a
        // failed comparison in the caller.
        if (!file.open(QIODevice::Append))
            return "<not appended>";
        file.write("EXTERNAL\n");
        // Closed by hand, because the file is read back on the next line and buffered bytes would
        // be missing from it.
        file.close();
        return readFile(path);
    }
    case Outside::RewriteInPlace: {
        QFile file(path);
        // Opening already empties the file and the new bytes follow later, so a watch can find it
        // empty in between. A reload at that moment would show an empty text.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return "<not rewritten>";
        file.flush();
        file.write(changed);
        return changed;
    }
    case Outside::ReplaceByRename: {
        const QString made = path + QStringLiteral(".new");
        writeFile(made, changed);
        // The system's `rename` replaces an existing file in one step, where `QFile::rename`
        // refuses if the target exists. The path afterwards leads to a different file, so a watch
        // tied to the old one would see no later changes.
        if (::rename(QFile::encodeName(made).constData(), QFile::encodeName(path).constData()) != 0)
            return "<not renamed>";
        return changed;
    }
    case Outside::Delete:
        QFile::remove(path);
        return {};
    case Outside::MoveAway:
        QFile::rename(path, path + QStringLiteral(".moved"));
        return {};
    }
    return {};
}

// For these kinds there is nothing to read again, so the tests expect a notice without the reload
// action, even for an unmodified text.
bool goesAway(Outside kind)
{
    return kind == Outside::Delete || kind == Outside::MoveAway;
}

} // namespace

// Lets `Outside` travel through the QVariant columns of the test data. The macro specialises a Qt
// template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Outside)

class DiskChangeTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void anOutsideChangeIsSeen_data();
    void anOutsideChangeIsSeen();
    void saveAsksBeforeWritingOverAnOutsideChange_data();
    void saveAsksBeforeWritingOverAnOutsideChange();
    void aFileThatWentIsWrittenAgainAtItsPlace_data();
    void aFileThatWentIsWrittenAgainAtItsPlace();
    void theProgramsOwnSaveIsNoOutsideChange_data();
    void theProgramsOwnSaveIsNoOutsideChange();
    void aLargeFileIsReadAgainSliceBySliceWithTheCaretKept();
    void aFailedSaveInPlaceIsNoOutsideChange();
    void aBurstOfChangesSettlesToOneReload();
    void theWindowsActivationLooksAtOnce();
    void saveAsOntoTheChangedFileAsksToo();
    void aFileThatCannotBeReadAgainKeepsTheText();
    void theNoticeReadsTheFileAgainAfterAsking_data();
    void theNoticeReadsTheFileAgainAfterAsking();

private:
    // The window with doc.txt open (holding Original), the caret on its second line.
    void openDocument(bool modified);

    // Declared before the window, so that the window is also destroyed first if `cleanup` did not
    // run.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<WindowHarness> m_window;
    QString m_path;
};

// Runs before each test and each data row, so no row sees the file, boxes or notice of another.
void DiskChangeTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("doc.txt"));
    writeFile(m_path, Original);
    m_window = std::make_unique<WindowHarness>();
    // Active already: its activation, which looks at the file, comes before the test's changes.
    QVERIFY(m_window->showActive());
}

void DiskChangeTest::cleanup()
{
    // The window goes before the folder, so that it doesn't see its own file being deleted.
    m_window.reset();
    m_dir.reset();
}

void DiskChangeTest::openDocument(bool modified)
{
    WindowHarness &h = *m_window;
    h.parts.OpenFile(m_path);
    QTextCursor caret = h.edit()->textCursor();
    caret.setPosition(h.edit()->LineIndex(1));
    caret.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    h.edit()->setTextCursor(caret);
    if (modified) {
        // Typed at the caret, which makes the second line "sectyped ond line" and the text
        // different from the file.
        h.edit()->insertPlainText(QStringLiteral("typed "));
        QVERIFY(h.edit()->Modified());
    }
    // Forgets boxes from opening the file, so a test counts just those that its own steps bring
    // up.
    h.boxes.clear();
}

void DiskChangeTest::anOutsideChangeIsSeen_data()
{
    QTest::addColumn<Outside>("kind");
    QTest::addColumn<bool>("modified");
    const std::pair<const char *, Outside> kinds[] = {{"append", Outside::Append},
                                                      {"rewrite in place", Outside::RewriteInPlace},
                                                      {"replace by rename", Outside::ReplaceByRename},
                                                      {"delete", Outside::Delete},
                                                      {"move away", Outside::MoveAway}};
    // Five kinds, each with an unmodified and a modified text, make ten rows.
    for (const auto &[name, kind] : kinds) {
        QTest::addRow("%s, unmodified", name) << kind << false;
        QTest::addRow("%s, modified", name) << kind << true;
    }
}

void DiskChangeTest::anOutsideChangeIsSeen()
{
    QFETCH(Outside, kind);
    QFETCH(bool, modified);
    WindowHarness &h = *m_window;
    openDocument(modified);
    const QByteArray typed = h.edit()->Text();
    // Created after the document is open, so the first fill isn't counted and any signal means a
    // further read.
    QSignalSpy reads(h.edit(), &EditArea::FillFinished);

    const QByteArray onDisk = changeOutside(kind, m_path);
    // A reload needs a text without edits to lose and a file that is still there. The other seven
    // of the ten rows end with the notice.
    const bool reloads = !modified && !goesAway(kind);
    if (reloads)
        QTRY_COMPARE_WITH_TIMEOUT(h.edit()->Text(), onDisk, TimeoutMs);
    else
        QTRY_VERIFY_WITH_TIMEOUT(h.parts.DiskNoticeBar->isVisible(), TimeoutMs);
    // The polled condition holds at the first reaction. This further wait gives a second reload or
    // an unwanted box time to appear before the counts are checked.
    QTest::qWait(SettleMs);

    // No box either way: the user goes on typing.
    QCOMPARE(captions(h.boxes), QStringList());
    QCOMPARE(h.parts.FileName, m_path);
    const QString panel = h.parts.StatusPanels[0]->text();
    QVERIFY2(panel.contains(m_path), qPrintable(panel));
    if (reloads) {
        QCOMPARE(reads.size(), 1);
        QVERIFY(!h.edit()->Modified());
        QVERIFY(!h.parts.DiskNoticeBar->isVisible());
        QVERIFY2(panel.contains(QStringLiteral("読み直しました")), qPrintable(panel));
        // The caret is on the line it was on, at its column.
        const QTextCursor caret = h.edit()->textCursor();
        // Block numbers start at 0, so 1 is the second line, where `openDocument` put the caret.
        QCOMPARE(caret.blockNumber(), 1);
        QCOMPARE(caret.positionInBlock(), 3);
        return;
    }
    // The text stays as typed; the notice says what happened, and where the file went, the
    // text is no longer saved anywhere.
    QCOMPARE(reads.size(), 0);
    QCOMPARE(h.edit()->Text(), typed);
    // Holds for the unmodified rows too: when the file is deleted or moved away, the flag goes
    // from false to true although nobody typed.
    QCOMPARE(h.edit()->Modified(), true);
    QCOMPARE(h.parts.DiskNoticeText->toolTip(), panel);
    QVERIFY(h.parts.DiskNoticeText->text().startsWith(QStringLiteral("doc.txt ")));
    // With the file gone, reading it again makes no sense and the action is hidden.
    QCOMPARE(h.parts.ActionReloadFromDisk->isVisible(), !goesAway(kind));
    QVERIFY2(panel.contains(goesAway(kind) ? QStringLiteral("削除されたか") : QStringLiteral("変更されました")),
             qPrintable(panel));
}

void DiskChangeTest::saveAsksBeforeWritingOverAnOutsideChange_data()
{
    QTest::addColumn<int>("answer");
    // Saved at once, before the watch could tell: the check right before the save sees it.
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("overwrite") << mb::IdYes << false;
    QTest::newRow("overwrite, at once") << mb::IdYes << true;
    QTest::newRow("under another name") << mb::IdNo << false;
    QTest::newRow("cancel") << mb::IdCancel << false;
    QTest::newRow("cancel, at once") << mb::IdCancel << true;
}

void DiskChangeTest::saveAsksBeforeWritingOverAnOutsideChange()
{
    QFETCH(int, answer);
    QFETCH(bool, atOnce);
    WindowHarness &h = *m_window;
    openDocument(true);
    const QByteArray typed = h.edit()->Text();
    const QByteArray onDisk = changeOutside(Outside::Append, m_path);
    // Waiting for the notice means the save starts with the change already known. Without the wait
    // the save itself has to find it.
    if (!atOnce)
        QTRY_VERIFY_WITH_TIMEOUT(h.parts.DiskNoticeBar->isVisible(), TimeoutMs);

    const QString other = m_dir->filePath(QStringLiteral("other.txt"));
    h.answers = {answer};
    // Answering No leads on to the save dialog, so its reply has to be in place before the save is
    // triggered.
    if (answer == mb::IdNo)
        h.answerDialog(h.parts.SaveDialog(), other);
    h.parts.ActionSave->trigger();

    // One question, in place of the usual one, naming the file and what would be lost.
    QCOMPARE(captions(h.boxes), QStringList{ChangeQuestion});
    const QString question = h.boxes.constFirst().text;
    QVERIFY2(question.contains(m_path) && question.contains(QStringLiteral("ほかのプログラムによる変更は失われます")),
             qPrintable(question));
    // The second of Yes, No and Cancel is the default, so pressing Enter by habit does not write
    // over the other program's work.
    QCOMPARE(h.boxes.constFirst().flags, mb::YesNoCancel | mb::IconWarning | mb::DefaultButton2);
    switch (answer) {
    case mb::IdYes:
        QCOMPARE(readFile(m_path), typed);
        QVERIFY(!h.edit()->Modified());
        break;
    case mb::IdNo:
        // The dialog's reply is used up while the event loop runs, so this is polled before the
        // files are compared.
        QTRY_VERIFY(h.dialogAnswers.empty());
        QCOMPARE(readFile(other), typed);
        // Saving under another name leaves the other program's version as it was.
        QCOMPARE(readFile(m_path), onDisk);
        QCOMPARE(h.parts.FileName, other);
        break;
    default:
        QCOMPARE(readFile(m_path), onDisk);
        QVERIFY(h.edit()->Modified());
        QVERIFY(!h.parts.SaveSucceeded);
        break;
    }
    // What the save wrote is no news; a file left as the other program made it stays news.
    QTest::qWait(SettleMs);
    QCOMPARE(h.boxes.size(), 1);
    QCOMPARE(h.edit()->Text(), typed);
    // Yes replaced the changed file and No moved the window on to `other.txt`, so in both cases
    // the notice has nothing more to say. After Cancel the difference is still there.
    QCOMPARE(h.parts.DiskNoticeBar->isVisible(), answer == mb::IdCancel);
}

void DiskChangeTest::aFileThatWentIsWrittenAgainAtItsPlace_data()
{
    QTest::addColumn<Outside>("kind");
    QTest::addColumn<bool>("modified");
    QTest::newRow("deleted, unmodified") << Outside::Delete << false;
    QTest::newRow("moved away, modified") << Outside::MoveAway << true;
}

void DiskChangeTest::aFileThatWentIsWrittenAgainAtItsPlace()
{
    QFETCH(Outside, kind);
    QFETCH(bool, modified);
    WindowHarness &h = *m_window;
    openDocument(modified);
    const QByteArray typed = h.edit()->Text();
    changeOutside(kind, m_path);
    QTRY_VERIFY_WITH_TIMEOUT(h.parts.DiskNoticeBar->isVisible(), TimeoutMs);

    h.answers = {mb::IdYes};
    h.parts.ActionSave->trigger();

    // The usual overwrite question, not the one about changes: with nothing at the path, no work
    // of another program would be lost.
    QCOMPARE(captions(h.boxes), QStringList{OverwriteQuestion});
    QCOMPARE(readFile(m_path), typed);
    QVERIFY(!h.edit()->Modified());
    QVERIFY(!h.parts.DiskNoticeBar->isVisible());
    // The save makes a new file at the old path and doesn't follow the moved one, which keeps its
    // content.
    if (kind == Outside::MoveAway)
        QCOMPARE(readFile(m_path + QStringLiteral(".moved")), Original);
    // The file written again is followed: another change to it is read.
    QTest::qWait(SettleMs);
    // The save has left the text unmodified, so this change is read in without a question. It
    // shows that the watch took up the new file at the path.
    const QByteArray onDisk = changeOutside(Outside::Append, m_path);
    QTRY_COMPARE_WITH_TIMEOUT(h.edit()->Text(), onDisk, TimeoutMs);
}

void DiskChangeTest::theProgramsOwnSaveIsNoOutsideChange_data()
{
    QTest::addColumn<bool>("hardLink");
    // A file alone is replaced by a new one renamed over it; one with a second link is written in
    // place, after a backup beside it.
    QTest::newRow("renamed over") << false;
    QTest::newRow("written in place") << true;
}

void DiskChangeTest::theProgramsOwnSaveIsNoOutsideChange()
{
    QFETCH(bool, hardLink);
    WindowHarness &h = *m_window;
    // Must come before the document is opened. A second link is what makes the save write in
    // place, since renaming a new file over one name would part it from the other.
    if (hardLink)
        QCOMPARE(::link(QFile::encodeName(m_path).constData(), QFile::encodeName(m_path + QStringLiteral(".link")).constData()), 0);
    openDocument(true);
    QSignalSpy reads(h.edit(), &EditArea::FillFinished);
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &before), 0);

    // Several saves in a row, each after a new edit, because following the file could work once
    // and fail after it has been replaced. The wait in each round gives the watch time to report
    // the save by mistake.
    for (int save = 0; save < 3; ++save) {
        h.answers = {mb::IdYes};
        h.parts.ActionSave->trigger();
        QTest::qWait(SettleMs);
        h.edit()->insertPlainText(QStringLiteral("+"));
    }
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &after), 0);
    // The same inode means the file was written in place, a different one that it was replaced.
    // This proves that each row took the way its name says.
    QCOMPARE(after.st_ino == before.st_ino, hardLink);

    QCOMPARE(captions(h.boxes), (QStringList{OverwriteQuestion, OverwriteQuestion, OverwriteQuestion}));
    QCOMPARE(reads.size(), 0);
    QVERIFY(!h.parts.DiskNoticeBar->isVisible());
    QVERIFY(h.edit()->UndoAvailable());
    // The saved file is followed, whichever file it now is.
    h.edit()->undo();
    // The undo took back the "+" typed after the third save. The text equals the saved file again,
    // so the next change may be read in by itself.
    QVERIFY(!h.edit()->Modified());
    const QByteArray onDisk = changeOutside(Outside::Append, m_path);
    QTRY_COMPARE_WITH_TIMEOUT(h.edit()->Text(), onDisk, TimeoutMs);
}

void DiskChangeTest::aLargeFileIsReadAgainSliceBySliceWithTheCaretKept()
{
    WindowHarness &h = *m_window;
    QByteArray large;
    // Gives 1,888,890 bytes in 100,000 lines, enough for the text to go in over several turns of
    // the event loop.
    for (int i = 0; i < 100'000; ++i)
        large += "line" + QByteArray::number(i) + " = value;\n";
    writeFile(m_path, large);
    h.parts.OpenFile(m_path);
    h.edit()->FinishFill();
    QTextCursor caret = h.edit()->textCursor();
    caret.setPosition(h.edit()->LineIndex(90'000));
    caret.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 5);
    h.edit()->setTextCursor(caret);

    const QByteArray onDisk = changeOutside(Outside::Append, m_path);
    // The window goes on while the text goes in again.
    QTRY_VERIFY_WITH_TIMEOUT(h.edit()->Filling(), TimeoutMs);
    // Waits for the end after having seen the start. On its own this would hold at once, before
    // the reload had begun.
    QTRY_VERIFY_WITH_TIMEOUT(!h.edit()->Filling(), TimeoutMs);
    QCOMPARE(h.edit()->Text(), onDisk);
    // The text is compared as a whole above, but the caret could still have been set before its
    // line was back in, and so ended up elsewhere.
    QCOMPARE(h.edit()->textCursor().blockNumber(), 90'000);
    QCOMPARE(h.edit()->textCursor().positionInBlock(), 5);
    QVERIFY(!h.edit()->Modified());
}

void DiskChangeTest::aFailedSaveInPlaceIsNoOutsideChange()
{
    // A file with a second name is written in place; no file may grow past 4 KiB meanwhile, as on
    // a full disk, so the write fails and the old content is put back, with a new time.
    WindowHarness &h = *m_window;
    QCOMPARE(::link(QFile::encodeName(m_path).constData(), QFile::encodeName(m_path + QStringLiteral(".link")).constData()), 0);
    openDocument(true);
    // 5000 characters take the file past the limit of 4096 bytes set below, so the write has to
    // break off.
    h.edit()->insertPlainText(QString(5000, u'x'));
    h.answers = {mb::IdYes};
    rlimit unlimited{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    // Lowers the soft limit and keeps the hard one, since a process without privileges could not
    // raise a lowered hard limit again.
    const rlimit small{4096, unlimited.rlim_max};
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // A write past the limit sends SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error that the save can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    h.parts.ActionSave->trigger();
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    // The limit and the handler belong to the whole process, so both are put back before anything
    // else is written, later tests included.
    std::signal(SIGXFSZ, oldHandler);
    // The usual question first, then the box that reports the failed save.
    QCOMPARE(captions(h.boxes), (QStringList{OverwriteQuestion, QStringLiteral("Quillon Zelvar")}));
    QCOMPARE(readFile(m_path), Original);

    QTest::qWait(SettleMs);
    QVERIFY(!h.parts.DiskNoticeBar->isVisible());
    h.boxes.clear();
    h.answers = {mb::IdNo};
    h.answerDialog(h.parts.SaveDialog(), QString());
    h.parts.ActionSave->trigger();
    // Again the usual question: putting the old content back gave the file a new time, and that
    // must not count as another program's work.
    QCOMPARE(captions(h.boxes), QStringList{OverwriteQuestion});
}

void DiskChangeTest::aBurstOfChangesSettlesToOneReload()
{
    WindowHarness &h = *m_window;
    openDocument(false);
    QSignalSpy reads(h.edit(), &EditArea::FillFinished);
    // A hundred writes a second for a second, in place and by rename, as a build or a checkout.
    QByteArray onDisk = Original;
    QElapsedTimer burst;
    burst.start();
    // Even rounds write the file in place, odd ones write a new file and rename it over. The watch
    // must keep up with a path that leads to a different file every other time.
    for (int i = 0; burst.elapsed() < 1000; ++i) {
        onDisk += QByteArray::number(i) + " = x;\n";
        const QString made = m_path + QStringLiteral(".new");
        writeFile(i % 2 ? made : m_path, onDisk);
        if (i % 2)
            QCOMPARE(::rename(QFile::encodeName(made).constData(), QFile::encodeName(m_path).constData()), 0);
        // Runs the event loop, so the watch hears of the changes during the burst and not all
        // together at its end.
        QTest::qWait(10);
    }
    // Checks the test's own footing: past the longest wait a reload in the middle of the burst
    // would be in order, and the count of one below would no longer hold.
    QVERIFY2(burst.elapsed() < DiskWatch::longestWaitMilliseconds, "the burst took longer than the longest wait");
    QTRY_COMPARE_WITH_TIMEOUT(h.edit()->Text(), onDisk, TimeoutMs);
    QTest::qWait(SettleMs);
    // One read for the whole burst, and by the comparison above it was of the last content, not of
    // one in between.
    QCOMPARE(reads.size(), 1);
    QCOMPARE(captions(h.boxes), QStringList());
}

void DiskChangeTest::theWindowsActivationLooksAtOnce()
{
    WindowHarness &h = *m_window;
    openDocument(false);
    const QByteArray onDisk = changeOutside(Outside::ReplaceByRename, m_path);
    // No event loop between: the watch has said nothing yet.
    QEvent activation(QEvent::WindowActivate);
    // `sendEvent` calls the handler directly and returns when it is done. The text compared next
    // must therefore have been read within this call, not after a notification from the watch.
    QCoreApplication::sendEvent(h.form.get(), &activation);
    QCOMPARE(h.edit()->Text(), onDisk);
}

void DiskChangeTest::saveAsOntoTheChangedFileAsksToo()
{
    WindowHarness &h = *m_window;
    // Modified on purpose: an unmodified text could be read in again by itself, and there would be
    // no conflict to ask about.
    openDocument(true);
    const QByteArray onDisk = changeOutside(Outside::Append, m_path);
    h.answers = {mb::IdCancel};
    // Chooses the document's own path, so Save As has to make the same check as a plain save.
    h.answerDialog(h.parts.SaveDialog(), m_path);
    h.parts.ActionSaveAs->trigger();
    QTRY_VERIFY(h.dialogAnswers.empty());
    QCOMPARE(captions(h.boxes), QStringList{ChangeQuestion});
    QCOMPARE(readFile(m_path), onDisk);
    QVERIFY(!h.parts.SaveSucceeded);
}

void DiskChangeTest::aFileThatCannotBeReadAgainKeepsTheText()
{
    WindowHarness &h = *m_window;
    openDocument(false);
    const QByteArray shown = h.edit()->Text();
    // A pipe renamed over the file: what stands there is no file that opens.
    const QByteArray fifo = QFile::encodeName(m_dir->filePath(QStringLiteral("pipe")));
    // Opening a pipe for reading can wait without end for a writer, so the reload has to turn it
    // away by its type. If it tried to read it, this test would hang.
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    QCOMPARE(::rename(fifo.constData(), QFile::encodeName(m_path).constData()), 0);

    QTRY_VERIFY_WITH_TIMEOUT(h.parts.DiskNoticeBar->isVisible(), TimeoutMs);
    QCOMPARE(h.edit()->Text(), shown);
    // Unlike a deleted file, one that can't be read again leaves the text unmodified, although the
    // notice is shown.
    QVERIFY(!h.edit()->Modified());
    QCOMPARE(captions(h.boxes), QStringList());
    const QString panel = h.parts.StatusPanels[0]->text();
    // The panel has to give both the failure and its reason, here that the path is no regular
    // file.
    QVERIFY2(panel.contains(QStringLiteral("読み直せませんでした")) && panel.contains(QStringLiteral("通常のファイルではありません")),
             qPrintable(panel));
}

void DiskChangeTest::theNoticeReadsTheFileAgainAfterAsking_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << mb::IdYes;
    QTest::newRow("no") << mb::IdNo;
}

void DiskChangeTest::theNoticeReadsTheFileAgainAfterAsking()
{
    QFETCH(int, answer);
    WindowHarness &h = *m_window;
    openDocument(true);
    const QByteArray typed = h.edit()->Text();
    const QByteArray onDisk = changeOutside(Outside::ReplaceByRename, m_path);
    QTRY_VERIFY_WITH_TIMEOUT(h.parts.DiskNoticeBar->isVisible(), TimeoutMs);

    h.answers = {answer};
    // The reload asks first because it would throw away what was typed.
    h.parts.ActionReloadFromDisk->trigger();

    QCOMPARE(captions(h.boxes), QStringList{QStringLiteral("読み直し")});
    // Masked, so that just the default button is checked and the rest of the flags may change. The
    // default must not be the one that loses the text.
    QCOMPARE(h.boxes.constFirst().flags & mb::DefaultButton2, mb::DefaultButton2);
    // Yes takes the file's text, clears the modified flag and hides the notice. No changes none of
    // the three, so the reload can still be chosen later.
    QCOMPARE(h.edit()->Text(), answer == mb::IdYes ? onDisk : typed);
    QCOMPARE(h.edit()->Modified(), answer != mb::IdYes);
    QCOMPARE(h.parts.DiskNoticeBar->isVisible(), answer != mb::IdYes);
}

// Supplies `main` with a GUI application. The class with Q_OBJECT is defined in this source file,
// so its generated moc code has to be included after it, on the next line.
QTEST_MAIN(DiskChangeTest)
#include "DiskChangeTest.moc"
