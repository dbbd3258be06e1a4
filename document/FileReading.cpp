#include "document/FileReading.h"

#include "document/FileDescriptor.h"
#include "document/FileError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace textfile {

namespace {

const QString cannotOpen = QStringLiteral("ファイル %1 は開けません");
const QString notRegular = cannotOpen + QStringLiteral("（デバイスやパイプなど、通常のファイルではありません）");
const QString tooLarge = cannotOpen + QStringLiteral("（大きすぎます。開けるのは 1 GB までです）");

// A large buffer is asked to be made of 2 MB pages where the system has them. Each ordinary page
// of fresh memory costs a fault when first written: thousands for a 25 MB file, tens of
// milliseconds on a virtual machine, all spent before the file's first line can show.
void preferLargePages(QByteArray &bytes)
{
    constexpr uintptr_t large = 2 * 1024 * 1024;
    const uintptr_t from = (uintptr_t(bytes.data()) + large - 1) & ~(large - 1);
    const uintptr_t to = uintptr_t(bytes.data() + bytes.size()) & ~(large - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
}

} // namespace

ReadResult readAll(int fd, qint64 sizeHint, qint64 limit, QByteArray &bytes)
{
    // One byte beyond the expected size lets the end be seen without growing the buffer.
    constexpr qint64 smallestBuffer = 64 * 1024;
    const qint64 firstSize = std::min(std::max(sizeHint + 1, smallestBuffer), limit + 1);
    bytes = QByteArray(qsizetype(firstSize), Qt::Uninitialized);
    preferLargePages(bytes);
    qint64 used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > limit)
                return ReadResult::TooLarge;
            bytes.resize(qsizetype(std::min(used * 2, limit + 1)));
        }
        const ssize_t got = ::read(fd, bytes.data() + used, size_t(bytes.size() - used));
        if (got > 0) {
            used += got;
        } else if (got == 0) {
            break;
        } else if (errno == EAGAIN) {
            pollfd ready{fd, POLLIN, 0};
            ::poll(&ready, 1, -1);
        } else if (errno != EINTR) {
            return ReadResult::Failed;
        }
    }
    // A file that shrank a lot while read leaves no large buffer behind.
    const bool mostlyUnused = used < bytes.size() / 2;
    bytes.resize(qsizetype(used));
    if (mostlyUnused)
        bytes.squeeze();
    return ReadResult::Complete;
}

ReadResult readDescriptor(int fd, QByteArray &bytes)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return ReadResult::Failed;
    const bool regular = S_ISREG(status.st_mode);
    if (regular && status.st_size > maxTextBytes)
        return ReadResult::TooLarge;
    return readAll(fd, regular ? status.st_size : 0, maxTextBytes, bytes);
}

QByteArray readFile(const QByteArray &path, Accept accept, struct stat *opened)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer: the editor must not.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (accept == Accept::RegularFiles ? O_NONBLOCK : 0);
    FileDescriptor file(::open(path.constData(), flags));
    struct stat status {};
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0 || S_ISDIR(status.st_mode))
        throw FileError(cannotOpen, {path});
    if (accept == Accept::RegularFiles && !S_ISREG(status.st_mode))
        throw FileError(notRegular, {path});
    if (opened)
        *opened = status;

    QByteArray bytes;
    switch (readDescriptor(file.get(), bytes)) {
    case ReadResult::Complete:
        return bytes;
    case ReadResult::TooLarge:
        throw FileError(tooLarge, {path});
    case ReadResult::Failed:
        break;
    }
    throw FileError(cannotOpen, {path});
}

} // namespace textfile
