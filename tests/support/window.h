// The headless main window the display and harness tests need.
#pragma once

#include "platform/settings.h"
#include "platform/window.h"

namespace qvr {

// Resets the settings to headless ones and the window system, and opens a
// window of class "Qvr" with `proc`.
inline HWND OpenHeadlessWindow(WNDPROC proc) {
    g_settings = Settings();
    g_settings.headless = true;
    ResetWindowsForTest();
    WNDCLASSEX wc{0, proc, nullptr, nullptr, BLACK_BRUSH, "Qvr"};
    RegisterClassEx(&wc);
    return CreateWindowEx(0, "Qvr", "Qvr", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                          nullptr);
}

}  // namespace qvr
