#include "shell/display.h"

#include <cstdlib>

#include "platform/message_box.h"
#include "shell/globals.h"
#include "shell/log.h"
#include "shell/screen.h"

namespace qvr {

DirectDraw* g_directDraw = nullptr;
Surface* g_primarySurface = nullptr;
Surface* g_backSurface = nullptr;
Surface* g_terrainSurface = nullptr;

DisplayMode g_displayModes[kMaxDisplayModes];
int g_displayModeCount = 0;

bool CreateDirectDraw() {
    // The stand-in display object is already the second interface.
    return SUCCEEDED(DirectDrawCreate(nullptr, &g_directDraw, nullptr));
}

HRESULT EnumModesCallback(DDSurfaceDesc* mode, void*) {
    g_displayModes[g_displayModeCount++] = {mode->width, mode->height, mode->pixelFormat.rgbBitCount};
    return g_displayModeCount < kMaxDisplayModes ? DDENUMRET_OK : DDENUMRET_CANCEL;
}

bool CheckDisplayMode() {
    g_displayModeCount = 0;
    g_directDraw->EnumDisplayModes(0, nullptr, nullptr, EnumModesCallback);
    for (int i = g_displayModeCount - 1; i >= 0; --i) {
        const DisplayMode& m = g_displayModes[i];
        if (m.bitsPerPixel == 16 && m.width == kScreenWidth && m.height == kScreenHeight) return true;
    }
    return false;
}

bool SetExclusiveMode() {
    return SUCCEEDED(g_directDraw->SetCooperativeLevel(g_hWnd, DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE));
}

bool SetVideoMode() { return SUCCEEDED(g_directDraw->SetDisplayMode(kScreenWidth, kScreenHeight, 16, 0, 0)); }

static Surface* CreateScreenSizedSurface() {
    DDSurfaceDesc desc = {};
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = kScreenWidth;
    desc.height = kScreenHeight;
    desc.caps = DDSCAPS_SYSTEMMEMORY;
    Surface* surface = nullptr;
    if (FAILED(g_directDraw->CreateSurface(&desc, &surface, nullptr))) return nullptr;
    return surface;
}

// Takes a surface's memory address and pitch; the address stays valid
// without the lock until the surface is restored.
static bool TakeSurfaceMemory(Surface* surface, uint16_t** bits, int32_t* pitch) {
    DDSurfaceDesc desc = {};
    if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr)) || !desc.surface) return false;
    *bits = static_cast<uint16_t*>(desc.surface);
    *pitch = desc.pitch;
    surface->Unlock(nullptr);
    return true;
}

bool InitSurfaces() {
    // The screen.
    DDSurfaceDesc desc = {};
    desc.flags = DDSD_CAPS;
    desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY;
    if (FAILED(g_directDraw->CreateSurface(&desc, &g_primarySurface, nullptr))) {
        g_primarySurface = nullptr;
        MessageBox(g_hWnd, "You need at least 4 MB of video memory to run this game!", g_appName,
                   MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The terrain cache, the back buffer, and the screen's memory. A
    // surface whose memory cannot be had fails the start-up: the drawing
    // code writes through these addresses without checking them.
    int32_t terrainPitch = 0;
    g_terrainSurface = CreateScreenSizedSurface();
    if (!g_terrainSurface || !TakeSurfaceMemory(g_terrainSurface, &g_terrainBits, &terrainPitch)) return false;
    g_backSurface = CreateScreenSizedSurface();
    if (!g_backSurface || !TakeSurfaceMemory(g_backSurface, &g_backBufferBits, &g_backBufferPitch)) return false;
    g_backBufferPitchPixels = g_backBufferPitch >> 1;
    if (!TakeSurfaceMemory(g_primarySurface, &g_primaryBits, &g_primaryPitch)) return false;
    g_drawPixels = g_backBufferBits;
    // Every exit from here on logs the program's stop.
    static bool exitHandlerSet = false;
    if (!exitHandlerSet) exitHandlerSet = std::atexit([] { LogProgramStop(); }) == 0;
    // A black screen.
    DDBltFx fx = {};
    fx.fillColor = 0;
    g_primarySurface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    // The pixel format and the shade tables for it. Without a format
    // the tables stay zero and the format counts as RGB565.
    DDPixelFormat format = {};
    if (SUCCEEDED(g_primarySurface->GetPixelFormat(&format))) {
        g_redMask = static_cast<uint16_t>(format.redMask);
        g_greenMask = static_cast<uint16_t>(format.greenMask);
        g_blueMask = static_cast<uint16_t>(format.blueMask);
        g_is555 = g_greenMask == 0x3E0;
        BuildShadeTables();
    }
    return true;
}

HRESULT RestoreSurfaces() {
    HRESULT result = DD_OK;
    if (g_primarySurface) result = g_primarySurface->Restore();
    if (SUCCEEDED(result) && g_backSurface) result = g_backSurface->Restore();
    return result;
}

void ReleaseDirectDraw() {
    if (!g_directDraw) return;
    if (g_primarySurface) {
        g_primarySurface->Release();
        g_primarySurface = nullptr;
        g_primaryBits = nullptr;
    }
    if (g_backSurface) {
        g_backSurface->Release();
        g_backSurface = nullptr;
        g_backBufferBits = nullptr;
        g_drawPixels = nullptr;
    }
    g_directDraw->Release();
    g_directDraw = nullptr;
}

}  // namespace qvr
