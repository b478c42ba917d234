// The periodic fog update over 400 x 400 cells of play area with 400 own
// units of view 6, the units moved a few cells between updates so every
// update meets a different scene. Beside it, as the floor, a copy of the
// play area's cells. Both report the median and the 99th percentile; the
// update's target is 1 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "script/tables.h"
#include "shell/random.h"
#include "support/world.h"
#include "world/fog.h"
#include "world/map.h"
#include "world/objects.h"
#include "world/player.h"

#include "timings.h"

namespace qvr {
namespace {

constexpr int kSide = 400;

void BM_UpdateFog400(benchmark::State& state) {
    ResetWorld(500, 500);
    CoverMapWithFog();
    g_objectTypes[7].view = 6;
    static int dummy;
    Player local(0);
    for (int i = 0; i < 400; ++i) {
        local.RegisterUnit(reinterpret_cast<GameObject*>(&dummy), 7, 10 + (i % 20) * 20, 10 + (i / 20) * 20, 0, 0, 0);
    }
    uint32_t seed = 300;
    Measure(state, TimeUnit::Micros, 1000,
        [&] {
        // Each unit a step or two in any direction, kept inside the area.
        for (uint32_t id = local.firstId; id < local.endId; ++id) {
            ObjectPos& p = g_objectPos[id];
            const int col = std::clamp(int(p.cellX()) + NextRandom(seed) % 5 - 2, 0, kSide - 1);
            const int row = std::clamp(int(p.cellY()) + NextRandom(seed) % 5 - 2, 0, kSide - 1);
            p.setCell(uint32_t(col), uint32_t(row), 0, 0);
        }
        },
        [&] { local.UpdateFog(0, 0, kSide - 1, kSide - 1); });
}
BENCHMARK(BM_UpdateFog400)->Unit(benchmark::kMicrosecond);

// The floor: the play area's cells read and written once.
void BM_CopyPlayAreaCells(benchmark::State& state) {
    static MapCell copy[kSide][kSide];
    Measure(state, TimeUnit::Micros, 0, [] {}, [&] {
        for (int r = 0; r < kSide; ++r) std::memcpy(copy[r], map[r], sizeof copy[r]);
    });
}
BENCHMARK(BM_CopyPlayAreaCells)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qvr
