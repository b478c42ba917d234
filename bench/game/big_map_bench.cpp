// The world-map picker on the default data set, in both pixel formats: one
// frame with area 0 selected and area 3 under the cursor (the picture
// copied whole, two quarter-screen regions darkened, their tiles to the
// screen), and one opening (both pictures, the mask's scan, the strip).
// A copy of the whole back buffer runs beside them as the floor. Each
// reports its median, its 99th percentile and its target in milliseconds.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "game/game.h"
#include "platform/files.h"
#include "shell/bitmap.h"
#include "shell/display.h"
#include "shell/input.h"
#include "shell/screen.h"
#include "world/map.h"

#include "default_game.h"
#include "timings.h"

namespace qvr {

namespace {

// The display in the format asked for, no game on it, and the cursor the
// picker draws; the cursor goes again after each run, before a game loads
// its own.
bool OpenDisplay(bool rgb555) {
    if (!UseHeadlessDisplay(rgb555)) return false;
    SetDataRoot(QVR_GAME_DIR);
    g_cursorSurface = DDLoadBitmap(g_directDraw, "data\\graphics\\cursor2.bmp", 0, 0);
    if (g_cursorSurface) DDSetColorKey(g_cursorSurface, 0);
    return true;
}

void ReleaseCursor() {
    if (g_cursorSurface) g_cursorSurface->Release();
    g_cursorSurface = nullptr;
}

void BM_BigMapFrame(benchmark::State& state) {
    if (!OpenDisplay(state.range(0) != 0)) {
        state.SkipWithError("no headless display");
        return;
    }
    BigMap& picker = g_game.bigMap;
    // Area 0 chosen, as in a game; given back afterwards, so that a game
    // the program's later benchmarks start chooses its first area anew.
    const int32_t areaCount = g_playAreaCount;
    const uint16_t area = g_game.playArea;
    g_playAreaCount = 4;
    g_game.playArea = 0;
    g_cursorX = 500;
    g_cursorY = 400;
    g_input.mouseDX = g_input.mouseDY = 0;
    g_input.leftClicked = 0;
    picker.Frame();  // the opening
    if (!picker.loaded) {
        state.SkipWithError("the world map did not load from the default data");
    } else {
        Measure(state, TimeUnit::Millis, 1.5, [] {}, [&] { picker.Frame(); });
    }
    picker.Release();
    picker.loaded = 0;
    g_playAreaCount = areaCount;
    g_game.playArea = area;
    ReleaseCursor();
}
BENCHMARK(BM_BigMapFrame)->Arg(0)->Arg(1)->ArgName("rgb555")->Unit(benchmark::kMillisecond);

void BM_BigMapLoad(benchmark::State& state) {
    if (!OpenDisplay(state.range(0) != 0)) {
        state.SkipWithError("no headless display");
        return;
    }
    BigMap& picker = g_game.bigMap;
    Measure(state, TimeUnit::Millis, 30, [] {}, [&] {
        const bool loaded = picker.Load(0);
        if (!loaded) state.SkipWithError("the world map did not load from the default data");
        picker.Release();
        return loaded;
    });
    ReleaseCursor();
}
BENCHMARK(BM_BigMapLoad)->Arg(0)->Arg(1)->ArgName("rgb555")->Unit(benchmark::kMillisecond);

// The floor: the whole back buffer copied once, as the frame copies the
// picture.
void BM_BigMapFloorCopy(benchmark::State& state) {
    std::vector<uint16_t> from(size_t{kScreenWidth} * kScreenHeight, 0x1234), to(from.size());
    Measure(state, TimeUnit::Millis, 0, [] {}, [&] { std::memcpy(to.data(), from.data(), from.size() * sizeof from[0]); });
}
BENCHMARK(BM_BigMapFloorCopy)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace qvr
