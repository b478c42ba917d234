#include <benchmark/benchmark.h>

#include <cstring>

#include "script/tables.h"
#include "support/world.h"
#include "world/fog.h"
#include "world/map.h"
#include "world/objects.h"
#include "world/player.h"

namespace qvr {
namespace {

// 400 x 400 cells of play area with 400 own units of view 6 spread over it.
void BM_UpdateFog400(benchmark::State& state) {
    ResetWorld(500, 500);
    CoverMapWithFog();
    g_objectTypes[7].view = 6;
    static int dummy;
    Player local(0);
    for (int i = 0; i < 400; ++i) {
        local.RegisterUnit(reinterpret_cast<GameObject*>(&dummy), 7, 10 + (i % 20) * 20, 10 + (i / 20) * 20, 0, 0, 0);
    }
    for (auto _ : state) {
        local.UpdateFog(0, 0, 399, 399);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UpdateFog400)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qvr
