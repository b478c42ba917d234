// The panel's drawing each frame: Toolbar::Draw and the minimap's view
// frame on the default data set, ten objects selected and a command menu
// of eight buttons, in both pixel formats. Beside it, as a floor, a plain
// copy of the panel's pixels. Target: 0.25 ms a frame (an eighth of the
// 2 ms frame budget).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "game/game.h"
#include "game/minimap.h"
#include "game/selection.h"
#include "game/toolbar.h"
#include "platform/files.h"
#include "script/tables.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "world/objects.h"
#include "world/objects/game_object.h"
#include "world/player.h"

#include "default_game.h"
#include "timings.h"

namespace qvr {

namespace {

constexpr double kTargetMicroseconds = 250.0;

// Ten of the player's units selected (the panel then shows ten icons with
// their bars) and a menu of eight buttons shown.
bool SelectTenAndShowEightButtons() {
    Selection& sel = ShownSelection();
    ClearSelection(sel);
    for (uint32_t id = 1; id < kIdsPerPlayer && sel.count < 10; ++id) {
        if (g_objects[id] && g_objectFlags[id].typeId() < TYPE_AIRBORNE_FIRST) AddToSelection(sel, id);
    }
    for (uint16_t m = 0; m < g_commandMenuCount; ++m) {
        if (g_commandMenus[m].buttonCount == 8) {
            g_toolbar.SetMenu(m);
            return sel.count == 10;
        }
    }
    return false;
}

// The shown selection emptied again before the game ends.
void ClearShownSelection() { ClearSelection(ShownSelection()); }

// The default game with ten units selected and eight buttons shown; in
// each format a game of its own.
const GameScene kTenSelected{SelectTenAndShowEightButtons, ClearShownSelection};

void BM_PanelDraw(benchmark::State& state) {
    if (!StartDefaultGame(state.range(0) != 0, kTenSelected)) {
        state.SkipWithError("the game did not start on the default data");
        return;
    }
    Measure(state, TimeUnit::Micros, kTargetMicroseconds, [] {}, [] {
        g_now += 16;
        g_toolbar.Draw();
        if (g_miniMap) g_miniMap->DrawViewFrame();
    });
    state.SetLabel(state.range(0) ? "RGB555" : "RGB565");
}
BENCHMARK(BM_PanelDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The floor: one copy of the panel's 800 x 228 pixels.
void BM_PanelCopyFloor(benchmark::State& state) {
    std::vector<uint16_t> from(800 * 228, 0x1234), to(800 * 228);
    Measure(state, TimeUnit::Micros, kTargetMicroseconds, [] {},
            [&] { std::memcpy(to.data(), from.data(), from.size() * sizeof(uint16_t)); });
}
BENCHMARK(BM_PanelCopyFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace qvr
