// Whole map-view frames at 800 x 448 through the view's own entry: the
// terrain cache copied (or, after a scroll, rebuilt and shaded), 300
// selected units with their shadows, markers and health bars, the cliffs
// of the map, and the fog of war with its soft edges.
#include <benchmark/benchmark.h>

#include "bench_scene.h"
#include "render/map_view.h"
#include "render/view.h"
#include "script/tables.h"
#include "world/objects.h"

namespace qvr {
namespace {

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
            type.size = 2;
            type.armor = 100;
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
    }
    static void Stand(uint16_t id, uint32_t type, int x, int y) {
        ObjectPos& p = g_objectPos[id];
        p.setX(uint32_t(x));
        p.setY(uint32_t(y));
        p.setOnMap(true);
        p.setMirrored(id % 2);
        p.setHitPoints(60);
        g_objectFlags[id].setTypeId(type);
        CellInsertObject(x / kCellPixels, y / kCellPixels, id);
    }
};

Crowd& TheCrowd() {
    static Crowd crowd;
    return crowd;
}

// A frame in which the view stood still, or, with `scrolled`, one right
// after a scroll, which rebuilds and shades the terrain cache first.
void BM_MapViewFrame(benchmark::State& state, bool turned, bool scrolled) {
    Crowd& c = TheCrowd();
    g_rotatedView = turned;
    auto draw = [&] { turned ? DrawViewRotated(c.view, c.input) : DrawView(c.view, c.input); };
    c.view.fullRedraw = 1;
    draw();
    c.view.fullRedraw = scrolled;
    for (auto _ : state) {
        g_curDirtyList->Reset();
        draw();
        benchmark::ClobberMemory();
    }
    g_rotatedView = 0;
}
BENCHMARK_CAPTURE(BM_MapViewFrame, Still, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MapViewFrame, StillTurned, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MapViewFrame, Scrolled, false, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MapViewFrame, ScrolledTurned, true, true)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qvr
