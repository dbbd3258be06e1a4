#include "document/Settings.h"

#include "document/HomeFolder.h"
#include "document/OwnerFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

// The keys, each named once.
const QString windowSizeKey = QStringLiteral("window/size");
const QString maximizedKey = QStringLiteral("window/maximized");
const QString recentFilesKey = QStringLiteral("recent/files");
const QString findTextKey = QStringLiteral("find/text");
const QString findWholeWordKey = QStringLiteral("find/wholeWord");
const QString findMatchCaseKey = QStringLiteral("find/matchCase");
const QString lineNumbersKey = QStringLiteral("view/lineNumbers");
const QString wrapKey = QStringLiteral("view/wrap");
const QString zoomKey = QStringLiteral("view/zoom");
const QString replaceWhatKey = QStringLiteral("replace/what");
const QString replaceWithKey = QStringLiteral("replace/with");

// A settings file is a few hundred bytes. A larger file is no settings file of this program,
// and reading it at every start would only make the start slow.
constexpr qint64 largestFile = 1 << 20;
// More is no text anybody typed into a box.
constexpr qsizetype longestText = 4096;
constexpr qsizetype longestHistory = 100;

// Only a regular file is read or written over: QSettings would wait for ever on a FIFO in its
// place, and a device is no settings file.
bool usable(const QString &file, bool mayBeMissing)
{
    const QFileInfo info(file);
    if (!info.exists())
        return mayBeMissing && !info.isSymLink();
    return info.isFile() && info.size() <= largestFile;
}

// Written as "true" or "false"; anything else a hand put there is false.
bool flag(const QVariant &value)
{
    return value.toString() == QLatin1String("true");
}

// The recent files and searches are the user's business: the file, as the folders made for it,
// is for the owner only.
constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

// A list's texts, each once, without the empty ones and those too long.
QStringList texts(const QVariant &value)
{
    QStringList list;
    for (const QString &text : value.toStringList()) {
        if (!text.isEmpty() && text.size() <= longestText && list.size() < longestHistory && !list.contains(text))
            list.append(text);
    }
    return list;
}

} // namespace

std::optional<Settings> Settings::read(const QString &file)
{
    if (file.isEmpty() || !usable(file, false))
        return std::nullopt;
    const QSettings stored(file, QSettings::IniFormat);
    if (stored.status() != QSettings::NoError)
        return std::nullopt;
    Settings settings;
    const QSize size = stored.value(windowSizeKey).toSize();
    if (size.width() > 0 && size.height() > 0)
        settings.windowSize = size;
    settings.maximized = flag(stored.value(maximizedKey));
    // Newest first: an earlier mention of a path is the newer one.
    // Paths stay as they were written: "link/.." is not the folder the path names without it.
    for (const QString &path : texts(stored.value(recentFilesKey))) {
        if (QDir::isAbsolutePath(path) && settings.recentFiles.size() < recentLimit)
            settings.recentFiles.append(path);
    }
    settings.findText = stored.value(findTextKey).toString().left(longestText);
    settings.findWholeWord = flag(stored.value(findWholeWordKey));
    settings.findMatchCase = flag(stored.value(findMatchCaseKey));
    settings.lineNumbers = flag(stored.value(lineNumbersKey));
    settings.wrap = flag(stored.value(wrapKey));
    settings.zoom = stored.value(zoomKey).toInt();
    settings.replaceWhat = stored.value(replaceWhatKey).toString().left(longestText);
    settings.replaceWith = stored.value(replaceWithKey).toString().left(longestText);
    return settings;
}

Settings Settings::load(const QString &file)
{
    return read(file).value_or(Settings());
}

bool Settings::save(const QString &file) const
{
    if (file.isEmpty() || !usable(file, true))
        return false;
    if (!makeOwnerFolder(QFileInfo(file).absolutePath()))
        return false;
    QSettings stored(file, QSettings::IniFormat);
    if (windowSize.isValid())
        stored.setValue(windowSizeKey, windowSize);
    else
        stored.remove(windowSizeKey);
    stored.setValue(maximizedKey, maximized);
    stored.setValue(recentFilesKey, recentFiles);
    stored.setValue(findTextKey, findText);
    stored.setValue(findWholeWordKey, findWholeWord);
    stored.setValue(findMatchCaseKey, findMatchCase);
    stored.setValue(lineNumbersKey, lineNumbers);
    stored.setValue(wrapKey, wrap);
    stored.setValue(zoomKey, zoom);
    stored.setValue(replaceWhatKey, replaceWhat);
    stored.setValue(replaceWithKey, replaceWith);
    stored.sync();
    // A file that was no INI file is written over all the same, with a FormatError for its read.
    return stored.status() != QSettings::AccessError && QFile::setPermissions(file, ownerOnly);
}

QString defaultSettingsFile()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(config)) {
        const QString home = QFile::decodeName(homeFolder());
        if (home.isEmpty())
            return QString();
        config = home + QStringLiteral("/.config");
    }
    return config + QStringLiteral("/zelvar/zelvar.conf");
}

void addRecentFile(QStringList &list, const QString &path)
{
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > Settings::recentLimit)
        list.removeLast();
}
