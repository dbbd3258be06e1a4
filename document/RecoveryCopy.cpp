#include "document/RecoveryCopy.h"

#include "document/HomeFolder.h"
#include "document/UserError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>

namespace recovery {

namespace {

const QString TextSuffix = QStringLiteral(".txt");
const QString NameSuffix = QStringLiteral(".name");
const QString EncodingSuffix = QStringLiteral(".encoding");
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
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")) + u'-'
        + QString::number(QCoreApplication::applicationPid());
}

Copy write(const QString &folder, const QString &id, const QByteArray &text, const QString &fileName,
           zelvar::Encoding encoding)
{
    if (folder.isEmpty() || !makeFolder(folder))
        throw UserError(QStringLiteral("復元用のフォルダ %1 を作成できません").arg(folder));
    const QDir dir(folder);
    Copy copy{id, dir.filePath(id + TextSuffix), fileName, encoding};
    const QString namePath = dir.filePath(id + NameSuffix);
    const QString encodingPath = dir.filePath(id + EncodingSuffix);
    // An earlier copy of this id stays whole when this one fails; a new one leaves nothing.
    const bool earlier = QFileInfo(copy.textPath).isFile();
    try {
        writeFile(namePath, encodeName(fileName));
        writeFile(encodingPath, encodingName(encoding));
        writeFile(copy.textPath, text);
    } catch (const UserError &) {
        if (!earlier) {
            QFile::remove(namePath);
            QFile::remove(encodingPath);
        }
        throw;
    }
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
        QFile encoding(dir.filePath(copy.id + EncodingSuffix));
        if (encoding.open(QIODevice::ReadOnly))
            copy.encoding = encodingNamed(encoding.readAll());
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
}

} // namespace recovery
