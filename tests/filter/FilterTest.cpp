/*
 * Runs the zelvar-swap program as a child process and checks its exit code, its output, its
 * messages and the files it leaves behind. A test makes a temporary Folder, fills it through
 * put(), starts the program through run() and compares the returned Run and filesIn() with what is
 * expected. The _data functions supply the cases as table rows, and a Setting tells run() how to
 * arrange streams and rights. One test also drives the editor's window and takes its result as the
 * measure for the filter.
 */
#include "WindowHarness.h"

#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Files = QMap<QByteArray, QByteArray>;  // name (bytes) → content

constexpr uid_t nobody = 65534;

// How the filter is run: standard input from `input` through a pipe or from the file
// `standardInput`; standard output to a file that is read back, to `standardOutput`, or to a
// pipe that nobody reads (SIGPIPE ignored, as some shells leave it).
struct Setting {
    // Written to the pipe in one call before run() waits for the child, so it must fit into the
    // pipe's buffer.
    QByteArray input;
    QByteArray standardInput;
    // Empty means a file in run()'s own temporary folder, which comes back as Run::out. With
    // another target that file is not made, and out holds "<cannot open>".
    QByteArray standardOutput;
    bool outputPipeClosed = false;
    bool unprivileged = false;      // as the user 'nobody' when the test runs as root
    bool limitedFileSize = false;   // no file may grow past 4 KiB, as on a full disk
};

// exitCode stays -1 when a pipe or the fork failed or a signal ended the child. The tests expect
// 0, 1 or 2, so such a run fails them.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The content of a file named by bytes (Qt cannot name every file).
QByteArray readAll(const QByteArray &path)
{
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY);
    // A fixed text, so that a file that cannot be opened is not taken for an empty one in a
    // comparison.
    if (fd < 0)
        return "<cannot open>";
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

// Runs zelvar-swap in `folder` with arguments passed byte for byte (names need not be UTF-8).
Run run(const QByteArray &folder, const QList<QByteArray> &arguments, const Setting &setting = {})
{
    // Apart from the filter's folder, so that the captured streams do not show up in filesIn(). It
    // goes away when run() returns, after both files have been read.
    QTemporaryDir io;
    const QByteArray outPath = QFile::encodeName(io.filePath(QStringLiteral("out")));
    const QByteArray errPath = QFile::encodeName(io.filePath(QStringLiteral("err")));
    std::vector<char *> argv{const_cast<char *>(ZELVAR_SWAP)};
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);

    // Opened before the child drops its privileges, so that 'nobody' runs the filter even where
    // the build folder lies in a folder only its owner may enter.
    const int program = ::open(ZELVAR_SWAP, O_RDONLY | O_CLOEXEC);
    int input[2];
    int output[2];
    if (program < 0 || ::pipe(input) != 0 || ::pipe(output) != 0)
        return {};
    // The child arranges its streams and rights and then becomes the filter. It leaves through
    // _exit, so the test program's exit handlers do not run twice. Codes 120 to 122 tell a failed
    // preparation from the filter's own codes.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The streams are opened with the test's own rights. Descriptors stay usable after setuid,
        // so 'nobody' needs no access to the folder `io`.
        const int in = setting.standardInput.isEmpty() ? input[0] : ::open(setting.standardInput.constData(), O_RDONLY);
        const int out = setting.outputPipeClosed ? output[1]
                        : ::open((setting.standardOutput.isEmpty() ? outPath : setting.standardOutput).constData(),
                                 O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Names in the arguments are relative to `folder`. Although chdir comes before the rights
        // are dropped, 'nobody' still needs access to the folder to reach names in it, which is
        // why inPlaceIsAllOrNothing() hands it over.
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0
            || ::chdir(folder.constData()) != 0)
            _exit(120);
        ::close(input[1]);
        ::close(output[0]);
        // An ignored signal stays ignored across exec, and initTestCase() ignores SIGPIPE in the
        // parent, so the default is put back here. With the closed pipe, ignoring it makes the
        // write fail with EPIPE instead of killing the filter.
        std::signal(SIGPIPE, setting.outputPipeClosed ? SIG_IGN : SIG_DFL);
        // Groups first, user last: once the user id is dropped, the process may no longer change
        // its groups.
        if (setting.unprivileged && ::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            _exit(121);
        if (setting.limitedFileSize) {
            // A write beyond the limit raises SIGXFSZ, which would kill the filter. With the
            // signal ignored, the write fails with EFBIG and the filter has to report it.
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_IGN);
        }
        ::fexecve(program, argv.data(), environ);
        _exit(122);
    }
    ::close(program);
    ::close(input[0]);
    ::close(output[0]);
    ::close(output[1]);
    // The input is small: the pipe holds it all, whether the filter reads it or not.
    const bool written = ::write(input[1], setting.input.constData(), size_t(setting.input.size())) == setting.input.size();
    ::close(input[1]);
    // The parent's pipe ends must be closed before this wait: with input[1] open, a filter reading
    // the pipe would never see the end of its input, and with output[0] open, its output pipe
    // would still have a reader.
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || !written)
        return {};
    return {WEXITSTATUS(status), readAll(outPath), readAll(errPath)};
}

// The files of a folder and their contents, names as bytes.
Files filesIn(const QByteArray &folder)
{
    // A folder that cannot be opened gives an empty map. readAll() follows symbolic links, so a
    // link is listed with its target's content. The map sorts by name, which makes the order of
    // readdir() irrelevant.
    Files files;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                files.insert(name, readAll(folder + '/' + name));
        }
        ::closedir(dir);
    }
    return files;
}

bool put(const QByteArray &folder, const Files &files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const int fd = ::open((folder + '/' + it.key()).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool written = fd >= 0 && ::write(fd, it.value().constData(), size_t(it.value().size())) == it.value().size();
        if (fd < 0 || ::close(fd) != 0 || !written)
            return false;
    }
    return true;
}

// A folder that the filter runs in. Qt cannot remove names that are not UTF-8: it is emptied here.
class Folder {
public:
    // m_path is computed from m_dir, so m_dir has to be declared first: members are initialised in
    // the order of their declaration.
    Folder() : m_path(QFile::encodeName(m_dir.path())) {}
    ~Folder()
    {
        // This body runs before m_dir's destructor, which then finds an empty folder to remove.
        // unlink() takes away a symbolic link itself, not its target.
        for (const QByteArray &name : filesIn(m_path).keys())
            ::unlink((m_path + '/' + name).constData());
    }
    const QByteArray &path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

// Two formulas and both kinds of line break. In `swapped` the blanks around the equals sign are
// gone, the semicolon still ends its line, and the breaks and the line without an equals sign are
// untouched.
const QByteArray text = "abc = def;\nx=y\r\nnone\n";
const QByteArray swapped = "def=abc;\ny=x\r\nnone\n";
const QByteArray twoSwapped = "2個の式を置換しました。\n";
const QByteArray shiftJisName = "\x95\x5c.txt";         // 表.txt in Shift-JIS
const QByteArray lookAlikeName = "\xef\xbf\xbd\x5c.txt";  // what Qt would make of that name

} // namespace

Q_DECLARE_METATYPE(Files)
Q_DECLARE_METATYPE(Setting)

// zelvar-swap, run as a user runs it, against files in a temporary folder.
class FilterTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void filter_data();
    void filter();
    void inPlaceIsAllOrNothing_data();
    void inPlaceIsAllOrNothing();
    void inPlaceKeepsLinksAndOwner();
    void failedWritesAndReadsAreErrors_data();
    void failedWritesAndReadsAreErrors();
    void matchesTheEditorsSwap();
    void encodings_data();
    void encodings();
    void helpIsJapanese();
};

void FilterTest::initTestCase()
{
    // A filter that ends early must not end the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
}

// The rows show three exit codes: 0 when the text was handled, even if no formula could be
// swapped; 1 when it is blank or has no equals sign; 2 for bad options and files that cannot be
// opened. With 1 and 2, standard output stays empty and the files keep their content.
void FilterTest::filter_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<Files>("files");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<Files>("filesAfter");

    const Files in{{"in.c", text}};
    QTest::newRow("stdin") << QList<QByteArray>{} << Files{} << text << 0 << swapped << twoSwapped << Files{};
    QTest::newRow("dash names stdin") << QList<QByteArray>{"-"} << Files{} << text << 0 << swapped << twoSwapped << Files{};
    QTest::newRow("file") << QList<QByteArray>{"in.c"} << in << QByteArray() << 0 << swapped << twoSwapped << in;
    QTest::newRow("in place") << QList<QByteArray>{"-i", "in.c"} << in << QByteArray() << 0 << QByteArray() << twoSwapped
                              << Files{{"in.c", swapped}};
    // With two sources the results follow each other in the order of the arguments, and each count
    // is preceded by the name of its source.
    QTest::newRow("several files and stdin")
        << QList<QByteArray>{"in.c", "-"} << in << QByteArray("x=y") << 0 << swapped + "y=x"
        << QByteArray("in.c: 2個の式を置換しました。\n標準入力: 1個の式を置換しました。\n") << in;
    // One side is empty in both lines: there is an equals sign but nothing to exchange, so the
    // text passes through unchanged.
    QTest::newRow("nothing swappable") << QList<QByteArray>{} << Files{} << QByteArray("=x\ny=") << 0 << QByteArray("=x\ny=")
                                       << QByteArray("両辺を置換できた式は1つもありませんでした。\n") << Files{};
    QTest::newRow("blank") << QList<QByteArray>{"in.c"} << Files{{"in.c", " \t\r\n "}} << QByteArray() << 1 << QByteArray()
                           << QByteArray("処理の対象となるデータが存在しません。\n\n対象を入力するか、ファイルを読み込んで下さい。\n")
                           << Files{{"in.c", " \t\r\n "}};
    // The bytes 81 81 are the full-width equals sign in Shift-JIS, which does not count as the
    // half-width one the message asks for.
    QTest::newRow("no equals") << QList<QByteArray>{"-i", "in.c"} << Files{{"in.c", "a \x81\x81 b"}} << QByteArray() << 1
                               << QByteArray()
                               << QByteArray("両辺の置換を行うためには、半角イコール記号「=」がなければなりません。\n\n"
                                             "現在のデータには、半角イコール記号が1つもありません。\n")
                               << Files{{"in.c", "a \x81\x81 b"}};
    // The readable in.c comes first and still keeps its content despite -i: a name that fails
    // later stops the rewriting of the one before it.
    QTest::newRow("missing file") << QList<QByteArray>{"-i", "in.c", "missing.c"} << in << QByteArray() << 2 << QByteArray()
                                  << QByteArray("zelvar-swap: ファイル missing.c は開けません\n") << in;
    QTest::newRow("folder") << QList<QByteArray>{"."} << Files{} << QByteArray() << 2 << QByteArray()
                            << QByteArray("zelvar-swap: ファイル . は開けません\n") << Files{};
    QTest::newRow("double dash ends the options")
        << QList<QByteArray>{"-i", "--", "-i"} << Files{{"-i", "a=b"}} << QByteArray() << 0 << QByteArray()
        << QByteArray("1個の式を置換しました。\n") << Files{{"-i", "b=a"}};
    QTest::newRow("dash after double dash is stdin")
        << QList<QByteArray>{"--", "-"} << Files{} << text << 0 << swapped << twoSwapped << Files{};
    QTest::newRow("unknown option") << QList<QByteArray>{"-x", "in.c"} << in << QByteArray() << 2 << QByteArray()
                                    << QByteArray("zelvar-swap: 不明なオプションです: -x\n使い方: zelvar-swap") << in;
    QTest::newRow("stdin cannot be rewritten") << QList<QByteArray>{"-i", "-"} << Files{} << text << 2 << QByteArray()
                                               << QByteArray("zelvar-swap: -i では標準入力を書き換えられません。\n") << Files{};

    // File names are bytes: a Shift-JIS name is read and rewritten, and never the file whose
    // UTF-8 name would show the same.
    const Files shiftJis{{shiftJisName, "a=b"}, {lookAlikeName, "c=d"}};
    QTest::newRow("Shift-JIS name") << QList<QByteArray>{shiftJisName} << shiftJis << QByteArray() << 0 << QByteArray("b=a")
                                    << QByteArray("1個の式を置換しました。\n") << shiftJis;
    QTest::newRow("Shift-JIS name in place") << QList<QByteArray>{"-i", shiftJisName} << shiftJis << QByteArray() << 0
                                             << QByteArray() << QByteArray("1個の式を置換しました。\n")
                                             << Files{{shiftJisName, "b=a"}, {lookAlikeName, "c=d"}};
    // The bytes of the name have to come back unchanged in the message. The first file can be
    // read, yet its result is not printed, since the second name fails.
    QTest::newRow("Shift-JIS names in messages")
        << QList<QByteArray>{shiftJisName, "\x95\x5cmissing"} << shiftJis << QByteArray() << 2 << QByteArray()
        << QByteArray("zelvar-swap: ファイル \x95\x5cmissing は開けません\n") << shiftJis;
}

void FilterTest::filter()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(Files, files);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, message);
    QFETCH(Files, filesAfter);

    Folder folder;
    QVERIFY(put(folder.path(), files));
    Setting setting;
    setting.input = input;
    const Run result = run(folder.path(), arguments, setting);

    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.out, output);
    // A message that does not end a line is how the error output begins (the usage follows).
    if (message.endsWith('\n') || message.isEmpty())
        QCOMPARE(result.err, message);
    else
        QVERIFY2(result.err.startsWith(message), result.err.constData());
    // The whole folder is compared, so a temporary file left behind is noticed as well.
    QCOMPARE(filesIn(folder.path()), filesAfter);
}

void FilterTest::inPlaceIsAllOrNothing_data()
{
    QTest::addColumn<Setting>("setting");
    QTest::addColumn<QByteArray>("message");

    // Written in order: the first file's new content is complete when the second fails.
    Setting readOnly;
    readOnly.unprivileged = true;
    QTest::newRow("second file read-only")
        << readOnly
        << QByteArray("zelvar-swap: ファイル b.c を作成できません\nzelvar-swap: どのファイルも書き換えていません。\n");
    Setting fullDisk;
    fullDisk.limitedFileSize = true;
    QTest::newRow("no room for the second file")
        << fullDisk << QByteArray("zelvar-swap: b.c: ストリームへの書き込みに失敗しました\nzelvar-swap: どのファイルも書き換えていません。\n");
}

// Both failures concern the second file, so a filter that rewrote a.c straight away and left it so
// would be caught by the final comparison, which wants the old content of both.
void FilterTest::inPlaceIsAllOrNothing()
{
    QFETCH(Setting, setting);
    QFETCH(QByteArray, message);

    Folder folder;
    // a.c has 3 bytes and stays under the limit of 4096; b.c has 4000 + 3 + 4000 + 2 = 8005 and
    // exceeds it.
    const Files files{{"a.c", "a=b"}, {"b.c", QByteArray(4000, 'x') + "=y\n" + QByteArray(4000, 'z') + "=w"}};
    QVERIFY(put(folder.path(), files));
    if (setting.unprivileged) {
        // The folder and a.c are the unprivileged user's; b.c may only be read.
        if (::geteuid() == 0) {
            // QTemporaryDir makes the folder for its owner alone. Without the change of owner,
            // 'nobody' could not reach a.c, and the run would fail before b.c matters.
            QCOMPARE(::chown(folder.path().constData(), nobody, nobody), 0);
            QCOMPARE(::chown((folder.path() + "/a.c").constData(), nobody, nobody), 0);
        }
        QCOMPARE(::chmod((folder.path() + "/b.c").constData(), 0444), 0);
    }

    const Run result = run(folder.path(), {"-i", "a.c", "b.c"}, setting);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.err, message);
    QCOMPARE(filesIn(folder.path()), files);
}

// The filter is given the symbolic link and has to rewrite the file behind it. Had it renamed a
// new file into place, soft.c would have become an ordinary file or hard.c would still hold "a=b".
void FilterTest::inPlaceKeepsLinksAndOwner()
{
    Folder folder;
    QVERIFY(put(folder.path(), {{"a.c", "a=b"}}));
    const QByteArray file = folder.path() + "/a.c";
    QCOMPARE(::link(file.constData(), (folder.path() + "/hard.c").constData()), 0);
    QCOMPARE(::symlink("a.c", (folder.path() + "/soft.c").constData()), 0);
    QCOMPARE(::chmod(file.constData(), 0640), 0);
    const bool root = ::geteuid() == 0;
    // Only root may give a file away. The filter runs as root here, so a file created anew would
    // belong to root and fail the owner check below.
    if (root)
        QCOMPARE(::chown(file.constData(), nobody, nobody), 0);

    const Run result = run(folder.path(), {"-i", "soft.c"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(filesIn(folder.path()), (Files{{"a.c", "b=a"}, {"hard.c", "b=a"}, {"soft.c", "b=a"}}));
    struct stat status {};
    QCOMPARE(::lstat((folder.path() + "/soft.c").constData(), &status), 0);
    QVERIFY(S_ISLNK(status.st_mode));
    QCOMPARE(::stat(file.constData(), &status), 0);
    QCOMPARE(status.st_nlink, nlink_t(2));
    QCOMPARE(status.st_mode & 07777, mode_t(0640));
    if (root) {
        QCOMPARE(status.st_uid, nobody);
        QCOMPARE(status.st_gid, nobody);
    }
}

void FilterTest::failedWritesAndReadsAreErrors_data()
{
    QTest::addColumn<Setting>("setting");
    QTest::addColumn<QByteArray>("message");

    Setting full;
    full.input = text;
    // Writes to /dev/full fail with ENOSPC, the reason that the message gives in brackets.
    full.standardOutput = "/dev/full";
    QTest::newRow("output to a full disk")
        << full << QByteArray("zelvar-swap: 標準出力への書き込みに失敗しました（ディスクの空きが足りません）\n");
    Setting closedPipe;
    closedPipe.input = text;
    closedPipe.outputPipeClosed = true;
    QTest::newRow("output to a pipe nobody reads") << closedPipe << QByteArray("zelvar-swap: 標準出力への書き込みに失敗しました\n");
    Setting folderIn;
    // Opening "/" for reading works and reading it fails with EISDIR, so the filter meets the
    // error in its read.
    folderIn.standardInput = "/";
    QTest::newRow("input from a folder") << folderIn << QByteArray("zelvar-swap: 標準入力を読めません\n");
}

void FilterTest::failedWritesAndReadsAreErrors()
{
    QFETCH(Setting, setting);
    QFETCH(QByteArray, message);

    Folder folder;
    const Run result = run(folder.path(), {"-"}, setting);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.err, message);  // and no count of swapped lines
}

// Every kind of line and byte: the filter's output is what the editor saves after its swap.
void FilterTest::matchesTheEditorsSwap()
{
    QByteArray bytes;
    // A fixed seed gives the same bytes in each run, so a difference can be reproduced. The 32-bit
    // arithmetic wraps, as this kind of generator expects.
    quint32 seed = 20261215;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    // Single bytes such as 81 may join with the first byte of the next piece or stand alone, which
    // tests where characters are split.
    const char *pieces[] = {" = ", "=", ";", " ", "\t", "\r\n", "\n", "\r", "\x81", "\x92\x6c", "\x87\x90",
                            "\xfa\x4a", "\xb1", "\x80", "\xff", "a", "bc", ";;", "\x00"};
    for (int i = 0; i < 20000; ++i) {
        const char *piece = pieces[(next() >> 8) % std::size(pieces)];
        // strlen() gives 0 for the zero byte, which is therefore appended as one byte.
        bytes.append(piece, *piece ? qsizetype(strlen(piece)) : 1);
    }
    bytes.append("\r\nabc = def;");

    Folder folder;
    QVERIFY(put(folder.path(), {{"mixed.txt", bytes}}));

    WindowHarness window;
    window.show();
    window.edit()->Lines()->LoadFromFile(QFile::decodeName(folder.path() + "/mixed.txt"));
    window.parts.ActionZelvar->trigger();
    // The box holds the editor's report; its text plus a line break must be the filter's message.
    QCOMPARE(window.boxes.size(), 1);

    const Run result = run(folder.path(), {"mixed.txt"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(QString::fromUtf8(result.err), window.boxes.constFirst().text + u'\n');
    QCOMPARE(result.out, window.edit()->Text());
}

// Rows for the same fixture differ in the --encoding option, which decides where characters end
// and so whether a semicolon belongs to one side of a formula or closes it.
void FilterTest::encodings_data()
{
    QTest::addColumn<QByteArray>("fixture");
    QTest::addColumn<QList<QByteArray>>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");  // for -i, the file after
    QTest::addColumn<QByteArray>("message");

    const QByteArray one = "1個の式を置換しました。\n";
    const QByteArray two = "2個の式を置換しました。\n";
    const QByteArray sjisSwapped = "\x82\x9f=x;\r\n\x92\x6c=\x8d\x87\x8c\x76;\r\n";           // ぁ=x; 値=合計;
    const QByteArray utf8Swapped = "\xe3\x81\x81=x;\n\xe5\x80\xa4=\xe5\x90\x88\xe8\xa8\x88;\n// \xf0\x9f\x98\x80\n";
    QTest::newRow("Shift-JIS, auto") << QByteArray("sjis.txt") << QList<QByteArray>{} << 0 << sjisSwapped << two;
    QTest::newRow("UTF-8, auto") << QByteArray("utf8.txt") << QList<QByteArray>{"--encoding", "auto"} << 0 << utf8Swapped
                                 << two;
    QTest::newRow("UTF-8, utf-8") << QByteArray("utf8.txt") << QList<QByteArray>{"--encoding=utf-8"} << 0 << utf8Swapped
                                  << two;
    // Read as Shift-JIS, the last bytes of ぁ; (81 81 3B) end in a double-byte character.
    QTest::newRow("UTF-8, shift-jis")
        << QByteArray("utf8.txt") << QList<QByteArray>{"--encoding", "shift-jis"} << 0
        << QByteArray("\xe3\x81\x81;=x\n\xe5\x80\xa4=\xe5\x90\x88\xe8\xa8\x88;\n// \xf0\x9f\x98\x80\n") << two;
    QTest::newRow("UTF-8 with a mark, auto") << QByteArray("utf8-bom.txt") << QList<QByteArray>{} << 0
                                             << QByteArray("\xef\xbb\xbf\xe3\x81\x81=x;\r\n") << one;
    QTest::newRow("UTF-8 with a mark, in place")
        << QByteArray("utf8-bom.txt") << QList<QByteArray>{"-i", "--encoding=utf-8"} << 0
        << QByteArray("\xef\xbb\xbf\xe3\x81\x81=x;\r\n") << one;
    // The stray byte makes the file Shift-JIS unless told otherwise.
    QTest::newRow("UTF-8 with a stray byte, auto") << QByteArray("utf8-stray-byte.txt") << QList<QByteArray>{} << 0
                                                   << QByteArray("\xe3\x81\x81;=x\n\xff\n") << one;
    QTest::newRow("UTF-8 with a stray byte, utf-8")
        << QByteArray("utf8-stray-byte.txt") << QList<QByteArray>{"--encoding", "utf-8"} << 0
        << QByteArray("\xe3\x81\x81=x;\n\xff\n") << one;
    QTest::newRow("unknown encoding")
        << QByteArray("sjis.txt") << QList<QByteArray>{"--encoding", "jis"} << 2 << QByteArray()
        << QByteArray("zelvar-swap: 文字コードは auto、shift-jis、utf-8、utf-16le、utf-16be、euc-jp、iso-2022-jp のいずれかを指定して下さい: jis\n");
    QTest::newRow("encoding missing") << QByteArray("sjis.txt") << QList<QByteArray>{"--encoding"} << 2 << QByteArray()
                                      << QByteArray("zelvar-swap: 文字コードは auto、shift-jis、utf-8、utf-16le、utf-16be、euc-jp、iso-2022-jp のいずれかを指定して下さい: \n");
}

void FilterTest::encodings()
{
    QFETCH(QByteArray, fixture);
    QFETCH(QList<QByteArray>, options);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, message);

    Folder folder;
    // A copy, so that the rows with -i do not rewrite the fixture itself.
    QVERIFY(QFile::copy(QStringLiteral(ZELVAR_FIXTURES "/") + QString::fromUtf8(fixture),
                        QFile::decodeName(folder.path() + '/' + fixture)));
    const bool inPlace = options.contains("-i");
    // An option without its value takes no file name for it.
    const Run result = run(folder.path(), options.endsWith("--encoding") ? options : options + QList<QByteArray>{fixture});

    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.err, message);
    QCOMPARE(inPlace ? readAll(folder.path() + '/' + fixture) : result.out, output);
}

void FilterTest::helpIsJapanese()
{
    Folder folder;
    // Help that was asked for goes to standard output; after an unknown option the usage goes to
    // the error output.
    const Run result = run(folder.path(), {"--help"});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(QString::fromUtf8(result.out).startsWith(QStringLiteral("使い方: zelvar-swap")));
}

QTEST_MAIN(FilterTest)
#include "FilterTest.moc"
