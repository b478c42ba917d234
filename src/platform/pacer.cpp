/*
 * Holds a loop to a frame rate by sleeping until an absolute due time. WaitForFrame polls the
 * hooks, measures the gap with FrameWaitUs and lets StartFrame book the next due time. That
 * booking also re-arms the single early return for a message.
 */
#include "platform/pacer.h"

namespace qvr {

void SetFrameRate(FramePacer* pacer, uint32_t framesPerSecond) {
    pacer->periodUs = framesPerSecond ? 1000000u / framesPerSecond : 0;
    pacer->nextFrameUs = 0;
    pacer->yielded = false;
}

uint64_t FrameWaitUs(const FramePacer& pacer, uint64_t nowUs) {
    if (pacer.periodUs == 0 || nowUs >= pacer.nextFrameUs) return 0;
    return pacer.nextFrameUs - nowUs;
}

void StartFrame(FramePacer* pacer, uint64_t nowUs) {
    // With a 16666 us period, a frame due at 100000 that starts at 105000 books 116666; starting
    // at 120000 it books 136666.
    bool onTime = pacer->nextFrameUs != 0 && nowUs < pacer->nextFrameUs + pacer->periodUs;
    pacer->nextFrameUs = (onTime ? pacer->nextFrameUs : nowUs) + pacer->periodUs;
    pacer->yielded = false;
}

bool WaitForFrame(FramePacer* pacer, const PacerHooks& hooks) {
    if (pacer->periodUs == 0) return true;
    for (;;) {
        // Asked on every turn: it also takes the events that woke the sleep.
        bool message = hooks.messageWaiting();
        if (message && !pacer->yielded) {
            pacer->yielded = true;
            return false;
        }
        uint64_t now = hooks.nowUs();
        uint64_t wait = FrameWaitUs(*pacer, now);
        if (wait == 0) {
            StartFrame(pacer, now);
            return true;
        }
        hooks.sleepUs(wait);
    }
}

}  // namespace qvr
