// The map view's per-frame work at 800 x 448 and the terrain rebuild after
// a scroll, on a map of random tiles with cliffs and a fog of war with its
// soft edges.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_scene.h"
#include "render/blit.h"
#include "render/fog_overlay.h"
#include "render/terrain.h"
#include "render/view.h"
#include "shell/bitmap.h"
#include "shell/dirty.h"
#include "shell/screen.h"
#include "world/fog.h"
#include "world/map.h"

namespace qvr {
namespace {

struct World {
    std::vector<uint16_t> tiles = std::vector<uint16_t>(size_t(kTileStoreTiles) * kTilePixels);
    std::vector<uint16_t> back = std::vector<uint16_t>(kScreenWidth * kScreenHeight);
    std::vector<uint16_t> terrain = std::vector<uint16_t>(kScreenWidth * kScreenHeight);
    std::vector<uint8_t> cliffs;
    std::vector<uint8_t> marker;
    Palette palette;

    World() {
        uint32_t seed = 3;
        for (uint16_t& p : tiles) p = static_cast<uint16_t>(NextRandom(seed));
        g_mapWidth = 200;
        g_mapHeight = 200;
        for (int r = 0; r < 200; ++r) {
            for (int c = 0; c < 200; ++c) {
                map[r][c].setTile(uint32_t(NextRandom(seed) % kTilesInUse));
                if (NextRandom(seed) % 20 == 0) map[r][c].setFeature(kCliffFirst + uint32_t(NextRandom(seed) % 20));
                // Explored and unexplored blobs over a visible ground.
                uint32_t band = uint32_t((c / 5 + r / 4) % 6);
                map[r][c].setFog(band == 0 ? FOG_UNEXPLORED : band == 1 ? FOG_EXPLORED : FOG_VISIBLE);
            }
        }
        std::vector<SpriteFrameImage> frames;
        for (int f = 0; f < 20; ++f) frames.push_back(UnitPicture(seed));
        cliffs = EncodeGrp(kBox, kBox, kBox / 2, kBox / 2, frames);
        // A selection ring: an ellipse outline 40 x 16.
        SpriteFrameImage ring{0, 0, 40, 16, std::vector<uint16_t>(40 * 16, kClearPixel)};
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 40; ++x) {
                double dx = (x - 19.5) / 20, dy = (y - 7.5) / 8, d = dx * dx + dy * dy;
                if (d < 1.0 && d > 0.7) ring.pixels[y * 40 + x] = SpritePixel(kRunPlayer, 3);
            }
        }
        marker = EncodeGrp(40, 16, 20, 8, {ring});
        for (int i = 0; i < 256; ++i) palette.colours[i] = static_cast<uint16_t>(NextRandom(seed) * 2 + 1);
        for (int i = 0; i < 256; ++i) g_fogTilesPlus15[i * 4] = g_fogTilesMinus1[i * 4] = uint8_t(i % 32);
        g_backBufferBits = back.data();
        g_backBufferPitch = kScreenWidth * 2;
        g_backBufferPitchPixels = kScreenWidth;
        g_terrainBits = terrain.data();
        g_is555 = 0;
        BuildShadeTables();
        Rect view = {0, 0, 800, 447};
        g_curDirtyList->SetClip(&view);
    }
    const Grp* Cliffs() const { return reinterpret_cast<const Grp*>(cliffs.data()); }
    const Grp* Marker() const { return reinterpret_cast<const Grp*>(marker.data()); }
};

World& TheWorld() {
    static World world;
    return world;
}

// A scroll to a part-cell offset, then the whole cache drawn again.
void BM_TerrainRebuild(benchmark::State& state, bool turned) {
    World& w = TheWorld();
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

// One frame without a scroll: the cache copied under the sprites, 300
// objects with their shadows and selection markers, the fog with its edges.
void BM_ViewFrame(benchmark::State& state) {
    World& w = TheWorld();
    Scene& s = TheScene();
    g_viewX = 2000;
    g_viewY = 1640;
    VisibleCells cells = VisibleCellsOfView(g_viewX, g_viewY);
    g_drawPixels = g_terrainBits;
    DrawTerrain(w.tiles.data(), cells, w.Cliffs(), &w.palette);
    for (auto _ : state) {
        g_curDirtyList->Reset();
        std::memcpy(g_backBufferBits, g_terrainBits, size_t(kScreenWidth) * kScreenHeight * 2);
        g_drawPixels = g_backBufferBits;
        SmoothFogEdges(cells);
        for (int i = 0; i < kDraws; ++i) {
            int x = g_viewX + s.xs[i], y = g_viewY + s.ys[i];
            DrawSpriteShadow(x + 6, y, 0, s.Sprite(i + 1));
            DrawSprite(x, y, 0, w.Marker(), &w.palette, 2);
            if (i % 2)
                DrawSpriteMirrored(x, y, 0, s.Sprite(i), &w.palette, 1);
            else
                DrawSprite(x, y, 0, s.Sprite(i), &w.palette, 1);
        }
        DrawFog565();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ViewFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qvr
