#include "document/TextFile.h"

#include "document/FileDescriptor.h"
#include "document/FileReading.h"
#include "document/UserError.h"

#include <QDir>
#include <QtEndian>
#include <QDirIterator>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <csignal>
#include <fcntl.h>
#include <ftw.h>
#include <functional>
#include <future>
#include <grp.h>
#include <optional>
#include <sched.h>
#include <ostream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Of these texts this one alone names no file, so the save test looks for %1 before it fills in a
// path.
const QString writeFailed = QStringLiteral("ストリームへの書き込みに失敗しました");
const QString cannotOpen = QStringLiteral("ファイル %1 は開けません");
const QString cannotCreate = QStringLiteral("ファイル %1 を作成できません");
const QString notRegular = QStringLiteral("ファイル %1 は開けません（デバイスやパイプなど、通常のファイルではありません）");
const QString tooLarge = QStringLiteral("ファイル %1 は開けません（大きすぎます。開けるのは 1 GB までです）");
const QString notUtf8 = QStringLiteral("（ファイル名に UTF-8 として読めないバイトがあります）");

constexpr uid_t nobody = 65534;

// The message of the UserError that the call throws, or nothing when it returns.
std::optional<QString> errorOf(const std::function<void()> &call)
{
    // An exception of another type is not caught here and fails the test, so an empty result means
    // that the call returned.
    try {
        call();
    } catch (const UserError &error) {
        return error.message();
    }
    return std::nullopt;
}

QByteArray nameBytes(const QString &path)
{
    return QFile::encodeName(path);
}

enum class RunAs {
    Self,
    Root,             // the test's own user, who must be root
    Unprivileged,     // the user 'nobody' when the test runs as root, who owns no file here
    LimitedFileSize,  // no file may grow past 4 KiB, as on a disk that is full
};

// Exit codes of a call run in a child process.
enum ChildResult { Returned = 0, ThrewExpected = 1, ThrewOther = 2, OtherException = 3, CannotDropPrivileges = 77 };

// Runs the call in a forked child, as `runAs` says, with `cache` as the user's cache folder, and
// reports whether it returned or threw a UserError with the expected message.
int runInChild(const std::function<void()> &call, const std::optional<QString> &expected, RunAs runAs,
               const QString &cache = {})
{
    // The child shares no memory with the parent after the fork, so its changes of user, limits
    // and environment end with it. For the same reason the outcome has to come back as an exit
    // code.
    const pid_t pid = fork();
    if (pid == 0) {
        // Set in the child alone, so the parent's own environment needs no restoring.
        if (!cache.isEmpty())
            qputenv("XDG_CACHE_HOME", nameBytes(cache));
        // The groups are dropped before the user, as only a privileged process may change them.
        // When the test is not run by root the child keeps the test's own user, which then does
        // own the files.
        if (runAs == RunAs::Unprivileged && geteuid() == 0
            && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(CannotDropPrivileges);
        if (runAs == RunAs::LimitedFileSize) {
            // Both the soft and the hard limit are 4096 bytes: a write that would take a file past
            // them fails, while smaller files can still be made.
            const rlimit limit{4096, 4096};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(OtherException);
            // Going past the limit raises SIGXFSZ, which ends the process by default. Ignored, it
            // leaves the write to fail with an error that the code under test can report.
            std::signal(SIGXFSZ, SIG_IGN);
        }
        int result = Returned;
        try {
            call();
        } catch (const UserError &error) {
            // When no error was expected the optional is empty and equals no message, so any
            // UserError then counts as ThrewOther.
            result = error.message() == expected ? ThrewExpected : ThrewOther;
        } catch (...) {
            result = OtherException;
        }
        // Leaves without unwinding: the child's copy of the test fixture would otherwise remove
        // the temporary folder under the parent.
        _exit(result);
    }
    int status = 0;
    // A failed fork, a failed wait and a child ended by a signal all give -1, which is no value of
    // ChildResult and so meets no expectation.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

void put(const QString &path, const QByteArray &bytes, mode_t mode = 0644)
{
    QFile file(path);
    // An ASSERT here leaves this function and not the test that called it; the failure is still
    // recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    // The mode is set after the bytes are written, so files with mode 0000 or 0444 can be filled
    // first and the umask has no say in the result.
    ASSERT_EQ(::chmod(nameBytes(path).constData(), mode), 0);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that is missing or cannot be opened apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot open>");
}

struct stat statusOf(const QString &path)
{
    // Follows symbolic links. A path that cannot be looked at leaves the zeros in place, so its
    // mode and size read as 0.
    struct stat status {};
    ::stat(nameBytes(path).constData(), &status);
    return status;
}

mode_t modeOf(const QString &path)
{
    return statusOf(path).st_mode & 07777;
}

bool isSymLink(const QString &path)
{
    // lstat looks at the link itself, where stat would report on the file it leads to.
    struct stat status {};
    return ::lstat(nameBytes(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool exists(const QString &path)
{
    // A dangling link counts as existing, since lstat does not follow it.
    struct stat status {};
    return ::lstat(nameBytes(path).constData(), &status) == 0;
}

// Every entry of a folder, hidden ones (a left-over temporary file) included.
QStringList entriesOf(const QString &folder)
{
    // The System filter brings in pipes and dangling links, which Qt leaves out by default. A
    // folder that does not exist gives an empty list, so a check for no entries holds whether or
    // not the folder was made.
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.sort();
    return entries;
}

// The names of a folder's entries as bytes: Qt cannot tell apart names that are not UTF-8.
QList<QByteArray> rawEntriesOf(const QString &folder)
{
    QList<QByteArray> entries;
    if (DIR *dir = ::opendir(nameBytes(folder).constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            // The two entries that stand for the folder itself and its parent are skipped, so the
            // size of the list is the number of things made there.
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                entries.append(entry->d_name);
        }
        ::closedir(dir);
    }
    return entries;
}

QByteArray rawContentOf(const QByteArray &path)
{
    // Opened by its raw bytes, without a QString in between, so the file read is the one with just
    // that name.
    const FileDescriptor file(::open(path.constData(), O_RDONLY));
    QByteArray bytes;
    if (!file.isOpen() || textfile::readAll(file.get(), 0, 1 << 20, bytes) != textfile::ReadResult::Complete)
        return "<cannot read>";
    return bytes;
}

// Files under a folder, at any depth, whose names begin with '.': a temporary file or a backup
// left behind.
QStringList hiddenFilesUnder(const QString &folder)
{
    QStringList found;
    // Hidden entries are asked for explicitly, as the iterator would pass over names beginning
    // with a dot.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (it.fileName().startsWith(u'.'))
            found.append(file);
    }
    return found;
}

// A few kilobytes that are no text at all: every byte value, NUL and CR included.
QByteArray everyByte(int repeat = 1)
{
    QByteArray bytes;
    // The result has 256 times `repeat` bytes: 768 for 3, 16,384 for 64 and 1,048,576 for 4096.
    for (int r = 0; r < repeat; ++r)
        for (int b = 0; b < 0x100; ++b)
            bytes.append(char(b));
    return bytes;
}

class TextFileTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test's body from running, so no test works with an
    // invalid folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

// ---------------------------------------------------------------------------------------------
// Reading

QByteArray readBytes(const QString &path)
{
    const textfile::FileBytes file(path);
    // The view belongs to the FileBytes object, so its bytes are copied before that object goes
    // out of scope.
    return QByteArray(file.view().data(), qsizetype(file.view().size()));
}

TEST_F(TextFileTest, ReadsEveryByteAsItIs)
{
    put(path("a.txt"), everyByte(3));
    EXPECT_EQ(readBytes(path("a.txt")), everyByte(3));
    put(path("empty.txt"), {});
    EXPECT_EQ(readBytes(path("empty.txt")), QByteArray());
}

TEST_F(TextFileTest, BytesReadStayWholeWhenTheFileShrinks)
{
    // Another program may cut the file short while the editor still works on what it read.
    const QString file = path("a.txt");
    // One mebibyte, large enough to span many memory pages. Were the file mapped instead of
    // copied, touching a page past its new end would raise SIGBUS.
    put(file, everyByte(4096));
    const textfile::FileBytes bytes(file);
    ASSERT_EQ(::truncate(nameBytes(file).constData(), 0), 0);
    EXPECT_EQ(QByteArray(bytes.view().data(), qsizetype(bytes.view().size())), everyByte(4096));
}

TEST_F(TextFileTest, ReadsAFileThatSaysItsSizeIsNought)
{
    // Files under /proc report size 0 and have content.
    QFile proc(QStringLiteral("/proc/version"));
    ASSERT_TRUE(proc.open(QIODevice::ReadOnly));
    // Guards the premise: were the reported size not 0, the test would no longer cover a read that
    // cannot go by the size.
    ASSERT_EQ(statusOf(proc.fileName()).st_size, 0);
    const QByteArray expected = proc.readAll();
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(readBytes(proc.fileName()), expected);
}

struct ReadAllCase {
    const char *name;
    const char *device;  // read from this device instead of a file holding `size` bytes
    qint64 size;
    // What an earlier look at the file would have said, which may be smaller or larger than what
    // is really there.
    qint64 sizeHint;
    // The most bytes a read may give: a file of exactly this size is still complete, and one byte
    // more is too large.
    qint64 limit;
    textfile::ReadResult result;
};

void PrintTo(const ReadAllCase &c, std::ostream *out)
{
    *out << c.name;
}

// TextFileTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second testing::Test base.
class TextFileReadAllTest : public TextFileTest, public testing::WithParamInterface<ReadAllCase> {};

TEST_P(TextFileReadAllTest, ReadsWhatIsThere)
{
    const ReadAllCase &c = GetParam();
    // The sizes in the table are multiples of 256, so the division is exact: 1 MiB gives 4096
    // repeats and 256 bytes give one.
    const QByteArray content = everyByte(int(c.size / 256));
    QString file = path("a.txt");
    if (c.device)
        file = QString::fromLatin1(c.device);
    else
        put(file, content);
    const FileDescriptor fd(::open(nameBytes(file).constData(), O_RDONLY));
    ASSERT_TRUE(fd.isOpen());

    QByteArray bytes;
    ASSERT_EQ(textfile::readAll(fd.get(), c.sizeHint, c.limit, bytes), c.result);
    // When a read is refused as too large, what it left in `bytes` is not part of the check.
    if (c.result == textfile::ReadResult::Complete) {
        EXPECT_EQ(bytes, content);
    }
}

constexpr qint64 megabyte = 1 << 20;

// The limit is tried on both sides: 1 MiB passes with a limit of 1 MiB and is refused with one
// byte less. The last row has no end of file to reach, so it can stop by the limit alone.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TextFileReadAllTest,
    testing::Values(ReadAllCase{"as_large_as_it_said", nullptr, megabyte, megabyte, 4 * megabyte, textfile::ReadResult::Complete},
                    ReadAllCase{"shrank_after_it_was_looked_at", nullptr, 256, megabyte, 4 * megabyte, textfile::ReadResult::Complete},
                    ReadAllCase{"grew_after_it_was_looked_at", nullptr, megabyte, 256, 4 * megabyte, textfile::ReadResult::Complete},
                    ReadAllCase{"said_nought", nullptr, megabyte, 0, 4 * megabyte, textfile::ReadResult::Complete},
                    ReadAllCase{"empty", nullptr, 0, 0, 4 * megabyte, textfile::ReadResult::Complete},
                    ReadAllCase{"exactly_the_limit", nullptr, megabyte, megabyte, megabyte, textfile::ReadResult::Complete},
                    ReadAllCase{"over_the_limit", nullptr, megabyte, megabyte, megabyte - 1, textfile::ReadResult::TooLarge},
                    ReadAllCase{"over_the_limit_said_nought", nullptr, megabyte, 0, megabyte - 1, textfile::ReadResult::TooLarge},
                    ReadAllCase{"endless", "/dev/zero", 0, 0, 4 * megabyte, textfile::ReadResult::TooLarge}),
    [](const auto &info) { return std::string(info.param.name); });

struct ReadErrorCase {
    const char *name;
    const char *relativePath;  // in the test's folder (the folder "sub", the file "plain"), or absolute
    // Points to one of the message templates above; its %1 is filled in once the full path is
    // known.
    const QString *message;
};

void PrintTo(const ReadErrorCase &c, std::ostream *out)
{
    *out << c.name;
}

class TextFileReadErrorTest : public TextFileTest, public testing::WithParamInterface<ReadErrorCase> {};

TEST_P(TextFileReadErrorTest, NamesThePathAsGiven)
{
    // The folder, the plain file and the huge one are made for each row, whichever of them its
    // path uses.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("sub"));
    put(path("plain"), "plain");
    // Larger than the limit, yet no space on disk: its size alone refuses it.
    const FileDescriptor sparse(::open(nameBytes(path("huge")).constData(), O_CREAT | O_WRONLY, 0644));
    // Extending an empty file by ftruncate leaves a hole, so it reports one byte more than the
    // limit while taking hardly any disk blocks.
    ASSERT_EQ(::ftruncate(sparse.get(), textfile::maxTextBytes + 1), 0);

    const char *given = GetParam().relativePath;
    // The path is joined as plain text, so the slash at the end of "sub/" stays and must appear in
    // the message as it was given. A row beginning with '/' is used as it stands.
    const QString file = given[0] == '/' ? QString::fromUtf8(given) : m_dir.path() + '/' + QString::fromUtf8(given);
    EXPECT_EQ(errorOf([&] { textfile::FileBytes{file}; }), GetParam().message->arg(file));
}

INSTANTIATE_TEST_SUITE_P(Paths, TextFileReadErrorTest,
                         testing::Values(ReadErrorCase{"missing", "missing.txt", &cannotOpen},
                                         ReadErrorCase{"missing_japanese_name", "無題.txt", &cannotOpen},
                                         ReadErrorCase{"in_missing_folder", "nowhere/a.txt", &cannotOpen},
                                         ReadErrorCase{"file_used_as_folder", "plain/a.txt", &cannotOpen},
                                         ReadErrorCase{"folder", "sub", &cannotOpen},
                                         ReadErrorCase{"folder_with_slash", "sub/", &cannotOpen},
                                         ReadErrorCase{"endless_device", "/dev/zero", &notRegular},
                                         ReadErrorCase{"random_device", "/dev/urandom", &notRegular},
                                         ReadErrorCase{"larger_than_the_limit", "huge", &tooLarge}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TextFileTest, FifoWithoutWriterIsRefusedAtOnce)
{
    const QString fifo = path("pipe");
    ASSERT_EQ(::mkfifo(nameBytes(fifo).constData(), 0600), 0);
    // Opening a pipe for reading waits until someone opens it for writing, so the read runs in
    // another thread where the test can give up on it.
    auto error = std::async(std::launch::async, [&] { return errorOf([&] { textfile::FileBytes{fifo}; }); });
    // FAIL returns from the test, and the future's destructor then waits for the thread. The
    // writer, declared later, is closed before that, so a read still waiting meets the end of the
    // pipe and the thread can finish.
    if (error.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
        // Lets the waiting read end, so that the test itself ends.
        const FileDescriptor writer(::open(nameBytes(fifo).constData(), O_WRONLY));
        FAIL() << "the read waited for a writer";
    }
    EXPECT_EQ(error.get(), notRegular.arg(fifo));
}

TEST_F(TextFileTest, ReadOfUnreadableFileFails)
{
    const QString file = path("secret.txt");
    put(file, "secret", 0000);
    // QTemporaryDir makes a folder for its owner alone. Opened up like this, it lets the child
    // reach the file, and the refusal comes from the file's own mode.
    ASSERT_EQ(::chmod(nameBytes(m_dir.path()).constData(), 0755), 0);
    // Root may read a file whatever its mode, so the read has to be tried by another user.
    const int result = runInChild([&] { textfile::FileBytes{file}; }, cannotOpen.arg(file), RunAs::Unprivileged);
    if (result == CannotDropPrivileges)
        GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(result, ThrewExpected);
}

TEST_F(TextFileTest, NameThatIsNotUtf8IsRefusedAndNoOtherFileTouched)
{
    // Qt shows the Shift-JIS name 95 5C ".txt" as U+FFFD "\.txt"; so it shows the UTF-8 name
    // EF BF BD 5C ".txt" too. Neither may be read or written in its place.
    const QByteArray folder = nameBytes(m_dir.path()) + '/';
    const QByteArray shiftJis = folder + "\x95\x5c.txt";
    const QByteArray lookAlike = folder + "\xef\xbf\xbd\x5c.txt";
    for (const QByteArray &name : {shiftJis, lookAlike}) {
        FileDescriptor file(::open(name.constData(), O_CREAT | O_WRONLY, 0644));
        ASSERT_TRUE(writeAll(file.get(), "a=b"));
    }
    // Encoding this string again gives the bytes of the look-alike, so simply opening the shown
    // name would reach the wrong file without any error.
    const QString shown = QFile::decodeName(shiftJis);
    ASSERT_TRUE(shown.contains(QChar::ReplacementCharacter));

    EXPECT_EQ(errorOf([&] { textfile::FileBytes{shown}; }), cannotOpen.arg(shown) + notUtf8);
    EXPECT_EQ(errorOf([&] { textfile::write(shown, "new"); }), cannotCreate.arg(shown) + notUtf8);
    EXPECT_EQ(rawContentOf(shiftJis), QByteArray("a=b"));
    EXPECT_EQ(rawContentOf(lookAlike), QByteArray("a=b"));
    // The two files made above and nothing else: the refused save left neither a temporary file
    // nor a new one.
    EXPECT_EQ(rawEntriesOf(m_dir.path()).size(), 2);
    // Qt cannot name these files to remove them.
    ::unlink(shiftJis.constData());
    ::unlink(lookAlike.constData());
}

// Names with U+FFFD in a folder of their own, each file holding "a=b".
struct NameCase {
    const char *name;
    // A folder has to stand before the files in it, as the entries are made in this order.
    QList<QByteArray> made;  // files made first, as bytes; a name ending in '/' is a folder
    QByteArray given;        // the name opened and saved, as bytes, which Qt shows decoded
    // When false, the name must be accepted both for reading, if it was made first, and for
    // saving.
    bool refused;
};

void PrintTo(const NameCase &c, std::ostream *out)
{
    *out << c.name;
}

class TextFileNameTest : public TextFileTest, public testing::WithParamInterface<NameCase> {};

TEST_P(TextFileNameTest, RefusesOnlyNamesThatMayStandForBytesNotUtf8)
{
    const NameCase &c = GetParam();
    const QByteArray folder = nameBytes(m_dir.path()) + '/';
    for (const QByteArray &name : c.made) {
        if (name.endsWith('/')) {
            ASSERT_EQ(::mkdir((folder + name).constData(), 0755), 0);
        } else {
            FileDescriptor file(::open((folder + name).constData(), O_CREAT | O_WRONLY, 0644));
            ASSERT_TRUE(writeAll(file.get(), "a=b"));
        }
    }
    const QByteArray given = folder + c.given;
    // Reading is tried just for a name that was made first; the save works either way and creates
    // the file when there was none.
    const bool existed = c.made.contains(c.given);
    const QString shown = QFile::decodeName(given);

    if (c.refused) {
        EXPECT_EQ(errorOf([&] { textfile::FileBytes{shown}; }), cannotOpen.arg(shown) + notUtf8);
        EXPECT_EQ(errorOf([&] { textfile::write(shown, "new"); }), cannotCreate.arg(shown) + notUtf8);
    } else {
        if (existed) {
            // The inner check compares the bytes and the outer one proves that no UserError came
            // up, which reports a refusal as a difference in messages.
            EXPECT_EQ(errorOf([&] { EXPECT_EQ(readBytes(shown), QByteArray("a=b")); }), std::nullopt);
        }
        EXPECT_EQ(errorOf([&] { textfile::write(shown, "new"); }), std::nullopt);
        EXPECT_EQ(rawContentOf(given), QByteArray("new"));
    }
    for (const QByteArray &name : c.made) {
        if (name != c.given && !name.endsWith('/')) {
            // The other files must keep their first content, which catches a save that went to a
            // neighbour with a similar name. The name is printed in hex because it may not be
            // valid text.
            EXPECT_EQ(rawContentOf(folder + name), QByteArray("a=b")) << name.toHex().constData();
        }
    }
    // Nothing made beside them, unless the name was saved anew.
    const qsizetype madeHere = std::count_if(c.made.begin(), c.made.end(), [](const QByteArray &name) {
        // Counts the entries at the top level. Without its last byte "\x95\x5c/" has no slash and
        // counts, while "\x95\x5c/a.txt" still has one and does not, so that row gives 1.
        return !name.chopped(1).contains('/');
    });
    // For the new valid name this is 0 + 1, as the save creates it; a refused name or one that was
    // there before adds nothing.
    EXPECT_EQ(rawEntriesOf(m_dir.path()).size(), madeHere + (c.refused || existed ? 0 : 1));

    // Qt cannot name these files to remove them.
    ::nftw(folder.constData(), [](const char *entry, const struct stat *, int, FTW *at) {
        // Level 0 is the temporary folder itself, which is left for QTemporaryDir. FTW_DEPTH
        // visits the contents of a folder before the folder, as a folder must be empty to be
        // removed.
        return at->level > 0 ? ::remove(entry) : 0;
    }, 8, FTW_DEPTH | FTW_PHYS);
}

// In the third row the neighbour also decodes to a name with U+FFFD but to a different one, so the
// name asked for stays allowed. Literals are split before 'a' and 'b' because these would be read
// as hex digits of the byte before them.
INSTANTIATE_TEST_SUITE_P(
    Names, TextFileNameTest,
    testing::Values(NameCase{"valid_name_holding_it", {"\xef\xbf\xbd.txt"}, "\xef\xbf\xbd.txt", false},
                    NameCase{"new_valid_name_holding_it", {}, "\xef\xbf\xbd.txt", false},
                    NameCase{"beside_another_name_not_utf8", {"\x95\x5c" "b.txt"}, "\xef\xbf\xbd\x5c" "a.txt", false},
                    NameCase{"name_not_utf8", {"\x95\x5c.txt"}, "\x95\x5c.txt", true},
                    NameCase{"in_folder_whose_name_is_not_utf8", {"\x95\x5c/", "\x95\x5c/a.txt"}, "\x95\x5c/a.txt", true}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Writing

TEST_F(TextFileTest, WritesNewFileWithPermissionsOfUmask)
{
    // A new file starts from 0666 and the mask 027 takes bits away, which gives 0640. The mask
    // belongs to the whole process, so the old one is put back before anything is checked.
    const mode_t oldMask = ::umask(027);
    textfile::write(path("new.txt"), everyByte());
    ::umask(oldMask);
    EXPECT_EQ(contentOf(path("new.txt")), everyByte());
    EXPECT_EQ(modeOf(path("new.txt")), mode_t(0640));
    EXPECT_EQ(entriesOf(m_dir.path()), QStringList{"new.txt"});
}

struct ReplaceCase {
    const char *name;
    QByteArray oldBytes;
    QByteArray newBytes;
};

void PrintTo(const ReplaceCase &c, std::ostream *out)
{
    *out << c.name;
}

class TextFileReplaceTest : public TextFileTest, public testing::WithParamInterface<ReplaceCase> {};

TEST_P(TextFileReplaceTest, ReplacesContentAndKeepsPermissions)
{
    const QString file = path("a.txt");
    // With the common mask of 022 a file made anew would get 0644, so 0640 shows whether the old
    // mode was carried over.
    put(file, GetParam().oldBytes, 0640);
    textfile::write(file, GetParam().newBytes);
    EXPECT_EQ(contentOf(file), GetParam().newBytes);
    EXPECT_EQ(modeOf(file), mode_t(0640));
    // A temporary file left beside the saved one would appear here.
    EXPECT_EQ(entriesOf(m_dir.path()), QStringList{"a.txt"});
}

// The shorter and the emptied content would show old bytes left at the end if the file were
// overwritten without being cut to its new length.
INSTANTIATE_TEST_SUITE_P(Contents, TextFileReplaceTest,
                         testing::Values(ReplaceCase{"longer", "old", everyByte(2)},
                                         ReplaceCase{"shorter", everyByte(2), "new"},
                                         ReplaceCase{"emptied", "old", ""},
                                         ReplaceCase{"from_empty", "", "\x82\xA0\r\n"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TextFileTest, ReplacesFileWithLongestPossibleName)
{
    // 84 kanji take 252 bytes on disk, near the 255 a name may have: the temporary name beside
    // the file must still fit.
    const QString name = QString(84, QChar(0x6F22));
    // Each of the 84 characters takes three bytes, which leaves room for three more: a temporary
    // name built by adding a longer ending to this one would be refused by the system.
    ASSERT_EQ(nameBytes(name).size(), 252);
    const QString file = path(name);
    put(file, "old", 0640);
    textfile::write(file, "new");
    EXPECT_EQ(contentOf(file), QByteArray("new"));
    EXPECT_EQ(modeOf(file), mode_t(0640));
    EXPECT_EQ(entriesOf(m_dir.path()), QStringList{name});
}

TEST_F(TextFileTest, WritesThroughSymbolicLinks)
{
    // An absolute link, a relative link into another folder, and a link to a link.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("real"));
    const QString target = path("real/target.txt");
    put(target, "old", 0600);
    ASSERT_TRUE(QFile::link(target, path("absolute")));
    // A relative target is resolved from the folder that holds the link and not from the working
    // folder of the process.
    ASSERT_EQ(::symlink("real/target.txt", nameBytes(path("relative")).constData()), 0);
    ASSERT_EQ(::symlink("relative", nameBytes(path("chained")).constData()), 0);

    for (const QString &link : {path("absolute"), path("relative"), path("chained")}) {
        // The content names the link used, so each round writes different bytes and cannot pass on
        // what the round before it left.
        const QByteArray bytes = "through " + nameBytes(link);
        textfile::write(link, bytes);
        // Renaming a new file onto the link's own path would turn the link into a plain file and
        // leave the target with its old content.
        EXPECT_TRUE(isSymLink(link)) << link.toStdString();
        EXPECT_EQ(contentOf(target), bytes) << link.toStdString();
        EXPECT_EQ(modeOf(target), mode_t(0600)) << link.toStdString();
    }
    EXPECT_EQ(QFile::symLinkTarget(path("relative")), target);
    EXPECT_EQ(entriesOf(path("real")), QStringList{"target.txt"});
    EXPECT_EQ(entriesOf(m_dir.path()), (QStringList{"absolute", "chained", "real", "relative"}));
}

// A save in one setting. Afterwards the file holds either its old content or the new one, whole;
// no temporary file or backup is left, beside the file or in the cache folder.
struct Scene {
    QString work;   // the folder the files are in
    QString cache;  // the user's cache folder
    QString at(const QString &name) const { return work + '/' + name; }
};

struct SavePaths {
    // Differs from `content` when the save goes through a link or is to be refused.
    QString saved;    // the path the save is given
    // If nothing is there before a save that fails, nothing may be there afterwards either; some
    // rows name a path that does not exist for that purpose.
    QString content;  // the file that holds the content
};

struct SaveCase {
    const char *name;
    RunAs runAs;
    // Runs in the parent before the fork, so with RunAs::Unprivileged under root the files belong
    // to root and the save is made by someone else.
    std::function<SavePaths(const Scene &)> setUp;  // makes the files; the old content is oldBytes
    const QString *error;                             // nullptr when the save succeeds
    // Runs in the parent too, after the checks that all rows share.
    std::function<void(const Scene &)> check;         // what else must hold afterwards
};

void PrintTo(const SaveCase &c, std::ostream *out)
{
    *out << c.name;
}

// The old content is 256 bytes and the new 16,384. Under the limit of 4096 a copy of the old
// content still fits, while the new content breaks off partway.
const QByteArray oldBytes = everyByte();
const QByteArray newBytes = everyByte(64);  // more than a file may grow to under RunAs::LimitedFileSize

class TextFileSaveTest : public TextFileTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(TextFileSaveTest, KeepsOldOrNewContentWholeAndLeavesNothingBehind)
{
    const SaveCase &c = GetParam();
    if (c.runAs == RunAs::Root && geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";

    // Folders that an unprivileged user may enter; the cache may be written by anyone.
    ASSERT_EQ(::chmod(nameBytes(m_dir.path()).constData(), 0755), 0);
    // The work and cache folders are kept apart, so a file left in either is found there. The
    // child is given this cache folder through its environment.
    const Scene scene{path("work"), path("cache")};
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("work"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("cache"));
    // Opened to everyone before setUp runs, so that a row can close the folder again when it needs
    // one that is read-only.
    ASSERT_EQ(::chmod(nameBytes(scene.work).constData(), 0777), 0);
    ASSERT_EQ(::chmod(nameBytes(scene.cache).constData(), 0777), 0);
    const SavePaths paths = c.setUp(scene);
    // Looked up before the save, as it decides below whether a failed save must leave the old
    // bytes or no file at all.
    const bool hadOldContent = exists(paths.content);

    std::optional<QString> expected;
    if (c.error)
        expected = c.error->contains(QLatin1String("%1")) ? c.error->arg(paths.saved) : *c.error;
    const int result = runInChild([&] { textfile::write(paths.saved, newBytes); }, expected, c.runAs, scene.cache);
    ::chmod(nameBytes(scene.work).constData(), 0777);
    // Checked after the folder has its permissions back, so that it can be cleared away even when
    // the test is skipped.
    if (result == CannotDropPrivileges)
        GTEST_SKIP() << "cannot run as an unprivileged user";

    EXPECT_EQ(result, c.error ? ThrewExpected : Returned);
    // A save that reports success must have put all 16,384 bytes in place; one that reports an
    // error must have changed nothing.
    if (!c.error)
        EXPECT_EQ(contentOf(paths.content), newBytes);
    else if (hadOldContent)
        EXPECT_EQ(contentOf(paths.content), oldBytes);
    else
        EXPECT_FALSE(exists(paths.content));
    EXPECT_EQ(hiddenFilesUnder(scene.work), QStringList());
    // A save that needs a backup may use this folder, which then has to be empty again; it may
    // also be missing, as that lists as empty.
    EXPECT_EQ(entriesOf(scene.cache + "/zelvar"), QStringList());
    if (c.check)
        c.check(scene);
}

SavePaths plainFile(const Scene &scene, mode_t mode = 0640)
{
    put(scene.at("a.txt"), oldBytes, mode);
    return {scene.at("a.txt"), scene.at("a.txt")};
}

SavePaths hardLinked(const Scene &scene)
{
    put(scene.at("a.txt"), oldBytes, 0640);
    // An ASSERT can be used in functions returning void alone, so the functions that return paths
    // use EXPECT and the save goes on after a failure.
    EXPECT_EQ(::link(nameBytes(scene.at("a.txt")).constData(), nameBytes(scene.at("other.txt")).constData()), 0);
    return {scene.at("a.txt"), scene.at("a.txt")};
}

void expectEntries(const Scene &scene, const QStringList &entries)
{
    // Names in `entries` must be in sorted order, as the list they are compared with is sorted.
    EXPECT_EQ(entriesOf(scene.work), entries);
}

// The first seven rows save successfully and the rest must fail. Among the successes are files
// that cannot simply be replaced by a new one, either because another name shares them or because
// their folder takes no new entry.
INSTANTIATE_TEST_SUITE_P(
    Settings, TextFileSaveTest,
    testing::Values(
        SaveCase{"plain_file", RunAs::Self, [](const Scene &s) { return plainFile(s); }, nullptr,
                 [](const Scene &s) {
                     EXPECT_EQ(modeOf(s.at("a.txt")), mode_t(0640));
                     expectEntries(s, {"a.txt"});
                 }},
        SaveCase{"owner_differs", RunAs::Root,
                 [](const Scene &s) {
                     const SavePaths paths = plainFile(s);
                     // A new file would belong to root here, so the save must give the old owner
                     // back or write into the old file.
                     EXPECT_EQ(::chown(nameBytes(paths.saved).constData(), nobody, nobody), 0);
                     return paths;
                 },
                 nullptr,
                 [](const Scene &s) {
                     const struct stat status = statusOf(s.at("a.txt"));
                     EXPECT_EQ(status.st_uid, nobody);
                     EXPECT_EQ(status.st_gid, nobody);
                     EXPECT_EQ(status.st_mode & 07777, mode_t(0640));
                 }},
        SaveCase{"hard_link", RunAs::Self, hardLinked, nullptr,
                 [](const Scene &s) {
                     EXPECT_EQ(contentOf(s.at("other.txt")), newBytes);
                     // Equal inode numbers show that both names still lead to one file. A new file
                     // put in the place of one name would leave the other with the old content.
                     EXPECT_EQ(statusOf(s.at("a.txt")).st_ino, statusOf(s.at("other.txt")).st_ino);
                     EXPECT_EQ(modeOf(s.at("a.txt")), mode_t(0640));
                     expectEntries(s, {"a.txt", "other.txt"});
                 }},
        SaveCase{"writable_file_in_read_only_folder", RunAs::Unprivileged,
                 [](const Scene &s) {
                     const SavePaths paths = plainFile(s, 0666);
                     // The folder takes no new file and no renaming, so the save can succeed only
                     // by writing into the file that is there.
                     EXPECT_EQ(::chmod(nameBytes(s.work).constData(), 0555), 0);
                     return paths;
                 },
                 nullptr,
                 [](const Scene &s) {
                     EXPECT_EQ(modeOf(s.at("a.txt")), mode_t(0666));
                     // The parent made the file and the child saved it as another user, so an
                     // unchanged owner shows that the file was not made anew.
                     EXPECT_EQ(statusOf(s.at("a.txt")).st_uid, geteuid());
                     expectEntries(s, {"a.txt"});
                 }},
        SaveCase{"symbolic_link", RunAs::Self,
                 [](const Scene &s) {
                     plainFile(s);
                     // The link's target is written relative to its own folder, so it holds
                     // wherever the temporary folder lies.
                     EXPECT_TRUE(QFile::link(QStringLiteral("a.txt"), s.at("link")));
                     return SavePaths{s.at("link"), s.at("a.txt")};
                 },
                 nullptr,
                 [](const Scene &s) {
                     EXPECT_TRUE(isSymLink(s.at("link")));
                     expectEntries(s, {"a.txt", "link"});
                 }},
        SaveCase{"dangling_link", RunAs::Self,
                 [](const Scene &s) {
                     EXPECT_TRUE(QFile::link(QStringLiteral("later.txt"), s.at("link")));
                     // The target does not exist yet: the save has to create the file that the
                     // link points to and leave the link as it is.
                     return SavePaths{s.at("link"), s.at("later.txt")};
                 },
                 nullptr,
                 [](const Scene &s) {
                     EXPECT_TRUE(isSymLink(s.at("link")));
                     expectEntries(s, {"later.txt", "link"});
                 }},
        SaveCase{"full_disk", RunAs::LimitedFileSize, [](const Scene &s) { return plainFile(s); }, &writeFailed,
                 [](const Scene &s) {
                     EXPECT_EQ(modeOf(s.at("a.txt")), mode_t(0640));
                     expectEntries(s, {"a.txt"});
                 }},
        SaveCase{"full_disk_hard_link", RunAs::LimitedFileSize, hardLinked, &writeFailed,
                 [](const Scene &s) {
                     // The save was given a.txt, and the other name of the same file must show the
                     // old content too, so what had been overwritten is restored.
                     EXPECT_EQ(contentOf(s.at("other.txt")), oldBytes);
                     expectEntries(s, {"a.txt", "other.txt"});
                 }},
        SaveCase{"full_disk_new_file", RunAs::LimitedFileSize, [](const Scene &s) { return SavePaths{s.at("new.txt"), s.at("new.txt")}; },
                 &writeFailed, [](const Scene &s) { expectEntries(s, {}); }},
        SaveCase{"target_is_folder", RunAs::Self,
                 [](const Scene &s) {
                     EXPECT_TRUE(QDir(s.work).mkdir("sub"));
                     put(s.at("sub/inside.txt"), oldBytes);
                     // The content looked at is a file within the folder, which shows that the
                     // refused save left the folder and what it holds alone.
                     return SavePaths{s.at("sub"), s.at("sub/inside.txt")};
                 },
                 &cannotCreate, [](const Scene &s) { expectEntries(s, {"sub"}); }},
        SaveCase{"fifo", RunAs::Self,
                 [](const Scene &s) {
                     EXPECT_EQ(::mkfifo(nameBytes(s.at("pipe")).constData(), 0666), 0);
                     // Nothing exists at "missing", so the shared check for failed saves asks that
                     // it still does not. The list of entries shows that the pipe was not
                     // replaced.
                     return SavePaths{s.at("pipe"), s.at("missing")};
                 },
                 &cannotCreate, [](const Scene &s) { expectEntries(s, {"pipe"}); }},
        SaveCase{"read_only_file", RunAs::Unprivileged, [](const Scene &s) { return plainFile(s, 0444); }, &cannotCreate,
                 [](const Scene &s) {
                     EXPECT_EQ(modeOf(s.at("a.txt")), mode_t(0444));
                     expectEntries(s, {"a.txt"});
                 }},
        SaveCase{"new_file_in_read_only_folder", RunAs::Unprivileged,
                 [](const Scene &s) {
                     // Neither the new file nor a temporary one can be made here, and there is no
                     // old file to write into.
                     EXPECT_EQ(::chmod(nameBytes(s.work).constData(), 0555), 0);
                     return SavePaths{s.at("new.txt"), s.at("new.txt")};
                 },
                 &cannotCreate, [](const Scene &s) { expectEntries(s, {}); }},
        SaveCase{"loop_of_links", RunAs::Self,
                 [](const Scene &s) {
                     // Each link leads to the other, so following them never reaches a file and
                     // has to end in an error.
                     EXPECT_EQ(::symlink("b", nameBytes(s.at("a")).constData()), 0);
                     EXPECT_EQ(::symlink("a", nameBytes(s.at("b")).constData()), 0);
                     return SavePaths{s.at("a"), s.at("missing")};
                 },
                 &cannotCreate,
                 [](const Scene &s) {
                     EXPECT_TRUE(isSymLink(s.at("a")));
                     EXPECT_TRUE(isSymLink(s.at("b")));
                     expectEntries(s, {"a", "b"});
                 }},
        SaveCase{"missing_folder", RunAs::Self, [](const Scene &s) { return SavePaths{s.at("nowhere/a.txt"), s.at("nowhere")}; },
                 &cannotCreate, [](const Scene &s) { expectEntries(s, {}); }},
        SaveCase{"file_used_as_folder", RunAs::Self,
                 [](const Scene &s) {
                     put(s.at("plain"), oldBytes);
                     // A file stands where a folder is needed; it must keep its bytes although the
                     // path given goes through it.
                     return SavePaths{s.at("plain/a.txt"), s.at("plain")};
                 },
                 &cannotCreate, [](const Scene &s) { expectEntries(s, {"plain"}); }}),
    [](const auto &info) { return std::string(info.param.name); });


// A file system of a few bytes over a folder, seen by this process and its children only: the
// process has a mount namespace of its own while the object lives, so the mount ends with it
// whatever happens. Mounting needs root; isMounted() tells whether it was made.
class SmallDisk {
public:
    SmallDisk(const QString &folder, qint64 bytes)
        : m_home(::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC)),
          m_root(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
          m_workingFolder(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (!m_home.isOpen() || !m_root.isOpen() || !m_workingFolder.isOpen() || ::unshare(CLONE_NEWNS) != 0)
            return;
        m_unshared = true;
        // Private first: a mount under a shared one would be seen outside too.
        const QByteArray size = "size=" + QByteArray::number(bytes);
        m_mounted = ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                    && ::mount("tmpfs", nameBytes(folder).constData(), "tmpfs", 0, size.constData()) == 0;
    }
    ~SmallDisk()
    {
        // Going back to a mount namespace also moves the process to that namespace's root: in a
        // chroot, the chroot's root is set again.
        if (m_unshared && (::setns(m_home.get(), CLONE_NEWNS) != 0 || ::fchdir(m_root.get()) != 0
                           || ::chroot(".") != 0 || ::fchdir(m_workingFolder.get()) != 0))
            std::abort();  // the tests that follow would see this one's file system
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }

private:
    FileDescriptor m_home;
    FileDescriptor m_root;
    FileDescriptor m_workingFolder;
    bool m_unshared = false;
    bool m_mounted = false;
};

TEST_F(TextFileTest, HardLinkedFileOnNearlyFullDiskKeepsItsBackupInTheCache)
{
    // Room for the new content over the old, not for a copy of the old beside it.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("disk"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("cache"));
    // The disk holds 65,536 bytes. The file of 42,000 fits once, but two of them would need
    // 84,000.
    const SmallDisk disk(path("disk"), 64 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    QByteArray text(42000, 'a');
    put(path("disk/f.txt"), text);
    ASSERT_EQ(::link(nameBytes(path("disk/f.txt")).constData(), nameBytes(path("disk/g.txt")).constData()), 0);

    // One byte changes and the length stays, so the new content fits in the space of the old.
    text[100] = 'b';
    // The child inherits the mount namespace across the fork, so it sees the small disk too.
    EXPECT_EQ(runInChild([&] { textfile::write(path("disk/g.txt"), text); }, std::nullopt, RunAs::Self, path("cache")),
              Returned);
    // The save went to g.txt and the content is read through f.txt, which holds only if both names
    // still share one file.
    EXPECT_EQ(contentOf(path("disk/f.txt")), text);
    EXPECT_EQ(entriesOf(path("disk")), (QStringList{"f.txt", "g.txt"}));
    EXPECT_EQ(entriesOf(path("cache/zelvar")), QStringList());
}

// ---------------------------------------------------------------------------------------------
// Extended attributes

// A POSIX ACL as the system keeps it in "system.posix_acl_access": the owner and the user 'nobody'
// may read and write, the group only read, others nothing. Its mask (read and write) shows as the
// group's permission bits, 0660.
QByteArray aclLettingNobodyWrite()
{
    QByteArray acl;
    const auto append = [&acl](auto value) {
        // The stored form is little-endian on any machine, so each number is converted before its
        // bytes are appended.
        value = qToLittleEndian(value);
        acl.append(reinterpret_cast<const char *>(&value), sizeof value);
    };
    append(quint32(2));  // the format's version
    struct Entry {
        quint16 tag;
        quint16 permissions;
        quint32 id;
    };
    constexpr quint32 noId = ~0u;
    // In order these are the owner, the user 'nobody', the group, the mask and the others; 6 is
    // read (4) and write (2) together. With the version the value has 4 + 5 * 8 = 44 bytes.
    for (const Entry &entry : {Entry{0x01, 6, noId}, Entry{0x02, 6, nobody}, Entry{0x04, 4, noId},
                               Entry{0x10, 6, noId}, Entry{0x20, 0, noId}}) {
        // Field by field, since each one needs its own byte order.
        append(entry.tag);
        append(entry.permissions);
        append(entry.id);
    }
    return acl;
}

// The value of a file's extended attribute, or nothing when it has none of that name.
std::optional<QByteArray> attributeOf(const QString &path, const char *name)
{
    // The values set in these tests are far shorter; one that did not fit would make the call fail
    // and read as missing.
    QByteArray value(4096, Qt::Uninitialized);
    const ssize_t size = ::getxattr(nameBytes(path).constData(), name, value.data(), size_t(value.size()));
    if (size < 0)
        return std::nullopt;
    // Cuts the buffer to the bytes really stored, as the rest is uninitialized and would spoil the
    // comparison.
    value.truncate(size);
    return value;
}

struct AttributeCase {
    const char *name;
    RunAs runAs;
    // Such a file has to stay the same file for its other name, which takes the save along a
    // different path from one that puts a new file in place.
    bool hardLinked;        // the file is overwritten in place
    const char *forbidden;  // an attribute the saving user may not set on a new file, or nullptr
};

void PrintTo(const AttributeCase &c, std::ostream *out)
{
    *out << c.name;
}

class TextFileAttributeTest : public TextFileTest, public testing::WithParamInterface<AttributeCase> {};

TEST_P(TextFileAttributeTest, SavingKeepsEveryExtendedAttribute)
{
    // An ACL lost would leave the group with the mask's wider permission bits.
    const AttributeCase &c = GetParam();
    // The child may run as another user and has to create files beside the one it saves.
    ASSERT_EQ(::chmod(nameBytes(m_dir.path()).constData(), 0777), 0);
    const QString file = path("a.txt");
    put(file, oldBytes, 0640);
    if (c.hardLinked) {
        ASSERT_EQ(::link(nameBytes(file).constData(), nameBytes(path("other.txt")).constData()), 0);
    }
    // Handed over by root, so that the child saves a file of its own and is held back by nothing
    // but the forbidden attribute.
    if (c.runAs == RunAs::Unprivileged && ::chown(nameBytes(file).constData(), nobody, nobody) != 0)
        GTEST_SKIP() << "only root can give a file to another user";

    const QByteArray name = nameBytes(file);
    const QByteArray acl = aclLettingNobodyWrite();
    // The settings that not every file system or user can provide come before the save, so a skip
    // here says nothing about the code under test.
    if (::setxattr(name.constData(), "user.tag", "kept", 4, 0) != 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no extended attributes";
    if (::setxattr(name.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no ACLs";
    // The file was made with 0640, and the ACL's mask turns the group bits into 0660. If this did
    // not hold, the check of the mode after the save would prove nothing.
    ASSERT_EQ(modeOf(file), mode_t(0660));
    if (c.forbidden && ::setxattr(name.constData(), c.forbidden, "label", 5, 0) != 0)
        GTEST_SKIP() << "only root can set " << c.forbidden;

    const int result = runInChild([&] { textfile::write(file, newBytes); }, std::nullopt, c.runAs, path("cache"));
    if (result == CannotDropPrivileges)
        GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(result, Returned);
    EXPECT_EQ(contentOf(file), newBytes);
    EXPECT_EQ(attributeOf(file, "system.posix_acl_access"), acl);
    EXPECT_EQ(attributeOf(file, "user.tag"), QByteArray("kept"));
    if (c.forbidden) {
        // The saving user cannot put this attribute on a new file, so it can survive only if the
        // old file itself is written over.
        EXPECT_EQ(attributeOf(file, c.forbidden), QByteArray("label"));
    }
    // The mode alone would also be 0660 if the ACL were lost, and the group could then write; that
    // is why the ACL is compared as well.
    EXPECT_EQ(modeOf(file), mode_t(0660));
    EXPECT_EQ(hiddenFilesUnder(m_dir.path()), QStringList());
}

// The rows differ in whether a new file may take the old one's place: it may in the first, a
// second name stands against it in the next, and an attribute that cannot be carried over in the
// last.
INSTANTIATE_TEST_SUITE_P(
    Files, TextFileAttributeTest,
    testing::Values(AttributeCase{"replaced_by_a_new_file", RunAs::Self, false, nullptr},
                    AttributeCase{"hard_linked", RunAs::Self, true, nullptr},
                    // Only root may set a "security." attribute: the new file cannot have it.
                    AttributeCase{"one_the_user_may_not_copy", RunAs::Unprivileged, false, "security.zelvar_test"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
