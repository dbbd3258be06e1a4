#include "RecoveryCopy.h"

#include "UserError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace recovery {

namespace {

const QString TextSuffix = QStringLiteral(".txt");
const QString NameSuffix = QStringLiteral(".name");
constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// Makes the folder and those above it that are missing, each for its owner only.
bool makeFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    if (info.exists() || info.isSymLink())
        return false;
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath() && !makeFolder(parent))
        return false;
    return QDir().mkdir(info.absoluteFilePath(), OwnerOnly | QFile::ExeOwner) || QFileInfo(path).isDir();
}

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

void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(OwnerOnly) || file.write(bytes) != bytes.size()
        || !file.commit())
        throw UserError(QStringLiteral("復元用のファイル %1 を作成できません").arg(path));
}

} // namespace

QString defaultFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/zelvar");
}

QString newId()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")) + u'-'
        + QString::number(QCoreApplication::applicationPid());
}

Copy write(const QString &folder, const QString &id, const QByteArray &text, const QString &fileName)
{
    if (!makeFolder(folder))
        throw UserError(QStringLiteral("復元用のフォルダ %1 を作成できません").arg(folder));
    const QDir dir(folder);
    Copy copy{id, dir.filePath(id + TextSuffix), fileName};
    writeFile(dir.filePath(id + NameSuffix), encodeName(fileName));
    writeFile(copy.textPath, text);
    return copy;
}

std::vector<Copy> find(const QString &folder)
{
    const QDir dir(folder);
    QStringList texts = dir.entryList({u'*' + TextSuffix}, QDir::Files | QDir::Hidden, QDir::Name);
    std::reverse(texts.begin(), texts.end());
    std::vector<Copy> copies;
    for (const QString &text : texts) {
        Copy copy;
        copy.id = text.chopped(TextSuffix.size());
        copy.textPath = dir.filePath(text);
        // A copy whose name is lost still holds the text: it is offered as a new document.
        QFile name(dir.filePath(copy.id + NameSuffix));
        if (name.open(QIODevice::ReadOnly))
            copy.fileName = decodeName(name.readAll());
        copies.push_back(copy);
    }
    return copies;
}

void remove(const Copy &copy)
{
    // The text goes first: without it, what is left is no copy any more.
    if (!QFile::remove(copy.textPath) && QFileInfo::exists(copy.textPath))
        throw UserError(QStringLiteral("復元用のファイル %1 を削除できません").arg(copy.textPath));
    QFile::remove(QFileInfo(copy.textPath).dir().filePath(copy.id + NameSuffix));
}

} // namespace recovery
