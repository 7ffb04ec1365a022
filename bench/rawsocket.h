#pragma once

// Plain POSIX socket calls for the raw sides of the benchmarks: what the
// protocol costs is weighed against bytes moved with nothing in between.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstddef>

inline bool sendAll(int fd, const char* buf, size_t n)
{
    for (size_t done = 0; done < n;) {
        const ssize_t r = ::send(fd, buf + done, n - done, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        done += size_t(r);
    }
    return true;
}

inline bool recvAll(int fd, char* buf, size_t n)
{
    for (size_t done = 0; done < n;) {
        const ssize_t r = ::recv(fd, buf + done, n - done, 0);
        if (r <= 0)
            return false;
        done += size_t(r);
    }
    return true;
}

inline void lowDelay(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}
