// The recent files' menu and what the window remembers between runs.

#include "app/MainUnit.h"

#include "app/FindDialog.h"
#include "app/ReplaceDialog.h"
#include "app/WindowTexts.h"
#include "document/HomeFolder.h"
#include "document/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <optional>

namespace {

// A recent file's menu item: its access key (1 to 9, then 0), its name and, after it, its folder
// with the home folder as "~", both cut short in the middle when they are long. The menu takes
// "&" for an access key and a tab for the start of a key's name; a line break would make the item
// two lines.
QString recentItemText(int index, const QString &path)
{
    const auto shortened = [](QString text, qsizetype longest) {
        for (QChar &c : text) {
            if (c.category() == QChar::Other_Control)
                c = u' ';
        }
        if (text.size() > longest)
            text = text.left(longest / 2) + u'…' + text.right(longest - longest / 2 - 1);
        return text.replace(u'&', QStringLiteral("&&"));
    };
    QString folder = path.left(std::max<qsizetype>(path.lastIndexOf(u'/'), 1));
    const QString home = QFile::decodeName(homeFolder());
    if (!home.isEmpty() && home != QStringLiteral("/")
        && (folder == home || folder.startsWith(home + u'/')))
        folder = u'~' + folder.mid(home.size());
    return QStringLiteral("&%1 %2  (%3)").arg((index + 1) % 10).arg(shortened(fileNamePart(path), 60), shortened(folder, 50));
}

} // namespace

void TMainForm::RestoreSettings()
{
    const Settings settings = Settings::load(SettingsFile);
    RecentFiles = settings.recentFiles;
    FindDialogBox->setSearch(settings.findText, settings.findWholeWord, settings.findMatchCase);
    // A size from a larger screen, or a hand's, still fits this one.
    if (settings.windowSize.isValid())
        resize(settings.windowSize.boundedTo(screen()->availableGeometry().size()).expandedTo(minimumSizeHint()));
    if (settings.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    setLineNumbersShown(settings.lineNumbers);
    setWrapped(settings.wrap);
    setZoom(settings.zoom);
    ReplaceDialogBox->setTexts(settings.replaceWhat, settings.replaceWith);
}

void TMainForm::StoreSettings()
{
    // The recent files as another window may have left them since, or as this one knows them
    // where the file cannot be read.
    ReadRecentFiles();
    Settings settings = Settings::load(SettingsFile);
    settings.recentFiles = RecentFiles;
    const QSize normalSize = isMaximized() ? normalGeometry().size() : size();
    if (normalSize.isValid())
        settings.windowSize = normalSize;
    settings.maximized = isMaximized();
    settings.findText = FindDialogBox->findWhat();
    settings.findWholeWord = FindDialogBox->wholeWord();
    settings.findMatchCase = FindDialogBox->matchCase();
    settings.lineNumbers = lineNumbersShown();
    settings.wrap = wrapped();
    settings.zoom = zoom();
    settings.replaceWhat = ReplaceDialogBox->request().what;
    settings.replaceWith = ReplaceDialogBox->request().with;
    // The window is going: a failure has nobody left to tell.
    settings.save(SettingsFile);
}

void TMainForm::ReadRecentFiles()
{
    if (const std::optional<Settings> stored = Settings::read(SettingsFile))
        RecentFiles = stored->recentFiles;
}

QString TMainForm::RememberRecentFile(const QString &path)
{
    ReadRecentFiles();
    // The path as it was opened: "link/.." is not the folder the path names without it.
    addRecentFile(RecentFiles, QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path);
    return StoreRecentFiles() ? QString() : QStringLiteral("（最近使ったファイルの一覧は保存できませんでした）");
}

void TMainForm::ForgetRecentFile(const QString &path)
{
    ReadRecentFiles();
    RecentFiles.removeAll(path);
    if (!StoreRecentFiles())
        StatusPanels[0]->setText(QStringLiteral("最近使ったファイルの一覧を保存できませんでした。"));
}

bool TMainForm::StoreRecentFiles()
{
    if (SettingsFile.isEmpty())
        return true;
    Settings settings = Settings::load(SettingsFile);
    settings.recentFiles = RecentFiles;
    return settings.save(SettingsFile);
}

void TMainForm::FillRecentMenu()
{
    ReadRecentFiles();
    QMenu *menu = ActionRecent->menu();
    menu->clear();
    if (RecentFiles.isEmpty()) {
        menu->addAction(ActionRecentNone);
        return;
    }
    for (int i = 0; i < RecentFiles.size(); ++i) {
        const QString path = RecentFiles[i];
        QAction *item = menu->addAction(recentItemText(i, path));
        item->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
        item->setStatusTip(path);
        connect(item, &QAction::triggered, this, [this, path] { runCommand([this, path] { OpenRecentFile(path); }); });
    }
}

void TMainForm::OpenRecentFile(const QString &path)
{
    const auto gone = [this, &path] {
        if (QFileInfo::exists(path))
            return false;
        ForgetRecentFile(path);
        MessageBox(QStringLiteral("ファイル %1 が見つかりません。\n\n最近使ったファイルの一覧から外しました。").arg(path),
                   QStringLiteral("最近使ったファイル"), mb::Ok | mb::IconWarning);
        return true;
    };
    // Nothing is asked about a file that cannot be opened; the file may go while the guard asks.
    if (gone() || !CheckSaveModified() || gone())
        return;
    openAndReport(path);
}
