// The files the script's definition functions load: sprites, palettes and
// bitmaps. Every such load goes through here, so the loaders behind them can
// change in this one place.
#pragma once

#include <cstdint>

namespace qvr {

struct Grp;
struct Palette;
class Surface;

// A sprite file read whole (as the renderer uses it in place), with its
// header's frame count, width and height; null when the file is missing or
// too short for its header and frame table.
struct SpriteHeader {
    uint16_t frameCount;
    uint16_t width;
    uint16_t height;
};
Grp* LoadScriptSprite(const char* file, SpriteHeader* header);

// The loaders of bitmaps and palette bitmaps. Until the shell's bitmap
// loaders are linked in, the defaults find nothing (null), and a test may
// put its own in place.
struct ScriptBitmapLoaders {
    Palette* (*palette)(const char* file);
    // A bitmap at its own size, or null.
    Surface* (*bitmap)(const char* file);
    // Sets the source colour key (a 24-bit 0x00BBGGRR colour).
    void (*colourKey)(Surface* surface, uint32_t rgb);
    // The surface's width and height in pixels.
    void (*size)(Surface* surface, uint32_t* width, uint32_t* height);
};
extern ScriptBitmapLoaders g_scriptBitmapLoaders;

}  // namespace qvr
