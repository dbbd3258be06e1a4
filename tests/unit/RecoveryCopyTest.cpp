/*
 * Writes recovery copies into temporary folders, then checks what find gives back and which files
 * stay on disk, so write, find, claim and remove are tested together. A copy is three files that
 * share an id: .txt, .name and .encoding. The id holds a UTC time and a process number, which
 * decide the order of copies and whether their run is still open. Conditions that would disturb
 * the test process, such as a changed user or a file size limit, are set in a forked child that
 * reports through its exit status.
 */
#include "document/RecoveryCopy.h"

#include "document/UserError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <ostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using zelvar::Encoding;

// An unreadable file gives a marker text instead of an empty array, so it cannot pass for an empty
// copy.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// The mask keeps the set-id and sticky bits along with the permissions, so a comparison with 0600
// also rules those out. A failed stat gives 0, which matches none of the expected modes.
unsigned modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

struct RoundTrip {
    const char *name;
    QByteArray text;
    QString fileName;
    QString folder;  // below the temporary folder
    Encoding encoding;
};

void PrintTo(const RoundTrip &row, std::ostream *out)
{
    *out << row.name;
}

class RecoveryRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(RecoveryRoundTrip, givesBackTheExactBytesAndTheName)
{
    const RoundTrip &row = GetParam();
    QTemporaryDir dir;
    // Nothing creates this folder beforehand: write has to make it and its missing parents.
    const QString folder = dir.filePath(row.folder);

    const recovery::Copy written =
        recovery::write(folder, QStringLiteral("20260101-000000000-1"), row.text, row.fileName, row.encoding);

    const std::vector<recovery::Copy> found = recovery::find(folder);
    // Fails at once on another count, as the lines below index found[0].
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, written.id);
    EXPECT_EQ(found[0].textPath, written.textPath);
    EXPECT_EQ(found[0].fileName, row.fileName);
    EXPECT_EQ(found[0].encoding, row.encoding);
    EXPECT_EQ(readFile(found[0].textPath), row.text);
    // The text may be private: only its owner reads the copy.
    EXPECT_EQ(modeOf(found[0].textPath), 0600);
    EXPECT_EQ(modeOf(folder), 0700);
}

// Holds the bytes 0 to 255 in order. The NUL comes first, so code that treated the text as a C
// string would keep nothing of it.
const QByteArray everyByte = [] {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}();

// The first row ends in 0x81, a Shift-JIS lead byte with nothing after it, so decoding and
// encoding again could not be relied on to give the same bytes. The UTF-8 mark is a separate
// literal because the letters "caf" are hex digits and would be read as part of the escape \xbf.
// The lone surrogates in the fourth name have no valid UTF-8 form, so the name must be stored as
// UTF-16 units.
INSTANTIATE_TEST_SUITE_P(
    Rows, RecoveryRoundTrip,
    testing::Values(
        RoundTrip{"everyByteAndEveryBreak", everyByte + "a = b;\r\nc\rd\n\x95\x5c\x81",
                  QStringLiteral("/home/u/memo.txt"), QStringLiteral("state/zelvar"), Encoding::ShiftJis},
        RoundTrip{"emptyNewDocument", QByteArray(), QString(), QStringLiteral("state/zelvar"), Encoding::Utf8},
        RoundTrip{"utf8WithItsMark", "\xef\xbb\xbf" "caf\xc3\xa9", QStringLiteral("/a.txt"), QStringLiteral("state/zelvar"),
                  Encoding::Utf8Bom},
        // A name read from bytes that are no UTF-8 (a Shift-JIS "表" and a stray byte), with a break.
        RoundTrip{"nameThatUtf8CannotHold", "x",
                  QStringLiteral("/tmp/") + QChar(0xDC95) + QChar(0xDC5C) + u'\n' + u'表' + QChar(0xD800),
                  QStringLiteral("state/zelvar"), Encoding::ShiftJis},
        RoundTrip{"noStateFolderYet", "text", QStringLiteral("/a.txt"), QStringLiteral("new/deeper/state/zelvar"),
                  Encoding::Utf8}),
    [](const testing::TestParamInfo<RoundTrip> &info) { return std::string(info.param.name); });

TEST(RecoveryCopy, findListsTheNewestFirstAndRemoveTakesOnlyItsOwn)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("zelvar"));
    // A folder that does not exist yet gives an empty list, not an error.
    EXPECT_TRUE(recovery::find(folder).empty());

    recovery::write(folder, QStringLiteral("20260101-000000000-7"), "older", QStringLiteral("/old.txt"), Encoding::ShiftJis);
    recovery::write(folder, QStringLiteral("20260102-000000000-7"), "newer", QString(), Encoding::Utf8);
    // Writing an id again replaces its copy.
    recovery::write(folder, QStringLiteral("20260101-000000000-7"), "older again", QStringLiteral("/old.txt"), Encoding::ShiftJis);
    // A save in progress is no copy.
    QFile unfinished(QDir(folder).filePath(QStringLiteral("20260103-000000000-7.txt.aBcDeF")));
    ASSERT_TRUE(unfinished.open(QIODevice::WriteOnly));
    unfinished.close();

    // The order follows the ids, not the order of writing: the copy of 20260101 was written last
    // and still comes second.
    std::vector<recovery::Copy> found = recovery::find(folder);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(readFile(found[0].textPath), "newer");
    EXPECT_EQ(found[0].fileName, QString());
    EXPECT_EQ(readFile(found[1].textPath), "older again");
    EXPECT_EQ(found[1].fileName, QStringLiteral("/old.txt"));

    recovery::remove(found[0]);
    found = recovery::find(folder);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(readFile(found[0].textPath), "older again");
    // Three files of the copy that remains plus the unfinished one. The removed copy took its
    // .name and .encoding files with it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
}

TEST(RecoveryCopy, aClaimedCopyIsOneRunsOnly)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("zelvar"));
    const recovery::Copy left =
        recovery::write(folder, QStringLiteral("20260101-000000000-7"), "text", QStringLiteral("/a.txt"), Encoding::Utf8);

    // Claiming moves the copy to an id of the claiming run; `left` keeps the old id and paths,
    // which no longer lead to any file.
    const std::optional<recovery::Copy> mine = recovery::claim(left, QStringLiteral("20260102-000000000-8"));
    ASSERT_TRUE(mine);
    // Another run that offered the same copy can neither take it nor remove it.
    EXPECT_FALSE(recovery::claim(left, QStringLiteral("20260102-000000000-9")));
    // Works on the stale paths, so the copy under its new id must survive it.
    recovery::remove(left);

    const std::vector<recovery::Copy> found = recovery::find(folder);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, QStringLiteral("20260102-000000000-8"));
    EXPECT_EQ(found[0].textPath, mine->textPath);
    EXPECT_EQ(found[0].fileName, QStringLiteral("/a.txt"));
    EXPECT_EQ(found[0].encoding, Encoding::Utf8);
    EXPECT_EQ(readFile(found[0].textPath), "text");
    // One copy's three files: a claim leaves nothing behind under the old id.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
}

TEST(RecoveryCopy, theStateFolderComesFromTheEnvironment)
{
    // The variables belong to the whole process, so they are saved here and put back at the end
    // for the tests that run later.
    const QByteArray savedState = qgetenv("XDG_STATE_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", "/home/someone");
    qputenv("XDG_STATE_HOME", "/var/state");
    EXPECT_EQ(recovery::defaultFolder(), QStringLiteral("/var/state/zelvar"));
    // A relative path is to be ignored, as an unset one.
    qputenv("XDG_STATE_HOME", "relative/state");
    EXPECT_EQ(recovery::defaultFolder(), QStringLiteral("/home/someone/.local/state/zelvar"));
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(recovery::defaultFolder(), QStringLiteral("/home/someone/.local/state/zelvar"));
    // Without $HOME, the home folder is the user's own, never the root folder.
    qunsetenv("HOME");
    EXPECT_EQ(recovery::defaultFolder(),
              QFile::decodeName(::getpwuid(::geteuid())->pw_dir) + QStringLiteral("/.local/state/zelvar"));
    qputenv("HOME", savedHome);
    // A null value means the variable was unset at the start, and it is already unset at this
    // point.
    if (!savedState.isNull())
        qputenv("XDG_STATE_HOME", savedState);
}

// The message of the UserError that writing a copy into `folder` throws, or nothing.
std::optional<QString> writeError(const QString &folder)
{
    try {
        // The fixed id makes the file names predictable: the tests below expect id.txt or id.name
        // in the message, depending on which file fails.
        recovery::write(folder, QStringLiteral("id"), "text", QString(), Encoding::ShiftJis);
    } catch (const UserError &error) {
        return error.message();
    }
    // An empty optional equals no message, so a write that unexpectedly succeeds fails the
    // caller's comparison.
    return std::nullopt;
}

TEST(RecoveryCopy, aCopyThatCannotBeWrittenWholeLeavesNothing)
{
    QTemporaryDir dir;
    const QDir folder(dir.filePath(QStringLiteral("zelvar")));
    // A folder takes the place of the text file, so the copy fails at id.txt. mkpath also creates
    // the state folder above it.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("id.txt"))));

    EXPECT_EQ(writeError(folder.path()),
              QStringLiteral("復元用のファイル %1 を作成できません").arg(folder.filePath(QStringLiteral("id.txt"))));
    // Lists files only, so the blocking folder does not count; a .name or .encoding file left from
    // the failed copy would.
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList());
}

TEST(RecoveryCopy, aStateFolderThatCannotBeMadeIsAJapaneseError)
{
    QTemporaryDir dir;
    QFile inTheWay(dir.filePath(QStringLiteral("state")));
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    const QString folder = dir.filePath(QStringLiteral("state/zelvar"));
    const QString cannotMake = QStringLiteral("復元用のフォルダ %1 を作成できません");
    // Here a plain file stands where the parent folder should be; in the next call it stands at
    // the state folder's own path. Both give the same message with the path that was asked for.
    EXPECT_EQ(writeError(folder), cannotMake.arg(folder));
    EXPECT_EQ(writeError(inTheWay.fileName()), cannotMake.arg(inTheWay.fileName()));
}

TEST(RecoveryCopy, aStateFolderWithoutWriteAccessIsAJapaneseError)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("zelvar"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // The temporary folder is private to its owner. Others need the execute bit on it, or the
    // unprivileged child could not even reach the folder inside.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ExeOther));
    // Readable and passable but writable by nobody, so creating the first file in it is what
    // fails.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    const QString expected =
        QStringLiteral("復元用のファイル %1 を作成できません").arg(QDir(folder).filePath(QStringLiteral("id.name")));

    // Root writes anywhere: the write is tried by an unprivileged user in a child process.
    const pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        // The user id is dropped last, because without root's rights the group calls would fail. A
        // run that is not root skips all three and tries the write as it is.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(77);
        // _exit ends the child at once, so it never returns into the test runner and never
        // destroys its copy of `dir`, which would delete the folder the parent still uses.
        _exit(writeError(folder) == expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(QDir(folder).isEmpty());
}


// The files in `folder`, hidden ones (a write's temporary files) among them.
QStringList filesIn(const QString &folder)
{
    // Sorted by name, so two listings can be compared directly.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

struct CutShort {
    const char *name;
    QByteArray earlier; // the copy written before, or none
    QByteArray text;    // the copy that no longer fits
};

void PrintTo(const CutShort &row, std::ostream *out)
{
    *out << row.name;
}

class RecoveryCutShort : public testing::TestWithParam<CutShort> {};

// A disk that fills up midway reports it at a write, a flush or the close: the copy is then
// not claimed, and the one before it stays whole.
TEST_P(RecoveryCutShort, keepsTheEarlierCopyOrNothing)
{
    const CutShort &row = GetParam();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("zelvar"));
    const QString id = QStringLiteral("20260101-000000000-7");
    const QString name = QStringLiteral("/home/u/a.txt");
    // A null array means no earlier copy, so the folder does not exist yet either and the listing
    // below is empty.
    if (!row.earlier.isNull())
        recovery::write(folder, id, row.earlier, name, Encoding::ShiftJis);
    const QStringList before = filesIn(folder);

    // No file may grow past 20 bytes in the child: its writes fail as on a full disk.
    const pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        const rlimit limit{20, 20};
        // By default this signal kills the process that passes the limit. Ignored, it lets the
        // write return an error, which is the path under test.
        std::signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(77);
        try {
            // Name and encoding differ from the earlier copy's, so a partly replaced copy would
            // show. The name is also short: "/b.txt" takes 12 bytes in UTF-16 and fits the limit,
            // while the 26 bytes of the earlier name would fail before the text does.
            recovery::write(folder, id, row.text, QStringLiteral("/b.txt"), Encoding::Utf8);
        } catch (const UserError &error) {
            _exit(error.message() == QStringLiteral("復元用のファイル %1 を作成できません")
                                          .arg(QDir(folder).filePath(id + QStringLiteral(".txt")))
                      ? 0
                      : 2);
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 77);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error; 2: another message";

    // The same names as before, hidden ones included, so the failed write has cleared its
    // temporary files.
    EXPECT_EQ(filesIn(folder), before);
    const std::vector<recovery::Copy> found = recovery::find(folder);
    ASSERT_EQ(found.size(), row.earlier.isNull() ? 0u : 1u);
    if (!found.empty()) {
        EXPECT_EQ(readFile(found[0].textPath), row.earlier);
        EXPECT_EQ(found[0].fileName, name);
        EXPECT_EQ(found[0].encoding, Encoding::ShiftJis);
    }
}

// The short text is 21 bytes, one more than the limit allows; the long one passes it by far.
INSTANTIATE_TEST_SUITE_P(
    Rows, RecoveryCutShort,
    testing::Values(CutShort{"shortTextOverAnEarlierCopy", "a = b", "0123456789abcdefghijk"},
                    CutShort{"longTextOverAnEarlierCopy", "a = b", QByteArray(10'004, 'x')},
                    CutShort{"firstCopy", QByteArray(), "0123456789abcdefghijk"}),
    [](const testing::TestParamInfo<CutShort> &info) { return std::string(info.param.name); });

struct NameFile {
    const char *name;
    // Null removes the file, while an empty array leaves an empty file; the two have different
    // outcomes.
    QByteArray bytes;   // the .name file's bytes
    QString fileName;   // what the copy is restored under
    bool refused;
};

void PrintTo(const NameFile &row, std::ostream *out)
{
    *out << row.name;
}

class RecoveryNameFile : public testing::TestWithParam<NameFile> {};

// Save writes to the name a copy gives back: only a name this program could have given is one.
TEST_P(RecoveryNameFile, givesBackOnlyANameTheProgramGives)
{
    const NameFile &row = GetParam();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("zelvar"));
    const recovery::Copy written =
        recovery::write(folder, QStringLiteral("20260101-000000000-7"), "text", QStringLiteral("/a.txt"), Encoding::Utf8);
    const QString namePath = QDir(folder).filePath(QStringLiteral("20260101-000000000-7.name"));
    if (row.bytes.isNull()) {
        ASSERT_TRUE(QFile::remove(namePath));
    } else {
        // The inner scope closes the file, so its bytes are on disk before find reads them.
        QFile name(namePath);
        ASSERT_TRUE(name.open(QIODevice::WriteOnly | QIODevice::Truncate));
        name.write(row.bytes);
    }

    const std::vector<recovery::Copy> found = recovery::find(folder);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].fileName, row.fileName);
    // A refused name does not hide the copy: it is still listed with its text, only without a file
    // name.
    EXPECT_EQ(found[0].nameRefused, row.refused);
    EXPECT_EQ(readFile(found[0].textPath), "text");
}

QByteArray utf16(const QString &name)
{
    // Copies two bytes per unit in the machine's own byte order. The length is passed explicitly,
    // so a NUL inside the name does not cut it short.
    return QByteArray(reinterpret_cast<const char *>(name.utf16()), name.size() * 2);
}

// An empty .name file is a valid answer, a document without a name yet, but a missing one is
// refused. "/a.txt" is 12 bytes, so the added 'x' makes 13, which is no whole number of UTF-16
// units.
INSTANTIATE_TEST_SUITE_P(
    Rows, RecoveryNameFile,
    testing::Values(NameFile{"absolutePath", utf16(QStringLiteral("/home/u/a.txt")), QStringLiteral("/home/u/a.txt"), false},
                    NameFile{"emptyForANewDocument", QByteArray(""), QString(), false},
                    NameFile{"nulInTheName", utf16(QStringLiteral("/tmp/victim") + QChar(0) + QStringLiteral(".txt")),
                             QString(), true},
                    NameFile{"relativePath", utf16(QStringLiteral("victim.txt")), QString(), true},
                    NameFile{"folder", utf16(QStringLiteral("/tmp/")), QString(), true},
                    NameFile{"oddByteCount", utf16(QStringLiteral("/a.txt")) + 'x', QString(), true},
                    NameFile{"lost", QByteArray(), QString(), true}),
    [](const testing::TestParamInfo<NameFile> &info) { return std::string(info.param.name); });

// A copy named for the id of `pid` at the given time.
QString idOf(const QDateTime &time, qint64 pid)
{
    // For 2026-01-02 03:04:05.006 UTC and process 7 this gives "20260102-030405006-7". The fixed
    // width of the time makes text order the same as time order.
    return time.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")) + u'-' + QString::number(pid);
}

TEST(RecoveryCopy, aCopyOfAnotherRunThatStillRunsIsNotOffered)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("zelvar"));
    // A child stands for another run of the program that is still open.
    const pid_t other = fork();
    ASSERT_NE(other, -1);
    if (other == 0) {
        pause();
        _exit(0);
    }
    // Puts the id's time safely after the child's start, as for a copy the child itself could have
    // made. The id of a year earlier, below, predates the child, so the same process number does
    // not protect that copy.
    const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(5);
    recovery::write(folder, idOf(now, other), "running", QString(), Encoding::Utf8);
    // A copy of a run that ended, whose number a later process took.
    recovery::write(folder, idOf(now.addYears(-1), other), "ended long ago", QString(), Encoding::Utf8);
    const std::vector<recovery::Copy> whileItRuns = recovery::find(folder);
    // Ends the child before the assertions, since one that fails returns from the test and would
    // leave the child paused.
    kill(other, SIGKILL);
    int status = 0;
    // Reaps the child: until then its process number stays in use, and the last find below expects
    // the run to be over.
    waitpid(other, &status, 0);

    ASSERT_EQ(whileItRuns.size(), 1u);
    EXPECT_EQ(readFile(whileItRuns[0].textPath), "ended long ago");
    // The time comes from the writing of the copy and not from its id, which says a year ago.
    EXPECT_LE(std::abs(whileItRuns[0].written.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(recovery::find(folder).size(), 2u);
}

TEST(RecoveryCopy, whatEndedRunsLeftOfCopiesThatAreNoneGoes)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("zelvar"));
    const pid_t other = fork();
    ASSERT_NE(other, -1);
    if (other == 0) {
        pause();
        _exit(0);
    }
    const QString running = idOf(QDateTime::currentDateTimeUtc().addSecs(5), other);
    recovery::write(folder, QStringLiteral("20260101-000000000-1"), "whole", QString(), Encoding::Utf8);
    const QDir files(folder);
    // A failed assertion leaves only this lambda, not the test; the comparison of file names at
    // the end would then fail.
    const auto make = [&](const QString &name) {
        QFile file(files.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    // A write cut short, a first copy cut short between its renames; another open run's write;
    // a file of nobody's copy.
    make(QStringLiteral(".20260101-000000000-1.txt.aB3dE6"));
    make(QStringLiteral(".20260102-000000000-1.name.Zz0000"));
    make(QStringLiteral("20260102-000000000-1.name"));
    make(QStringLiteral("20260102-000000000-1.encoding"));
    make(u'.' + running + QStringLiteral(".txt.aB3dE6"));
    make(QStringLiteral("notes.name"));

    // Listing the copies also clears the leftovers; no separate call does it. The child must still
    // be running here, or its unfinished write would count as a leftover too.
    const std::vector<recovery::Copy> found = recovery::find(folder);
    kill(other, SIGKILL);
    int status = 0;
    waitpid(other, &status, 0);

    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(readFile(found[0].textPath), "whole");
    // The first leftover shares its id with the whole copy, so clearing it must spare that copy's
    // three files. The .name and .encoding files of 20260102 have no .txt beside them and are
    // gone, while notes.name stays because its name holds no id.
    EXPECT_EQ(filesIn(folder), (QStringList{u'.' + running + QStringLiteral(".txt.aB3dE6"),
                                            QStringLiteral("20260101-000000000-1.encoding"),
                                            QStringLiteral("20260101-000000000-1.name"),
                                            QStringLiteral("20260101-000000000-1.txt"), QStringLiteral("notes.name")}));
}

} // namespace

TEST(RecoveryCopy, idsOfOneRunNeverRepeatAndSortByAge)
{
    // Several windows keep their copies in one moment when a signal ends the program.
    QStringList ids;
    // The loop is fast enough for several ids to fall within one millisecond, so the clock alone
    // cannot keep them apart.
    for (int i = 0; i < 50; ++i)
        ids.append(recovery::newId());
    QStringList sorted = ids;
    sorted.sort();
    sorted.removeDuplicates();
    // Holds only if the ids came out strictly ascending: a repeated id would shorten the sorted
    // list, and one out of order would change it.
    EXPECT_EQ(sorted, ids);
}
