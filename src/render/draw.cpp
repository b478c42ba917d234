/*
 * Draws simple shapes straight into 16-bit pixels, and copies surfaces through the back surface's
 * Blt. Map-based input becomes screen coordinates by subtracting g_viewX and g_viewY, is cut to
 * the view or the screen, and is then written. Health bars and outlines also report to
 * g_curDirtyList when one is set; the grid, the fill and the surface copy leave that to their
 * callers.
 */
#include "render/draw.h"

#include <algorithm>
#include <cstdint>

#include "render/view.h"
#include "shell/dirty.h"
#include "shell/display.h"
#include "shell/loaders.h"
#include "shell/screen.h"

namespace qvr {

constexpr int kCell = 32;

void DrawCellGrid(uint16_t* pixels, int32_t pitchBytes) {
    if (!pixels) return;
    // The pitch comes in bytes, but the pointer steps in 16-bit pixels.
    int pitch = pitchBytes / 2;
    int right = kCell * g_viewCellsX, bottom = kCell * g_viewCellsY;
    // Stopping at 1 leaves out the line at 0; with 25 cells across, the lines run from x = 768
    // down to 32.
    for (int k = g_viewCellsX - 1; k >= 1; --k) {
        for (int y = 0; y < bottom; ++y) pixels[y * pitch + kCell * k] = 0;
    }
    for (int k = g_viewCellsY - 1; k >= 1; --k) std::fill_n(pixels + kCell * k * pitch, right, uint16_t{0});
}

// One axis of the cut: the target span [at, at + size) against [0, limit)
// and the matching source span from 0.
static void CutSpan(int at, int size, int limit, int32_t* dst0, int32_t* dst1, int32_t* src0, int32_t* src1) {
    *src0 = std::max(-at, 0);
    *src1 = std::min(size, limit - at);
    *dst0 = at + *src0;
    *dst1 = at + *src1;
}

// Height comes before width here. Both rectangles are cut alike, so nothing is scaled: x = -10
// with width 40 copies source columns 10..39 to 0..29.
void BltSurfaceToView(int x, int y, int height, int width, Surface* surface) {
    if (!surface || !g_backSurface) return;
    RECT dst, src;
    CutSpan(x, width, kViewWidth, &dst.left, &dst.right, &src.left, &src.right);
    CutSpan(y, height, kViewHeight, &dst.top, &dst.bottom, &src.top, &src.bottom);
    // A surface wholly outside the view gives a reversed or empty source span, caught here.
    if (src.left >= src.right || src.top >= src.bottom) return;
    g_backSurface->Blt(&dst, surface, &src, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
}

// Cuts to the whole screen, not the view, so callers drawing in the map must keep off the panel
// themselves. An empty or negative size runs no loop.
void FillBackBufferRect(int x, int y, int width, int height, uint32_t colourPair) {
    if (!g_backBufferBits) return;
    int left = std::max(x, 0), right = std::min(x + width, kScreenWidth);
    int top = std::max(y, 0), bottom = std::min(y + height, kScreenHeight);
    uint16_t colour = static_cast<uint16_t>(colourPair);
    for (int row = top; row < bottom; ++row) {
        uint16_t* p = g_backBufferBits + static_cast<ptrdiff_t>(row) * g_backBufferPitchPixels;
        for (int col = left; col < right; ++col) p[col] = colour;
    }
}

// The limits are strict, so exactly 80 falls to the second colour. 50 picks 0xFFEF and returns
// 0xFFEFFFEF.
uint32_t HealthBarColour(int percent) {
    uint16_t c = percent > 80 ? 0x07E0 : percent > 60 ? 0xC7E0 : percent > 40 ? 0xFFEF : percent > 20 ? 0xFBE0 : 0xF800;
    return uint32_t{c} << 16 | c;
}

void DrawHealthBar(int x, int y, const Grp* grp, int size, int hitPoints, int maximum) {
    if (!grp || maximum <= 0) return;
    int64_t hp = std::clamp(hitPoints, 0, maximum);
    int left = x - g_viewX - 12 * size;
    int top = y - grp->hotY - g_viewY;
    // A bar is dropped, not cut, unless its 5 rows fit in the view: the last allowed top is 443.
    if (top < 0 || top > kViewHeight - 5 || left >= kViewWidth) return;
    int w = 24 * size;
    // The 64-bit hp keeps the product from overflowing. Size 2 at 50 of 100 gives w = 48 and fill
    // = 46 * 50 / 100 = 23.
    int fill = static_cast<int>((w - 2) * hp / maximum);
    if (left < 0) {
        // Shortening both by the hidden part keeps their right ends in place: left = -10 turns 23
        // and 48 into 13 and 38.
        fill += left;
        w += left;
        left = 0;
    }
    // Also catches hit points so few that the division rounds to 0.
    if (fill <= 0) return;
    if (left > kViewWidth - w) {
        // The bar starts at left + 1, so its end is tested from there: left = 780 cuts a fill of
        // 23 to 19, ending at column 799.
        if (left + 1 > kViewWidth - fill) fill = kViewWidth - 1 - left;
        w = kViewWidth - left;
    }
    Rect r;
    if (g_curDirtyList) g_curDirtyList->Add(MakeRectXYWH(&r, left, top, w, 5));
    FillBackBufferRect(left, top, w, 5, 0);
    // Painted over the black box, which stays visible as the frame. The colour follows the hit
    // points, not the cut length.
    FillBackBufferRect(left + 1, top + 1, fill, 3, HealthBarColour(static_cast<int>(hp * 100 / maximum)));
}

// x1 is exclusive, and nothing is checked: callers must have clamped the range and tested
// g_backBufferBits.
static void PutRow(int y, int x0, int x1, uint16_t colour) {
    uint16_t* p = g_backBufferBits + static_cast<ptrdiff_t>(y) * g_backBufferPitchPixels;
    for (int x = x0; x < x1; ++x) p[x] = colour;
}

static void PutColumn(int x, int y0, int y1, uint16_t colour) {
    for (int y = y0; y < y1; ++y) g_backBufferBits[static_cast<ptrdiff_t>(y) * g_backBufferPitchPixels + x] = colour;
}

void DrawRectOutline(const Rect* r, uint16_t colour) {
    if (!g_backBufferBits) return;
    auto onScreenX = [](int v) { return std::clamp(v, 0, kScreenWidth - 1); };
    auto onScreenY = [](int v) { return std::clamp(v, 0, kScreenHeight - 1); };
    int minX = onScreenX(std::min(r->left, r->right)), maxX = onScreenX(std::max(r->left, r->right));
    int minY = onScreenY(std::min(r->top, r->bottom)), maxY = onScreenY(std::max(r->top, r->bottom));
    PutRow(minY, minX, maxX, colour);
    PutColumn(minX, minY, maxY, colour);
    PutRow(maxY, minX, maxX, colour);
    // The other sides stop short of the bottom-right corner, so this one runs a row further. It
    // also draws the whole line when minX equals maxX.
    PutColumn(maxX, minY, maxY + 1, colour);
    if (!g_curDirtyList) return;
    Rect sides[4];
    MakeRect(&sides[0], minX, minY, maxX, minY);
    MakeRect(&sides[1], minX, maxY, maxX, maxY);
    MakeRect(&sides[2], minX, minY, minX, maxY);
    MakeRect(&sides[3], maxX, minY, maxX, maxY);
    // Four thin sides are recorded instead of the box, leaving the untouched inside out.
    for (Rect& side : sides) g_curDirtyList->Add(&side);
}

// The caller's rectangle is changed even when there is no back buffer to draw in; its corners are
// not put in order.
void DrawRectOutlineClamped(Rect* r, uint16_t colour) {
    r->left = std::clamp(r->left, 0, kScreenWidth - 1);
    r->right = std::clamp(r->right, 0, kScreenWidth - 1);
    r->top = std::clamp(r->top, 0, kScreenHeight - 1);
    r->bottom = std::clamp(r->bottom, 0, kScreenHeight - 1);
    DrawRectOutline(r, colour);
}

}  // namespace qvr
