#include "render/terrain.h"

#include <algorithm>
#include <cstring>

#include "render/blit.h"
#include "render/view.h"
#include "shell/loaders.h"
#include "shell/screen.h"
#include "world/map.h"

namespace qvr {

const uint8_t g_cliffRotation[kCliffLast - kCliffFirst + 1] = {210, 209, 211, 207, 206, 208, 204, 203, 205, 201,
                                                               200, 202, 215, 214, 213, 212, 217, 216, 219, 218};

VisibleCells VisibleCellsOfView(int viewX, int viewY) {
    return {std::max(viewX / kCellPixels - 3, 0), std::max(viewY / kCellPixels - 3, 0),
            std::min(viewX / kCellPixels + 28, int{g_mapWidth}), std::min(viewY / kCellPixels + 17, int{g_mapHeight})};
}

// Row v of the tile of cell (col, row); null for a cell outside the grid
// or a tile without a picture.
static const uint16_t* TileRow(const uint16_t* tiles, int col, int row, int v) {
    if (!InGrid(col, row)) return nullptr;
    uint32_t tile = map[row][col].tile();
    if (tile >= kTilesInUse) return nullptr;
    return tiles + tile * kTilePixels + v * kCellPixels;
}

// Most runs are a whole tile row, copied inline at a size known here.
static void CopySpan(uint16_t* dst, const uint16_t* src, int n) {
    if (src && n == kCellPixels)
        std::memcpy(dst, src, sizeof(uint16_t) * kCellPixels);
    else if (src)
        std::memcpy(dst, src, sizeof(uint16_t) * n);
    else
        std::fill_n(dst, n, uint16_t{0});
}

// Each run of a cache row over one cell is one tile row: from tile column u
// rightwards in the normal view; in the turned view from the turned tile's
// column 31 - u, the map running leftwards. Only the run's pixels inside
// `part` are copied.
template <bool Turned>
static void CopyTiles(const uint16_t* tiles, const CacheRect& part) {
    if (!g_terrainBits || !tiles) return;
    ForEachViewSpan<Turned>([&](int py, int px, int n, int col, int row, int u, int v) {
        if (py < part.y0 || py >= part.y1) return;
        int from = std::max(px, part.x0), to = std::min(px + n, part.x1);
        if (from >= to) return;
        u += Turned ? px - from : from - px;
        uint16_t* dst = g_terrainBits + static_cast<ptrdiff_t>(py) * g_backBufferPitchPixels + from;
        const uint16_t* src = TileRow(tiles, col, row, Turned ? kCellPixels - 1 - v : v);
        CopySpan(dst, src ? src + (Turned ? kCellPixels - 1 - u : u) : nullptr, to - from);
    });
}

static uint32_t CliffAt(int col, int row) {
    if (!InGrid(col, row)) return 0;
    uint32_t f = map[row][col].feature();
    return f >= kCliffFirst && f <= kCliffLast ? f : 0;
}

static void DrawCliffs(const VisibleCells& cells, const Grp* cliffSprite, const Palette* cliffPalette) {
    for (int r = cells.minY; r <= cells.maxY; ++r) {
        for (int c = cells.maxX; c >= cells.minX; --c) {
            if (uint32_t f = CliffAt(c, r))
                DrawPlainSprite(c * kCellPixels + 15, r * kCellPixels + 15, int(f - kCliffFirst), cliffSprite, cliffPalette);
        }
    }
}

static void DrawCliffsRotated(const VisibleCells& cells, const Grp* cliffSprite, const Palette* cliffPalette) {
    // Mirrored about the view's centre once the blitter takes off the view.
    int turnX = 2 * g_viewX + kViewWidth, turnY = 2 * g_viewY + kViewHeight;
    for (int r = cells.maxY; r >= cells.minY; --r) {
        for (int c = cells.minX; c <= cells.maxX; ++c) {
            if (uint32_t f = CliffAt(c, r)) {
                int frame = g_cliffRotation[f - kCliffFirst] - int(kCliffFirst);
                DrawPlainSprite(turnX - (c * kCellPixels + 15), turnY - (r * kCellPixels + 15), frame, cliffSprite,
                                cliffPalette);
            }
        }
    }
}

void DrawTerrainParts(bool turned, const uint16_t* tiles, const VisibleCells& cells, const Grp* cliffSprite,
                      const Palette* cliffPalette, const CacheRect* parts, int count) {
    for (int i = 0; i < count; ++i) turned ? CopyTiles<true>(tiles, parts[i]) : CopyTiles<false>(tiles, parts[i]);
    (turned ? DrawCliffsRotated : DrawCliffs)(cells, cliffSprite, cliffPalette);
}

void DrawTerrain(const uint16_t* tiles, const VisibleCells& cells, const Grp* cliffSprite,
                 const Palette* cliffPalette) {
    DrawTerrainParts(false, tiles, cells, cliffSprite, cliffPalette, &kWholeView, 1);
}

void DrawTerrainRotated(const uint16_t* tiles, const VisibleCells& cells, const Grp* cliffSprite,
                        const Palette* cliffPalette) {
    DrawTerrainParts(true, tiles, cells, cliffSprite, cliffPalette, &kWholeView, 1);
}

void RotateTiles(uint16_t* tiles) {
    if (!tiles) return;
    for (int t = 0; t < kTilesInUse; ++t) {
        uint16_t* p = tiles + static_cast<ptrdiff_t>(t) * kTilePixels;
        std::reverse(p, p + kTilePixels);
    }
}

}  // namespace qvr
