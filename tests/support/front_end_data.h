// The pictures the front end needs, written as small 24-bit BMP files into a
// data folder, with colours a test can read back from the screen: the
// background's colour gives its column, a button's the button and frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bitmaps.h"

namespace qvr::test {

constexpr int kFixtureBackgroundWidth = 1000;
constexpr int kFixtureGlyphHeight = 10;
constexpr int kFixtureLogoWidth = 464, kFixtureLogoHeight = 100;

// Column x of the background: red and green carry x / 32 and x % 32, blue
// is 0x40 (no other picture uses it).
inline uint32_t BackgroundPixel(int x, int) { return uint32_t(x >> 5) << 19 | uint32_t(x & 31) << 11 | 0x40; }
// The column a background colour (0x00RRGGBB as read back) stands for.
inline int BackgroundColumn(uint32_t rgb) { return int((rgb >> 19) & 31) * 32 + int((rgb >> 11) & 31); }
inline bool IsBackground(uint32_t rgb) { return (rgb & 0xF8) == 0x40; }

inline uint32_t CursorPixel(int, int) { return 0x00FF00; }
// The plate behind the join-game and create-game screens.
constexpr uint32_t kPlateColour = 0x306090;
inline uint32_t PlatePixel(int, int) { return kPlateColour; }
inline uint32_t LogoPixel(int, int) { return 0xFF00FF; }

// Frame f of button b: red 0x20 + b * 0x20, green 0x20 + f * 0x40, blue 0x80.
inline uint32_t ButtonColour(int button, int frame) {
    return uint32_t(0x20 + button * 0x20) << 16 | uint32_t(0x20 + frame * 0x40) << 8 | 0x80;
}
inline bool IsButton(uint32_t rgb) { return (rgb & 0xF8) == 0x80; }
inline int ButtonOf(uint32_t rgb) { return int(((rgb >> 16) & 0xE0) - 0x20) / 0x20; }
inline int FrameOf(uint32_t rgb) { return int(((rgb >> 8) & 0xE0) - 0x20) / 0x40; }

template <int Button>
uint32_t ButtonPixel(int, int y) {
    return ButtonColour(Button, y / 51);
}

// Glyph cells 8 x 10; every glyph but the space is a white 6 x 8 block.
inline uint32_t FontPixel(int x, int y) {
    int glyph = y / kFixtureGlyphHeight, row = y % kFixtureGlyphHeight;
    return glyph != 0 && x < 6 && row < 8 ? 0xFFFFFF : 0;
}

inline void WriteBmp(const std::string& path, int width, int height, PixelFn pixel) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<uint8_t> bytes = MakeBmp(BmpLayout{width, height, 24, false, false, {}}, pixel);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Every picture of the front end under `dir`, except the one named in
// `leaveOut` (a path below `dir`).
inline void WriteFrontEndData(const std::string& dir, const std::string& leaveOut = "") {
    struct File {
        const char* path;
        int width, height;
        PixelFn pixel;
    } files[] = {
        {"data/graphics/cursor.bmp", 32, 32, CursorPixel},
        {"data/interface/fundal.bmp", kFixtureBackgroundWidth, 600, BackgroundPixel},
        {"data/interface/meniu/kervano.bmp", kFixtureLogoWidth, kFixtureLogoHeight, LogoPixel},
        {"data/interface/meniu/campaign.bmp", 340, 204, ButtonPixel<0>},
        {"data/interface/meniu/multiplayer.bmp", 340, 204, ButtonPixel<1>},
        {"data/interface/meniu/tutorial.bmp", 340, 204, ButtonPixel<2>},
        {"data/interface/meniu/options.bmp", 340, 204, ButtonPixel<3>},
        {"data/interface/meniu/quit.bmp", 340, 204, ButtonPixel<4>},
        {"data/interface/font/font0.bmp", 8, 208 * kFixtureGlyphHeight, FontPixel},
        {"data/interface/font/font2.bmp", 8, 208 * kFixtureGlyphHeight, FontPixel},
        // The network screens' pictures; their buttons all look like button 6.
        {"data/interface/meniu/placa.bmp", 482, 227, PlatePixel},
        {"data/interface/meniu/master.bmp", 222, 204, ButtonPixel<6>},
        {"data/interface/meniu/client.bmp", 193, 204, ButtonPixel<6>},
        {"data/interface/meniu/back.bmp", 154, 204, ButtonPixel<6>},
        {"data/interface/meniu/back_mic.bmp", 131, 204, ButtonPixel<6>},
        {"data/interface/meniu/start.bmp", 131, 204, ButtonPixel<6>},
        {"data/interface/exit.bmp", 200, 80, ButtonPixel<6>},
    };
    for (const File& f : files)
        if (leaveOut != f.path) WriteBmp(dir + "/" + f.path, f.width, f.height, f.pixel);
}

}  // namespace qvr::test
