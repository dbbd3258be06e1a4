#include "document/DiskWatch.h"

#include <QFileInfo>

DiskWatch::DiskWatch(QObject *parent) : QObject(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quietMilliseconds);
    m_longest.setSingleShot(true);
    m_longest.setInterval(longestWaitMilliseconds);
    connect(&m_quiet, &QTimer::timeout, this, &DiskWatch::settle);
    connect(&m_longest, &QTimer::timeout, this, &DiskWatch::settle);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &DiskWatch::noteEvent);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &DiskWatch::noteEvent);
}

void DiskWatch::follow(const QString &path, const FileStamp &stamp)
{
    m_quiet.stop();
    m_longest.stop();
    m_told.reset();
    m_seen = stamp;
    // The file's old watch goes even when the path stays: after a save that renamed a new file
    // over the old one, the watch is still on the old one.
    if (const QStringList watched = m_watcher.files() + m_watcher.directories(); !watched.isEmpty())
        m_watcher.removePaths(watched);
    m_path = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    m_folder = m_path.isEmpty() ? QString() : QFileInfo(m_path).absolutePath();
    if (m_path.isEmpty())
        return;
    m_watcher.addPath(m_folder);
    rewatch(FileStamp::ofPath(m_path));
    // A change between the reading or writing and the watch gave no event of its own.
    if (change() != DiskChange::None)
        noteEvent();
}

DiskChange DiskWatch::change() const
{
    if (m_path.isEmpty())
        return DiskChange::None;
    return diskChange(m_seen, FileStamp::ofPath(m_path));
}

std::optional<DiskChange> DiskWatch::untold()
{
    if (m_path.isEmpty())
        return std::nullopt;
    FileStamp now = FileStamp::ofPath(m_path);
    // Looked at again once watched: a change before the watch came gave no event.
    if (rewatch(now))
        now = FileStamp::ofPath(m_path);
    const DiskChange change = diskChange(m_seen, now);
    if (change == DiskChange::None) {
        m_told.reset();
        return std::nullopt;
    }
    if (m_told == now)
        return std::nullopt;
    m_told = now;
    return change;
}

void DiskWatch::writeFailed(const QString &path, const FileStamp &before)
{
    if (m_path.isEmpty() || QFileInfo(path).absoluteFilePath() != m_path || before != m_seen)
        return;
    const FileStamp now = FileStamp::ofPath(m_path);
    if (now.exists && now.device == before.device && now.inode == before.inode && now.size == before.size)
        m_seen = now;
}

void DiskWatch::noteEvent()
{
    m_quiet.start();
    if (!m_longest.isActive())
        m_longest.start();
}

void DiskWatch::settle()
{
    m_quiet.stop();
    m_longest.stop();
    emit settled();
}

bool DiskWatch::rewatch(const FileStamp &now)
{
    // A folder that went is watched again once it is back.
    if (!m_watcher.directories().contains(m_folder) && QFileInfo::exists(m_folder))
        m_watcher.addPath(m_folder);
    if (!now.exists)
        return false;
    // The watch is on a file, not a name: a file renamed over the path, or made anew there, is
    // watched afresh. Qt drops the watch of a deleted file, but not of one another program still
    // holds open.
    const bool watched = m_watcher.files().contains(m_path);
    if (watched && now.device == m_watchedDevice && now.inode == m_watchedInode)
        return false;
    if (watched)
        m_watcher.removePath(m_path);
    m_watcher.addPath(m_path);
    m_watchedDevice = now.device;
    m_watchedInode = now.inode;
    return true;
}
