// A loopback port nothing listens on now, chosen by the kernel: two runs of
// the network tests at once (two checkouts' suites, say) never meet on a
// port. Header only, so that the platform's tests use it too.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace qvr::test {

// 0 when the kernel gives none.
inline uint16_t FreeLoopbackPort() {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof where;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&where), size) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&where), &size) != 0)
        where.sin_port = 0;
    close(fd);
    return ntohs(where.sin_port);
}

}  // namespace qvr::test
