// Periodic timers in the shape of the multimedia timers, run on the main
// thread: the per-pass hook calls RunTimers() after the clock has moved, and
// each timer whose period has passed by the tick (GetTickCount) is called
// once, however many periods went by. A timer may kill itself or another
// from its call.
#pragma once

#include <cstdint>

namespace qvr {

struct TIMECAPS {
    uint32_t wPeriodMin;  // 1 ms
    uint32_t wPeriodMax;  // 1,000,000 ms
};
constexpr uint32_t TIMERR_NOERROR = 0;
constexpr uint32_t TIMERR_NOCANDO = 97;
constexpr uint32_t TIME_PERIODIC = 1;

using TimerProc = void (*)(uint32_t id, void* user);

uint32_t timeGetDevCaps(TIMECAPS* caps, uint32_t size);
// A timer of `periodMs` (within the caps); its id, or 0 when the period is
// out of range, the flags are not TIME_PERIODIC or the proc is null.
uint32_t timeSetEvent(uint32_t periodMs, uint32_t resolution, TimerProc proc, void* user,
                      uint32_t flags);
// TIMERR_NOERROR, or TIMERR_NOCANDO for an id that is not running.
uint32_t timeKillEvent(uint32_t id);

// Calls the timers that are due.
void RunTimers();

}  // namespace qvr
