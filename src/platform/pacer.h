// Frame pacing: the main loop's frames come at most once per frame time of
// the frame-rate setting (settings.h), so an idle menu does not hold a core
// and the per-frame rules (the scroll speed, the frame-rate readout) see
// the rate they were made for. Between frames the loop sleeps. Events of
// the window system wake the sleep and are taken at once; when one of them
// brings a window message the wait ends early so the message is handled
// now, and the next wait sleeps out the rest of the frame time.
//
// The schedule is kept in microseconds of the monotonic clock as absolute
// due times, so time spent elsewhere in a frame (drawing, a present that
// waits for the vertical blank) shortens the next sleep instead of adding
// to it. A frame that starts more than a whole frame time late is followed
// by a full frame time: a long frame is not made up by a burst of short
// ones.
#pragma once

#include <cstdint>

namespace qvr {

struct FramePacer {
    uint64_t periodUs = 0;     // frame time; 0: unpaced
    uint64_t nextFrameUs = 0;  // when the next frame is due; 0: at once
    bool yielded = false;      // the last wait ended early for a message
};

// Sets the frame rate (0: unpaced) and lets the next frame start at once.
void SetFrameRate(FramePacer* pacer, uint32_t framesPerSecond);

// Microseconds from `nowUs` until the next frame is due; 0: it is due.
uint64_t FrameWaitUs(const FramePacer& pacer, uint64_t nowUs);

// A frame starts at `nowUs`: the next one is due a frame time after this
// one was, or a frame time after `nowUs` when this one is a frame time late.
void StartFrame(FramePacer* pacer, uint64_t nowUs);

// What the wait takes from the platform.
struct PacerHooks {
    uint64_t (*nowUs)();
    // Takes the events that arrived and tells whether a window message is
    // waiting.
    bool (*messageWaiting)();
    // Sleeps for at most `us`, or less when an event arrives.
    void (*sleepUs)(uint64_t us);
};

// Sleeps until the next frame is due and starts it (true), or returns
// false without starting one when a window message is waiting: at once
// when one already waits, or as soon as an event brings one. Only one such
// early return is made per frame time, so a loop that leaves a message
// unhandled still sleeps. Unpaced: true at once.
bool WaitForFrame(FramePacer* pacer, const PacerHooks& hooks);

}  // namespace qvr
