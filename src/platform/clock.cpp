/*
 * Serves the tick from a stored counter while a clock step is set and from the monotonic clock
 * otherwise, choosing afresh at every call, so the two sources share no state.
 */
#include "platform/clock.h"

#include <time.h>

#include "platform/settings.h"

namespace qvr {

static uint32_t g_steppedTick = kTickOffset;

uint64_t MonotonicMicros() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000 + uint64_t(ts.tv_nsec) / 1000;
}

uint32_t GetTickCount() {
    if (EffectiveClockStep() != 0) return g_steppedTick;
    return static_cast<uint32_t>(MonotonicMicros() / 1000 + kTickOffset);
}

void AdvanceTickOnePass() { g_steppedTick += EffectiveClockStep(); }

void SetSteppedTick(uint32_t tick) { g_steppedTick = tick; }

}  // namespace qvr
