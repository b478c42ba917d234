// One game frame on the default data set with 300 objects in view and
// the player's units walking: deletions, input, a simulation tick (frames
// 30 ms apart, so every frame ticks), the map view, the panel, the cursor
// and the present.
#include <benchmark/benchmark.h>

#include "game/game.h"
#include "platform/files.h"
#include "render/view.h"
#include "script/tables.h"
#include "shell/globals.h"
#include "shell/random.h"
#include "support/ui_display.h"
#include "world/map.h"
#include "world/objects/actions.h"
#include "world/objects/factory.h"
#include "world/objects/game_object.h"
#include "world/objects/orders.h"
#include "world/player.h"

namespace qvr {

namespace {

constexpr int kObjectsInView = 300;

bool InView(uint32_t id) {
    const ObjectPos& pos = g_objectPos[id];
    return pos.onMap() && pos.x() >= g_viewX && pos.x() < g_viewX + 800u && pos.y() >= g_viewY &&
           pos.y() < g_viewY + 448u;
}

int ObjectsInView() {
    int n = 0;
    for (uint32_t id = 1; id < kMaxObjects; ++id) n += InView(id);
    return n;
}

// A unit type of the local player's own, standing in the view.
uint32_t OwnUnitType() {
    for (uint32_t id = 1; id < kIdsPerPlayer; ++id) {
        const uint32_t type = g_objectFlags[id].typeId();
        if (InView(id) && g_objectTypes[type].ai_type == AI_SOLDIER) return type;
    }
    return 0;
}

// The game started on the default data, with more of the player's units,
// four to a cell, on the open ground of the view until 300 objects stand
// in it.
bool OpenGame() {
    static bool open = false;
    if (open) return true;
    if (!test::OpenHeadlessDisplay(false)) return false;
    SetDataRoot(QVR_GAME_DIR);
    g_now = 100000;
    g_game.ResetForStart();
    g_game.StartGame();
    if (!g_game.started) return false;
    const uint32_t type = OwnUnitType();
    if (type == 0) return false;
    for (int row = (g_viewY >> 5) + 1; row < (g_viewY >> 5) + 13 && ObjectsInView() < kObjectsInView; ++row) {
        for (int col = (g_viewX >> 5) + 1; col < (g_viewX >> 5) + 24 && ObjectsInView() < kObjectsInView; ++col) {
            const MapCell& cell = map[row][col];
            if (cell.layer() != LAYER_GROUND || cell.feature() != 0) continue;
            for (int k = 0; k < 4 && ObjectsInView() < kObjectsInView; ++k) {
                GameObject* unit = CreateObjectOfType(type);
                if (unit) AddUnit(g_players[0], unit, col, row, 7 + 16 * (k & 1), 7 + 16 * (k >> 1), 0, 0);
            }
        }
    }
    open = ObjectsInView() >= kObjectsInView;
    return open;
}

// Sends every unit of the player toward a random point of the view.
void OrderEveryUnit() {
    for (uint32_t id = 1; id < kIdsPerPlayer; ++id) {
        GameObject* unit = g_objects[id];
        if (!unit || unit->typeId >= TYPE_AIRBORNE_FIRST) continue;
        map_destination_x = static_cast<uint16_t>(g_viewX + 64 + Rand() % 700);
        map_destination_y = static_cast<uint16_t>(g_viewY + 64 + Rand() % 350);
        unit->Stop();
        unit->HandleMessage(MSG_MOVE, 0);
    }
}

void BM_GameFrame(benchmark::State& state) {
    if (!OpenGame()) {
        state.SkipWithError("the game did not start on the default data");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 200 == 0) OrderEveryUnit();
        g_now += 30;
        g_game.Frame();
        benchmark::ClobberMemory();
    }
    state.counters["objects_in_view"] = ObjectsInView();
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace qvr
