/*
 * Opens a headless window and runs the display set-up in order, stopping at the first failed step.
 */
#include "ui_display.h"

#include "platform/settings.h"
#include "platform/window.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "uikit/draw.h"
#include "window.h"

namespace qvr::test {

bool OpenHeadlessDisplay(bool rgb555) {
    g_hWnd = OpenHeadlessWindow(DefWindowProc);
    // Set after the window, because OpenHeadlessWindow resets g_settings.
    g_settings.rgb555 = rgb555;
    if (!g_hWnd || !CreateDirectDraw() || !CheckDisplayMode() || !SetExclusiveMode() || !SetVideoMode() ||
        !InitSurfaces())
        return false;
    SetDrawSurface(g_backSurface);
    return true;
}

}  // namespace qvr::test
