// "Campaign" to the first game frame: the whole game start on the default
// data set (resources, tile set, map, script, units file, animals), then one
// frame. Each run ends the game again, as the window's destruction would.
#include <benchmark/benchmark.h>

#include "game/game.h"
#include "platform/files.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "support/ui_display.h"
#include "world/objects/game_object.h"
#include "world/player.h"

namespace qvr {

namespace {

void EndGame() {
    g_game.Shutdown();
    DeleteAllObjects();
    DeletePlayers();
}

void BM_StartToFirstFrame(benchmark::State& state) {
    // The display stays open across runs (the frame benchmark may have
    // opened it already).
    static const bool open = g_directDraw || test::OpenHeadlessDisplay(false);
    if (!open) {
        state.SkipWithError("no headless display");
        return;
    }
    SetDataRoot(QVR_GAME_DIR);
    g_now = 100000;
    if (g_game.started) EndGame();
    for (auto _ : state) {
        g_game.ResetForStart();
        g_game.StartGame();
        if (!g_game.started) {
            state.SkipWithError("the game did not start on the default data");
            return;
        }
        g_now += 30;
        g_game.Frame();
        state.PauseTiming();
        EndGame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace qvr
