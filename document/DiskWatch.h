#pragma once

#include "document/FileStamp.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

// Follows the open file on disk: a file-system watch on the file and on its folder (where the
// file comes back after it was deleted, or a new file is renamed over it) tells that something
// may have changed; a stamp compared with the one the text was read or written at tells whether
// it did. The watch costs nothing while nothing happens; each look is one stat().
//
// Watch events come in bursts (a build writing the file a hundred times a second, a checkout of
// a tree): they settle first, so that a burst gives one look, and one at most every
// longestWaitMilliseconds while it goes on.
class DiskWatch : public QObject {
    Q_OBJECT
public:
    explicit DiskWatch(QObject *parent = nullptr);

    // Follows the file at `path` from its state `stamp`, the one the text was read or written
    // at; an empty path follows nothing.
    void follow(const QString &path, const FileStamp &stamp);
    const QString &path() const { return m_path; }
    // The state the text was read or written at.
    const FileStamp &seen() const { return m_seen; }

    // What became of the file since it was seen: one stat().
    DiskChange change() const;
    // The change to tell of now: one stat(), and a change is told once. A state the user was
    // told of (or that has settled back to the one seen) gives nothing.
    std::optional<DiskChange> untold();
    // A write of the program's own to `path` failed, the file being `before` when it began. A
    // write in place that fails puts the old content back, which leaves the file as it was but
    // for its time: where it was the file as seen, so it is still, if it is the same file of
    // the same size.
    void writeFailed(const QString &path, const FileStamp &before);

    // Events settle for this long before the file is looked at.
    static constexpr int quietMilliseconds = 250;
    // Events that go on are looked at after this long all the same.
    static constexpr int longestWaitMilliseconds = 2000;

signals:
    // The watch saw something, and it has settled: untold() says whether it matters.
    void settled();

private:
    void noteEvent();
    void settle();
    // Watches the file at the path where the one watched is another or none, the file being
    // `now`; true when it did.
    bool rewatch(const FileStamp &now);

    QFileSystemWatcher m_watcher;
    QTimer m_quiet;
    QTimer m_longest;
    QString m_path;
    QString m_folder;
    FileStamp m_seen;
    dev_t m_watchedDevice = 0;
    ino_t m_watchedInode = 0;
    std::optional<FileStamp> m_told;
};
