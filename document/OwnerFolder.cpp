/*
 * Recurses up to a folder that exists, then makes the missing ones downwards.
 */
#include "document/OwnerFolder.h"

#include <QDir>
#include <QFileInfo>

bool makeOwnerFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    // exists() follows links, so a dangling one shows only through isSymLink().
    if (info.exists() || info.isSymLink())
        return false;
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath() && !makeOwnerFolder(parent))
        return false;
    // mkdir also fails where another process made the folder meanwhile; that counts as success.
    return QDir().mkdir(info.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
           || QFileInfo(path).isDir();
}
