// Participants of a network session, each in its own process.
//
// The session is one global object (g_netSession) that its handlers reach,
// so a lobby of several players runs each player in a child process forked
// from the test. A child runs a scripted role; it reports back to the test
// through a pipe (slot tables, chat lines, results) and waits on another for
// the test's word to go on, pumping its session meanwhile. A child that runs
// past its time is ended; the fixture ends and reaps every child it forked.
// Below them, the builders the session's tests share.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/session.h"
#include "platform/types.h"

namespace qvr::test {

// The child's side.
class NetPeer {
public:
    NetPeer(int reportFd, int goFd) : reportFd_(reportFd), goFd_(goFd) {}

    // One report, read whole by NetPeers::Next.
    void Report(const void* data, uint32_t size);
    void Report(const std::string& text) { Report(text.data(), uint32_t(text.size())); }

    // Pumps the sockets, the timers and, with `receive`, g_netSession's
    // messages until `done` holds: false after `ms`.
    bool PumpUntil(const std::function<bool()>& done, uint32_t ms = 10000, bool receive = true);
    // Pumps (as PumpUntil) until the test says go: false after `ms`.
    bool AwaitGo(uint32_t ms = 20000, bool receive = true);

private:
    int reportFd_, goFd_;
};

// The test's side.
class NetPeers {
public:
    // A word to a participant that has ended is lost, not a signal that
    // ends the test.
    NetPeers();
    ~NetPeers();
    NetPeers(const NetPeers&) = delete;
    NetPeers& operator=(const NetPeers&) = delete;

    // Forks a participant that runs `role`; its result is the child's exit
    // code. Returns the participant's index.
    int Spawn(const std::function<int(NetPeer&)>& role);
    // The participant's next report; nothing after `ms` or when it ended.
    std::optional<std::string> Next(int peer, uint32_t ms = 20000);
    void Go(int peer);
    // The participant's exit code once it ends (-1 when it was killed or
    // did not end in `ms`).
    int Wait(int peer, uint32_t ms = 20000);

private:
    struct Child {
        pid_t pid;
        int reportFd, goFd;
        bool reaped;
    };
    std::vector<Child> children_;
    void (*savedPipeHandler_)(int);
};

// A slot with these fields, its name cut to fit and zero-padded.
LobbySlot Slot(uint32_t flags, const char* name, uint32_t player, uint32_t value);
// The same slot's bytes, as a slot table holds them.
std::string SlotBytes(uint32_t flags, const char* name, uint32_t player, uint32_t value);

// Hands `message` to `s` as ReceiveMessages would, as received from `from`.
HRESULT Deliver(NetSession& s, uint32_t from, const std::vector<uint8_t>& message);

// Initialises `s` and connects it to 127.0.0.1:`port`: 0 or the first failure.
HRESULT ConnectLocal(NetSession& s, uint16_t port);
// Joins g_netSession to the session at 127.0.0.1:`port` as `name`, asking
// again while the host is not yet listening: 0 or the last failure.
int JoinLocalSession(uint16_t port, const char* name, const char* password = nullptr);
// Hosts "S" at 127.0.0.1:`port` (listening on the loopback only).
int HostLocalSession(uint16_t port, const char* name, uint32_t maxPlayers,
                     const char* password = nullptr);

}  // namespace qvr::test
