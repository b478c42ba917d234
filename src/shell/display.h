// The display the whole program draws on: the display object, the check for
// the 800 x 600 x 16 mode, full-screen control, the screen, the terrain cache
// and the back buffer with their memory, and the pixel format with its shade
// tables (screen.h). Frames are composed in the back buffer and only the
// changed tiles are copied to the screen (dirty.h); pages are never flipped.
#pragma once

#include <cstdint>

#include "platform/display.h"

namespace qvr {

extern DirectDraw* g_directDraw;
extern Surface* g_primarySurface;
extern Surface* g_backSurface;
extern Surface* g_terrainSurface;

struct DisplayMode {
    uint32_t width, height, bitsPerPixel;
};
constexpr int kMaxDisplayModes = 60;
extern DisplayMode g_displayModes[kMaxDisplayModes];
extern int g_displayModeCount;

bool CreateDirectDraw();
// Stores each enumerated mode; stops the enumeration at the 60th.
HRESULT EnumModesCallback(DDSurfaceDesc* mode, void* context);
// True when the stored modes hold 800 x 600 x 16.
bool CheckDisplayMode();
bool SetExclusiveMode();
bool SetVideoMode();
// Creates the three surfaces and takes their memory, clears the screen,
// reads the pixel format and builds the shade tables, and registers the
// exit handler. False when a surface cannot be made or locked.
bool InitSurfaces();
// Brings the screen and the back buffer back after a switch; the result of
// the last restore.
HRESULT RestoreSurfaces();
// Releases the screen, the back buffer and the display object.
void ReleaseDirectDraw();

}  // namespace qvr
