// The terrain cache rebuilt after a scroll, on a map of random tiles with
// cliffs, in both orientations.
#include <benchmark/benchmark.h>

#include "bench_scene.h"
#include "render/terrain.h"
#include "render/view.h"
#include "shell/screen.h"

namespace qvr {
namespace {

// A scroll to a part-cell offset, then the whole cache drawn again.
void BM_TerrainRebuild(benchmark::State& state, bool turned) {
    ViewWorld& w = TheViewWorld();
    g_viewX = 2000;
    g_viewY = 1640;
    g_drawPixels = g_terrainBits;
    VisibleCells cells = VisibleCellsOfView(g_viewX, g_viewY);
    for (auto _ : state) {
        if (turned)
            DrawTerrainRotated(w.tiles.data(), cells, w.Cliffs(), &w.palette);
        else
            DrawTerrain(w.tiles.data(), cells, w.Cliffs(), &w.palette);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_TerrainRebuild, Normal, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TerrainRebuild, Turned, true)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qvr
