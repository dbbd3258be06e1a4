#include "document/DocumentMemory.h"

#include "bytes/Lines.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <limits>
#include <sys/resource.h>

namespace documentmemory {

namespace {

constexpr qint64 bytesPerLine = 140;

// A /proc file's content; empty when it cannot be read.
QByteArray procFile(const char *file)
{
    QFile proc(QString::fromLatin1(file));
    return proc.open(QIODevice::ReadOnly) ? proc.readAll() : QByteArray();
}

// The value of `field` ("MemAvailable:") in a /proc file's "<field> <number> kB" lines, in bytes;
// -1 when it is missing.
qint64 procField(const QByteArray &content, const QByteArray &field)
{
    for (const QByteArray &line : content.split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').constFirst().toLongLong() * 1024;
    }
    return -1;
}

// What is left of a resource limit after `used` bytes; unlimited when there is no limit.
qint64 leftOfLimit(int resource, qint64 used)
{
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || used < 0)
        return std::numeric_limits<qint64>::max();
    return std::max<qint64>(0, qint64(limit.rlim_cur) - used);
}

} // namespace

qint64 forText(qint64 characters, qint64 lines)
{
    return 2 * characters + bytesPerLine * lines;
}

qint64 needed(std::string_view fileBytes)
{
    qint64 lines = 0;
    textlines::forEachLine(fileBytes, [&lines](std::string_view) { ++lines; });
    return forText(qint64(fileBytes.size()), lines);
}

qint64 available()
{
    const QByteArray memory = procFile("/proc/meminfo");
    const QByteArray status = procFile("/proc/self/status");
    qint64 system = std::numeric_limits<qint64>::max();
    if (const qint64 free = procField(memory, "MemAvailable:"); free >= 0)
        system = free + std::max<qint64>(0, procField(memory, "SwapFree:"));
    const qint64 addressSpace = leftOfLimit(RLIMIT_AS, procField(status, "VmSize:"));
    const qint64 data = leftOfLimit(RLIMIT_DATA, procField(status, "VmData:"));
    return std::min({system, addressSpace, data});
}

} // namespace documentmemory
