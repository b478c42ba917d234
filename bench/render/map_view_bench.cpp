// Whole map-view frames at 800 x 448 through the view's own entry: the
// terrain cache copied (or, after a scroll, rebuilt and shaded), 300
// selected units with their shadows, markers and health bars, the cliffs
// of the map, and the fog of war with its soft edges. Every frame runs
// beside its floor, a memcpy of as many bytes as the frame writes, and the
// view moves between frames over a set of places.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_scene.h"
#include "timings.h"
#include "render/fog_overlay.h"
#include "render/map_view.h"
#include "render/view.h"
#include "script/tables.h"
#include "world/objects.h"
#include "world/objects/object_seams.h"

namespace qvr {
namespace {

// Every unit's size class, armour and hit points (its health bar's width
// and fill).
constexpr uint32_t kUnitSize = 2, kUnitArmor = 100, kUnitHitPoints = 60;

struct Crowd {
    MapView view;
    ViewInput input;

    Crowd() {
        ViewWorld& w = TheViewWorld();
        Scene& s = TheScene();
        view.tiles = w.tiles.data();
        view.cliffSprite = w.Cliffs();
        view.cliffPalette = &w.palette;
        view.selectionSprite = w.Marker();
        view.selectionPalette = &w.palette;
        for (int t = 0; t < kSprites; ++t) {
            ObjectType& type = g_objectTypes[1 + t];
            type.grp = const_cast<Grp*>(s.Sprite(t));
            type.palette = &w.palette;
            type.size = kUnitSize;
            type.armor = kUnitArmor;
        }
        g_viewX = 2000;
        g_viewY = 1640;
        g_playMaxX = g_playMaxY = 6400;
        // Half the units the local player's, half another's; each with a
        // ground-only shadow a little to the right. The cells they stand
        // in are visible.
        for (int i = 0; i < kDraws; ++i) {
            int x = g_viewX + s.xs[i], y = g_viewY + s.ys[i];
            uint16_t unit = static_cast<uint16_t>(i < kDraws / 2 ? 1 + i : kIdsPerPlayer + i);
            uint16_t shadow = static_cast<uint16_t>(3 * kIdsPerPlayer + i);
            Stand(unit, 1 + i % kSprites, x, y);
            g_objectFlags[unit].setSelected(true);
            Stand(shadow, 1 + (i + 1) % kSprites, x + 6, y);
            g_objectFlags[shadow].setGroundOnly(true);
            map[y / kCellPixels][x / kCellPixels].setFog(FOG_VISIBLE);
        }
        input.viewCursorX = 400;
        input.viewCursorY = 224;
        for (int i = 0; i < kDraws; ++i) {
            int col = (g_viewX + s.xs[i]) / kCellPixels, row = (g_viewY + s.ys[i]) / kCellPixels;
            cells.push_back({col, row, map[row][col].id_unit_1()});
        }
    }
    // Empties the units' cells, or fills them again.
    void ShowUnits(bool on) {
        for (const Occupied& o : cells) map[o.row][o.col].set_id_unit_1(on ? o.first : 0);
    }
    // What a frame writes: the cache copied whole, the view once more for
    // the fog (and, after a scroll, once more for the cache moved with the
    // view), every unit's picture twice (body and shadow), and each unit's
    // selection ring and health bar (its frame of five rows, then the
    // three rows of its fill).
    static size_t FrameBytes(bool scrolled) {
        auto opaque = [](const std::vector<uint16_t>& px) {
            return size_t(std::count_if(px.begin(), px.end(), [](uint16_t p) { return p != kClearPixel; }));
        };
        const size_t view = size_t(kViewWidth) * kViewHeight * 2;
        const size_t barWidth = 24 * kUnitSize, barFill = (barWidth - 2) * kUnitHitPoints / kUnitArmor;
        size_t bytes = size_t(g_backBufferPitch) * kScreenHeight + (scrolled ? 2 : 1) * view;
        for (int i = 0; i < kDraws; ++i) {
            bytes += 2 * 2 * opaque(TheScene().pictures[i % kSprites].pixels);
            bytes += 2 * (opaque(TheViewWorld().ring.pixels) + 5 * barWidth + 3 * barFill);
        }
        return bytes;
    }

    struct Occupied {
        int col, row;
        uint32_t first;
    };
    std::vector<Occupied> cells;
    static void Stand(uint16_t id, uint32_t type, int x, int y) {
        ObjectPos& p = g_objectPos[id];
        p.setX(uint32_t(x));
        p.setY(uint32_t(y));
        p.setOnMap(true);
        p.setMirrored(id % 2);
        p.setHitPoints(kUnitHitPoints);
        g_objectFlags[id].setTypeId(type);
        CellInsertObject(x / kCellPixels, y / kCellPixels, id);
    }
};

Crowd& TheCrowd() {
    static Crowd crowd;
    return crowd;
}

// The places the view stands at, a cell or two around the crowd's own.
constexpr int kPlaces[][2] = {{2000, 1640}, {2032, 1640}, {2000, 1672}, {1968, 1608}, {2064, 1704}, {1936, 1640}};

void Draw(Crowd& c, bool turned) { turned ? DrawViewRotated(c.view, c.input) : DrawView(c.view, c.input); }

// The view at the n-th place, in turn.
void StandAt(size_t n) {
    const int* place = kPlaces[n % std::size(kPlaces)];
    g_viewX = uint16_t(place[0]);
    g_viewY = uint16_t(place[1]);
}

// The view back at the crowd's own place, not turned.
void StandHome() {
    StandAt(0);
    g_rotatedView = 0;
}

// A frame in which the view stood still, or, with `scrolled`, one right
// after a scroll of a cell or a few, which first moves the terrain cache
// and builds and shades its uncovered edges. The target and the floor's
// ratio print beside the figures.
void BM_MapViewFrame(benchmark::State& state, bool turned, bool scrolled) {
    Crowd& c = TheCrowd();
    g_rotatedView = turned;
    std::vector<uint8_t> from(Crowd::FrameBytes(scrolled), 1), to(Crowd::FrameBytes(scrolled));
    c.view.fullRedraw = 1;
    Draw(c, turned);
    PairedTimes times;
    size_t n = 0;
    for (auto _ : state) {
        StandAt(n++);
        c.view.fullRedraw = c.view.scrolledThisFrame = scrolled;
        times.Round(
            [&] {
                g_curDirtyList->Reset();
                Draw(c, turned);
            },
            [&] { std::memcpy(to.data(), from.data(), to.size()); });
    }
    StandHome();
    times.Report(state, "frame", "memcpy", scrolled ? 1500 : 1000, 2.5);
    state.counters["memcpy_kb"] = double(to.size()) / 1024;
}
BENCHMARK_CAPTURE(BM_MapViewFrame, Still, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MapViewFrame, StillTurned, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MapViewFrame, Scrolled, false, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MapViewFrame, ScrolledTurned, true, true)->Unit(benchmark::kMicrosecond);

// The fog overlay alone over the crowd's frame, its edges as the frame
// smoothed them, at the places the frames stand at, beside a memcpy of the
// view's pixels (the overlay reads and writes every pixel not in sight).
// Its own yardstick: no dearer than that copy.
void BM_FogOverlay(benchmark::State& state, bool turned) {
    Crowd& c = TheCrowd();
    g_rotatedView = turned;
    std::vector<uint8_t> from(size_t(kViewWidth) * kViewHeight * 2, 1), to(from.size());
    PairedTimes times;
    size_t n = 0;
    for (auto _ : state) {
        StandAt(n++);
        c.view.fullRedraw = 1;
        g_curDirtyList->Reset();
        Draw(c, turned);
        times.Round([&] { turned ? DrawFogRotated565() : DrawFog565(); },
                    [&] { std::memcpy(to.data(), from.data(), to.size()); });
    }
    StandHome();
    times.Report(state, "fog", "memcpy", 0, 1);
}
BENCHMARK_CAPTURE(BM_FogOverlay, Normal, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FogOverlay, Turned, true)->Unit(benchmark::kMicrosecond);

// What the units add to a still frame: the frame with the 300 units (and
// their shadows) beside the same frame with their cells emptied, per unit.
void BM_MapViewPerUnit(benchmark::State& state) {
    Crowd& c = TheCrowd();
    c.view.fullRedraw = 1;
    DrawView(c.view, c.input);
    c.view.fullRedraw = 0;
    PairedTimes times;
    size_t n = 0;
    for (auto _ : state) {
        StandAt(n++);
        auto frame = [&](bool units) {
            return [&c, units] {
                c.ShowUnits(units);
                g_curDirtyList->Reset();
                DrawView(c.view, c.input);
            };
        };
        times.Round(frame(true), frame(false));
    }
    c.ShowUnits(true);
    StandHome();
    std::vector<double> perUnit;
    for (size_t i = 0; i < times.body.size(); ++i) perUnit.push_back((times.body[i] - times.peer[i]) / kDraws);
    times.Report(state, "frame", "empty", 0, 0);
    state.counters.erase("ratio");
    state.counters["unit_us"] = Quantile(perUnit, 0.5);
    state.counters["unit_p99_us"] = Quantile(perUnit, 0.99);
    state.counters["target_unit_us"] = 2;
}
BENCHMARK(BM_MapViewPerUnit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qvr
