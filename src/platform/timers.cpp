// The periodic timers, kept in the order they were set and run by the tick
// from the main thread.
#include "platform/timers.h"

#include <cstddef>
#include <vector>

#include "platform/clock.h"

namespace qvr {

constexpr uint32_t kPeriodMin = 1, kPeriodMax = 1000000;

struct Timer {
    uint32_t id;
    uint32_t period;
    uint32_t lastTick;  // when it last ran, or was set
    TimerProc proc;
    void* user;
    bool live;
};

static struct {
    std::vector<Timer> timers;
    uint32_t lastId = 0;
    bool running = false;  // within RunTimers: killed timers are removed after it
} g_timers;

uint32_t timeGetDevCaps(TIMECAPS* caps, uint32_t size) {
    if (!caps || size < sizeof *caps) return TIMERR_NOCANDO;
    caps->wPeriodMin = kPeriodMin;
    caps->wPeriodMax = kPeriodMax;
    return TIMERR_NOERROR;
}

uint32_t timeSetEvent(uint32_t periodMs, uint32_t, TimerProc proc, void* user, uint32_t flags) {
    if (periodMs < kPeriodMin || periodMs > kPeriodMax || flags != TIME_PERIODIC || !proc) return 0;
    if (++g_timers.lastId == 0) ++g_timers.lastId;
    g_timers.timers.push_back(Timer{g_timers.lastId, periodMs, GetTickCount(), proc, user, true});
    return g_timers.lastId;
}

static void RemoveKilled() {
    std::erase_if(g_timers.timers, [](const Timer& t) { return !t.live; });
}

uint32_t timeKillEvent(uint32_t id) {
    for (Timer& t : g_timers.timers)
        if (t.id == id && t.live) {
            t.live = false;
            if (!g_timers.running) RemoveKilled();
            return TIMERR_NOERROR;
        }
    return TIMERR_NOCANDO;
}

void RunTimers() {
    if (g_timers.running) return;
    g_timers.running = true;
    // Timers set by a proc wait for the next run; the list may grow, so it
    // is indexed, not iterated.
    const size_t count = g_timers.timers.size();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t now = GetTickCount();
        Timer& t = g_timers.timers[i];
        if (!t.live || now - t.lastTick < t.period) continue;
        t.lastTick = now;
        const TimerProc proc = t.proc;
        void* const user = t.user;
        proc(t.id, user);
    }
    g_timers.running = false;
    RemoveKilled();
}

}  // namespace qvr
