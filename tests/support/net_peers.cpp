/*
 * Forks one child per player and ties it to the test by two pipes: length-prefixed reports come
 * up, single go bytes go down. Spawn runs the role in the child and turns its result into the exit
 * code that Wait collects; the destructor kills and reaps children not yet waited for. While a
 * child waits, it keeps pumping its sockets and timers. The functions at the end build slots and
 * drive a NetSession directly, in whichever process calls them.
 */
#include "support/net_peers.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "net/session.h"
#include "platform/clock.h"
#include "platform/net/service.h"
#include "platform/settings.h"
#include "platform/timers.h"

namespace qvr::test {

// A child never outlives this, whatever its role does.
constexpr unsigned kChildLifetimeSeconds = 60;

static uint64_t NowMs() { return MonotonicMicros() / 1000; }

// A pipe may take fewer bytes than offered, so the rest is written in further rounds.
static bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size) {
        ssize_t n = write(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Reads `size` bytes unless nothing comes for `ms`.
static bool ReadAll(int fd, void* data, size_t size, uint32_t ms) {
    char* p = static_cast<char*>(data);
    while (size) {
        pollfd pfd{fd, POLLIN, 0};
        // The wait starts afresh for each piece, so `ms` limits the silence, not the whole read. A
        // closed pipe also wakes poll, and read then gives 0, so an ended child is noticed at
        // once.
        if (poll(&pfd, 1, int(ms)) <= 0) return false;
        ssize_t n = read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// The size goes first, in the machine's own byte order: "abc" is four bytes holding 3, then three
// of text. An empty report is the size alone, which Next returns as an empty string, not as
// nothing.
void NetPeer::Report(const void* data, uint32_t size) {
    WriteAll(reportFd_, &size, sizeof size);
    WriteAll(reportFd_, data, size);
}

static void PumpOnce(bool receive) {
    PumpNetServices();
    RunTimers();
    if (receive && g_netSession.service && g_netSession.state >= 3) g_netSession.ReceiveMessages();
}

// Pumps and tests `done` before looking at the clock, so even `ms` 0 gives one full round.
bool NetPeer::PumpUntil(const std::function<bool()>& done, uint32_t ms, bool receive) {
    uint64_t end = NowMs() + ms;
    for (;;) {
        PumpOnce(receive);
        if (done()) return true;
        if (NowMs() > end) return false;
        usleep(1000);
    }
}

bool NetPeer::AwaitGo(uint32_t ms, bool receive) {
    return PumpUntil(
        [&] {
            // A zero timeout keeps the read from blocking the pump. Each wait consumes one byte,
            // so a Go sent early stays in the pipe for the next AwaitGo.
            pollfd pfd{goFd_, POLLIN, 0};
            if (poll(&pfd, 1, 0) <= 0) return false;
            char c;
            return read(goFd_, &c, 1) == 1;
        },
        ms, receive);
}

NetPeers::NetPeers() : savedPipeHandler_(signal(SIGPIPE, SIG_IGN)) {}

NetPeers::~NetPeers() {
    for (Child& c : children_) {
        // A reaped child's pid may already belong to another process, so it must not be signalled.
        if (!c.reaped) {
            kill(c.pid, SIGKILL);
            waitpid(c.pid, nullptr, 0);
        }
        close(c.reportFd);
        close(c.goFd);
    }
    signal(SIGPIPE, savedPipeHandler_);
}

int NetPeers::Spawn(const std::function<int(NetPeer&)>& role) {
    int report[2], go[2];
    if (pipe(report) != 0) return -1;
    if (pipe(go) != 0) {
        close(report[0]);
        close(report[1]);
        return -1;
    }
    // Output still buffered here would be copied into the child and printed twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        close(go[1]);
        // Copies of earlier participants' pipe ends come along with the fork; kept open, they
        // would hide the test's closing of a pipe from those participants.
        for (const Child& c : children_) {
            close(c.reportFd);
            close(c.goFd);
        }
        alarm(kChildLifetimeSeconds);
        NetPeer peer(report[1], go[0]);
        int code = role(peer);
        if (code != 0)
            std::fprintf(stderr, "participant %zu ended with %d\n", children_.size(), code);
        std::fflush(nullptr);
        // Leaves without unwinding: returning would run the rest of the test in the child, and the
        // copied NetPeers would kill its siblings.
        _exit(code);
    }
    // With the test's copy of the write end closed, the report pipe ends when the child does, and
    // Next need not sit out its timeout.
    close(report[1]);
    close(go[0]);
    children_.push_back({pid, report[0], go[1], false});
    return int(children_.size()) - 1;
}

std::optional<std::string> NetPeers::Next(int peer, uint32_t ms) {
    uint32_t size;
    if (!ReadAll(children_[peer].reportFd, &size, sizeof size, ms)) return std::nullopt;
    std::string text(size, '\0');
    if (size && !ReadAll(children_[peer].reportFd, text.data(), size, ms)) return std::nullopt;
    return text;
}

void NetPeers::Go(int peer) { WriteAll(children_[peer].goFd, "g", 1); }

int NetPeers::Wait(int peer, uint32_t ms) {
    Child& c = children_[peer];
    uint64_t end = NowMs() + ms;
    int status = 0;
    while (waitpid(c.pid, &status, WNOHANG) == 0) {
        // A child that is still running stays unreaped, so a later Wait can collect it or the
        // destructor ends it.
        if (NowMs() > end) return -1;
        usleep(1000);
    }
    c.reaped = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

LobbySlot Slot(uint32_t flags, const char* name, uint32_t player, uint32_t value) {
    LobbySlot s{};
    s.flags = flags;
    std::strncpy(s.name, name, sizeof s.name - 1);
    s.player = player;
    s.value = value;
    return s;
}

std::string SlotBytes(uint32_t flags, const char* name, uint32_t player, uint32_t value) {
    LobbySlot s = Slot(flags, name, player, value);
    return std::string(reinterpret_cast<const char*>(&s), sizeof s);
}

HRESULT Deliver(NetSession& s, uint32_t from, const std::vector<uint8_t>& message) {
    s.fromId = from;
    s.receivedSize = uint32_t(message.size());
    return s.DispatchReceived(message.data(), uint32_t(message.size()));
}

HRESULT ConnectLocal(NetSession& s, uint16_t port) {
    HRESULT r = s.Initialize();
    if (r >= 0) r = s.ConnectTcpIp(("127.0.0.1:" + std::to_string(port)).c_str());
    return r;
}

int HostLocalSession(uint16_t port, const char* name, uint32_t maxPlayers, const char* password) {
    g_settings.netListen = "127.0.0.1";
    NetSession& s = g_netSession;
    HRESULT r = ConnectLocal(s, port);
    if (r >= 0) r = s.HostSession("S", name, maxPlayers, password);
    return r;
}

// Enumerates at least once and for about ten seconds at most, then joins the first session found;
// a refused join is returned without another try. If the last enumeration succeeded but found
// none, the result is NET_ERR_NOSESSION.
int JoinLocalSession(uint16_t port, const char* name, const char* password) {
    NetSession& s = g_netSession;
    HRESULT r = ConnectLocal(s, port);
    if (r < 0) return r;
    uint64_t end = NowMs() + 10000;
    do {
        r = s.EnumerateSessions(200, false);
        if (r >= 0 && s.sessionCount > 0) return s.JoinSession(0, name, password);
        usleep(10000);
    } while (NowMs() < end);
    return r < 0 ? r : NET_ERR_NOSESSION;
}

}  // namespace qvr::test
