#include "shell/display.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/settings.h"
#include "platform/window.h"
#include "shell/globals.h"
#include "shell/screen.h"

namespace qvr {

namespace {

// The program's display set-up on a headless window, in either format.
class Display : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        g_settings.headless = true;
        g_settings.rgb555 = GetParam();
        ResetWindowsForTest();
        WNDCLASSEX wc = {};
        wc.proc = DefWindowProc;
        wc.className = "DisplayTest";
        RegisterClassEx(&wc);
        g_hWnd = CreateWindowEx(0, "DisplayTest", "DisplayTest", 0, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(g_hWnd, nullptr);
        ASSERT_TRUE(CreateDirectDraw());
    }
    void TearDown() override {
        ReleaseDirectDraw();
        if (g_terrainSurface) g_terrainSurface->Release();
        g_terrainSurface = nullptr;
        g_terrainBits = nullptr;
        ResetWindowsForTest();
        g_hWnd = nullptr;
        g_settings = Settings();
        g_is555 = 0;
    }
};

}  // namespace

TEST_P(Display, SetsUpTheScreenTheBuffersAndTheFormat) {
    ASSERT_TRUE(CheckDisplayMode());
    ASSERT_TRUE(SetExclusiveMode());
    ASSERT_TRUE(SetVideoMode());
    ASSERT_TRUE(InitSurfaces());
    EXPECT_EQ(g_is555, GetParam() ? 1 : 0);
    EXPECT_EQ(g_greenMask, GetParam() ? 0x3E0 : 0x7E0);
    ASSERT_NE(g_primaryBits, nullptr);
    ASSERT_NE(g_backBufferBits, nullptr);
    ASSERT_NE(g_terrainBits, nullptr);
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
    EXPECT_FALSE(InitSurfaces());
    std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Qvr: You need at least 4 MB of video memory to run this game!"), std::string::npos);
    EXPECT_EQ(g_primarySurface, nullptr);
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
    EXPECT_EQ(EnumModesCallback(&mode, nullptr), DDENUMRET_CANCEL);
    EXPECT_EQ(g_displayModeCount, 60);
    EXPECT_EQ(g_displayModes[59].width, 800u);
}

}  // namespace qvr
