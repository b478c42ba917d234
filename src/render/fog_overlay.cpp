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

// The edge shapes' brightness turned from the tables' pixel by pixel
// layout (16 shapes a pixel) into rows: at[shape][v][k] is the shape's
// brightness under the k-th pixel the screen meets going along cell pixel
// row v, so a run of a cell reads its levels in one piece. In the turned
// view the cell is laid out turned round: row v and place k stand for cell
// pixel (31 - k, 31 - v). Shapes 0..13 are levels 1..14, 14..27 levels
// 17..30.
struct ShapeRows {
    uint8_t at[2 * kFogShapes][kCellPixels][kCellPixels];
};

template <bool Turned>
static void LayShapeRows(ShapeRows& rows) {
    const uint8_t* tables[2] = {g_fogTilesPlus15, g_fogTilesMinus1};
    for (int t = 0; t < 2; ++t) {
        for (int v = 0; v < kCellPixels; ++v) {
            for (int half = 0; half < 2; ++half) {
                // Sixteen pixels of cell row v, in the order the screen
                // meets them, each with its sixteen shapes.
                const uint8_t* pixels[16];
                for (int k = 0; k < 16; ++k) {
                    int u = Turned ? kCellPixels - 1 - (16 * half + k) : 16 * half + k;
                    pixels[k] = tables[t] + (v * kCellPixels + u) * 16;
                }
                uint8_t byShape[16][16];
                LevelRows16(pixels, 0, byShape);
                int row = Turned ? kCellPixels - 1 - v : v;
                for (int s = 0; s < kFogShapes; ++s)
                    std::copy_n(byShape[s], 16, &rows.at[t * kFogShapes + s][row][16 * half]);
            }
        }
    }
}

// Whether a fog level darkens a cell evenly: unexplored blackens, explored
// (16 counts as explored) halves.
static bool EvenLevel(uint32_t level) {
    return level == FOG_UNEXPLORED || level == FOG_EXPLORED || level == FOG_EXPLORED + 1;
}

// The run of `rows` screen rows from line `d`, n pixels a row, under an
// even level.
template <class Fmt>
static void EvenRun(uint16_t* d, int rows, int n, uint32_t level) {
    const ptrdiff_t pitch = g_backBufferPitchPixels;
    if (level == FOG_UNEXPLORED) {
        for (int j = 0; j < rows; ++j, d += pitch) BlackPixels(d, n);
    } else {
        for (int j = 0; j < rows; ++j, d += pitch) HalfPixels<Fmt>(d, n);
    }
}

// The run of `rows` screen rows from line `d` over one cell at an edge
// level: n pixels a row, the first over cell pixel (u, v) (and on down the
// cell, or up it in the turned view), the shape's brightness under each
// row of the run, then the channel tables' rule over it in vector lanes.
template <class Fmt, bool Turned>
static void EdgeRun(uint16_t* d, int rows, int n, uint32_t level, int u, int v, const ShapeRows& shapes) {
    const ptrdiff_t pitch = g_backBufferPitchPixels;
    int shape = level <= 14 ? int(level) - 1 : int(level) - 17 + kFogShapes;
    const uint8_t* b = Turned ? &shapes.at[shape][kCellPixels - 1 - v][kCellPixels - 1 - u] : &shapes.at[shape][v][u];
    for (int j = 0; j < rows; ++j, d += pitch, b += kCellPixels) ShadePixels<Fmt, true>(d, b, n);
}

// The screen covered cell by cell; cells outside the grid are unexplored.
// Each band of screen rows over one map row is drawn cell by cell, and the
// visible cells, most of a view, are left out whole. Neighbouring cells of
// a band that blacken, or that halve, go as one run. The shapes are laid
// out in rows once the first edge cell shows.
template <class Fmt, bool Turned>
static void DrawFogOverlay() {
    if (!g_drawPixels) return;
    ShapeRows shapes;
    bool laid = false;
    ForEachViewCellRow<Turned>([&](int py, int rows, int row, int v) {
        uint16_t* line = g_drawPixels + static_cast<ptrdiff_t>(py) * g_backBufferPitchPixels;
        // The even run waiting for its neighbours: from screen column
        // runX, runN pixels at runLevel (n 0 for none). The cells of a
        // band come left to right with no gap, so a cell of the same
        // level extends it.
        int runX = 0, runN = 0;
        uint32_t runLevel = FOG_UNEXPLORED;
        auto flush = [&] {
            if (runN > 0) EvenRun<Fmt>(line + runX, rows, runN, runLevel);
            runN = 0;
        };
        ForEachViewCellColumn<Turned>([&](int px, int n, int col, int u) {
            uint32_t level = InGrid(col, row) ? map[row][col].fog() : FOG_UNEXPLORED;
            if (EvenLevel(level)) {
                uint32_t even = level == FOG_UNEXPLORED ? FOG_UNEXPLORED : FOG_EXPLORED;
                if (runN > 0 && even == runLevel) {
                    runN += n;
                    return;
                }
                flush();
                runX = px;
                runN = n;
                runLevel = even;
                return;
            }
            flush();
            if (level == FOG_VISIBLE) return;
            if (!laid) {
                LayShapeRows<Turned>(shapes);
                laid = true;
            }
            EdgeRun<Fmt, Turned>(line + px, rows, n, level, u, v, shapes);
        });
        flush();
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
