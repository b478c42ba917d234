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
    std::string socketPath;
};

static uint32_t g_lastError = ERROR_SUCCESS;
static Mutex* g_ownedLock = nullptr;   // the lock this process owns, if any
static std::string g_foreignSocket;    // beside the last lock found taken
static int g_listenFd = -1;
static int g_pendingFd = -1;           // an accepted request not read yet
static std::chrono::steady_clock::time_point g_pendingSince;

uint32_t GetLastError() { return g_lastError; }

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

Mutex* CreateMutex(void*, bool, const char* name) {
    std::string folder = RuntimeFolder();
    g_lastError = ERROR_ACCESS_DENIED;
    if (folder.empty()) return nullptr;
    std::string base = folder + "/" + SafeName(name);
    int fd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        close(fd);
        return nullptr;
    }
    Mutex* m = new Mutex;
    m->fd = fd;
    m->socketPath = base + ".sock";
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m->owner = true;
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

bool CloseHandle(Mutex* m) {
    if (!m) return false;
    if (m == g_ownedLock) {
        if (g_listenFd >= 0) unlink(m->socketPath.c_str());
        CloseFd(&g_listenFd);
        CloseFd(&g_pendingFd);
        g_ownedLock = nullptr;
    }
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
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0) {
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
static char g_request[8];  // what the pending connection sent so far
static size_t g_requestLength = 0;

static bool IsShowRequest() {
    return g_requestLength == sizeof kShowRequest - 1 &&
           std::memcmp(g_request, kShowRequest, g_requestLength) == 0;
}

// Reads what the pending connection has sent; true once it is complete:
// the exact request, more bytes than it has, its end, an error or a second
// of silence.
static bool RequestComplete() {
    for (;;) {
        ssize_t n = recv(g_pendingFd, g_request + g_requestLength,
                         sizeof g_request - g_requestLength, 0);
        if (n > 0) {
            g_requestLength += size_t(n);
            if (g_requestLength == sizeof g_request) return true;
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return true;
        return IsShowRequest() ||
               std::chrono::steady_clock::now() - g_pendingSince > std::chrono::seconds(1);
    }
}

bool ServeShowRequest() {
    if (g_listenFd < 0) return false;
    if (g_pendingFd < 0) {
        g_pendingFd = accept4(g_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (g_pendingFd < 0) return false;
        if (!PeerIsUs(g_pendingFd)) {
            CloseFd(&g_pendingFd);
            return false;
        }
        g_pendingSince = std::chrono::steady_clock::now();
        g_requestLength = 0;
    }
    if (!RequestComplete()) return false;  // the rest may still come
    bool valid = IsShowRequest();
    if (valid) send(g_pendingFd, "ok\n", 3, MSG_NOSIGNAL);
    CloseFd(&g_pendingFd);
    return valid;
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
