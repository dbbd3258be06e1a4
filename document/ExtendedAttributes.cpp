#include "document/ExtendedAttributes.h"

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <optional>
#include <sys/xattr.h>

namespace {

// What a call that fills a buffer gives back: the whole of it, read again should it grow between
// asking its size and reading it; nothing on failure.
template <typename Read>
std::optional<QByteArray> readWhole(Read read)
{
    for (;;) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray buffer(size, Qt::Uninitialized);
        const ssize_t got = read(buffer.data(), size_t(buffer.size()));
        if (got >= 0) {
            buffer.truncate(got);
            return buffer;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

// The names of a file's attributes; none on a file system that keeps no attributes.
std::optional<QList<QByteArray>> attributeNames(int fd)
{
    const std::optional<QByteArray> names =
        readWhole([fd](char *buffer, size_t size) { return ::flistxattr(fd, buffer, size); });
    if (!names)
        return errno == ENOTSUP ? std::optional(QList<QByteArray>()) : std::nullopt;
    QList<QByteArray> list = names->split('\0');
    list.removeAll(QByteArray());  // after the last name's terminating NUL
    return list;
}

} // namespace

bool copyExtendedAttributes(int from, int to)
{
    const std::optional<QList<QByteArray>> names = attributeNames(from);
    const std::optional<QList<QByteArray>> made = attributeNames(to);
    if (!names || !made)
        return false;
    for (const QByteArray &name : *made) {
        if (!names->contains(name))
            return false;
    }
    const auto valueIn = [](int fd, const QByteArray &name) {
        return readWhole([&](char *buffer, size_t size) { return ::fgetxattr(fd, name.constData(), buffer, size); });
    };
    for (const QByteArray &name : *names) {
        const std::optional<QByteArray> value = valueIn(from, name);
        if (!value)
            return false;
        // One the new file was given as it was made (a security label) may not be set again.
        if (made->contains(name) && valueIn(to, name) == value)
            continue;
        if (::fsetxattr(to, name.constData(), value->constData(), size_t(value->size()), 0) != 0)
            return false;
    }
    return true;
}
