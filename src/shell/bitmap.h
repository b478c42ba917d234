// Bitmap files into surfaces of the display's format, source colour keys,
// and palette bitmaps. A loaded bitmap is a surface of the picture's own
// size (unless a size is asked for); the caller owns and releases it.
#pragma once

#include <cstdint>

#include "platform/display.h"
#include "platform/gdi.h"

namespace qvr {

// 256 colours in the display's format, taken from the first 256 pixels of a
// palette bitmap's top row: one malloc block of 512 bytes, the caller's.
struct Palette {
    uint16_t colours[256];
};

// An off-screen surface holding the file's picture (width and height 0: the
// picture's own size); null when the file cannot be loaded.
Surface* DDLoadBitmapOffscreen(DirectDraw* dd, const char* file, int width, int height);
// The same in system memory: cursors, fonts, tile set, toolbar, icons.
Surface* DDLoadBitmap(DirectDraw* dd, const char* file, int width, int height);
// Loads the file again into an existing surface (after a restore).
HRESULT DDReLoadBitmap(Surface* surface, const char* file);
// Copies (x, y, width, height) of a picture (0 width or height: all of it)
// onto the whole surface, stretching it to the surface's size.
HRESULT DDCopyBitmap(Surface* surface, HBITMAP bitmap, int x, int y, int width, int height);
// The surface's own pixel value for a 24-bit colour (0x00BBGGRR);
// CLR_INVALID when the surface cannot be read.
uint32_t DDColorMatch(Surface* surface, COLORREF rgb);
// Makes that colour the surface's source colour key.
HRESULT DDSetColorKey(Surface* surface, COLORREF rgb);

// The 256 colours of a palette bitmap at least 256 pixels wide; null for a
// missing file or a narrower picture.
Palette* LoadPaletteImage(const char* file);

}  // namespace qvr
