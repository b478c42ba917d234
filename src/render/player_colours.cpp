/*
 * Holds the player colour table, all zero until a palette image is copied over it whole.
 */
#include "render/player_colours.h"

#include <cstdlib>
#include <cstring>

#include "shell/bitmap.h"
#include "shell/log.h"

namespace qvr {

uint16_t g_playerColours[kPlayerColourRows * 8];

void LoadPlayerColours(const char* path) {
    Palette* image = LoadPaletteImage(path);
    if (!image) {
        LogPrintf(&g_log, "Cannot load player colours %s", path);
        return;
    }
    // The copy takes its size from the table, so both must be 512 bytes: 32 rows of 8 two-byte
    // colours.
    static_assert(sizeof image->colours == sizeof g_playerColours);
    std::memcpy(g_playerColours, image->colours, sizeof g_playerColours);
    std::free(image);
}

}  // namespace qvr
