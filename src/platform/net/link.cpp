/*
 * Carries frames over non-blocking TCP sockets. LinkSend encodes a frame into the out buffer and
 * LinkFlush writes what the socket takes, leaving the rest for a later flush, while LinkRead
 * passes what has arrived to the reader. A failure marks the link ended and keeps the first
 * problem's text, but the socket stays open until LinkClose. Each link notes on two clocks when it
 * last heard and last spoke, and from these LinkKeepAlive sends pings or gives up a silent peer.
 */
#include "platform/net/link.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/clock.h"

namespace qvr {

bool ParseNetAddress(const std::string& text, uint32_t defaultPort, sockaddr_in* address) {
    std::string host = text;
    uint32_t port = defaultPort;
    // The last colon parts host and port, and either may be left out: ":5000" is port 5000 on the
    // local machine, and a text without a colon is all host.
    const size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        const std::string digits = text.substr(colon + 1);
        // Five digits at most keep atoi from overflowing; 99999 passes here and fails the range
        // test below.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = uint32_t(std::atoi(digits.c_str()));
        host = text.substr(0, colon);
    }
    if (port == 0 || port > 65535) return false;
    if (host.empty()) host = "127.0.0.1";
    *address = sockaddr_in{};
    address->sin_family = AF_INET;
    address->sin_port = htons(uint16_t(port));
    // A numeric address is done here. Only a name goes on to getaddrinfo, which can block while it
    // is looked up.
    if (inet_pton(AF_INET, host.c_str(), &address->sin_addr) == 1) return true;
    addrinfo hints{}, *found = nullptr;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    address->sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

std::string NetAddressText(const sockaddr_in& address) {
    char host[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &address.sin_addr, host, sizeof host);
    return std::string(host) + ":" + std::to_string(ntohs(address.sin_port));
}

int ListenOn(const sockaddr_in& address, std::string* problem) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    // SO_REUSEADDR lets a new session bind a port whose old connections are still in TIME_WAIT.
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
        *problem = std::strerror(errno);
        // The error text is taken first, because close may change errno.
        if (fd >= 0) close(fd);
        return -1;
    }
    return fd;
}

// Resets the whole link without closing a socket it held, so the caller must have closed that one,
// as Ask does through EnumStop.
static void Start(Link* link, int fd) {
    const int one = 1;
    // Without TCP_NODELAY the kernel may hold a small frame back until earlier data is
    // acknowledged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    *link = Link();
    link->fd = fd;
    // All the stamps start at now; left at zero they could make a new link look silent at once.
    link->heardTick = link->spokeTick = GetTickCount();
    link->heardMicros = link->spokeMicros = MonotonicMicros();
}

bool LinkConnect(Link* link, const sockaddr_in& address) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    Start(link, fd);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    // Returns true as well: the connect goes on in the background, LinkRead completes it, and
    // frames sent until then wait in the out buffer.
    if (errno == EINPROGRESS) return link->connecting = true;
    LinkClose(link);
    return false;
}

void LinkAdopt(Link* link, int fd) { Start(link, fd); }

void LinkClose(Link* link) {
    if (link->fd >= 0) close(link->fd);
    // With fd at -1 a second call closes nothing; the old number may by then belong to another
    // socket.
    link->fd = -1;
    link->ended = true;
}

bool LinkOpen(const Link& link) { return link.fd >= 0 && !link.ended; }

static void Fail(Link* link, const char* problem) {
    if (link->problem.empty()) link->problem = problem;
    link->ended = true;
}

void LinkSend(Link* link, const Frame& frame) {
    if (!LinkOpen(*link)) return;
    EncodeFrame(frame, &link->out);
    LinkFlush(link);
}

void LinkFlush(Link* link) {
    if (!LinkOpen(*link) || link->connecting) return;
    while (link->written < link->out.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; the SIGPIPE it would
        // raise ends a process by default.
        const ssize_t n = send(link->fd, link->out.data() + link->written, link->out.size() - link->written,
                               MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) return Fail(link, std::strerror(errno));
        link->written += size_t(n);
        link->spokeTick = GetTickCount();
        link->spokeMicros = MonotonicMicros();
    }
    if (link->written == link->out.size()) link->out.clear(), link->written = 0;
    // Measured after the write, so only what the socket would not take counts against the limit.
    if (link->out.size() - link->written > kLinkMaxUnsent) Fail(link, "over 1 MiB unread");
}

// A connect under way has finished when the socket is writable.
static void FinishConnect(Link* link) {
    pollfd p{link->fd, POLLOUT, 0};
    // Zero timeout: while the connect is pending the link stays as it is, and the next LinkRead
    // asks again.
    if (poll(&p, 1, 0) <= 0) return;
    int error = 0;
    socklen_t size = sizeof error;
    // A failed connect makes the socket ready too, so only SO_ERROR tells failure from success.
    getsockopt(link->fd, SOL_SOCKET, SO_ERROR, &error, &size);
    if (error != 0) return Fail(link, std::strerror(error));
    link->connecting = false;
}

void LinkRead(Link* link) {
    if (!LinkOpen(*link)) return;
    if (link->connecting) FinishConnect(link);
    if (link->ended || link->connecting) return;
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = recv(link->fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0) return Fail(link, std::strerror(errno));
        // The peer closed in the normal way, so the link ends with no problem text and its owner
        // notes nothing.
        if (n == 0) return void(link->ended = true);
        link->reader.Feed(chunk, size_t(n));
        link->heardTick = GetTickCount();
        link->heardMicros = MonotonicMicros();
        // Bounds what one call takes in from a fast sender; the rest stays in the socket until the
        // next read.
        if (link->reader.Pending() > kLinkMaxUnsent) break;
    }
}

void LinkKeepAlive(Link* link) {
    if (!LinkOpen(*link)) return;
    // Taken after the link was read and written: a time taken before would
    // be behind what they stamped.
    const uint32_t tick = GetTickCount();
    const uint64_t micros = MonotonicMicros();
    // Both clocks must show the silence, so a jump in one alone does not drop the link. The
    // unsigned tick difference holds across a wrap: from 0xFFFFFF00 to 0x100 is 512 ms.
    if (tick - link->heardTick >= kLinkSilenceMs && micros - link->heardMicros >= uint64_t(kLinkSilenceMs) * 1000)
        return Fail(link, "silent for 10 s");
    if (link->pongOwed) {
        link->pongOwed = false;
        Frame pong;
        pong.type = FRAME_PONG;
        LinkSend(link, pong);
    } else if (!link->connecting &&
               (tick - link->spokeTick >= kLinkPingMs || micros - link->spokeMicros >= uint64_t(kLinkPingMs) * 1000)) {
        Frame ping;
        ping.type = FRAME_PING;
        LinkSend(link, ping);
        // Stamped even if the socket took nothing; otherwise each call would queue one more ping.
        link->spokeTick = tick;
        link->spokeMicros = micros;
    }
}

short LinkEvents(const Link& link) {
    // POLLOUT is asked for only with bytes to send or a connect to finish, since an idle socket is
    // nearly always writable and would be reported every time.
    return short(POLLIN | (link.connecting || link.written < link.out.size() ? POLLOUT : 0));
}

}  // namespace qvr
