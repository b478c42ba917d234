// The screen's memory and pixel format, and the shade tables every pixel
// routine darkens colours with. The display set-up fills them once; after
// that the program writes pixels through these addresses without locking.
#pragma once

#include <cstdint>

#include "platform/types.h"  // kScreenWidth, kScreenHeight

namespace qvr {

// The visible screen's memory and its pitch in bytes.
extern uint16_t* g_primaryBits;
extern int32_t g_primaryPitch;
// The back buffer every frame is composed in: pitch in bytes and in pixels.
extern uint16_t* g_backBufferBits;
extern int32_t g_backBufferPitch;
extern int32_t g_backBufferPitchPixels;
// The map view's terrain cache (same size and pitch as the back buffer).
extern uint16_t* g_terrainBits;
// Where the sprite blitters and fog renderers write: the back buffer, or the
// terrain cache while the view redraws it.
extern uint16_t* g_drawPixels;

// 1 when the screen is RGB555 (green mask 0x3E0), 0 for RGB565. Every pixel
// routine picks its path by this flag.
extern uint8_t g_is555;
extern uint16_t g_redMask;
extern uint16_t g_greenMask;
extern uint16_t g_blueMask;

// Channel tables: entry [v * 32 + k] is the 5-bit channel value v scaled to
// brightness k (0 black .. 31 full), s = v * k / 31, placed where the channel
// lies in a pixel (565 green: (s << 6) | 0x20). Entries with v = 0 or k = 0
// are 0. A darkened pixel is the OR of its three channels' entries.
extern uint16_t g_shadeRed[32 * 32];
extern uint16_t g_shadeGreen[32 * 32];
extern uint16_t g_shadeBlue[32 * 32];
// Entry [c * 32 + k]: colour c with every channel scaled by k / 31 (in 565
// the lowest green bit is dropped).
extern uint16_t g_colourShadeTable[65536 * 32];

// Builds the four shade tables for the format g_is555 names.
void BuildShadeTables();

}  // namespace qvr
