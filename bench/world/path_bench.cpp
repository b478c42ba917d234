#include <benchmark/benchmark.h>

#include <cstring>

#include "shell/random.h"
#include "support/world.h"
#include "world/map.h"
#include "world/path.h"

namespace qvr {
namespace {

void OpenGrid() {
    std::memset(map, 0, sizeof map);
    g_mapWidth = kMapColumns - 41;
    g_mapHeight = kMapRows - 41;
    OpenGround(0, 0, kMapColumns - 1, kMapRows - 1);
}

void Run(benchmark::State& state, int sx, int sy, int gx, int gy) {
    WaypointStack path(800);
    for (auto _ : state) {
        path.Clear();
        g_pathFinder.startX = static_cast<uint16_t>(sx);
        g_pathFinder.startY = static_cast<uint16_t>(sy);
        g_pathFinder.goalX = static_cast<uint16_t>(gx);
        g_pathFinder.goalY = static_cast<uint16_t>(gy);
        g_pathFinder.FindPathDefault(&path);
        benchmark::DoNotOptimize(path.count);
    }
    state.counters["expansions"] = g_pathFinder.nodeCounter;
    state.counters["propagated"] = g_pathFinder.propagated;
    state.counters["complete"] = g_pathFinder.complete;
    state.counters["nodes"] = g_pathFinder.pathNodes;
}

void BM_FindPathOpenCornerToCorner(benchmark::State& state) {
    OpenGrid();
    Run(state, 1, 1, 1022, 798);
}
BENCHMARK(BM_FindPathOpenCornerToCorner)->Unit(benchmark::kMicrosecond);

void BM_FindPathOpenTypical(benchmark::State& state) {
    OpenGrid();
    Run(state, 100, 100, 180, 140);
}
BENCHMARK(BM_FindPathOpenTypical)->Unit(benchmark::kMicrosecond);

// 40 % of the cells blocked at random; routes of about 60 cells.
void RandomObstacles() {
    OpenGrid();
    uint32_t seed = 2024;
    for (auto& row : map)
        for (MapCell& cell : row)
            if (NextRandom(seed) % 100 < 40) cell.setLayer(LAYER_BLOCKED);
}

void BM_FindPathRandomObstacles(benchmark::State& state) {
    RandomObstacles();
    const int pairs[][4] = {{200, 200, 260, 230}, {500, 300, 450, 360}, {600, 600, 640, 550},
                            {100, 500, 160, 500}, {100, 100, 400, 350}, {50, 700, 900, 100}};
    const auto& p = pairs[state.range(0)];
    map[p[1]][p[0]].setLayer(LAYER_GROUND);
    map[p[3]][p[2]].setLayer(LAYER_GROUND);
    Run(state, p[0], p[1], p[2], p[3]);
}
BENCHMARK(BM_FindPathRandomObstacles)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// More obstacles on the line than the border trace records, then a closed
// ring round the goal: the search runs to its bound.
void BM_FindPathUnreachable(benchmark::State& state) {
    OpenGrid();
    auto block = [](int c, int r) { map[r][c].setLayer(LAYER_BLOCKED); };
    for (int k = 0; k < 55; ++k)
        for (int r = 399; r <= 401; ++r) block(20 + 14 * k, r);
    for (int i = 0; i <= 20; ++i) {
        block(890 + i, 390);
        block(890 + i, 410);
        block(890, 390 + i);
        block(910, 390 + i);
    }
    Run(state, 10, 400, 900, 400);
}
BENCHMARK(BM_FindPathUnreachable)->Unit(benchmark::kMicrosecond);

// A goal in a closed ring: the border trace rejects it and the goal walks
// back out.
void BM_FindPathRingedGoal(benchmark::State& state) {
    OpenGrid();
    for (int i = 300; i <= 700; ++i) {
        map[300][i].setLayer(LAYER_BLOCKED);
        map[700][i].setLayer(LAYER_BLOCKED);
        map[i][300].setLayer(LAYER_BLOCKED);
        map[i][700].setLayer(LAYER_BLOCKED);
    }
    Run(state, 100, 500, 500, 500);
}
BENCHMARK(BM_FindPathRingedGoal)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qvr
