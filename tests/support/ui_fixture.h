// The headless display, the input state and the user interface's event
// records the toolkit tests run on, in either pixel format.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bitmaps.h"
#include "platform/files.h"
#include "shell/font.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/screen.h"
#include "temp_folder.h"
#include "ui_display.h"
#include "uikit/draw.h"
#include "uikit/events.h"
#include "uikit/view.h"

namespace qvr::test {

class UiTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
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
        // The shared font's strips were made on this display and it draws
        // on this back buffer: both go with the display, or the next test
        // prints through a freed surface.
        g_font.ReleaseFonts();
        g_font.SetTarget(nullptr);
        CloseHeadlessDisplay();
        g_exitCode = EXIT_CODE_OK;
        SetDataRoot("");
    }
    static void ClearInput() {
        std::memset(g_input.keys, 0, sizeof g_input.keys);
        g_input.leftClicked = g_input.rightClicked = 0;
        g_input.mouseDX = g_input.mouseDY = 0;
    }
    // One poll of `view` with the cursor at (x, y) on the screen, a left
    // press edge when `click`: the event after the view handled it.
    static UiEvent PollView(View* view, int32_t x, int32_t y, bool click) {
        g_cursorX = x;
        g_cursorY = y;
        g_input.leftClicked = click;
        UiEvent e = {};
        view->GetEvent(&e);
        view->HandleEvent(&e);
        g_input.leftClicked = 0;
        return e;
    }
    static uint16_t BackPixel(int x, int y) { return g_backBufferBits[y * g_backBufferPitchPixels + x]; }
    static uint16_t& BackPixelRef(int x, int y) { return g_backBufferBits[y * g_backBufferPitchPixels + x]; }
    static uint16_t ScreenPixel(int x, int y) { return g_primaryBits[y * (g_primaryPitch / 2) + x]; }

    TempFolder data;
};

}  // namespace qvr::test
