#pragma once

#include <QString>

#include <sys/stat.h>

// What tells one state of a file from another without reading it: the file it is (device and
// inode, so that a file replaced by a rename or made anew is another), its size, and its
// modification time to the nanosecond.
struct FileStamp {
    bool exists = false;
    // A regular file, rather than a folder or a device, say.
    bool regular = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t seconds = 0;
    long nanoseconds = 0;

    static FileStamp of(const struct stat &status);
    // One stat() of the path, links followed; a path that leads to nothing gives a stamp that
    // does not exist.
    static FileStamp ofPath(const QString &path);

    bool operator==(const FileStamp &) const = default;
};

enum class DiskChange {
    None,     // the file is as it was seen
    Changed,  // written, replaced, or there again after it had gone
    Gone,     // deleted, moved away, or out of reach
};

// What became of a file seen at `seen` that is at `now`.
DiskChange diskChange(const FileStamp &seen, const FileStamp &now);
