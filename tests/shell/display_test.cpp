/*
 * Takes the display start through its steps on a headless window, once in each pixel format, and
 * checks what it leaves in the shell's globals: format flag, green mask, buffer addresses, pitch
 * and shade table. The fixture opens the window and DirectDraw, and each test goes on from there
 * only as far as it needs. All of that state is global, so the teardown has to close it before the
 * next test begins. The last test needs no window and feeds the mode enumeration callback by hand.
 */
#include "shell/display.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/settings.h"
#include "platform/window.h"
#include "shell/globals.h"
#include "shell/screen.h"
#include "support/display.h"
#include "support/window.h"

namespace qvr {

namespace {

// The program's display set-up on a headless window, in either format.
class Display : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        g_hWnd = OpenHeadlessWindow(DefWindowProc);
        g_settings.rgb555 = GetParam();
        ASSERT_NE(g_hWnd, nullptr);
        ASSERT_TRUE(CreateDirectDraw());
    }
    void TearDown() override { test::CloseHeadlessDisplay(); }
};

}  // namespace

TEST_P(Display, SetsUpTheScreenTheBuffersAndTheFormat) {
    ASSERT_TRUE(CheckDisplayMode());
    ASSERT_TRUE(SetExclusiveMode());
    ASSERT_TRUE(SetVideoMode());
    ASSERT_TRUE(InitSurfaces());
    EXPECT_EQ(g_is555, GetParam() ? 1 : 0);
    // Green has five bits in RGB555 (0x3E0) and six in RGB565 (0x7E0).
    EXPECT_EQ(g_greenMask, GetParam() ? 0x3E0 : 0x7E0);
    ASSERT_NE(g_primaryBits, nullptr);
    ASSERT_NE(g_backBufferBits, nullptr);
    ASSERT_NE(g_terrainBits, nullptr);
    // One pitch counts bytes and the other 16-bit pixels. Rows may be padded, so the next check
    // asks for at least 800.
    EXPECT_EQ(g_backBufferPitchPixels * 2, g_backBufferPitch);
    EXPECT_GE(g_backBufferPitchPixels, 800);
    EXPECT_EQ(g_drawPixels, g_backBufferBits);
    EXPECT_EQ(g_shadeRed[31 * 32 + 31], GetParam() ? 0x7C00 : 0xF800);
    // The memory is written through its address, without a lock.
    g_backBufferBits[599 * g_backBufferPitchPixels + 799] = 0x1234;
    EXPECT_EQ(g_backSurface->Pixels()[599 * g_backSurface->PitchPixels() + 799], 0x1234);
    EXPECT_EQ(g_primaryBits[0], 0);  // cleared to black
    EXPECT_EQ(RestoreSurfaces(), DD_OK);
    ReleaseDirectDraw();
    EXPECT_EQ(g_directDraw, nullptr);
    EXPECT_EQ(g_primarySurface, nullptr);
    EXPECT_EQ(g_primaryBits, nullptr);
    EXPECT_EQ(g_backBufferBits, nullptr);
    EXPECT_EQ(RestoreSurfaces(), DD_OK);  // nothing left to restore
}

TEST_P(Display, ScreenWithoutFullScreenControlFailsWithTheMemoryMessage) {
    testing::internal::CaptureStderr();
    // SetExclusiveMode was not called here, and that alone makes InitSurfaces fail.
    EXPECT_FALSE(InitSurfaces());
    std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Qvr: You need at least 4 MB of video memory to run this game!"), std::string::npos);
    EXPECT_EQ(g_primarySurface, nullptr);
}

TEST_P(Display, SurfaceWhoseMemoryCannotBeHadFailsTheStart) {
    // The terrain cache, the back buffer and the screen are locked in turn.
    for (int failing = 0; failing < 3; ++failing) {
        SCOPED_TRACE(failing);
        // The fixture has already set up once, so each round closes that display and opens a new
        // one. The last round's display is left to the fixture's own teardown.
        TearDown();
        SetUp();
        ASSERT_TRUE(SetExclusiveMode());
        FailLockForTest(failing);
        EXPECT_FALSE(InitSurfaces());
        // The setting outlives the test, so it is put back to a value that matches no lock.
        FailLockForTest(-1);
    }
}

TEST_P(Display, DisplayWithoutTheModeIsRefused) {
    g_settings.noDisplayMode = true;
    EXPECT_FALSE(CheckDisplayMode());
}

INSTANTIATE_TEST_SUITE_P(Formats, Display, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "RGB555" : "RGB565"; });

TEST(DisplayModes, OnlyTheFirst60AreStored) {
    DDSurfaceDesc mode = {};
    mode.width = 640;
    mode.height = 480;
    mode.pixelFormat.rgbBitCount = 16;
    g_displayModeCount = 0;
    for (int i = 0; i < 59; ++i) EXPECT_EQ(EnumModesCallback(&mode, nullptr), DDENUMRET_OK);
    mode.width = 800;
    mode.height = 600;
    // The 59 modes before filled entries 0 to 58. The sixtieth is still stored, at index 59, while
    // its return value already ends the enumeration.
    EXPECT_EQ(EnumModesCallback(&mode, nullptr), DDENUMRET_CANCEL);
    EXPECT_EQ(g_displayModeCount, 60);
    EXPECT_EQ(g_displayModes[59].width, 800u);
}

}  // namespace qvr
