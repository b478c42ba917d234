// One front-end frame on the default data set: the scroll step, the
// background, the logo, the menu's event and buttons, the credits, the
// cursor and the copy of the whole frame to the screen. Beside it, as the
// floor, a copy of a whole screen of pixels. Both report the median and the
// 99th percentile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "frontend/front_end.h"
#include "platform/files.h"
#include "platform/types.h"
#include "shell/globals.h"
#include "support/ui_display.h"
#include "uikit/events.h"

#include "timings.h"

namespace qvr {

namespace {

// The headless display and the front end on the default data, made once
// for every run of the benchmark.
bool OpenFrontEnd() {
    static bool open = false;
    if (open) return true;
    if (!test::OpenHeadlessDisplay(false)) return false;
    SetDataRoot(QVR_GAME_DIR);
    InitUiInput();
    InitFrontEnd();
    open = g_gameState == GAME_STATE_FRONT_END;
    return open;
}

void BM_FrontEndFrame(benchmark::State& state) {
    if (!OpenFrontEnd()) {
        state.SkipWithError("the front end did not start on the default data");
        return;
    }
    g_now = 100000;
    Measure(state, TimeUnit::Micros, 0, [] {}, [] {
        g_now += 31;  // a scroll step every frame
        FrontEndStep();
    });
}
BENCHMARK(BM_FrontEndFrame)->Unit(benchmark::kMicrosecond);

// The floor: a whole screen of pixels copied once.
void BM_CopyScreen(benchmark::State& state) {
    const size_t bytes = size_t(kScreenWidth) * kScreenHeight * 2;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    Measure(state, TimeUnit::Micros, 0, [] {}, [&] { std::memcpy(to.data(), from.data(), bytes); });
}
BENCHMARK(BM_CopyScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace qvr
