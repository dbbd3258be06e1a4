/*
 * Turns a file's status into a comparable stamp, and two stamps into what became of the file
 * between them.
 */
#include "document/FileStamp.h"

#include <QFile>

FileStamp FileStamp::of(const struct stat &status)
{
    return {true, S_ISREG(status.st_mode), status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

FileStamp FileStamp::ofPath(const QString &path)
{
    struct stat status {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return of(status);
}

DiskChange diskChange(const FileStamp &seen, const FileStamp &now)
{
    // Tested before equality: a file missing both times has equal stamps, yet counts as Gone.
    if (!now.exists)
        return DiskChange::Gone;
    return now == seen ? DiskChange::None : DiskChange::Changed;
}
