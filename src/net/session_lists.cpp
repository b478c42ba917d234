// The session and player lists, and the timers that refresh them on the
// main thread.
#include <cstdlib>
#include <cstring>

#include "net/session.h"
#include "net/session_private.h"
#include "platform/timers.h"

namespace qvr {

// Makes room for one more record when the list is full; false when none
// could be had.
template <typename Entry>
static bool GrowByOne(Entry** list, uint32_t* capacity, int32_t count) {
    // Capacity never shrinks, so a list refilled from 0 reuses its records and allocates only
    // beyond its largest length so far.
    if (uint32_t(count) < *capacity) return true;
    // The result goes to a separate pointer because a failed realloc leaves the old block valid
    // and still owned by the list.
    Entry* grown = static_cast<Entry*>(std::realloc(*list, (*capacity + 1) * sizeof(Entry)));
    if (!grown) return false;
    // Only the new record is zeroed. Growing from 2 to 3 clears index 2, giving the name
    // comparison in the callers defined bytes to read.
    std::memset(static_cast<void*>(grown + *capacity), 0, sizeof(Entry));
    *list = grown;
    *capacity += 1;
    return true;
}

static bool StoreSession(const NetSessionDesc* desc, uint32_t*, uint32_t flags, void* context) {
    NetSession* s = static_cast<NetSession*>(context);
    // Tested before `desc` is touched, since DirectPlay passes no description with a timeout.
    // Returning false ends the enumeration.
    if (flags & DPESC_TIMEDOUT) return false;
    // A full list means more sessions than ever held before: with capacity 2, the third one counts
    // as a change.
    if (uint32_t(s->sessionCount) == s->sessionCapacity) s->sessionsChanged = 1;
    if (!GrowByOne(&s->sessions, &s->sessionCapacity, s->sessionCount)) return false;
    NetSessionEntry& e = s->sessions[s->sessionCount];
    char name[sizeof e.name];
    CopyBoundedText(name, sizeof name, desc->name, sizeof desc->name);
    // The record still holds the name found at this position last time. Both names are
    // zero-padded, so the whole buffers can be compared; new player counts alone do not raise the
    // flag.
    if (std::memcmp(e.name, name, sizeof name) != 0) s->sessionsChanged = 1;
    std::memcpy(e.name, name, sizeof name);
    e.instance = desc->instance;
    e.maxPlayers = desc->maxPlayers;
    e.currentPlayers = desc->currentPlayers;
    s->sessionCount += 1;
    return true;
}

HRESULT NetSession::EnumerateSessions(uint32_t timeoutMs, bool asynchronous) {
    if (!service) return E_FAIL;
    // Only the count is reset. The old records must stay, because StoreSession compares against
    // them.
    sessionCount = 0;
    sessionsChanged = 0;
    NetSessionDesc desc{};
    desc.size = sizeof desc;
    desc.application = *applicationGuid;
    uint32_t flags = DPENUMSESSIONS_AVAILABLE;
    if (asynchronous) flags |= DPENUMSESSIONS_ASYNC;
    if (addressConnected) flags |= DPENUMSESSIONS_RETURNSTATUS;
    HRESULT r = RetryWhileConnecting(
        [&] { return service->EnumSessions(&desc, timeoutMs, StoreSession, this, flags); });
    if (r < 0) return r;
    if (sessionsChanged) g_netListener.OnSessionsChanged(listenerContext[0], listenerContext[1]);
    return 0;
}

static bool StorePlayer(uint32_t id, uint32_t, const char* shortName, uint32_t, void* context) {
    NetSession* s = static_cast<NetSession*>(context);
    if (uint32_t(s->playerCount) == s->playerCapacity) s->playersChanged = 1;
    if (!GrowByOne(&s->players, &s->playerCapacity, s->playerCount)) return false;
    NetPlayerEntry& e = s->players[s->playerCount];
    char name[sizeof e.name];
    CopyBoundedText(name, sizeof name, shortName, kNetMaxName);
    // Works as in StoreSession: the name left at this position decides, and a new id under the
    // same name is stored without raising the flag.
    if (std::memcmp(e.name, name, sizeof name) != 0) s->playersChanged = 1;
    std::memcpy(e.name, name, sizeof name);
    e.id = id;
    s->playerCount += 1;
    return true;
}

HRESULT NetSession::EnumeratePlayers() {
    if (!service) return E_FAIL;
    playerCount = 0;
    playersChanged = 0;
    HRESULT r = service->EnumPlayers(StorePlayer, this, 0);
    if (r < 0) return r;
    if (playersChanged) g_netListener.OnPlayersChanged(listenerContext[0], listenerContext[1]);
    return 0;
}

// Asks asynchronously so that the main thread does not wait for replies. A failure is dropped, and
// the next tick tries again.
static void SessionTimerProc(uint32_t, void* user) {
    static_cast<NetSession*>(user)->EnumerateSessions(0, true);
}

static void PlayerTimerProc(uint32_t, void* user) {
    static_cast<NetSession*>(user)->EnumeratePlayers();
}

// A periodic timer of `periodMs`, raised or lowered into the timers' range;
// 0 when none could be set.
static uint32_t StartTimer(int32_t periodMs, TimerProc proc, NetSession* s) {
    TIMECAPS caps{};
    if (timeGetDevCaps(&caps, sizeof caps) != TIMERR_NOERROR) return 0;
    // Negative periods become 0 and are then raised to the minimum. With a range of 1 to 1000, -5
    // gives 1 and 5000 gives 1000.
    uint32_t period = periodMs < 0 ? 0 : uint32_t(periodMs);
    if (period < caps.wPeriodMin) period = caps.wPeriodMin;
    if (period > caps.wPeriodMax) period = caps.wPeriodMax;
    return timeSetEvent(period, 0, proc, s, TIME_PERIODIC);
}

// An id of 0 means no timer, so stopping twice is harmless.
static void StopTimer(uint32_t* id) {
    if (*id) timeKillEvent(*id);
    *id = 0;
}

HRESULT NetSession::StartSessionTimer(int32_t periodMs) {
    // The old timer stops before the checks, so a refused start leaves none running.
    StopSessionTimer();
    if (!service || state != 2) return E_FAIL;
    sessionTimer = StartTimer(periodMs, SessionTimerProc, this);
    return sessionTimer ? 0 : E_FAIL;
}

void NetSession::StopSessionTimer() { StopTimer(&sessionTimer); }

HRESULT NetSession::StartPlayerTimer(int32_t periodMs) {
    StopPlayerTimer();
    // Players can be polled only in state 3, whereas the session search needs state 2.
    if (!service || state != 3) return E_FAIL;
    playerTimer = StartTimer(periodMs, PlayerTimerProc, this);
    return playerTimer ? 0 : E_FAIL;
}

void NetSession::StopPlayerTimer() { StopTimer(&playerTimer); }

}  // namespace qvr
