/*
 * Takes the headless display down and resets the globals it leaves behind; a missing terrain
 * surface is allowed, and g_terrainBits is cleared with it.
 */
#include "display.h"

#include "platform/settings.h"
#include "platform/window.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "shell/screen.h"

namespace qvr::test {

void CloseHeadlessDisplay() {
    ReleaseDirectDraw();
    if (g_terrainSurface) g_terrainSurface->Release();
    g_terrainSurface = nullptr;
    g_terrainBits = nullptr;
    ResetWindowsForTest();
    g_hWnd = nullptr;
    g_settings = Settings();
    g_is555 = 0;
}

}  // namespace qvr::test
