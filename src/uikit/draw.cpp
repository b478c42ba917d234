/*
 * Holds the surface, drawing context and colour that the views share, and draws with them. Lines,
 * rectangles and text do nothing unless BeginDraw has obtained a context, while the blended bar
 * writes to the back buffer's memory and needs none.
 */
#include "uikit/draw.h"

#include <algorithm>
#include <cstring>

#include "shell/screen.h"

namespace qvr {

Surface* g_drawSurface = nullptr;
HDC g_drawDc = nullptr;
uint16_t g_drawColor = 0;

void SetDrawSurface(Surface* surface) { g_drawSurface = surface; }

// Calls do not nest: a second one changes nothing, and the first EndDraw releases the context.
void BeginDraw() {
    if (g_drawDc || !g_drawSurface) return;
    if (FAILED(g_drawSurface->GetDC(&g_drawDc))) {
        g_drawDc = nullptr;
        return;
    }
    SetBkMode(g_drawDc, TRANSPARENT);
}

void EndDraw() {
    if (!g_drawDc) return;
    // Releases through the current draw surface, so the surface must not change between BeginDraw
    // and EndDraw.
    g_drawSurface->ReleaseDC(g_drawDc);
    g_drawDc = nullptr;
}

void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!g_drawDc) return;
    MoveToEx(g_drawDc, x1, y1, nullptr);
    LineTo(g_drawDc, x2, y2);
}

void DrawRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (g_drawDc) Rectangle(g_drawDc, left, top, right, bottom);
}

void SetDrawColor(uint16_t colour) {
    // Stored even without a context, because FillBarBlended reads it from here.
    g_drawColor = colour;
    if (g_drawDc) SetTextColor(g_drawDc, colour);
}

void SetTextJustify(uint16_t horizontal, uint16_t vertical) {
    if (g_drawDc) SetTextAlign(g_drawDc, horizontal | vertical);
}

void OutText(int32_t x, int32_t y, const char* text) {
    if (g_drawDc && text) TextOut(g_drawDc, x, y - 6, text, static_cast<int>(std::strlen(text)));
}

void BlitToDrawSurface(const RECT* dst, Surface* src, const RECT* srcRect, uint32_t bltFlags) {
    if (!g_drawSurface) return;
    // The copy needs the drawing context released.
    bool hadContext = g_drawDc != nullptr;
    if (hadContext) EndDraw();
    g_drawSurface->Blt(dst, src, srcRect, bltFlags, nullptr);
    // BeginDraw sets only the background mode again, not the text colour, alignment or mix mode.
    if (hadContext) BeginDraw();
}

void SetWriteMode(uint16_t mode) {
    if (g_drawDc) SetROP2(g_drawDc, mode);
}

void FillBarBlended(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!g_backBufferBits) return;
    int32_t left = std::max(x1, 0), right = std::min(x2, int32_t(kScreenWidth));
    int32_t top = std::max(y1, 0), bottom = std::min(y2, int32_t(kScreenHeight));
    if (left >= right || top >= bottom) return;
    // Halving each channel and dropping its lowest bit keeps the channels
    // apart, so the two halves add without carries.
    uint16_t mask = g_is555 ? 0x3DEF : 0x7BEF;
    // In the 565 format white, 0xFFFF, halves to 0x7BEF, and two such halves add up to 0xF7DE.
    uint16_t colour = static_cast<uint16_t>((g_drawColor >> 1) & mask);
    for (int32_t y = top; y < bottom; ++y) {
        uint16_t* row = g_backBufferBits + y * g_backBufferPitchPixels;
        for (int32_t x = left; x < right; ++x) row[x] = static_cast<uint16_t>(((row[x] >> 1) & mask) + colour);
    }
}

void HideMouse() {}

void ShowMouse() {}

}  // namespace qvr
