#pragma once
// Owns a file descriptor (a socket, a packet sniffer) and closes it when it goes.
#include <unistd.h>

struct ScopedFd {
    int fd = -1;
    ScopedFd() = default;
    explicit ScopedFd(int descriptor) : fd(descriptor) {}
    ~ScopedFd() { reset(); }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;

    void reset(int descriptor = -1)
    {
        if (fd >= 0)
            ::close(fd);
        fd = descriptor;
    }
};
