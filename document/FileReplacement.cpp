#include "document/FileReplacement.h"

#include "document/ExtendedAttributes.h"
#include "document/FileError.h"
#include "document/HomeFolder.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QString cannotCreate = QStringLiteral("ファイル %1 を作成できません");
const QString noBackup = QStringLiteral("ファイル %1 を作成できません（元の内容のバックアップを作成できません）");
const QString writeFailed = QStringLiteral("ストリームへの書き込みに失敗しました");
const QString restoreFailed =
    QStringLiteral("ファイル %1 への書き込みに失敗し、元の内容にも戻せませんでした。元の内容は %2 に残してあります");

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// The file a path names at the end of its symbolic links, even one not made yet (the links then
// stay and point at the new file). Folders on the way are left to the system.
QByteArray followLinks(const QByteArray &path)
{
    QByteArray current = path;
    for (int hops = 0;; ++hops) {
        struct stat status {};
        if (::lstat(current.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return current;
        if (hops == 40)  // as many as the system follows
            throw FileError(cannotCreate, {path});
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(current.constData(), link.data(), size_t(link.size()));
        if (length < 0 || length == link.size())
            throw FileError(cannotCreate, {path});
        link.truncate(length);
        current = link.startsWith('/') ? link : folderOf(current) + '/' + link;
    }
}

// Makes a file "<folder>/<prefix><name>.XXXXXX<suffix>" that was not there before, its name cut
// short where the whole would be longer than a name may be. The descriptor, or -1 (errno set).
int createUnique(const QByteArray &folder, const char *prefix, const QByteArray &name, const char *suffix, int flags,
                 mode_t mode, QByteArray &path)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const qsizetype room = NAME_MAX - qsizetype(std::strlen(prefix) + 7 + std::strlen(suffix));
    const QByteArray stem = folder + '/' + prefix + name.left(room) + '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = stem;
        for (int i = 0; i < 6; ++i)
            path += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        path += suffix;
        const int fd = ::open(path.constData(), flags | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            if (fd < 0)
                path.clear();
            return fd;
        }
    }
    path.clear();
    return -1;
}

// The user's cache folder for this program, $XDG_CACHE_HOME/zelvar (by default
// ~/.cache/zelvar), made when missing; empty when there is none.
QByteArray cacheFolder()
{
    QByteArray base = qgetenv("XDG_CACHE_HOME");
    if (!base.startsWith('/')) {
        const QByteArray home = homeFolder();
        if (home.isEmpty())
            return {};
        base = home + "/.cache";
    }
    ::mkdir(base.constData(), 0700);
    const QByteArray folder = base + "/zelvar";
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return folder;
}

// Copies all of one file over the start of another; the number of bytes, or -1 (errno set).
qint64 copyAll(int from, int to)
{
    if (::lseek(from, 0, SEEK_SET) != 0 || ::lseek(to, 0, SEEK_SET) != 0)
        return -1;
    std::vector<char> buffer(1 << 20);
    qint64 copied = 0;
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got == 0)
            return copied;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (!writeAll(to, std::string_view(buffer.data(), size_t(got))))
            return -1;
        copied += got;
    }
}

// A new or renamed name reaches the disk with its folder.
void syncFolder(const QByteArray &folder)
{
    FileDescriptor handle(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.isOpen())
        ::fsync(handle.get());
}

} // namespace

FileReplacement::FileReplacement(const QByteArray &path, const QByteArray &bytes)
    : m_path(path), m_target(followLinks(path))
{
    // Opening for writing asks the system itself whether the file may be written.
    FileDescriptor target(::open(m_target.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!target.isOpen()) {
        if (errno != ENOENT)
            throw FileError(cannotCreate, {m_path});
        prepareRename(bytes, 0666);
        return;
    }
    struct stat old {};
    if (::fstat(target.get(), &old) != 0 || !S_ISREG(old.st_mode))
        throw FileError(cannotCreate, {m_path});
    if (old.st_nlink == 1 && tryPrepareRename(bytes, target.get(), old))
        return;
    m_inPlace = std::move(target);
    m_bytes = bytes;
    makeBackup();
}

FileReplacement::MadeFile::~MadeFile()
{
    remove();
}

void FileReplacement::MadeFile::remove()
{
    if (isMade())
        ::unlink(letGo().constData());
}

void FileReplacement::prepareRename(const QByteArray &bytes, mode_t mode)
{
    // The umask applies to `mode` by itself, as for any file a program makes.
    FileDescriptor file(createUnique(folderOf(m_target), ".", nameOf(m_target), "", O_WRONLY, mode, m_temporary.path()));
    if (!file.isOpen())
        throw FileError(cannotCreate, {m_path});
    writeTemporary(file, bytes);
}

bool FileReplacement::tryPrepareRename(const QByteArray &bytes, int oldFile, const struct stat &old)
{
    FileDescriptor file(
        createUnique(folderOf(m_target), ".", nameOf(m_target), "", O_WRONLY, old.st_mode & 0777, m_temporary.path()));
    if (!file.isOpen())
        return false;  // a folder that may not be written
    // The new file takes the old one's owner and group where the user may give them (root, or a
    // group of the user's own), then its exact permission bits, which a change of owner clears,
    // and last its extended attributes: an ACL lost would leave the group the mask's permissions.
    struct stat made {};
    const bool keepsAll = ::fstat(file.get(), &made) == 0
                          && ((made.st_uid == old.st_uid && made.st_gid == old.st_gid)
                              || ::fchown(file.get(), old.st_uid, old.st_gid) == 0)
                          && ::fchmod(file.get(), old.st_mode & 07777) == 0
                          && copyExtendedAttributes(oldFile, file.get());
    if (!keepsAll) {
        m_temporary.remove();
        return false;
    }
    writeTemporary(file, bytes);
    return true;
}

void FileReplacement::writeTemporary(FileDescriptor &file, const QByteArray &bytes)
{
    if (!writeAll(file.get(), std::string_view(bytes.constData(), size_t(bytes.size()))) || ::fsync(file.get()) != 0
        || ::fstat(file.get(), &m_written) != 0 || !file.close())
        failWriting(errno);
}

void FileReplacement::makeBackup()
{
    FileDescriptor old(::open(m_target.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!old.isOpen())
        throw FileError(noBackup, {m_path});
    // The cache folder, when the backup cannot be made beside the file or not written whole there:
    // a nearly full disk may still hold new content written over the old.
    int writeError = 0;
    if (tryBackup(old.get(), folderOf(m_target), ".", writeError))
        return;
    if (const QByteArray cache = cacheFolder(); !cache.isEmpty() && tryBackup(old.get(), cache, "", writeError))
        return;
    if (writeError != 0)
        failWriting(writeError);
    throw FileError(noBackup, {m_path});
}

bool FileReplacement::tryBackup(int old, const QByteArray &folder, const char *prefix, int &writeError)
{
    m_backupFile = FileDescriptor(createUnique(folder, prefix, nameOf(m_target), "~", O_RDWR, 0600, m_backup.path()));
    if (!m_backupFile.isOpen())
        return false;
    if (copyAll(old, m_backupFile.get()) < 0 || ::fsync(m_backupFile.get()) != 0) {
        writeError = errno;
        m_backupFile = FileDescriptor();
        m_backup.remove();
        return false;
    }
    syncFolder(folder);
    return true;
}

void FileReplacement::commit()
{
    if (m_temporary.isMade()) {
        if (::rename(m_temporary.path().constData(), m_target.constData()) != 0)
            failWriting(errno);
        m_temporary.letGo();
        syncFolder(folderOf(m_target));
        return;
    }

    // The new content goes over the old from the start and the file is cut to its length only
    // then: the blocks of the old content stay the file's, so putting it back needs no more space.
    const int target = m_inPlace.get();
    const std::string_view bytes(m_bytes.constData(), size_t(m_bytes.size()));
    if (::lseek(target, 0, SEEK_SET) == 0 && writeAll(target, bytes) && ::ftruncate(target, m_bytes.size()) == 0
        && ::fsync(target) == 0 && ::fstat(target, &m_written) == 0) {
        m_backup.remove();
        return;
    }
    const int error = errno;
    const qint64 restored = copyAll(m_backupFile.get(), target);
    if (restored >= 0 && ::ftruncate(target, restored) == 0 && ::fsync(target) == 0)
        failWriting(error);
    // The backup is all that is left of the old content: it stays where it is.
    throw FileError(restoreFailed, {m_path, m_backup.letGo()});
}

void FileReplacement::failWriting(int error) const
{
    throw FileError(writeFailed + writeErrorReason(error), {m_path});
}
