// The palettes and bitmaps the script's definition functions load. Every
// such load goes through here, so the loaders behind them can
// change in this one place.
#pragma once

#include <cstdint>

namespace qvr {

struct Palette;
class Surface;

// The loaders of bitmaps and palette bitmaps: by default the shell's
// (bitmaps through g_directDraw, so nothing loads before the display object
// exists); a test may put its own in place.
struct ScriptBitmapLoaders {
    Palette* (*palette)(const char* file);
    // A bitmap at its own size, or null.
    Surface* (*bitmap)(const char* file);
    // Sets the source colour key (a 24-bit 0x00BBGGRR colour).
    void (*colourKey)(Surface* surface, uint32_t rgb);
    // The surface's width and height in pixels.
    void (*size)(Surface* surface, uint32_t* width, uint32_t* height);
    // Free what `bitmap` and `palette` gave, when a record lets it go (a
    // redefinition replacing it, the tables released at a fatal error).
    // Loaders left null release nothing.
    void (*releaseBitmap)(Surface* surface);
    void (*releasePalette)(Palette* palette);
};
extern ScriptBitmapLoaders g_scriptBitmapLoaders;

// Through the loaders above; null does nothing.
void ReleaseScriptBitmap(Surface* surface);
void ReleaseScriptPalette(Palette* palette);

}  // namespace qvr
