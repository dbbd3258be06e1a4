#pragma once

#include <string_view>
#include <utility>

// An open file descriptor, closed when the object goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes now and tells whether the system reported no error (a write it had delayed may
    // fail only here).
    bool close();

private:
    int m_fd = -1;
};

// Writes all the bytes, however many calls it takes, waiting where a non-blocking descriptor is
// full; false (errno set) on the first failure.
bool writeAll(int fd, std::string_view bytes);
