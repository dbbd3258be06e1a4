#include "document/TextFile.h"

#include "document/FileReading.h"
#include "document/FileReplacement.h"
#include "document/UserError.h"

#include <QFile>

#include <dirent.h>

namespace textfile {

namespace {

const QString notUtf8 = QStringLiteral("（ファイル名に UTF-8 として読めないバイトがあります）");

// Whether a folder holds an entry that Qt shows as `name` but whose bytes are others: bytes that
// are not UTF-8, which Qt shows as U+FFFD.
bool holdsLookAlike(const QString &folder, const QString &name)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    const QByteArray bytes = QFile::encodeName(name);
    bool found = false;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name != bytes && QFile::decodeName(entry->d_name) == name) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// A name with U+FFFD is refused where a folder on its way holds an entry of other bytes shown
// the same: the user may have picked that one, and its name turned back into bytes would be
// another file's (or none). Names whose bytes are U+FFFD's own are used as any other.
QByteArray fileSystemName(const QString &path, const QString &refusal)
{
    if (path.contains(QChar::ReplacementCharacter)) {
        QString folder = path.startsWith(u'/') ? QStringLiteral("/") : QStringLiteral(".");
        for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
            if (part.contains(QChar::ReplacementCharacter) && holdsLookAlike(folder, part))
                throw UserError(refusal.arg(path) + notUtf8);
            folder += u'/' + part;
        }
    }
    return QFile::encodeName(path);
}

} // namespace

FileBytes::FileBytes(const QString &path)
{
    struct stat opened {};
    m_bytes = readFile(fileSystemName(path, QStringLiteral("ファイル %1 は開けません")), Accept::RegularFiles, &opened);
    m_stamp = FileStamp::of(opened);
}

FileStamp write(const QString &path, const QByteArray &bytes)
{
    FileReplacement replacement(fileSystemName(path, QStringLiteral("ファイル %1 を作成できません")), bytes);
    replacement.commit();
    return FileStamp::of(replacement.written());
}

} // namespace textfile
