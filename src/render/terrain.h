// The terrain cache: the map view's ground, 800 x 448 pixels of terrain
// tiles with the cliff pieces standing on them, rebuilt only when the view
// moved or the terrain changed and copied under the sprites every frame.
// The tile store holds 32 x 32 tiles in the display's format; while the
// view is turned by 180 degrees every tile of the store is turned with it.
#pragma once

#include <cstdint>

#include "shell/loaders.h"  // kViewWidth, kViewHeight
#include "shell/sprite.h"
#include "world/map.h"

namespace qvr {

struct Palette;

constexpr int kTilePixels = kCellPixels * kCellPixels;  // a tile covers one cell
constexpr int kTileStoreTiles = 3500;  // the store's room
constexpr int kTilesInUse = 3456;      // tiles with a picture; higher indices draw black

// The cells the view scans, inclusive: three cells beyond the 25 x 14 on
// screen on every side catch sprites reaching into the view from outside.
struct VisibleCells {
    int32_t minX, minY, maxX, maxY;
};
VisibleCells VisibleCellsOfView(int viewX, int viewY);

// Cliff feature kinds 200..219 and, per kind, the kind whose piece the
// turned view shows in its place.
constexpr uint32_t kCliffFirst = 200;
constexpr uint32_t kCliffLast = 219;
extern const uint8_t g_cliffRotation[kCliffLast - kCliffFirst + 1];

// Cache pixels x0 <= px < x1, y0 <= py < y1.
struct CacheRect {
    int32_t x0, y0, x1, y1;
};
constexpr CacheRect kWholeView = {0, 0, kViewWidth, kViewHeight};

// Rebuilds the terrain cache (g_terrainBits) for the view at (g_viewX,
// g_viewY): cache pixel (px, py) shows map pixel (g_viewX + px, g_viewY +
// py). The cliff pieces of the visible cells are drawn with the plain
// blitter, so g_drawPixels must point at the cache.
void DrawTerrain(const uint16_t* tiles, const VisibleCells& cells, const Grp* cliffSprite,
                 const Palette* cliffPalette);
// The same for the turned view: cache pixel (px, py) shows map pixel
// (g_viewX + 799 - px, g_viewY + 447 - py), from a turned store.
void DrawTerrainRotated(const uint16_t* tiles, const VisibleCells& cells, const Grp* cliffSprite,
                        const Palette* cliffPalette);
// The same with the tiles copied only inside the `count` rectangles (the
// cliff pieces are drawn whole, since they reach over their cells): a
// scrolled cache draws only what the scroll uncovered.
void DrawTerrainParts(bool turned, const uint16_t* tiles, const VisibleCells& cells, const Grp* cliffSprite,
                      const Palette* cliffPalette, const CacheRect* parts, int count);

// Turns every tile in use by 180 degrees in place; twice restores them.
void RotateTiles(uint16_t* tiles);

}  // namespace qvr
