// Events and the single-instance lock.
//
// Events are auto-reset: a wait that finds one set takes it and clears it.
// They may be set from another thread (the sound device's callback).
//
// The single-instance "mutex" is a per-user lock file, NAME.lock in the
// user's runtime folder ($XDG_RUNTIME_DIR when it is a folder of this user
// closed to others, else $XDG_CACHE_HOME/qvr or $HOME/.cache/qvr, made mode
// 0700), opened without following links, mode 0600, held with flock for the
// life of the process and removed at its end. Beside it, NAME.sock: once the owner has created its
// window it listens there, and a second copy, after finding the lock taken,
// connects through FindWindow and asks through ShowWindow (window.h) that
// the window be shown. The owner accepts connections from its own user
// only, reads at most a few bytes, acts only on the exact request "show\n"
// and ignores anything else. NAME is the given name with every character other
// than a letter, digit, '-' or '_' made '_'.
#pragma once

#include <cstdint>
#include <string>

namespace qvr {

struct Event;
using HANDLE = Event*;

// An auto-reset event, initially clear (the arguments are accepted for
// their shape: every event here resets itself and starts clear unless
// `initialState`).
HANDLE CreateEvent(void* security, bool manualReset, bool initialState, const char* name);
bool SetEvent(HANDLE event);
bool ResetEvent(HANDLE event);
bool CloseHandle(HANDLE event);

enum : uint32_t {
    WAIT_OBJECT_0 = 0,
    WAIT_TIMEOUT = 258,
    WAIT_FAILED = 0xFFFFFFFFu,
};
constexpr uint32_t INFINITE = 0xFFFFFFFFu;

// Waits until one of `count` events (1..64) is set and returns WAIT_OBJECT_0
// + its index, the lowest set one, which is cleared. WAIT_TIMEOUT after
// `timeoutMs` (0: look once). A null list or a null event among them:
// WAIT_FAILED. `waitAll` must be false.
uint32_t WaitForMultipleObjects(uint32_t count, const HANDLE* events, bool waitAll,
                                uint32_t timeoutMs);

// The single-instance lock.
struct Mutex;
enum : uint32_t { ERROR_SUCCESS = 0, ERROR_ALREADY_EXISTS = 183, ERROR_ACCESS_DENIED = 5 };

// Takes the per-user lock NAME. Returns the lock, with GetLastError
// ERROR_SUCCESS when this process now owns it, or ERROR_ALREADY_EXISTS when
// another process (or another CreateMutex of this one) holds it; null with
// ERROR_ACCESS_DENIED when no safe runtime folder or lock file could be
// had (a link at the lock's name is never followed), and LockProblem then
// names the path and what is wrong with it.
Mutex* CreateMutex(void* security, bool initialOwner, const char* name);
// Closing the owner's lock removes the lock file and its socket.
bool CloseHandle(Mutex* mutex);
uint32_t GetLastError();
std::string LockProblem();

// The folder the lock and its socket live in; empty when none is safe.
std::string RuntimeFolder();

// The owner's side of the socket: starts listening (false when this
// process owns no lock or the socket cannot be made), and serves the
// waiting requests without blocking, true when a valid show request came.
// Connections that stay silent are closed after a fifth of a second.
bool ListenForShowRequests();
bool ServeShowRequest();

// The second copy's side: whether the owner of the lock found taken by the
// last CreateMutex listens, and sending it the show request.
bool ShowRequestListenerExists();
bool SendShowRequest();

}  // namespace qvr
