#include "app/OpenWindows.h"

#include "app/MainUnit.h"

#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

namespace openwindows {

namespace {

std::vector<TMainForm *> &windows()
{
    // Never destroyed: the program's last words at exit() still go through the windows.
    static auto *const list = new std::vector<TMainForm *>;
    return *list;
}

// The same file: its device and inode where both exist, else the same absolute name.
bool sameFile(const QString &a, const QString &b)
{
    struct stat first {};
    struct stat second {};
    if (::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

void add(TMainForm *window)
{
    windows().push_back(window);
}

void remove(TMainForm *window)
{
    std::erase(windows(), window);
}

const std::vector<TMainForm *> &all()
{
    return windows();
}

TMainForm *showing(const QString &path, const TMainForm *asking)
{
    const auto found = std::find_if(windows().begin(), windows().end(), [&](const TMainForm *window) {
        return window != asking && !window->DocumentFile().isEmpty() && sameFile(window->DocumentFile(), path);
    });
    return found != windows().end() ? *found : nullptr;
}

} // namespace openwindows
