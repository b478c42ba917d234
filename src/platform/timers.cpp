// Placeholder bodies: no timer runs yet.
#include "platform/timers.h"

namespace qvr {

uint32_t timeGetDevCaps(TIMECAPS* caps, uint32_t) {
    caps->wPeriodMin = 1;
    caps->wPeriodMax = 1000000;
    return TIMERR_NOERROR;
}
uint32_t timeSetEvent(uint32_t, uint32_t, TimerProc, void*, uint32_t) { return 0; }
uint32_t timeKillEvent(uint32_t) { return TIMERR_NOCANDO; }
void RunTimers() {}

}  // namespace qvr
