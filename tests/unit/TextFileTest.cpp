#include "TextFile.h"

#include "UserError.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <grp.h>
#include <optional>
#include <ostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const QString writeFailed = QStringLiteral("ストリームへの書き込みに失敗しました");

QString cannotOpen(const QString &path)
{
    return QStringLiteral("ファイル %1 は開けません").arg(path);
}

QString cannotCreate(const QString &path)
{
    return QStringLiteral("ファイル %1 を作成できません").arg(path);
}

// The message of the UserError that the call throws, or nothing when it returns.
std::optional<QString> errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const UserError &error) {
        return error.message();
    }
    return std::nullopt;
}

// Exit codes of a check run in a child process.
enum ChildResult { ThrewExpected = 0, ThrewOther = 1, DidNotThrow = 2, OtherException = 3, CannotDropPrivileges = 77 };

// Runs the call in a forked child (optionally as the unprivileged user 'nobody' when running as
// root) and reports whether it threw a UserError with the expected message.
int runInChild(const std::function<void()> &call, const QString &expected, bool unprivileged)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (unprivileged && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(CannotDropPrivileges);
        int result = DidNotThrow;
        try {
            call();
        } catch (const UserError &error) {
            result = error.message() == expected ? ThrewExpected : ThrewOther;
        } catch (...) {
            result = OtherException;
        }
        _exit(result);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class TextFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static void put(const QString &path, const QByteArray &bytes, mode_t mode = 0644)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }

    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot open>");
    }

    static mode_t modeOf(const QString &path)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    static bool isSymLink(const QString &path)
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
    }

    // Every entry of a folder, hidden ones (a left-over temporary file) included.
    static QStringList entriesOf(const QString &folder)
    {
        QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        entries.sort();
        return entries;
    }

    QTemporaryDir m_dir;
};

// A few kilobytes that are no text at all: every byte value, NUL and CR included.
QByteArray everyByte(int repeat = 1)
{
    QByteArray bytes;
    for (int r = 0; r < repeat; ++r)
        for (int b = 0; b < 0x100; ++b)
            bytes.append(char(b));
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Reading

QByteArray readBytes(const QString &path)
{
    const textfile::FileBytes file(path);
    return QByteArray(file.view().data(), qsizetype(file.view().size()));
}

TEST_F(TextFileTest, ReadsEveryByteAsItIs)
{
    put(path("a.txt"), everyByte(3));
    EXPECT_EQ(readBytes(path("a.txt")), everyByte(3));
    put(path("empty.txt"), {});
    EXPECT_EQ(readBytes(path("empty.txt")), QByteArray());
}

TEST_F(TextFileTest, ReadsAFileThatCannotBeMapped)
{
    // A pipe has no size and cannot be mapped: its bytes are read.
    const QByteArray fifo = QFile::encodeName(path("pipe"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    std::thread writer([&] { put(path("pipe"), "from a pipe"); });
    EXPECT_EQ(readBytes(path("pipe")), QByteArray("from a pipe"));
    writer.join();
}

struct ReadErrorCase {
    const char *name;
    const char *relativePath;  // inside the test's folder, which holds the folder "sub" and the file "plain"
};

void PrintTo(const ReadErrorCase &c, std::ostream *out)
{
    *out << c.name;
}

class TextFileReadErrorTest : public TextFileTest, public testing::WithParamInterface<ReadErrorCase> {};

TEST_P(TextFileReadErrorTest, NamesThePathAsGiven)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("sub"));
    put(path("plain"), "plain");
    const QString given = m_dir.path() + '/' + QString::fromUtf8(GetParam().relativePath);
    EXPECT_EQ(errorOf([&] { textfile::FileBytes{given}; }), cannotOpen(given));
}

INSTANTIATE_TEST_SUITE_P(Paths, TextFileReadErrorTest,
                         testing::Values(ReadErrorCase{"missing", "missing.txt"},
                                         ReadErrorCase{"missing_japanese_name", "無題.txt"},
                                         ReadErrorCase{"in_missing_folder", "nowhere/a.txt"},
                                         ReadErrorCase{"folder", "sub"},
                                         ReadErrorCase{"folder_with_slash", "sub/"},
                                         ReadErrorCase{"file_used_as_folder", "plain/a.txt"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TextFileTest, ReadOfUnreadableFileFails)
{
    const QString file = path("secret.txt");
    put(file, "secret", 0000);
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    const int result = runInChild([&] { textfile::FileBytes{file}; }, cannotOpen(file), true);
    if (result == CannotDropPrivileges)
        GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(result, ThrewExpected);
}

// ---------------------------------------------------------------------------------------------
// Writing that succeeds

TEST_F(TextFileTest, WritesNewFileWithPermissionsOfUmask)
{
    const mode_t oldMask = ::umask(022);
    textfile::write(path("new.txt"), everyByte());
    ::umask(oldMask);
    EXPECT_EQ(contentOf(path("new.txt")), everyByte());
    EXPECT_EQ(modeOf(path("new.txt")), mode_t(0644));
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
    put(file, GetParam().oldBytes, 0640);
    textfile::write(file, GetParam().newBytes);
    EXPECT_EQ(contentOf(file), GetParam().newBytes);
    EXPECT_EQ(modeOf(file), mode_t(0640));
    EXPECT_EQ(entriesOf(m_dir.path()), QStringList{"a.txt"});
}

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
    ASSERT_EQ(QFile::encodeName(name).size(), 252);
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
    ASSERT_EQ(::symlink("real/target.txt", QFile::encodeName(path("relative")).constData()), 0);
    ASSERT_EQ(::symlink("relative", QFile::encodeName(path("chained")).constData()), 0);

    for (const QString &link : {path("absolute"), path("relative"), path("chained")}) {
        const QByteArray bytes = "through " + QFile::encodeName(link);
        textfile::write(link, bytes);
        EXPECT_TRUE(isSymLink(link)) << link.toStdString();
        EXPECT_EQ(contentOf(target), bytes) << link.toStdString();
        EXPECT_EQ(modeOf(target), mode_t(0600)) << link.toStdString();
    }
    EXPECT_EQ(QFile::symLinkTarget(path("relative")), target);
    EXPECT_EQ(entriesOf(path("real")), QStringList{"target.txt"});
    EXPECT_EQ(entriesOf(m_dir.path()), (QStringList{"absolute", "chained", "real", "relative"}));
}

TEST_F(TextFileTest, WritesThroughLinkToFileNotYetMade)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("real"));
    ASSERT_EQ(::symlink("real/later.txt", QFile::encodeName(path("link")).constData()), 0);
    textfile::write(path("link"), "made");
    EXPECT_TRUE(isSymLink(path("link")));
    EXPECT_EQ(contentOf(path("real/later.txt")), QByteArray("made"));
    EXPECT_EQ(entriesOf(m_dir.path()), (QStringList{"link", "real"}));
}

// ---------------------------------------------------------------------------------------------
// Writing that fails: the message, and nothing on disk changed

TEST_F(TextFileTest, LoopOfLinksCannotBeCreated)
{
    ASSERT_EQ(::symlink("b", QFile::encodeName(path("a")).constData()), 0);
    ASSERT_EQ(::symlink("a", QFile::encodeName(path("b")).constData()), 0);
    EXPECT_EQ(errorOf([&] { textfile::write(path("a"), "bytes"); }), cannotCreate(path("a")));
    EXPECT_TRUE(isSymLink(path("a")));
    EXPECT_TRUE(isSymLink(path("b")));
    EXPECT_EQ(entriesOf(m_dir.path()), (QStringList{"a", "b"}));
}

TEST_F(TextFileTest, FolderInTheWayCannotBeCreated)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("sub"));
    put(path("sub/inside.txt"), "inside");
    EXPECT_EQ(errorOf([&] { textfile::write(path("sub"), "bytes"); }), cannotCreate(path("sub")));
    EXPECT_EQ(entriesOf(m_dir.path()), QStringList{"sub"});
    EXPECT_EQ(entriesOf(path("sub")), QStringList{"inside.txt"});
    EXPECT_EQ(contentOf(path("sub/inside.txt")), QByteArray("inside"));
}

TEST_F(TextFileTest, MissingFolderCannotBeCreated)
{
    const QString file = path("nowhere/a.txt");
    EXPECT_EQ(errorOf([&] { textfile::write(file, "bytes"); }), cannotCreate(file));
    EXPECT_TRUE(entriesOf(m_dir.path()).isEmpty());
}

TEST_F(TextFileTest, FileUsedAsFolderCannotBeCreated)
{
    put(path("plain"), "plain");
    const QString file = path("plain/a.txt");
    EXPECT_EQ(errorOf([&] { textfile::write(file, "bytes"); }), cannotCreate(file));
    EXPECT_EQ(entriesOf(m_dir.path()), QStringList{"plain"});
    EXPECT_EQ(contentOf(path("plain")), QByteArray("plain"));
}

TEST_F(TextFileTest, FailedWriteKeepsOldFileAndLeavesNoTemporaryFile)
{
    // The child may write only a few kilobytes per file, so the bytes stop coming midway.
    const QString file = path("a.txt");
    const QByteArray old = everyByte();
    put(file, old, 0640);
    const int result = runInChild(
        [&] {
            const rlimit limit{4096, 4096};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(OtherException);
            std::signal(SIGXFSZ, SIG_IGN);
            textfile::write(file, everyByte(64));
        },
        writeFailed, false);
    EXPECT_EQ(result, ThrewExpected);
    EXPECT_EQ(contentOf(file), old);
    EXPECT_EQ(modeOf(file), mode_t(0640));
    EXPECT_EQ(entriesOf(m_dir.path()), QStringList{"a.txt"});
}

struct UnprivilegedCase {
    const char *name;
    mode_t folderMode;
    mode_t fileMode;
};

void PrintTo(const UnprivilegedCase &c, std::ostream *out)
{
    *out << c.name;
}

class TextFileUnprivilegedTest : public TextFileTest, public testing::WithParamInterface<UnprivilegedCase> {};

TEST_P(TextFileUnprivilegedTest, CannotCreateAndKeepsOldFile)
{
    // Run as a user who owns neither the folder nor the file.
    const QString file = path("a.txt");
    put(file, "old", GetParam().fileMode);
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), GetParam().folderMode), 0);
    const int result = runInChild([&] { textfile::write(file, "new"); }, cannotCreate(file), true);
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0700);
    if (result == CannotDropPrivileges)
        GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(result, ThrewExpected);
    EXPECT_EQ(contentOf(file), QByteArray("old"));
    EXPECT_EQ(modeOf(file), GetParam().fileMode);
    EXPECT_EQ(entriesOf(m_dir.path()), QStringList{"a.txt"});
}

INSTANTIATE_TEST_SUITE_P(Permissions, TextFileUnprivilegedTest,
                         testing::Values(UnprivilegedCase{"folder_without_write_access", 0555, 0666},
                                         UnprivilegedCase{"read_only_file_in_open_folder", 0777, 0444}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
