#include "script/resources.h"

#include <cstdlib>
#include <cstring>

#include "shell/loaders.h"

namespace qvr {

namespace {

uint16_t Read16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

Palette* NoPalette(const char*) { return nullptr; }
Surface* NoBitmap(const char*) { return nullptr; }
void NoColourKey(Surface*, uint32_t) {}
void NoSize(Surface*, uint32_t* width, uint32_t* height) { *width = *height = 0; }

}  // namespace

ScriptBitmapLoaders g_scriptBitmapLoaders = {NoPalette, NoBitmap, NoColourKey, NoSize};

Grp* LoadScriptSprite(const char* file, SpriteHeader* header) {
    size_t size = 0;
    uint8_t* data = LoadFileToMemory(file, &size);
    if (!data) return nullptr;
    // The header (8 bytes) and the frame table (8 bytes a frame) must be
    // there; the renderer checks the frames themselves.
    if (size < 8 || size < 8 + 8 * size_t{Read16(data)}) {
        std::free(data);
        return nullptr;
    }
    header->frameCount = Read16(data);
    header->width = Read16(data + 2);
    header->height = Read16(data + 4);
    return reinterpret_cast<Grp*>(data);
}

}  // namespace qvr
