#include "FileDescriptor.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileDescriptor::close()
{
    // Linux frees the descriptor even when close() fails: it is never closed twice.
    return ::close(std::exchange(m_fd, -1)) == 0;
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EAGAIN) {
                // A non-blocking pipe (standard output may be one) that is full for now.
                pollfd ready{fd, POLLOUT, 0};
                ::poll(&ready, 1, -1);
            } else if (errno != EINTR) {
                return false;
            }
            continue;
        }
        bytes.remove_prefix(size_t(written));
    }
    return true;
}
