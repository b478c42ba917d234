// Drawing contexts: text, lines and rectangles on a surface, and pictures
// loaded from BMP files copied onto surfaces in the display's format.
//
// A context on a surface (Surface::GetDC) draws into the surface's pixels,
// clipped to the surface. Colours are given as 0x00BBGGRR and become pixels
// by keeping the top bits of each channel. The defaults: a black one-pixel
// pen, a white brush, black text on an opaque white background, alignment
// left-top, copy mode, the pen at (0, 0).
//
// Text uses the platform's own fixed font (8 x 12 cells, ASCII 32..126;
// other bytes draw as a box). Lines and rectangles follow the pen and the
// brush in the current mix mode: R2_COPYPEN writes the colour, R2_XORPEN
// exclusive-ors its pixel value into the surface. Text is always copied.
//
// A memory context (CreateCompatibleDC) holds a selected picture
// (LoadImage) as the source of StretchBlt.
#pragma once

#include <cstdint>
#include <string>

#include "platform/display.h"
#include "platform/types.h"

namespace qvr {

// The font's cell: every character advances kFontWidth pixels.
constexpr int kFontWidth = 8;
constexpr int kFontHeight = 12;
constexpr int kFontAscent = 9;  // rows above the baseline

// Background modes.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };

// Text alignment: one horizontal value OR one vertical value.
enum : uint32_t {
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
};

// Mix modes.
enum : int { R2_XORPEN = 7, R2_COPYPEN = 13 };

int SetBkMode(HDC dc, int mode);                  // returns the previous mode
COLORREF SetBkColor(HDC dc, COLORREF colour);     // returns the previous colour
COLORREF SetTextColor(HDC dc, COLORREF colour);   // returns the previous colour
uint32_t SetTextAlign(HDC dc, uint32_t align);    // returns the previous alignment
int SetROP2(HDC dc, int mode);                    // returns the previous mode
COLORREF SetDCPenColor(HDC dc, COLORREF colour);  // returns the previous colour
COLORREF SetDCBrushColor(HDC dc, COLORREF colour);

// The text's `length` bytes at (x, y), placed by the alignment: the
// reference point is the left, centre or right of the text, at its top,
// bottom or baseline. OPAQUE fills the cells with the background first.
bool TextOut(HDC dc, int x, int y, const char* text, int length);
// The size of `length` characters in pixels.
POINT GetTextExtent(int length);

// Moves the pen's position; the old one goes to `previous` when given.
bool MoveToEx(HDC dc, int x, int y, POINT* previous);
// A one-pixel line from the pen's position to (x, y), the end point not
// drawn; the position becomes (x, y).
bool LineTo(HDC dc, int x, int y);
// Outline with the pen, inside with the brush: the pixels left..right-1 by
// top..bottom-1.
bool Rectangle(HDC dc, int left, int top, int right, int bottom);

COLORREF GetPixel(HDC dc, int x, int y);           // CLR_INVALID outside
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);  // the colour set, or CLR_INVALID

// Pictures.
struct Bitmap;
using HBITMAP = Bitmap*;

struct BITMAP {
    int32_t width, height;
};

enum : uint32_t { IMAGE_BITMAP = 0 };
enum : uint32_t { LR_LOADFROMFILE = 0x10, LR_CREATEDIBSECTION = 0x2000 };

// Loads a BMP file (a game path, resolved by files.h) as a picture; when
// width and height are not 0 it is scaled to that size (nearest-neighbour).
// Null when the file is missing, malformed or truncated; LastImageError()
// then says why.
HBITMAP LoadImage(HINSTANCE instance, const char* path, uint32_t type, int width, int height,
                  uint32_t flags);
const std::string& LastImageError();
int GetObject(HBITMAP bitmap, int size, BITMAP* out);  // bytes written, 0 on failure
bool DeleteObject(HBITMAP bitmap);

HDC CreateCompatibleDC(HDC dc);
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);  // returns the previous picture
bool DeleteDC(HDC dc);

enum : uint32_t { SRCCOPY = 0x00CC0020 };
// Copies (sx, sy, sw, sh) of the picture selected into `src` onto (x, y, w,
// h) of the surface of `dst`, stretching nearest-neighbour and converting
// to the display format; both areas are clipped to their pictures.
bool StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                uint32_t rop);

// A 24-bit colour as a pixel value, keeping the top 5 (or 6 for 565 green)
// bits of each channel, and a pixel value back to a 24-bit colour (each
// channel's bits repeated into the low bits, so the two round-trip).
uint16_t ColourToPixel(COLORREF colour, bool is555);
COLORREF PixelToColour(uint16_t pixel, bool is555);

}  // namespace qvr
