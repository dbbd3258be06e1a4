#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>

// Reading a whole file or stream without mapping it: what is read is a copy of its own, so a
// file that another program shortens meanwhile gives a shorter text, never a crash.
namespace textfile {

// The most bytes a text may have: 1 GiB. The editor holds about eleven times a file's size while
// it shows it (a gigabyte's text needs some 11 GB, beyond what a desktop can give), and its text
// document counts positions in int. The filter holds a text and its swapped copy at once.
inline constexpr qint64 maxTextBytes = qint64(1) << 30;

enum class ReadResult { Complete, TooLarge, Failed };

// Reads the descriptor to its end into `bytes`. `sizeHint`, a regular file's size when it was
// looked at, only sizes the first buffer: a file under /proc says 0 and has content, and any file
// may shrink or grow while it is read. More than `limit` bytes give TooLarge; a read error gives
// Failed with errno set. A descriptor that is not ready (a non-blocking pipe) is waited for.
ReadResult readAll(int fd, qint64 sizeHint, qint64 limit, QByteArray &bytes);

// readAll() of an open descriptor, sized by what fstat says, at most maxTextBytes.
ReadResult readDescriptor(int fd, QByteArray &bytes);

enum class Accept {
    RegularFiles,  // the editor: a FIFO, a device or a socket is refused at once, never waited on
    AnyFile,       // the filter: a pipe's writer is waited for, any stream read to its end
};

// The whole of the file at `path` (bytes as the file system knows them). Errors (FileError):
// "ファイル <path> は開けません", with a reason for a file that is no regular file when only those
// are accepted and for a file larger than maxTextBytes. `opened`, where given, receives the file's
// status as it was opened, before any of it was read: a change while it is read then shows as one.
QByteArray readFile(const QByteArray &path, Accept accept, struct stat *opened = nullptr);

} // namespace textfile
