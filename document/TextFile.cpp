#include "TextFile.h"

#include "UserError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace textfile {

namespace {

QString cannotCreate(const QString &path)
{
    return QStringLiteral("ファイル %1 を作成できません").arg(path);
}

const QString writeFailed = QStringLiteral("ストリームへの書き込みに失敗しました");

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Removes the temporary file unless the save went through.
class TemporaryFile {
public:
    explicit TemporaryFile(QByteArray pattern) : m_path(std::move(pattern)), m_fd(mkstemp(m_path.data())) {}
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_kept && m_fd != -1)
            ::unlink(m_path.constData());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    int fd() const { return m_fd; }
    const char *path() const { return m_path.constData(); }
    bool close()
    {
        const int fd = m_fd;
        m_fd = -2;
        return ::close(fd) == 0;
    }
    void keep() { m_kept = true; }

private:
    QByteArray m_path;
    int m_fd;
    bool m_kept = false;
};

// The file a save replaces: the path itself, or the file at the end of its symbolic links, even
// when that file is not made yet (the links then stay and point at the new file).
QString saveTarget(const QString &path)
{
    QFileInfo info(path);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    if (info.exists())
        return info.canonicalFilePath();
    for (int hops = 0; hops < 40 && info.isSymLink(); ++hops)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

} // namespace

FileBytes::FileBytes(const QString &path) : m_file(path)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("ファイル %1 は開けません").arg(path));
    if (const qint64 size = m_file.size(); size > 0) {
        if (const uchar *mapped = m_file.map(0, size)) {
            m_view = std::string_view(reinterpret_cast<const char *>(mapped), size_t(size));
            return;
        }
    }
    m_read = m_file.readAll();
    if (m_file.error() != QFileDevice::NoError)
        throw UserError(QStringLiteral("ファイル %1 は開けません").arg(path));
    m_view = std::string_view(m_read.constData(), size_t(m_read.size()));
}

void write(const QString &path, const QByteArray &bytes)
{
    const QString target = saveTarget(path);
    const QByteArray targetName = QFile::encodeName(target);

    mode_t mode = 0666;
    struct stat existing {};
    if (::stat(targetName.constData(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode) || ::access(targetName.constData(), W_OK) != 0)
            throw UserError(cannotCreate(path));
        mode = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        // A loop of links, a file used as a folder, a folder that may not be searched.
        throw UserError(cannotCreate(path));
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }

    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    // ".name.XXXXXX", the name cut short where it would make the whole longer than a name may be.
    const QByteArray name = QFile::encodeName(QFileInfo(target).fileName()).left(NAME_MAX - 8);
    TemporaryFile temporary(folder + "/." + name + ".XXXXXX");
    if (temporary.fd() < 0)
        throw UserError(cannotCreate(path));
    if (::fchmod(temporary.fd(), mode) != 0 || !writeAll(temporary.fd(), bytes.constData(), bytes.size())
        || ::fsync(temporary.fd()) != 0 || !temporary.close()
        || ::rename(temporary.path(), targetName.constData()) != 0)
        throw UserError(writeFailed);
    temporary.keep();

    // The rename itself reaches the disk with the folder.
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

} // namespace textfile
