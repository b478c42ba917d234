#include "platform/sync.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace qvr {

// Events. One lock and one condition for all of them: waits are rare and
// short, and a wait on several events needs to hear any of them.
struct Event {
    bool set = false;
};

static std::mutex g_eventLock;
static std::condition_variable g_eventSignal;

HANDLE CreateEvent(void*, bool, bool initialState, const char*) {
    Event* e = new Event;
    e->set = initialState;
    return e;
}

bool SetEvent(HANDLE event) {
    if (!event) return false;
    {
        std::lock_guard<std::mutex> hold(g_eventLock);
        event->set = true;
    }
    g_eventSignal.notify_all();
    return true;
}

bool ResetEvent(HANDLE event) {
    if (!event) return false;
    std::lock_guard<std::mutex> hold(g_eventLock);
    event->set = false;
    return true;
}

bool CloseHandle(HANDLE event) {
    if (!event) return false;
    delete event;
    return true;
}

// The lowest set event, taken; -1 when none is set. Holds g_eventLock.
static int TakeFirstSet(uint32_t count, const HANDLE* events) {
    for (uint32_t i = 0; i < count; ++i) {
        if (events[i]->set) {
            events[i]->set = false;
            return static_cast<int>(i);
        }
    }
    return -1;
}

uint32_t WaitForMultipleObjects(uint32_t count, const HANDLE* events, bool waitAll,
                                uint32_t timeoutMs) {
    if (!events || count == 0 || count > 64 || waitAll) return WAIT_FAILED;
    for (uint32_t i = 0; i < count; ++i)
        if (!events[i]) return WAIT_FAILED;
    std::unique_lock<std::mutex> hold(g_eventLock);
    int found = TakeFirstSet(count, events);
    if (found < 0 && timeoutMs != 0) {
        auto ready = [&] { return (found = TakeFirstSet(count, events)) >= 0; };
        if (timeoutMs == INFINITE)
            g_eventSignal.wait(hold, ready);
        else
            g_eventSignal.wait_for(hold, std::chrono::milliseconds(timeoutMs), ready);
    }
    return found < 0 ? WAIT_TIMEOUT : WAIT_OBJECT_0 + static_cast<uint32_t>(found);
}

// The single-instance lock.
struct Mutex {
    int fd = -1;
    bool owner = false;
    std::string lockPath, socketPath;
};

static uint32_t g_lastError = ERROR_SUCCESS;
static std::string g_lockProblem;      // why the last CreateMutex failed
static Mutex* g_ownedLock = nullptr;   // the lock this process owns, if any
static std::string g_foreignSocket;    // beside the last lock found taken
static int g_listenFd = -1;

uint32_t GetLastError() { return g_lastError; }
std::string LockProblem() { return g_lockProblem; }

// A folder of ours that nobody else may enter or change.
static bool IsPrivateFolder(const std::string& path) {
    struct stat st;
    if (path.empty() || path[0] != '/' || lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

static std::string MakePrivateFolder(const std::string& parent) {
    if (parent.empty() || parent[0] != '/') return "";
    std::string folder = parent + "/qvr";
    mkdir(parent.c_str(), 0700);  // $HOME/.cache may not exist yet
    mkdir(folder.c_str(), 0700);
    return IsPrivateFolder(folder) ? folder : "";
}

std::string RuntimeFolder() {
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && IsPrivateFolder(run)) return run;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
        return MakePrivateFolder(cache);
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return MakePrivateFolder(std::string(home) + "/.cache");
    return "";
}

static std::string SafeName(const char* name) {
    std::string out = name && *name ? name : "qvr";
    for (char& c : out) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_';
        if (!plain) c = '_';
    }
    return out;
}

static Mutex* LockFailed(const std::string& problem) {
    g_lastError = ERROR_ACCESS_DENIED;
    g_lockProblem = problem;
    return nullptr;
}

static bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens and locks the lock file at `path`. The owner removes the file when
// it ends, so a lock taken on a file that has since left its name is
// worthless: the name is opened again.
static Mutex* TakeLock(const std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            return LockFailed(path + (errno == ELOOP ? ": it is a symbolic link" : ": " + std::string(strerror(errno))));
        }
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
            close(fd);
            return LockFailed(path + ": not a plain file of this user");
        }
        Mutex* m = new Mutex;
        m->fd = fd;
        m->lockPath = path;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK) {
                const std::string problem = path + ": " + strerror(errno);
                CloseHandle(m);
                return LockFailed(problem);
            }
            return m;  // another copy holds it
        }
        struct stat now;
        if (lstat(path.c_str(), &now) == 0 && SameFile(st, now)) {
            m->owner = true;
            return m;
        }
        CloseHandle(m);
    }
    return LockFailed(path + ": it keeps being replaced");
}

Mutex* CreateMutex(void*, bool, const char* name) {
    std::string folder = RuntimeFolder();
    if (folder.empty()) {
        return LockFailed("$XDG_RUNTIME_DIR, $XDG_CACHE_HOME/qvr or $HOME/.cache/qvr: none is a folder of this "
                          "user closed to others");
    }
    std::string base = folder + "/" + SafeName(name);
    Mutex* m = TakeLock(base + ".lock");
    if (!m) return nullptr;
    m->socketPath = base + ".sock";
    if (m->owner) {
        if (!g_ownedLock) g_ownedLock = m;
        g_lastError = ERROR_SUCCESS;
    } else {
        g_foreignSocket = m->socketPath;
        g_lastError = ERROR_ALREADY_EXISTS;
    }
    return m;
}

static void CloseFd(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

static void DropShowRequests();

bool CloseHandle(Mutex* m) {
    if (!m) return false;
    if (m == g_ownedLock) {
        if (g_listenFd >= 0) unlink(m->socketPath.c_str());
        CloseFd(&g_listenFd);
        DropShowRequests();
        g_ownedLock = nullptr;
    }
    // The owner removes the lock file while it still holds it, and only
    // when the name is still its file.
    struct stat held, named;
    if (m->owner && fstat(m->fd, &held) == 0 && lstat(m->lockPath.c_str(), &named) == 0 && SameFile(held, named))
        unlink(m->lockPath.c_str());
    close(m->fd);  // releases the flock
    delete m;
    return true;
}

static bool SocketAddress(const std::string& path, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr->sun_path) return false;
    std::memcpy(addr->sun_path, path.c_str(), path.size());
    return true;
}

bool ListenForShowRequests() {
    sockaddr_un addr;
    if (!g_ownedLock || g_listenFd >= 0 || !SocketAddress(g_ownedLock->socketPath, &addr))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A socket left by a copy that died; we hold the lock, so no live copy
    // listens there.
    unlink(g_ownedLock->socketPath.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        chmod(g_ownedLock->socketPath.c_str(), 0600) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return false;
    }
    g_listenFd = fd;
    return true;
}

static bool PeerIsUs(int fd) {
    ucred cred;
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

static const char kShowRequest[] = "show\n";

// The accepted connections whose request is not complete yet. Every
// waiting connection is taken at once, so idle ones never fill the
// listening queue; each is closed after a short silence, and when the table
// is full the oldest goes.
struct Pending {
    int fd = -1;
    char request[8];
    size_t length = 0;
    std::chrono::steady_clock::time_point since;
};
constexpr int kMaxPending = 8;
constexpr auto kIdleTimeout = std::chrono::milliseconds(200);
static Pending g_pending[kMaxPending];

static void DropShowRequests() {
    for (Pending& p : g_pending) CloseFd(&p.fd);
}

static bool IsShowRequest(const Pending& p) {
    return p.length == sizeof kShowRequest - 1 && std::memcmp(p.request, kShowRequest, p.length) == 0;
}

// Reads what a pending connection has sent; true once it is complete: the
// exact request, more bytes than it has, its end, an error or a short
// silence.
static bool RequestComplete(Pending& p) {
    for (;;) {
        ssize_t n = recv(p.fd, p.request + p.length, sizeof p.request - p.length, 0);
        if (n > 0) {
            p.length += size_t(n);
            if (p.length == sizeof p.request) return true;
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return true;
        return IsShowRequest(p) || std::chrono::steady_clock::now() - p.since > kIdleTimeout;
    }
}

// The free entry of the table, or the oldest one, closed.
static Pending& FreePending() {
    Pending* oldest = &g_pending[0];
    for (Pending& p : g_pending) {
        if (p.fd < 0) return p;
        if (p.since < oldest->since) oldest = &p;
    }
    CloseFd(&oldest->fd);
    return *oldest;
}

static void AcceptWaiting() {
    for (;;) {
        int fd = accept4(g_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (!PeerIsUs(fd)) {
            close(fd);
            continue;
        }
        Pending& p = FreePending();
        p.fd = fd;
        p.length = 0;
        p.since = std::chrono::steady_clock::now();
    }
}

bool ServeShowRequest() {
    if (g_listenFd < 0) return false;
    AcceptWaiting();
    bool shown = false;
    for (Pending& p : g_pending) {
        if (p.fd < 0 || !RequestComplete(p)) continue;  // the rest may still come
        if (IsShowRequest(p)) {
            send(p.fd, "ok\n", 3, MSG_NOSIGNAL);
            shown = true;
        }
        CloseFd(&p.fd);
    }
    return shown;
}

static int ConnectToOwner() {
    sockaddr_un addr;
    if (!SocketAddress(g_foreignSocket, &addr)) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool ShowRequestListenerExists() {
    int fd = ConnectToOwner();
    if (fd < 0) return false;
    close(fd);  // the owner reads nothing and drops it
    return true;
}

bool SendShowRequest() {
    int fd = ConnectToOwner();
    if (fd < 0) return false;
    bool sent = send(fd, kShowRequest, sizeof kShowRequest - 1, MSG_NOSIGNAL) ==
                ssize_t(sizeof kShowRequest - 1);
    // Wait briefly for the owner's answer so the request is not cut off.
    pollfd p = {fd, POLLIN, 0};
    if (sent) poll(&p, 1, 1000);
    close(fd);
    return sent;
}

}  // namespace qvr
