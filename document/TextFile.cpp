#include "TextFile.h"

#include "FileReading.h"
#include "FileReplacement.h"
#include "UserError.h"

#include <QFile>

namespace textfile {

namespace {

const QString notUtf8 = QStringLiteral("（ファイル名に UTF-8 として読めないバイトがあります）");

QByteArray fileSystemName(const QString &path, const QString &refusal)
{
    if (path.contains(QChar::ReplacementCharacter))
        throw UserError(refusal.arg(path) + notUtf8);
    return QFile::encodeName(path);
}

} // namespace

FileBytes::FileBytes(const QString &path)
    : m_bytes(readFile(fileSystemName(path, QStringLiteral("ファイル %1 は開けません")), Accept::RegularFiles))
{
}

void write(const QString &path, const QByteArray &bytes)
{
    FileReplacement replacement(fileSystemName(path, QStringLiteral("ファイル %1 を作成できません")), bytes);
    replacement.commit();
}

} // namespace textfile
