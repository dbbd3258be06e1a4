#include "document/RecoveryCopy.h"

#include "document/FileDescriptor.h"
#include "document/FileError.h"
#include "document/HomeFolder.h"
#include "document/OwnerFolder.h"
#include "document/UserError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace recovery {

namespace {

const QString TextSuffix = QStringLiteral(".txt");
const QString NameSuffix = QStringLiteral(".name");
const QString EncodingSuffix = QStringLiteral(".encoding");
constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// File names may hold any UTF-16 code units (a name read from bytes that are no UTF-8 may keep
// stand-ins for them): they are kept as those units, little-endian, so every name comes back.
QByteArray encodeName(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size() * 2);
    for (const QChar c : name) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QString decodeName(const QByteArray &bytes)
{
    QString name;
    name.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        name.append(QChar(char16_t(uchar(bytes[i]) | uchar(bytes[i + 1]) << 8)));
    return name;
}

// How each encoding is named in a copy's .encoding file.
const std::pair<zelvar::Encoding, QByteArray> EncodingNames[] = {
    {zelvar::Encoding::ShiftJis, "Shift_JIS"},       {zelvar::Encoding::Utf8, "UTF-8"},
    {zelvar::Encoding::Utf8Bom, "UTF-8 BOM"},        {zelvar::Encoding::Utf16Le, "UTF-16LE"},
    {zelvar::Encoding::Utf16LeBom, "UTF-16LE BOM"},  {zelvar::Encoding::Utf16Be, "UTF-16BE"},
    {zelvar::Encoding::Utf16BeBom, "UTF-16BE BOM"},  {zelvar::Encoding::EucJp, "EUC-JP"},
    {zelvar::Encoding::Iso2022Jp, "ISO-2022-JP"}};

QByteArray encodingName(zelvar::Encoding encoding)
{
    for (const auto &[known, name] : EncodingNames) {
        if (known == encoding)
            return name;
    }
    return {};
}

std::optional<zelvar::Encoding> encodingNamed(const QByteArray &name)
{
    for (const auto &[known, knownName] : EncodingNames) {
        if (knownName == name)
            return known;
    }
    return std::nullopt;
}

[[noreturn]] void cannotWrite(const QString &path, int error)
{
    throw UserError(QStringLiteral("復元用のファイル %1 を作成できません%2").arg(path, writeErrorReason(error)));
}

// A file written whole beside the one it is to replace, and flushed to disk: nothing of it is
// seen under the file's name until it is renamed.
class PendingFile {
public:
    PendingFile(const QString &path, const QByteArray &bytes) : m_path(path)
    {
        const QFileInfo info(path);
        QByteArray name = QFile::encodeName(info.dir().filePath(u'.' + info.fileName() + QStringLiteral(".XXXXXX")));
        // Made for its owner only (mkstemp gives 0600).
        FileDescriptor file(::mkostemp(name.data(), O_CLOEXEC));
        if (!file.isOpen())
            cannotWrite(path, errno);
        m_temporary = name;
        // A full disk may show only at the flush or at the close: each is checked.
        if (!writeAll(file.get(), std::string_view(bytes.constData(), size_t(bytes.size()))) || ::fsync(file.get()) != 0
            || !file.close()) {
            const int error = errno;
            discard();
            cannotWrite(path, error);
        }
    }
    ~PendingFile() { discard(); }
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    void rename()
    {
        if (::rename(m_temporary.constData(), QFile::encodeName(m_path).constData()) != 0)
            cannotWrite(m_path, errno);
        m_temporary.clear();
    }

private:
    void discard()
    {
        if (!m_temporary.isEmpty())
            ::unlink(m_temporary.constData());
        m_temporary.clear();
    }

    QString m_path;
    QByteArray m_temporary;
};

// The file's bytes, or none when it cannot be read.
std::optional<QByteArray> readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The name a copy's .name file holds, where it is one this program gives a file: an absolute
// path to a file, with no NUL (the system would end the name there and write another file).
std::optional<QString> fileNameFrom(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    const QString name = decodeName(bytes);
    if (!name.startsWith(u'/') || name.endsWith(u'/') || name.contains(QChar(0)))
        return std::nullopt;
    return name;
}

// A process as /proc tells of it: whether it runs (one that has ended and waits to be reaped does
// not), and when it started, where that can be read.
struct Process {
    bool runs = false;
    std::optional<QDateTime> start;
};

Process processOf(qint64 pid)
{
    const std::optional<QByteArray> stat = readSmallFile(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat)
        return {QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)), std::nullopt};
    // The fields after the command's name, which may itself hold blanks and parentheses.
    const QList<QByteArray> fields = stat->mid(stat->lastIndexOf(')') + 2).split(' ');
    if (fields.value(0) == "Z" || fields.value(0) == "X")
        return {};
    qint64 bootSeconds = 0;
    for (const QByteArray &line : readSmallFile(QStringLiteral("/proc/stat")).value_or(QByteArray()).split('\n')) {
        if (line.startsWith("btime "))
            bootSeconds = line.mid(6).trimmed().toLongLong();
    }
    bool read = false;
    const qint64 ticks = fields.value(19).toLongLong(&read);
    if (!read || bootSeconds == 0)
        return {true, std::nullopt};
    const qint64 startMs = bootSeconds * 1000 + ticks * 1000 / ::sysconf(_SC_CLK_TCK);
    return {true, QDateTime::fromMSecsSinceEpoch(startMs, QTimeZone::utc())};
}

// Whether another run of the program, one that named the copy `id`, still runs: its process is
// there and started before the copy was named (a process that took its number later is another
// program).
bool heldByRunningProgram(const QString &id)
{
    const QStringList parts = id.split(u'-');
    if (parts.size() != 3)
        return false;
    bool numbered = false;
    const qint64 pid = parts[2].toLongLong(&numbered);
    QDateTime named = QDateTime::fromString(parts[0] + parts[1], QStringLiteral("yyyyMMddHHmmsszzz"));
    if (!numbered || pid <= 0 || pid == QCoreApplication::applicationPid() || !named.isValid())
        return false;
    named.setTimeZone(QTimeZone::utc());
    const Process process = processOf(pid);
    // The boot time has whole seconds only.
    return process.runs && (!process.start || *process.start <= named.addSecs(2));
}

// Removes the temporary files a run that ended midway through writing the copy `id` left.
void removeLeftovers(const QDir &dir, const QString &id)
{
    for (const QString &left : dir.entryList({u'.' + id + QStringLiteral(".*")}, QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(left));
}

// Removes what runs that have ended left of copies that are none: the temporary files of a write
// they did not finish, and a name or an encoding whose text never came (a kill between the renames
// of a first copy).
void removeLeftoversOfEndedRuns(const QDir &dir)
{
    static const QRegularExpression temporary(
        QStringLiteral("^\\.(\\d{8}-\\d{9}-\\d+)\\.(txt|name|encoding)\\.\\w{6}$"));
    static const QRegularExpression beside(QStringLiteral("^(\\d{8}-\\d{9}-\\d+)\\.(name|encoding)$"));
    for (const QString &file : dir.entryList(QDir::Files | QDir::Hidden)) {
        QRegularExpressionMatch match = temporary.match(file);
        if (!match.hasMatch()) {
            match = beside.match(file);
            if (!match.hasMatch() || QFileInfo::exists(dir.filePath(match.captured(1) + TextSuffix)))
                continue;
        }
        const QString id = match.captured(1);
        if (id.section(u'-', 2).toLongLong() != QCoreApplication::applicationPid() && !heldByRunningProgram(id))
            QFile::remove(dir.filePath(file));
    }
}

} // namespace

QString defaultFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state)) {
        const QString home = QFile::decodeName(homeFolder());
        if (home.isEmpty())
            return QString();
        state = home + QStringLiteral("/.local/state");
    }
    return state + QStringLiteral("/zelvar");
}

QString newId()
{
    // Each id of this run is later than the one before, even within one millisecond: several
    // windows keep their copies at the same moment when a signal ends the program.
    static qint64 lastMs = 0;
    lastMs = std::max(QDateTime::currentMSecsSinceEpoch(), lastMs + 1);
    return QDateTime::fromMSecsSinceEpoch(lastMs, QTimeZone::utc()).toString(QStringLiteral("yyyyMMdd-HHmmsszzz")) + u'-'
        + QString::number(QCoreApplication::applicationPid());
}

Copy write(const QString &folder, const QString &id, const QByteArray &text, const QString &fileName,
           zelvar::Encoding encoding)
{
    if (folder.isEmpty() || !makeOwnerFolder(folder))
        throw UserError(QStringLiteral("復元用のフォルダ %1 を作成できません").arg(folder));
    const QDir dir(folder);
    Copy copy{id, dir.filePath(id + TextSuffix), fileName, encoding, false, {}};
    const QString namePath = dir.filePath(id + NameSuffix);
    const QString encodingPath = dir.filePath(id + EncodingSuffix);
    const QByteArray name = encodeName(fileName);
    const QByteArray encodingBytes = encodingName(encoding);
    // Every file is whole on disk before any is renamed; the name and the encoding only where
    // they change, so that rewriting the text is one rename.
    std::vector<std::unique_ptr<PendingFile>> pending;
    if (readSmallFile(namePath) != name)
        pending.push_back(std::make_unique<PendingFile>(namePath, name));
    if (readSmallFile(encodingPath) != encodingBytes)
        pending.push_back(std::make_unique<PendingFile>(encodingPath, encodingBytes));
    pending.push_back(std::make_unique<PendingFile>(copy.textPath, text));
    // The earlier text does not stand beside another name or encoding: it goes first (the copy is
    // absent for the moment of the renames, never a mix of two).
    if (pending.size() > 1)
        QFile::remove(copy.textPath);
    try {
        for (const std::unique_ptr<PendingFile> &file : pending)
            file->rename();
    } catch (const UserError &) {
        // Without its text, what was renamed is no copy: it goes too.
        if (!QFileInfo(copy.textPath).isFile()) {
            QFile::remove(namePath);
            QFile::remove(encodingPath);
        }
        throw;
    }
    // The renames themselves reach the disk.
    const FileDescriptor folderFile(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFile.isOpen())
        ::fsync(folderFile.get());
    copy.written = QFileInfo(copy.textPath).lastModified();
    return copy;
}

std::vector<Copy> find(const QString &folder)
{
    const QDir dir(folder);
    removeLeftoversOfEndedRuns(dir);
    QStringList texts = dir.entryList({u'*' + TextSuffix}, QDir::Files, QDir::Name);
    std::reverse(texts.begin(), texts.end());
    std::vector<Copy> copies;
    for (const QString &text : texts) {
        Copy copy;
        copy.id = text.chopped(TextSuffix.size());
        if (heldByRunningProgram(copy.id))
            continue;
        copy.textPath = dir.filePath(text);
        copy.written = QFileInfo(copy.textPath).lastModified();
        // A copy whose name is lost or refused still holds the text: it is offered unnamed.
        const std::optional<QByteArray> nameBytes = readSmallFile(dir.filePath(copy.id + NameSuffix));
        const std::optional<QString> name = nameBytes ? fileNameFrom(*nameBytes) : std::nullopt;
        copy.fileName = name.value_or(QString());
        copy.nameRefused = !name;
        if (const std::optional<QByteArray> encoding = readSmallFile(dir.filePath(copy.id + EncodingSuffix)))
            copy.encoding = encodingNamed(*encoding);
        copies.push_back(copy);
    }
    return copies;
}

std::optional<Copy> claim(const Copy &copy, const QString &id)
{
    const QDir dir = QFileInfo(copy.textPath).dir();
    Copy claimed = copy;
    claimed.id = id;
    claimed.textPath = dir.filePath(id + TextSuffix);
    // Of two runs renaming the text, one succeeds: the copy is that one's, with its other files.
    if (::rename(QFile::encodeName(copy.textPath).constData(), QFile::encodeName(claimed.textPath).constData()) != 0)
        return std::nullopt;
    for (const QString &suffix : {NameSuffix, EncodingSuffix})
        ::rename(QFile::encodeName(dir.filePath(copy.id + suffix)).constData(),
                 QFile::encodeName(dir.filePath(id + suffix)).constData());
    removeLeftovers(dir, copy.id);
    return claimed;
}

void remove(const Copy &copy)
{
    // The text goes first: without it, what is left is no copy any more.
    if (!QFile::remove(copy.textPath) && QFileInfo::exists(copy.textPath))
        throw UserError(QStringLiteral("復元用のファイル %1 を削除できません").arg(copy.textPath));
    const QDir dir = QFileInfo(copy.textPath).dir();
    QFile::remove(dir.filePath(copy.id + NameSuffix));
    QFile::remove(dir.filePath(copy.id + EncodingSuffix));
    removeLeftovers(dir, copy.id);
}

} // namespace recovery
