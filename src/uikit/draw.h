// The user interface's drawing services: the surface the views draw on with
// a drawing context taken around drawing, lines, rectangles and text through
// that context, the current 16-bit drawing colour, and a 50% blended bar
// written straight into the back buffer's pixels. The draw surface is the
// back buffer: the display set-up sets it, and the front end again each
// frame.
//
// A drawing pass that uses lines, rectangles or text is enclosed by
// BeginDraw and EndDraw; the views release the context themselves around
// copying their bitmaps.
#pragma once

#include <cstdint>

#include "platform/display.h"
#include "platform/gdi.h"

namespace qvr {

extern Surface* g_drawSurface;
// The draw surface's context between BeginDraw and EndDraw, else null.
extern HDC g_drawDc;
// A pixel value in the back buffer's format.
extern uint16_t g_drawColor;

// Makes the surface the one the toolkit draws on.
void SetDrawSurface(Surface* surface);
// Takes the draw surface's context (text without a background box); nothing
// when it is already taken.
void BeginDraw();
void EndDraw();
// A one-pixel line from (x1, y1) to (x2, y2), the end point not drawn, with
// the context's pen: black, whatever the drawing colour.
void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Outline with the pen (black), inside with the default brush (white);
// right and bottom exclusive.
void DrawRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
// The drawing colour; the same number becomes the text colour, read as
// 0x00BBGGRR (so 0xFFFF writes yellow text).
void SetDrawColor(uint16_t colour);
// Text alignment: horizontal OR vertical. The views pass TEXT_CENTRED
// twice: centred on x, the top at y.
constexpr uint16_t TEXT_CENTRED = 6;
void SetTextJustify(uint16_t horizontal, uint16_t vertical);
// The text at (x, y - 6), placed by the alignment.
void OutText(int32_t x, int32_t y, const char* text);
// Copies `srcRect` of `src` (all of it when null) onto `dst` of the draw
// surface, with the drawing context released around the copy and taken
// back when it was held.
void BlitToDrawSurface(const RECT* dst, Surface* src, const RECT* srcRect, uint32_t bltFlags);
// The context's mix mode (R2_XORPEN, R2_COPYPEN).
void SetWriteMode(uint16_t mode);
// Each back-buffer pixel of the bar x1..x2-1 by y1..y2-1 becomes the average
// of itself and the drawing colour (each channel halved, its lowest bit
// dropped). Clipped to the screen; an empty or inverted bar draws nothing.
void FillBarBlended(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Hooks called before and after a view draws; empty, as the cursor is drawn
// by the frame itself.
void HideMouse();
void ShowMouse();

}  // namespace qvr
