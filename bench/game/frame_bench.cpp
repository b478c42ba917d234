// One game frame on the default data set with 300 objects in view and
// the player's units walking: deletions, input, a simulation tick (frames
// 30 ms apart, so every frame ticks), the map view, the panel, the cursor
// and the present. The view scrolls back and forth the way a player pushes
// it (eight frames one way, two coasting, eight back), and the run covers
// 36 seconds of play, so it holds eleven of the 3-second fog updates. It
// reports the median and the 99th percentile of the frames and the target;
// beside it, as the floor, a copy of the back buffer. The game's first
// frame, which also runs the first fog update but first of all clears and
// builds the terrain cache in memory touched for the first time, is timed
// and reported apart (first_frame_us): it belongs to the start, and the
// slowest fog frame is that of the timed updates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "game/game.h"
#include "platform/files.h"
#include "render/view.h"
#include "script/tables.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/screen.h"
#include "shell/random.h"
#include "world/map.h"
#include "world/objects/actions.h"
#include "world/objects/factory.h"
#include "world/objects/game_object.h"
#include "world/objects/orders.h"
#include "world/player.h"

#include "default_game.h"
#include "timings.h"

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

// The game's first frame, timed when the scene is made.
double firstFrameUs = 0;

// More of the player's units on the game just started, four to a cell, on
// the open ground of the view until 300 objects stand in it; then the
// game's first frame.
bool FillView() {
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
    if (ObjectsInView() < kObjectsInView) return false;
    const auto start = std::chrono::steady_clock::now();
    g_now += 30;
    g_game.Frame();
    benchmark::ClobberMemory();
    firstFrameUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return true;
}
const GameScene kFullView{FillView, nullptr};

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

constexpr int kFrames = 1200;  // 36 s at 30 ms a frame
constexpr double kTargetUs = 2000;

void Percentiles(benchmark::State& state, std::vector<double>& us) {
    state.counters["median_us"] = Quantile(us, 0.5);
    state.counters["p99_us"] = Quantile(us, 0.99);
}

// The scroll push of frame n: right for eight frames, none for two, left
// for eight, none for two.
int32_t ScrollPush(int frame) {
    const int phase = frame % 20;
    return phase < 8 ? 1000 : phase >= 10 && phase < 18 ? -1000 : 0;
}

void BM_GameFrame(benchmark::State& state) {
    if (!StartDefaultGame(false, kFullView)) {
        state.SkipWithError("the game did not start on the default data");
        return;
    }
    std::vector<double> us;
    int frame = 0, scrolled = 0, fogUpdates = 0;
    double slowestFogFrame = 0;
    for (auto _ : state) {
        if (frame % 200 == 0) OrderEveryUnit();
        g_input.joyX = ScrollPush(frame++);
        const uint32_t viewX = g_viewX;
        const auto lastFog = g_game.lastFogTime;
        const auto start = std::chrono::steady_clock::now();
        g_now += 30;
        g_game.Frame();
        benchmark::ClobberMemory();
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        scrolled += g_viewX != viewX;
        if (g_game.lastFogTime != lastFog) {
            ++fogUpdates;
            slowestFogFrame = std::max(slowestFogFrame, us.back());
        }
    }
    g_input.joyX = 0;
    Percentiles(state, us);
    state.counters["target_us"] = kTargetUs;
    state.counters["scrolled_frames"] = scrolled;
    state.counters["fog_updates"] = fogUpdates;
    state.counters["slowest_fog_frame_us"] = slowestFogFrame;
    state.counters["first_frame_us"] = firstFrameUs;
    state.counters["objects_in_view"] = ObjectsInView();
}
BENCHMARK(BM_GameFrame)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

// The floor: the whole back buffer copied once, as a frame's present would.
void BM_CopyBackBuffer(benchmark::State& state) {
    const size_t bytes = size_t(kScreenWidth) * kScreenHeight * 2;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    Percentiles(state, us);
}
BENCHMARK(BM_CopyBackBuffer)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace qvr
