// The minimap's timed work in both pixel formats: the picture recomposed
// from the terrain pixels with 300 dots (Reblit), the terrain recoloured
// from the grid and the fog (RedrawTerrain), and the tile colours of the
// whole tile store (BuildTileColours). A 150 x 150 copy in the same run is
// the floor. Each benchmark prints its target; the p99 statistic is over
// the repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/minimap.h"
#include "render/terrain.h"
#include "shell/random.h"
#include "world/fog.h"
#include "world/map.h"
#include "world/objects.h"

#include "default_game.h"
#include "timings.h"

namespace qvr {

namespace {

constexpr int kMapWidth = 80, kMapHeight = 60, kObjects = 300;

// An 80 x 60 map of mixed tiles, fogged in three levels, with 300 objects
// on visible cells, a third of them buildings and half of them the
// player's: no game's world, so no game runs meanwhile, and the tables are
// emptied again after each run (CloseMiniMap).
void FillWorld() {
    Srand(300);
    for (int row = 0; row < kMapHeight; ++row) {
        for (int col = 0; col < kMapWidth; ++col) {
            map[row][col].setTile(static_cast<uint32_t>(Rand() % 3456));
            map[row][col].setFog(row < 40 ? FOG_VISIBLE : row < 50 ? FOG_EXPLORED : FOG_UNEXPLORED);
        }
    }
    std::memset(g_objectPos, 0, sizeof g_objectPos);
    std::memset(g_objectFlags, 0, sizeof g_objectFlags);
    for (int n = 0; n < kObjects; ++n) {
        const uint32_t id = n % 2 ? 1 + n : kIdsPerPlayer + n;
        g_objectPos[id].setCell(static_cast<uint32_t>(Rand() % kMapWidth), static_cast<uint32_t>(Rand() % 40), 15, 15);
        g_objectPos[id].setOnMap(true);
        g_objectFlags[id].bits = static_cast<uint16_t>((n % 3 ? 4u : 450u) << 1);
    }
}

std::vector<uint16_t>& TileStore() {
    static std::vector<uint16_t> store;
    if (store.empty()) {
        store.resize(size_t{kMiniMapTiles} * kTilePixels);
        Srand(7);
        for (uint16_t& p : store) p = static_cast<uint16_t>(Rand());
    }
    return store;
}

MiniMap* OpenMiniMap(benchmark::State& state) {
    if (!UseHeadlessDisplay(state.range(0) != 0)) {
        state.SkipWithError("no headless display");
        return nullptr;
    }
    FillWorld();
    MiniMap* minimap = new MiniMap(kMapWidth, kMapHeight, 150, 150, 19, 418);
    minimap->BuildTileColours(TileStore().data());
    minimap->SetRegion(0, 0, kMapWidth - 1, kMapHeight - 1);
    minimap->RedrawTerrain();
    return minimap;
}

void CloseMiniMap(MiniMap* minimap) {
    delete minimap;
    ClearWorldTables();
}

void Target(benchmark::State& state, double milliseconds) {
    state.counters["target_ms"] = milliseconds;
    state.SetLabel(state.range(0) ? "RGB555" : "RGB565");
}

void BM_MiniMapReblit(benchmark::State& state) {
    MiniMap* minimap = OpenMiniMap(state);
    if (!minimap) return;
    for (auto _ : state) {
        minimap->Reblit();
        benchmark::ClobberMemory();
    }
    Target(state, 0.1);
    CloseMiniMap(minimap);
}

void BM_MiniMapRedrawTerrain(benchmark::State& state) {
    MiniMap* minimap = OpenMiniMap(state);
    if (!minimap) return;
    for (auto _ : state) {
        minimap->RedrawTerrain();
        benchmark::ClobberMemory();
    }
    Target(state, 0.15);
    CloseMiniMap(minimap);
}

void BM_MiniMapBuildTileColours(benchmark::State& state) {
    MiniMap* minimap = OpenMiniMap(state);
    if (!minimap) return;
    for (auto _ : state) {
        minimap->BuildTileColours(TileStore().data());
        benchmark::ClobberMemory();
    }
    Target(state, 5.0);
    CloseMiniMap(minimap);
}

// The floor: one 150 x 150 picture copied row by row.
void BM_MiniMapFloorCopy(benchmark::State& state) {
    std::vector<uint16_t> from(150 * 152, 1), to(150 * 152);
    for (auto _ : state) {
        for (int y = 0; y < 150; ++y) std::memcpy(&to[y * 152], &from[y * 152], 300);
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(0) ? "RGB555" : "RGB565");
}

#define MINIMAP_BENCHMARK(fn)                                                                               \
    BENCHMARK(fn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(0.02)->Repetitions(30)->          \
        ComputeStatistics("p99", Percentile99)

MINIMAP_BENCHMARK(BM_MiniMapFloorCopy);
MINIMAP_BENCHMARK(BM_MiniMapReblit);
MINIMAP_BENCHMARK(BM_MiniMapRedrawTerrain);
MINIMAP_BENCHMARK(BM_MiniMapBuildTileColours);

}  // namespace

}  // namespace qvr
