// Path searches as the game asks for them, on the default map and on a
// full-size map with 30 % of its cells blocked at random: sets of different
// queries (near orders, routes across the map) and the worst cases (a goal
// cut off behind more obstacles than the border trace records, a goal in a
// ring, in a cup, behind a long wall), each case a set of starts and goals.
// Every round runs one query with the game's search and then the same query
// with a textbook A* on a binary heap, the peer; the counters give the
// median and 99th percentile per query, the time per expansion of both, the
// median of the per-round ratios of time per expansion, and the targets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <queue>
#include <string>
#include <vector>

#include "shell/random.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/path.h"

#include "support/path_cases.h"

#include "timings.h"

namespace qvr {
namespace {

enum MapKind { kDefaultMap, kRandomMap };

bool LoadMap(MapKind kind) {
    if (kind == kRandomMap) {
        FillRandomPathMap(2024, 30);
        return true;
    }
    std::memset(map, 0, sizeof map);
    return LoadMapFile((std::string(QVR_GAME_DIR) + "/maps/map1/demo1.ktw").c_str());
}

bool Free(int x, int y) {
    g_pathFinder.layer = 0;
    g_pathFinder.clearance = 1;
    return g_pathFinder.IsFree(x, y);
}

// Pairs of free cells: the goal within `reach` cells of the start.
std::vector<PathQuery> RandomQueries(int count, int reach, uint32_t seed) {
    std::vector<PathQuery> out;
    while (static_cast<int>(out.size()) < count) {
        const int sx = 1 + NextRandom(seed) % (g_mapWidth - 2), sy = 1 + NextRandom(seed) % (g_mapHeight - 2);
        const int gx = std::clamp(sx + static_cast<int>(NextRandom(seed) % (2 * reach + 1)) - reach, 1, g_mapWidth - 2);
        const int gy = std::clamp(sy + static_cast<int>(NextRandom(seed) % (2 * reach + 1)) - reach, 1, g_mapHeight - 2);
        if (Free(sx, sy) && Free(gx, gy) && (sx != gx || sy != gy)) out.push_back({sx, sy, gx, gy});
    }
    return out;
}

// The textbook search the game's is measured against: the same steps,
// costs, estimate and expansion bound, a binary heap and per-cell arrays.
class HeapSearch {
public:
    uint32_t expansions = 0;

    bool Run(const PathQuery& q) {
        if (g_.empty()) {
            g_.assign(static_cast<size_t>(kMapRows) * kMapColumns, 0);
            stamp_.assign(g_.size(), 0);
        }
        ++search_;
        expansions = 0;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        Reach(q.sx, q.sy, 0, q, &open);
        while (!open.empty()) {
            const Entry e = open.top();
            open.pop();
            const int x = static_cast<int>(e.cell % kMapColumns), y = static_cast<int>(e.cell / kMapColumns);
            if (e.g != g_[e.cell]) continue;
            if (x == q.gx && y == q.gy) return true;
            static const int steps[8][3] = {{-1, 0, 5}, {-1, -1, 7}, {0, -1, 5}, {1, -1, 7},
                                            {1, 0, 5},  {1, 1, 7},   {0, 1, 5},  {-1, 1, 7}};
            for (const auto& s : steps)
                if (g_pathFinder.IsFree(x + s[0], y + s[1])) Reach(x + s[0], y + s[1], e.g + s[2], q, &open);
            if (++expansions > PathFinder::kMaxExpansions) return false;
        }
        return false;
    }

private:
    struct Entry {
        uint32_t f, g, cell;
        bool operator>(const Entry& o) const { return f > o.f; }
    };
    template <class Open>
    void Reach(int x, int y, uint32_t g, const PathQuery& q, Open* open) {
        const uint32_t cell = static_cast<uint32_t>(y) * kMapColumns + static_cast<uint32_t>(x);
        if (stamp_[cell] == search_ && g_[cell] <= g) return;
        stamp_[cell] = search_;
        g_[cell] = g;
        const uint32_t h = 32u * static_cast<uint32_t>(std::max(std::abs(x - q.gx), std::abs(y - q.gy)));
        open->push({g + h, g, cell});
    }

    std::vector<uint32_t> g_, stamp_;
    uint32_t search_ = 0;
};

void Run(benchmark::State& state, const std::vector<PathQuery>& queries, double targetUs) {
    using Clock = std::chrono::steady_clock;
    WaypointStack path(800);
    HeapSearch peer;
    std::vector<double> us, ratios;
    double ourNs = 0, peerNs = 0, ourExpansions = 0, peerExpansions = 0, propagated = 0;
    size_t i = 0;
    for (auto _ : state) {
        const PathQuery& q = queries[i++ % queries.size()];
        const auto begin = Clock::now();
        path.Clear();
        g_pathFinder.startX = static_cast<uint16_t>(q.sx);
        g_pathFinder.startY = static_cast<uint16_t>(q.sy);
        g_pathFinder.goalX = static_cast<uint16_t>(q.gx);
        g_pathFinder.goalY = static_cast<uint16_t>(q.gy);
        g_pathFinder.FindPathDefault(&path);
        benchmark::DoNotOptimize(path.count);
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(peer.Run(q));
        const auto end = Clock::now();
        const double ours = std::chrono::duration<double, std::nano>(middle - begin).count();
        const double theirs = std::chrono::duration<double, std::nano>(end - middle).count();
        state.SetIterationTime(ours * 1e-9);
        us.push_back(ours / 1000);
        ratios.push_back((ours / (g_pathFinder.nodeCounter + 1)) / (theirs / (peer.expansions + 1)));
        ourNs += ours;
        peerNs += theirs;
        ourExpansions += g_pathFinder.nodeCounter + 1;
        propagated += g_pathFinder.propagated;
        peerExpansions += peer.expansions + 1;
    }
    state.counters["p50_us"] = Quantile(us, 0.5);
    state.counters["p99_us"] = Quantile(us, 0.99);
    state.counters["target_us"] = targetUs;
    state.counters["expansions"] = ourExpansions / static_cast<double>(us.size());
    state.counters["propagated"] = propagated / static_cast<double>(us.size());
    state.counters["ns_per_expansion"] = ourNs / ourExpansions;
    state.counters["target_ns_per_expansion"] = 200;
    state.counters["heap_ns_per_expansion"] = peerNs / peerExpansions;
    state.counters["ratio_to_heap"] = Quantile(ratios, 0.5);
}

const char* MapName(int64_t kind) { return kind == kDefaultMap ? "default map" : "random map"; }

// Orders a player gives: goals within 60 cells, and routes across the map.
void BM_FindPathQueries(benchmark::State& state) {
    const MapKind kind = static_cast<MapKind>(state.range(0));
    if (!LoadMap(kind)) {
        state.SkipWithError("the default map did not load");
        return;
    }
    state.SetLabel(std::string(MapName(kind)) + (state.range(1) ? ", across" : ", near"));
    Run(state, RandomQueries(64, state.range(1) ? 1000 : 60, 300), state.range(1) ? 1000 : 100);
}
BENCHMARK(BM_FindPathQueries)
    ->ArgsProduct({{kDefaultMap, kRandomMap}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_FindPathWorstCase(benchmark::State& state) {
    const MapKind kind = static_cast<MapKind>(state.range(0));
    if (!LoadMap(kind)) {
        state.SkipWithError("the default map did not load");
        return;
    }
    static const char* const names[] = {"goal cut off", "goal in a ring", "goal in a cup", "long wall"};
    state.SetLabel(std::string(MapName(kind)) + ", " + names[state.range(1)]);
    Run(state, LayWorstCase(static_cast<WorstCase>(state.range(1))), 1000);
}
BENCHMARK(BM_FindPathWorstCase)
    ->ArgsProduct({{kDefaultMap, kRandomMap}, {kCutOff, kRing, kCup, kLongWall}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qvr
