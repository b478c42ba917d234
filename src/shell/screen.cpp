/*
 * Holds the screen addresses and pixel format, and works out shading in advance so that darkening
 * a pixel takes a lookup. g_is555 must be set before BuildShadeTables runs, because both builders
 * take their channel positions from it. A change of format needs the tables built again.
 */
#include "shell/screen.h"

namespace qvr {

uint16_t* g_primaryBits = nullptr;
int32_t g_primaryPitch = 0;
uint16_t* g_backBufferBits = nullptr;
int32_t g_backBufferPitch = 0;
int32_t g_backBufferPitchPixels = 0;
uint16_t* g_terrainBits = nullptr;
uint16_t* g_drawPixels = nullptr;

uint8_t g_is555 = 0;
uint16_t g_redMask = 0;
uint16_t g_greenMask = 0;
uint16_t g_blueMask = 0;

uint16_t g_shadeRed[32 * 32];
uint16_t g_shadeGreen[32 * 32];
uint16_t g_shadeBlue[32 * 32];
uint16_t g_colourShadeTable[65536 * 32];

static void BuildChannelTables() {
    for (int v = 0; v < 32; ++v) {
        for (int k = 0; k < 32; ++k) {
            int i = v * 32 + k;
            // The division rounds down: v = 20 at k = 15 gives 300 / 31 = 9, and k = 31 gives v
            // back unchanged.
            int s = v * k / 31;
            if (v == 0 || k == 0) {
                g_shadeRed[i] = g_shadeGreen[i] = g_shadeBlue[i] = 0;
            } else if (g_is555) {
                g_shadeRed[i] = static_cast<uint16_t>(s << 10);
                g_shadeGreen[i] = static_cast<uint16_t>(s << 5);
                g_shadeBlue[i] = static_cast<uint16_t>(s);
            } else {
                g_shadeRed[i] = static_cast<uint16_t>(s << 11);
                g_shadeGreen[i] = static_cast<uint16_t>((s << 6) | 0x20);
                g_shadeBlue[i] = static_cast<uint16_t>(s);
            }
        }
    }
}

static void BuildColourTable() {
    // 565 takes the top five bits of the six-bit green channel.
    int redShift = g_is555 ? 10 : 11;
    int greenShift = g_is555 ? 5 : 6;
    for (uint32_t c = 0; c < 65536; ++c) {
        // In 565 the shift by 6 discards green's lowest bit, leaving all three channels at 0..31.
        uint32_t r = (c >> redShift) & 31, g = (c >> greenShift) & 31, b = c & 31;
        // For c = 0xF800 in 565, r is 31, so entry k = 15 is 15 << 11 = 0x7800.
        uint16_t* row = &g_colourShadeTable[c * 32];
        for (uint32_t k = 0; k < 32; ++k)
            row[k] = static_cast<uint16_t>((r * k / 31) << redShift | (g * k / 31) << greenShift | (b * k / 31));
    }
}

void BuildShadeTables() {
    BuildChannelTables();
    BuildColourTable();
}

}  // namespace qvr
