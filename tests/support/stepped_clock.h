// A test's own stepped clock: the tick starts at `start` and moves `step`
// milliseconds a main-loop pass; the settings it changed are put back when
// it goes.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/settings.h"

namespace qvr::test {

class SteppedClock {
public:
    SteppedClock(uint32_t step, uint32_t start) : saved_(g_settings) {
        g_settings.clockStepSet = true;
        g_settings.clockStep = step;
        SetSteppedTick(start);
    }
    ~SteppedClock() { g_settings = saved_; }
    SteppedClock(const SteppedClock&) = delete;
    SteppedClock& operator=(const SteppedClock&) = delete;

private:
    Settings saved_;
};

}  // namespace qvr::test
