#include "render/fog_overlay.h"

#include <algorithm>

#include "render/pixel.h"
#include "render/shade.h"
#include "render/view.h"
#include "shell/loaders.h"
#include "shell/screen.h"
#include "world/fog.h"
#include "world/map.h"

namespace qvr {

// n pixels of a cell at fog level `level`, never visible, the first over
// cell pixel (u, v), the cell's columns running rightwards (Dir 1) or
// leftwards (Dir -1).
template <class Fmt, int Dir>
static void FogSpan(uint16_t* d, int n, uint32_t level, int u, int v) {
    if (level == FOG_UNEXPLORED) {
        std::fill_n(d, n, uint16_t{0});
        return;
    }
    if (level == FOG_EXPLORED || level == FOG_EXPLORED + 1) {  // 16 counts as explored
        HalfPixels<Fmt>(d, n);
        return;
    }
    // The shape's brightness under each pixel, gathered into a row, then
    // the channel tables' rule over the row in vector lanes.
    const uint8_t* shape = level <= 14 ? g_fogTilesPlus15 + (level - 1) : g_fogTilesMinus1 + (level - 17);
    const uint8_t* b = shape + (v * kCellPixels + u) * 16;
    uint8_t levels[kCellPixels];
    for (int k = 0; k < n; ++k, b += Dir * 16) levels[k] = *b;
    ShadePixels<Fmt, true>(d, levels, n);
}

// The screen covered cell by cell; cells outside the grid are unexplored.
// Each band of screen rows over one map row takes its cells' levels once,
// and the visible cells, most of a view, are left out of the band whole.
template <class Fmt, bool Turned>
static void DrawFogOverlay() {
    if (!g_drawPixels) return;
    struct Run {
        int px, n, u;
        uint32_t level;
    };
    ForEachViewCellRow<Turned>([](int py, int rows, int row, int v) {
        Run runs[kViewWidth / kCellPixels + 1];
        int count = 0;
        ForEachViewCellColumn<Turned>([&](int px, int n, int col, int u) {
            uint32_t level = InGrid(col, row) ? map[row][col].fog() : FOG_UNEXPLORED;
            if (level != FOG_VISIBLE) runs[count++] = {px, n, u, level};
        });
        for (int j = 0; j < rows; ++j) {
            uint16_t* line = g_drawPixels + static_cast<ptrdiff_t>(py + j) * g_backBufferPitchPixels;
            for (int k = 0; k < count; ++k)
                FogSpan<Fmt, Turned ? -1 : 1>(line + runs[k].px, runs[k].n, runs[k].level, runs[k].u,
                                              Turned ? v - j : v + j);
        }
    });
}

void DrawFog565() { DrawFogOverlay<Rgb565, false>(); }
void DrawFog555() { DrawFogOverlay<Rgb555, false>(); }
void DrawFogRotated565() { DrawFogOverlay<Rgb565, true>(); }
void DrawFogRotated555() { DrawFogOverlay<Rgb555, true>(); }

void SmoothFogEdges(const VisibleCells& cells) {
    int c0 = std::max(cells.minX + 1, 0), c1 = std::min(cells.maxX - 2, kMapColumns - 1);
    int r0 = std::max(cells.minY + 1, 0), r1 = std::min(cells.maxY - 2, kMapRows - 1);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            uint32_t level = map[r][c].fog();
            if (level >= 1 && level <= 14) map[r][c].setFog(FOG_VISIBLE);
            if (level >= 17 && level <= 30) map[r][c].setFog(FOG_EXPLORED);
        }
    }
    for (int r = r0; r <= r1; ++r) {
        MapCell* cells = map[r];
        bool innerRow = r > 0 && r < kMapRows - 1;
        for (int c = c0; c <= c1; ++c) {
            if (cells[c].fog() >= FOG_UNEXPLORED) continue;
            uint32_t mask = innerRow && c > 0 && c < kMapColumns - 1
                                ? InnerNeighbourMask<FOG_UNEXPLORED>(&map[r - 1][c], &cells[c], &map[r + 1][c])
                                : FogNeighbourMask(c, r, FOG_UNEXPLORED);
            if (mask) cells[c].setFog((g_fogEdgeTable[mask] + 16u) % 32u);
        }
    }
    ShapeFogEdges(c0, r0, c1, r1);
}

}  // namespace qvr
