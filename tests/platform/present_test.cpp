// The SDL backend's present, on SDL's dummy video driver: what reaches
// the window is the screen's picture in its own colours, in both pixel
// formats.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/settings.h"

namespace qvr {
namespace {

class Present : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        g_settings.windowed = true;
        std::string error;
        ASSERT_TRUE(OpenSdlBackend(&error)) << error;
        ASSERT_TRUE(OpenSdlWindow("present test"));
        ASSERT_TRUE(CreateScreenTexture(GetParam()));
        screen_ = Surface::Create(800, 600, DDSCAPS_SYSTEMMEMORY);
        ASSERT_NE(screen_, nullptr);
    }
    void TearDown() override {
        if (screen_) screen_->Release();
        CloseSdlBackend();
        unsetenv("SDL_VIDEODRIVER");
        g_settings = Settings();
    }
    // The window's pixel at (x, y) as 0xRRGGBB.
    static uint32_t Shown(int x, int y) {
        SDL_Rect one = {x, y, 1, 1};
        uint32_t pixel = 0;
        SDL_Renderer* renderer = SDL_GetRenderer(SdlWindow());
        EXPECT_EQ(SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGB888, &pixel, 4), 0)
            << SDL_GetError();
        return pixel & 0xFFFFFF;
    }
    Surface* screen_ = nullptr;
};

// Mid grey tells the formats apart: 6 bits of green in RGB565, 5 in RGB555.
TEST_P(Present, TheWindowShowsTheScreensColours) {
    const bool is555 = GetParam();
    const struct {
        int x, y;
        uint16_t pixel565, pixel555;
        uint32_t rgb565, rgb555;
    } cases[] = {
        {0, 0, 0xFFFF, 0x7FFF, 0xFFFFFF, 0xFFFFFF},   {799, 0, 0xF800, 0x7C00, 0xFF0000, 0xFF0000},
        {0, 599, 0x07E0, 0x03E0, 0x00FF00, 0x00FF00}, {799, 599, 0x001F, 0x001F, 0x0000FF, 0x0000FF},
        {400, 300, 0x0000, 0x0000, 0x000000, 0x000000}, {401, 300, 0x8410, 0x4210, 0x848284, 0x848484},
    };
    for (const auto& c : cases)
        screen_->Pixels()[c.y * screen_->PitchPixels() + c.x] = is555 ? c.pixel555 : c.pixel565;
    PresentScreenIfChanged(screen_);
    for (const auto& c : cases)
        EXPECT_EQ(Shown(c.x, c.y), is555 ? c.rgb555 : c.rgb565) << c.x << ", " << c.y;
}

INSTANTIATE_TEST_SUITE_P(Formats, Present, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "RGB555" : "RGB565"; });

}  // namespace
}  // namespace qvr
