/*
 * Gathers the loading, measuring and freeing of script pictures and palettes behind one table of
 * function pointers, filled with thin adapters over the shell's bitmap functions. The release
 * functions look their pointer up at each call, so a replaced table takes effect at once.
 */
#include "script/resources.h"

#include <cstdlib>
#include <cstring>

#include "shell/bitmap.h"
#include "shell/display.h"

namespace qvr {

namespace {

Surface* LoadBitmapAtOwnSize(const char* file) { return DDLoadBitmap(g_directDraw, file, 0, 0); }
void SetColourKey(Surface* surface, uint32_t rgb) { DDSetColorKey(surface, rgb); }
void SurfaceSize(Surface* surface, uint32_t* width, uint32_t* height) {
    *width = static_cast<uint32_t>(surface->Width());
    *height = static_cast<uint32_t>(surface->Height());
}
void ReleaseBitmap(Surface* surface) { surface->Release(); }
// Matches the malloc in LoadPaletteImage; a palette loader put in its place needs a matching
// release.
void FreePalette(Palette* palette) { std::free(palette); }

}  // namespace

ScriptBitmapLoaders g_scriptBitmapLoaders = {LoadPaletteImage, LoadBitmapAtOwnSize, SetColourKey, SurfaceSize,
                                             ReleaseBitmap,    FreePalette};

void ReleaseScriptBitmap(Surface* surface) {
    if (surface && g_scriptBitmapLoaders.releaseBitmap) g_scriptBitmapLoaders.releaseBitmap(surface);
}

void ReleaseScriptPalette(Palette* palette) {
    if (palette && g_scriptBitmapLoaders.releasePalette) g_scriptBitmapLoaders.releasePalette(palette);
}

}  // namespace qvr
