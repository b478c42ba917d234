// One front-end frame: the scroll step, the background, the logo, the
// menu's event and buttons, the credits, the cursor and the copy of the
// whole frame to the screen.
#include <benchmark/benchmark.h>

#include "frontend/front_end.h"
#include "platform/files.h"
#include "shell/globals.h"
#include "support/front_end_data.h"
#include "support/temp_folder.h"
#include "support/ui_display.h"
#include "uikit/events.h"

namespace qvr {

namespace {

// The headless display and the front end on the test pictures, made once
// for every run of the benchmark.
bool OpenFrontEnd() {
    static TempFolder data;
    static bool open = false;
    if (open) return true;
    if (!test::OpenHeadlessDisplay(false)) return false;
    SetDataRoot(data.path());
    test::WriteFrontEndData(data.path());
    InitUiInput();
    InitFrontEnd();
    open = g_gameState == GAME_STATE_FRONT_END;
    return open;
}

void BM_FrontEndFrame(benchmark::State& state) {
    if (!OpenFrontEnd()) {
        state.SkipWithError("the front end did not start");
        return;
    }
    g_now = 100000;
    for (auto _ : state) {
        g_now += 31;  // a scroll step every frame
        FrontEndStep();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrontEndFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace qvr
