#include "render/fog_overlay.h"

#include <algorithm>

#include "render/pixel.h"
#include "render/view.h"
#include "shell/loaders.h"
#include "shell/screen.h"
#include "world/fog.h"
#include "world/map.h"

namespace qvr {

// n pixels of a cell at fog level `level`, the first over cell pixel (u, v),
// the cell's columns running rightwards (Dir 1) or leftwards (Dir -1).
template <class Fmt, int Dir>
static void FogSpan(uint16_t* d, int n, uint32_t level, int u, int v) {
    if (level == FOG_VISIBLE) return;
    if (level == FOG_UNEXPLORED) {
        std::fill_n(d, n, uint16_t{0});
        return;
    }
    if (level == FOG_EXPLORED || level == FOG_EXPLORED + 1) {  // 16 counts as explored
        for (int k = 0; k < n; ++k) d[k] = HalfPixel<Fmt>(d[k]);
        return;
    }
    const uint8_t* shape = level <= 14 ? g_fogTilesPlus15 + (level - 1) : g_fogTilesMinus1 + (level - 17);
    const uint8_t* b = shape + (v * kTileSide + u) * 16;
    for (int k = 0; k < n; ++k, b += Dir * 16) {
        uint32_t p = d[k], k32 = std::min<uint32_t>(*b, 31);
        uint32_t r = (p >> Fmt::kRedShift) & 31, g = (p >> Fmt::kGreenShift) & 31, bl = p & 31;
        d[k] = static_cast<uint16_t>(g_shadeRed[r * 32 + k32] | g_shadeGreen[g * 32 + k32] | g_shadeBlue[bl * 32 + k32]);
    }
}

// The screen covered cell by cell, as the terrain cache is: each row is the
// cells it crosses. Cells outside the grid are unexplored.
template <class Fmt, bool Turned>
static void DrawFogOverlay() {
    if (!g_drawPixels) return;
    for (int py = 0; py < kViewHeight; ++py) {
        int my = Turned ? g_viewY + kViewHeight - 1 - py : g_viewY + py;
        int row = my / kTileSide, v = my % kTileSide;
        uint16_t* line = g_drawPixels + static_cast<ptrdiff_t>(py) * g_backBufferPitchPixels;
        int mx = Turned ? g_viewX + kViewWidth - 1 : g_viewX;
        for (int px = 0; px < kViewWidth;) {
            int col = mx / kTileSide, u = mx % kTileSide;
            int n = std::min(Turned ? u + 1 : kTileSide - u, kViewWidth - px);
            uint32_t level = InGrid(col, row) ? map[row][col].fog() : FOG_UNEXPLORED;
            FogSpan<Fmt, Turned ? -1 : 1>(line + px, n, level, u, v);
            px += n;
            mx += Turned ? -n : n;
        }
    }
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
        for (int c = c0; c <= c1; ++c) {
            if (map[r][c].fog() >= FOG_UNEXPLORED) continue;
            uint32_t mask = FogNeighbourMask(c, r, FOG_UNEXPLORED);
            if (mask) map[r][c].setFog((g_fogEdgeTable[mask] + 16u) % 32u);
        }
    }
    ShapeFogEdges(c0, r0, c1, r1);
}

}  // namespace qvr
