/*
 * Turns bitmap files into DirectDraw surfaces and palettes, and colours into surface pixel values.
 * Loading goes from file to GDI bitmap to a new surface, which DDCopyBitmap fills by a stretching
 * blit; reloading runs the same copy into a surface that already exists. Colour keys and palettes
 * instead read pixels back from a locked surface, so they get values in the surface's own format.
 */
#include "shell/bitmap.h"

#include <cstdlib>
#include <cstring>

#include "shell/display.h"
#include "shell/log.h"

namespace qvr {

static Surface* LoadBitmapSurface(DirectDraw* dd, const char* file, int width, int height, uint32_t caps) {
    if (!dd) return nullptr;
    // The picture, scaled when a size is asked for.
    HBITMAP bitmap = LoadImage(nullptr, file, IMAGE_BITMAP, width, height, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (!bitmap) {
        // Tell a modder why the picture was refused.
        LogPrintf(&g_log, "%s: %s", file, LastImageError().c_str());
        return nullptr;
    }
    // A surface of its size, then the picture into it.
    BITMAP info = {};
    GetObject(bitmap, sizeof info, &info);
    DDSurfaceDesc desc = {};
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = static_cast<uint32_t>(info.width);
    desc.height = static_cast<uint32_t>(info.height);
    desc.caps = caps;
    Surface* surface = nullptr;
    // Failure still runs on to DeleteObject, so the GDI bitmap is released on both paths.
    if (FAILED(dd->CreateSurface(&desc, &surface, nullptr))) surface = nullptr;
    if (surface) DDCopyBitmap(surface, bitmap, 0, 0, 0, 0);
    DeleteObject(bitmap);
    return surface;
}

Surface* DDLoadBitmapOffscreen(DirectDraw* dd, const char* file, int width, int height) {
    return LoadBitmapSurface(dd, file, width, height, DDSCAPS_OFFSCREENPLAIN);
}

Surface* DDLoadBitmap(DirectDraw* dd, const char* file, int width, int height) {
    return LoadBitmapSurface(dd, file, width, height, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
}

HRESULT DDCopyBitmap(Surface* surface, HBITMAP bitmap, int x, int y, int width, int height) {
    if (!bitmap || !surface) return E_FAIL;
    // A surface whose memory was lost has to be restored before it can give a drawing context.
    surface->Restore();
    HDC memory = CreateCompatibleDC(nullptr);
    if (!memory) DebugOutput("createcompatible dc failed\n");
    SelectObject(memory, bitmap);
    BITMAP info = {};
    GetObject(bitmap, sizeof info, &info);
    // Zero means the bitmap's full width or height, whatever x and y are.
    if (width == 0) width = info.width;
    if (height == 0) height = info.height;
    DDSurfaceDesc desc = {};
    surface->GetSurfaceDesc(&desc);
    HDC dc = nullptr;
    HRESULT result = surface->GetDC(&dc);
    if (SUCCEEDED(result)) {
        // The target is always the whole surface, so the picture is scaled to fit: a 64 x 64
        // source on a 128 x 128 surface comes out doubled.
        StretchBlt(dc, 0, 0, static_cast<int>(desc.width), static_cast<int>(desc.height), memory, x, y, width, height,
                   SRCCOPY);
        surface->ReleaseDC(dc);
    }
    // GDI does not delete a bitmap still selected into a context, so this has to come before the
    // callers' DeleteObject.
    if (memory) DeleteDC(memory);
    return result;
}

// Refills the surface in place, so pointers to it stay valid. The surface keeps its size, and a
// file of other dimensions is stretched to it.
HRESULT DDReLoadBitmap(Surface* surface, const char* file) {
    HBITMAP bitmap = LoadImage(nullptr, file, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (!bitmap) {
        DebugOutput("handle is null\n");
        return E_FAIL;
    }
    HRESULT result = DDCopyBitmap(surface, bitmap, 0, 0, 0, 0);
    if (result != DD_OK) DebugOutput("ddcopybitmap failed\n");
    DeleteObject(bitmap);
    return result;
}

// With CLR_INVALID nothing is drawn and the value of the pixel already at (0, 0) is returned. A
// failed lock returns CLR_INVALID.
uint32_t DDColorMatch(Surface* surface, COLORREF rgb) {
    // Let the drawing context convert the colour in pixel (0, 0), read the
    // pixel back, then put the old colour back.
    COLORREF saved = CLR_INVALID;
    HDC dc = nullptr;
    if (rgb != CLR_INVALID && SUCCEEDED(surface->GetDC(&dc))) {
        saved = GetPixel(dc, 0, 0);
        SetPixel(dc, 0, 0, rgb);
        // The context must be given back before the Lock below, as a surface does not allow both
        // at once.
        surface->ReleaseDC(dc);
    }
    uint32_t result = CLR_INVALID;
    DDSurfaceDesc desc = {};
    // Without DDLOCK_WAIT a busy surface returns at once, hence the retry loop.
    HRESULT lock = surface->Lock(nullptr, &desc, 0, nullptr);
    while (lock == DDERR_WASSTILLDRAWING) lock = surface->Lock(nullptr, &desc, 0, nullptr);
    if (SUCCEEDED(lock)) {
        uint32_t value = 0;
        // Copies one 16-bit pixel into the low half, leaving the upper half zero: on a 5-6-5
        // surface pure red gives 0x0000F800.
        std::memcpy(&value, desc.surface, sizeof(uint16_t));
        result = value;
        surface->Unlock(nullptr);
    }
    if (rgb != CLR_INVALID && saved != CLR_INVALID && SUCCEEDED(surface->GetDC(&dc))) {
        SetPixel(dc, 0, 0, saved);
        surface->ReleaseDC(dc);
    }
    return result;
}

HRESULT DDSetColorKey(Surface* surface, COLORREF rgb) {
    DDColorKey key = {};
    // Equal ends make the key a single colour instead of a range.
    key.low = key.high = DDColorMatch(surface, rgb);
    return surface->SetColorKey(DDCKEY_SRCBLT, &key);
}

Palette* LoadPaletteImage(const char* file) {
    Surface* surface = DDLoadBitmapOffscreen(g_directDraw, file, 0, 0);
    if (!surface) return nullptr;
    Palette* palette = nullptr;
    DDSurfaceDesc desc = {};
    // The colours are the first 256 pixels of the top row.
    if (SUCCEEDED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
        // A narrower picture has no 256 entries in its top row, so it leaves the palette null and
        // is reported below.
        if (desc.width >= 256) {
            palette = static_cast<Palette*>(std::malloc(sizeof(Palette)));
            if (palette) std::memcpy(palette->colours, desc.surface, sizeof palette->colours);
        }
        surface->Unlock(nullptr);
    }
    if (!palette) LogPrintf(&g_log, "Palette %s is not a bitmap 256 pixels wide", file);
    // The surface was only a means to convert the colours; the caller owns the malloc copy.
    surface->Release();
    return palette;
}

}  // namespace qvr
