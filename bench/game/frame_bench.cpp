// One game frame with 300 units walking in view: deletions, input, a
// simulation tick (every frame: 30 ms apart), the view, the panel, the
// cursor and the present.
#include <benchmark/benchmark.h>

#include <cstring>

#include "../../tests/ui/ui_fixture.h"
#include "game/game.h"
#include "render/view.h"
#include "script/tables.h"
#include "shell/random.h"
#include "world/map.h"
#include "world/objects/actions.h"
#include "world/objects/game_object.h"
#include "world/objects/orders.h"
#include "world/objects/unit.h"
#include "world/player.h"

namespace qvr {

namespace {

constexpr int kUnits = 300;
constexpr uint32_t kWalkerType = 1;

AnimRow s_rows[1];

// The headless display, an open 100 x 80 map and 300 walkers in the view,
// made once for every run of the benchmark.
bool OpenGame() {
    static bool open = false;
    if (open) return true;
    if (!test::OpenHeadlessDisplay(false)) return false;
    for (int r = 0; r < 80; ++r)
        for (int c = 0; c < 100; ++c) map[r][c].setClearance(3);
    g_mapWidth = 100;
    g_mapHeight = 80;
    g_playAreas[0] = PlayArea{0, 0, 99, 79};
    s_rows[0].count = 6;
    for (int i = 0; i < 6; ++i) s_rows[0].frames[i] = static_cast<uint16_t>(i);
    ObjectType& type = g_objectTypes[kWalkerType];
    type.ai_type = AI_UNIT;
    type.directions = 1;
    type.speed = 16;
    type.armor = 100;
    type.radius = 12;
    type.view = 3;
    type.sounds = kNoIndex;
    for (AnimRow*& block : type.animation) block = s_rows;
    Srand(300);
    g_game.SetPlayArea(0);
    AddLocalPlayer();
    CreateNaturePlayer();
    g_miniMap = new MiniMap(98, 78, 150, 150, 19, 418);
    for (int i = 0; i < kUnits; ++i) {
        Unit* unit = new Unit();
        unit->SetType(kWalkerType);
        if (AddUnit(g_players[0], unit, 2 + (i % 20), 2 + (i / 20) % 12, 15, 15, 0, 0) == 0) return false;
    }
    g_game.started = 1;
    open = true;
    return true;
}

// Sends every unit toward a random point of the view.
void OrderEveryUnit() {
    for (uint32_t id = 1; id <= kUnits; ++id) {
        GameObject* unit = g_objects[id];
        if (!unit) continue;
        map_destination_x = static_cast<uint16_t>(64 + Rand() % 700);
        map_destination_y = static_cast<uint16_t>(64 + Rand() % 380);
        unit->Stop();
        unit->HandleMessage(MSG_MOVE, 0);
    }
}

void BM_GameFrame(benchmark::State& state) {
    if (!OpenGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    g_now = 100000;
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 200 == 0) OrderEveryUnit();
        g_now += 30;
        g_game.Frame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace qvr
