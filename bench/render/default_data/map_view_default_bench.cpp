// The map view on the default data set: the game started as a player
// starts it, then frames of its own view through the view's entry, with
// the start's tiles, cliffs, walls, units and fog. Still frames stand at
// the start place; scrolled ones move the view among places around it
// each frame, so the terrain cache moves and builds its uncovered edge
// every time. Each runs in the normal view and in the view turned by 180
// degrees (its own tile store turned), and each frame beside a memcpy of
// the bytes it writes, its floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "default_game.h"
#include "timings.h"
#include "game/game.h"
#include "platform/files.h"
#include "render/map_view.h"
#include "render/terrain.h"
#include "render/view.h"
#include "shell/dirty.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "shell/screen.h"
#include "support/ui_display.h"

namespace qvr {
namespace {

// The view turned or back: the store turned with it and the cache rebuilt.
void TurnView(bool turned) {
    if (bool(g_rotatedView) == turned) return;
    g_rotatedView = turned;
    RotateTiles(&g_game.tiles[0][0]);
    g_game.view.terrainDirty = 1;
}

void DrawEitherView(MapView& view, const ViewInput& input) {
    g_rotatedView ? DrawViewRotated(view, input) : DrawView(view, input);
}

void BM_MapViewFrameDefaultData(benchmark::State& state, bool scrolled, bool turned) {
    if (!StartDefaultGame()) {
        state.SkipWithError("the game did not start on the default data");
        return;
    }
    const int32_t homeX = g_viewX, homeY = g_viewY;
    const int32_t steps[][2] = {{0, 0}, {32, 0}, {32, 32}, {0, 32}, {-32, 32}, {-32, 0}, {-32, -32}, {0, -32}};
    // The cache copied whole and the view once more for the fog, and after
    // a scroll once more for the cache moved with the view.
    size_t bytes = size_t(g_backBufferPitch) * kScreenHeight + (scrolled ? 2 : 1) * size_t(kViewWidth) * kViewHeight * 2;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    MapView& view = g_game.view;
    ViewInput input;
    TurnView(turned);
    view.fullRedraw = 1;
    DrawEitherView(view, input);
    view.fullRedraw = 0;
    PairedTimes times;
    size_t n = 0;
    for (auto _ : state) {
        if (scrolled) {
            const int32_t* step = steps[n++ % std::size(steps)];
            SetViewPosition(view, homeX + step[0], homeY + step[1]);
            view.fullRedraw = 1;  // a step back onto the same place is still a scroll
        }
        times.Round(
            [&] {
                g_curDirtyList->Reset();
                DrawEitherView(view, input);
            },
            [&] { std::memcpy(to.data(), from.data(), bytes); });
    }
    SetViewPosition(view, homeX, homeY);
    TurnView(false);
    times.Report(state, "frame", "memcpy", scrolled ? 1500 : 1000, 2.5);
}
BENCHMARK_CAPTURE(BM_MapViewFrameDefaultData, Still, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MapViewFrameDefaultData, Scrolled, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MapViewFrameDefaultData, TurnedStill, false, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MapViewFrameDefaultData, TurnedScrolled, true, true)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qvr
