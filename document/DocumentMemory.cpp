#include "document/DocumentMemory.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <limits>
#include <sys/resource.h>

namespace documentmemory {

namespace {

constexpr qint64 bytesPerLine = 140;

// The value of `field` ("MemAvailable:") in a /proc file of "<field> <number> kB" lines, in
// bytes; -1 when it is missing.
qint64 procField(const char *file, const QByteArray &field)
{
    QFile proc(QString::fromLatin1(file));
    if (!proc.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : proc.readAll().split('\n')) {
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
    // Lines end in LF, CR LF or CR; the last line counts whether or not it ends.
    const qint64 lineFeeds = std::count(fileBytes.begin(), fileBytes.end(), '\n');
    qint64 lonelyReturns = 0;
    for (const char *at = fileBytes.data(), *end = at + fileBytes.size();
         (at = static_cast<const char *>(std::memchr(at, '\r', size_t(end - at)))) != nullptr; ++at) {
        if (at + 1 == end || at[1] != '\n')
            ++lonelyReturns;
    }
    return forText(qint64(fileBytes.size()), lineFeeds + lonelyReturns + 1);
}

qint64 available()
{
    qint64 system = std::numeric_limits<qint64>::max();
    if (const qint64 memory = procField("/proc/meminfo", "MemAvailable:"); memory >= 0)
        system = memory + std::max<qint64>(0, procField("/proc/meminfo", "SwapFree:"));
    const qint64 addressSpace = leftOfLimit(RLIMIT_AS, procField("/proc/self/status", "VmSize:"));
    const qint64 data = leftOfLimit(RLIMIT_DATA, procField("/proc/self/status", "VmData:"));
    return std::min({system, addressSpace, data});
}

} // namespace documentmemory
