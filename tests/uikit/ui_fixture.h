// The headless display, the input state and the user interface's event
// records the toolkit tests run on, in either pixel format.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../platform/temp_folder.h"
#include "../shell/test_bitmaps.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/window.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/screen.h"
#include "uikit/draw.h"
#include "uikit/events.h"

namespace qvr::test {

// A headless main window with the program's display on it, the toolkit
// drawing on the back buffer.
inline bool OpenHeadlessDisplay(bool rgb555) {
    // The settings come first because the window and display calls below run under them; starting
    // from a fresh Settings drops whatever an earlier test changed.
    g_settings = Settings();
    g_settings.headless = true;
    g_settings.rgb555 = rgb555;
    ResetWindowsForTest();
    WNDCLASSEX wc = {};
    wc.proc = DefWindowProc;
    wc.className = "Qvr";
    RegisterClassEx(&wc);
    g_hWnd = CreateWindowEx(0, "Qvr", "Qvr", 0, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    // The chain stops at the first step that fails, so later steps never run on a display that is
    // only half set up.
    if (!g_hWnd || !CreateDirectDraw() || !CheckDisplayMode() || !SetExclusiveMode() || !SetVideoMode() ||
        !InitSurfaces())
        return false;
    SetDrawSurface(g_backSurface);
    return true;
}

// The bool parameter is the pixel format, true for 555, so a suite instantiated with both values
// runs each test twice.
class UiTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // A failed assertion leaves only this function; gtest then skips the test body but still
        // calls TearDown.
        ASSERT_TRUE(OpenHeadlessDisplay(GetParam()));
        SetDataRoot(data.path());
        ClearInput();
        g_now = 5000;
        g_cursorX = g_cursorY = 0;
        g_exitCode = EXIT_CODE_OK;
        InitUiInput();
    }
    void TearDown() override {
        EndDraw();
        ShutdownUiInput();
        ReleaseDirectDraw();
        // Both terrain pointers are cleared after the release so that the next test cannot reach
        // the old surface.
        if (g_terrainSurface) g_terrainSurface->Release();
        g_terrainSurface = nullptr;
        g_terrainBits = nullptr;
        ResetWindowsForTest();
        g_hWnd = nullptr;
        g_settings = Settings();
        g_is555 = 0;
        g_exitCode = EXIT_CODE_OK;
        SetDataRoot("");
    }
    static void ClearInput() {
        std::memset(g_input.keys, 0, sizeof g_input.keys);
        g_input.leftClicked = g_input.rightClicked = 0;
        g_input.mouseDX = g_input.mouseDY = 0;
    }
    static uint16_t BackPixel(int x, int y) { return g_backBufferBits[y * g_backBufferPitchPixels + x]; }
    static uint16_t& BackPixelRef(int x, int y) { return g_backBufferBits[y * g_backBufferPitchPixels + x]; }
    // The primary pitch is in bytes, hence the halving for 16-bit pixels: 1600 bytes make 800
    // pixels a row.
    static uint16_t ScreenPixel(int x, int y) { return g_primaryBits[y * (g_primaryPitch / 2) + x]; }

    TempFolder data;
};

}  // namespace qvr::test
