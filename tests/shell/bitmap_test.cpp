/*
 * Builds small BMP files from functions that give a colour for each x and y, loads them, and
 * compares the surface with RgbToPixel of the same function. The suite runs once for false and
 * once for true, and the expected pixels follow the display format through Is555(). A test that
 * gets a surface releases it.
 */
#include "shell/bitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/bmp.h"
#include "support/bitmaps.h"

namespace qvr {

using test::BmpLayout;
using test::MakeBmp;
using test::PixelAt;
using test::WriteFile;

namespace {

const std::vector<uint32_t> kColours = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080,
                                        0x123456, 0xFEDCBA, 0x00FFFF, 0xFF00FF, 0x7F7F00, 0x010203,
                                        0xC0C0C0, 0x400080, 0x80FF40, 0x204060};

// The odd steps keep neighbours different and run through all 16 colours in 16 pixels. At (3, 1)
// the index is 3 * 3 + 1 * 5 = 14, which is 0x80FF40.
uint32_t Pattern16(int x, int y) { return kColours[size_t(x * 3 + y * 5) % 16]; }
uint32_t Pattern2(int x, int y) { return (x + y) % 2 ? 0xFFFFFF : 0x000000; }
// Every 8-bit channel value keeps its top five bits through 16-bit files.
uint32_t Pattern16Bit(int x, int y) { return kColours[size_t(x + y * 7) % 16] & 0xF8F8F8; }

class BitmapLoad : public test::DisplayTest {};

}  // namespace

TEST_P(BitmapLoad, EveryDepthAndOrientationGivesTheDisplayFormat) {
    struct Case {
        int bits;
        bool topDown, bitfields;
        test::PixelFn pixel;
    } cases[] = {
        {1, false, false, Pattern2},  {1, true, false, Pattern2},   {4, false, false, Pattern16},
        {4, true, false, Pattern16},  {8, false, false, Pattern16}, {8, true, false, Pattern16},
        {16, false, false, Pattern16Bit}, {16, true, true, Pattern16Bit}, {24, false, false, Pattern16},
        {24, true, false, Pattern16}, {32, false, false, Pattern16}, {32, true, true, Pattern16},
    };
    for (const Case& c : cases) {
        // Thirteen pixels make a row that needs padding to four bytes at each depth but 32: 39
        // bytes become 40 at 24 bits, and 2 become 4 at 1 bit.
        BmpLayout layout{13, 7, c.bits, c.topDown, c.bitfields, {}};
        if (c.bits == 1) layout.palette = {0x000000, 0xFFFFFF};
        // The palette holds the very colours the pattern returns, so indexed files lose nothing.
        if (c.bits == 4 || c.bits == 8) layout.palette = kColours;
        std::string path = WriteFile("qvr_depth.bmp", MakeBmp(layout, c.pixel));
        Surface* s = DDLoadBitmap(g_directDraw, path.c_str(), 0, 0);
        ASSERT_NE(s, nullptr) << c.bits << " bits";
        ASSERT_EQ(s->Width(), 13);
        ASSERT_EQ(s->Height(), 7);
        // A 16-bit source has five bits of green: the sixth of 565 is open.
        uint16_t mask = c.bits == 16 && !Is555() ? 0xFFDF : 0xFFFF;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(PixelAt(s, x, y) & mask, RgbToPixel(c.pixel(x, y), Is555()) & mask)
                    << c.bits << " bits, top-down " << c.topDown << " at " << x << "," << y;
        s->Release();
    }
}

TEST_P(BitmapLoad, AskedSizeScalesThePicture) {
    BmpLayout layout{4, 2, 24, false, false, {}};
    std::string path = WriteFile("qvr_scaled.bmp", MakeBmp(layout, Pattern16));
    Surface* s = DDLoadBitmapOffscreen(g_directDraw, path.c_str(), 8, 4);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Width(), 8);
    EXPECT_EQ(s->Height(), 4);
    // Doubling 4 x 2 to 8 x 4 puts source pixel (3, 1) under the last pixel (7, 3).
    EXPECT_EQ(PixelAt(s, 7, 3), RgbToPixel(Pattern16(3, 1), Is555()));
    s->Release();
}

TEST_P(BitmapLoad, BadFilesAreRefused) {
    std::vector<uint8_t> good = MakeBmp(BmpLayout{16, 16, 24, false, false, {}}, Pattern16);
    // The cut falls among the pixels, so the headers are whole but the rows they promise are not
    // all there.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<uint8_t> notBmp = good;
    notBmp[0] = 'X';
    std::vector<uint8_t> hugeWidth = good;
    // Bytes 18 to 21 hold the width, low byte first, so it becomes 0x7FFFFFFF, and a row size
    // worked out in 32 bits would overflow.
    hugeWidth[18] = 0xFF;
    hugeWidth[19] = 0xFF;
    hugeWidth[20] = 0xFF;
    hugeWidth[21] = 0x7F;
    for (const auto& bytes : {truncated, notBmp, hugeWidth, std::vector<uint8_t>{}}) {
        std::string path = WriteFile("qvr_bad.bmp", bytes);
        EXPECT_EQ(DDLoadBitmap(g_directDraw, path.c_str(), 0, 0), nullptr) << bytes.size();
    }
    EXPECT_EQ(DDLoadBitmap(g_directDraw, test::TempPath("qvr_missing.bmp").c_str(), 0, 0), nullptr);
    // The file is good here, so the null DirectDraw object is the one reason to refuse.
    EXPECT_EQ(DDLoadBitmap(nullptr, WriteFile("qvr_good.bmp", good).c_str(), 0, 0), nullptr);
}

TEST_P(BitmapLoad, ReloadCopiesTheFileIntoTheSurface) {
    std::string first = WriteFile("qvr_first.bmp", MakeBmp(BmpLayout{8, 8, 24, false, false, {}}, Pattern16));
    std::string second = WriteFile("qvr_second.bmp", MakeBmp(BmpLayout{8, 8, 24, false, false, {}}, Pattern2));
    Surface* s = DDLoadBitmap(g_directDraw, first.c_str(), 0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(DDReLoadBitmap(s, second.c_str()), DD_OK);
    // Pixel (1, 0) is green (index 3) in the first file and white in the second; (0, 0) is black
    // in both.
    EXPECT_EQ(PixelAt(s, 1, 0), RgbToPixel(0xFFFFFF, Is555()));
    EXPECT_EQ(PixelAt(s, 0, 0), 0);
    EXPECT_EQ(DDReLoadBitmap(s, test::TempPath("qvr_missing.bmp").c_str()), E_FAIL);
    EXPECT_EQ(DDCopyBitmap(s, nullptr, 0, 0, 0, 0), E_FAIL);
    s->Release();
}

TEST_P(BitmapLoad, ColourMatchAndKeyLeaveThePictureAlone) {
    std::string path = WriteFile("qvr_key.bmp", MakeBmp(BmpLayout{4, 4, 24, false, false, {}}, Pattern16));
    Surface* s = DDLoadBitmap(g_directDraw, path.c_str(), 0, 0);
    ASSERT_NE(s, nullptr);
    uint16_t corner = PixelAt(s, 0, 0);
    // Full red is 31 << 10 = 0x7C00 in 555 and 31 << 11 = 0xF800 in 565; green has five bits or
    // six, and blue sits lowest in both.
    EXPECT_EQ(DDColorMatch(s, RGB(255, 0, 0)), Is555() ? 0x7C00u : 0xF800u);
    EXPECT_EQ(DDColorMatch(s, RGB(0, 0, 255)), 0x001Fu);
    EXPECT_EQ(DDColorMatch(s, RGB(0, 255, 0)), Is555() ? 0x03E0u : 0x07E0u);
    EXPECT_EQ(PixelAt(s, 0, 0), corner);
    EXPECT_EQ(DDSetColorKey(s, 0), DD_OK);
    DDColorKey key = {};
    ASSERT_EQ(s->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.low, 0u);
    EXPECT_EQ(key.high, 0u);
    s->Release();
}

TEST_P(BitmapLoad, PaletteIsTheTopRowInTheDisplayFormat) {
    // Each column has its own colour: x = 10 gives 0x0AF546. The second row is white and is stored
    // first in a bottom-up file, so a palette taken from the first stored row would fail.
    auto colour = [](int x, int y) -> uint32_t {
        return y == 0 ? uint32_t(x) << 16 | uint32_t(255 - x) << 8 | uint32_t(x * 7 & 0xFF) : 0xFFFFFF;
    };
    std::string path = WriteFile("qvr_palette.bmp", MakeBmp(BmpLayout{256, 2, 24, false, false, {}}, colour));
    Palette* palette = LoadPaletteImage(path.c_str());
    ASSERT_NE(palette, nullptr);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(palette->colours[i], RgbToPixel(colour(i, 0), Is555())) << i;
    // The caller owns the palette and gives it back with free, not delete.
    std::free(palette);
}

TEST_P(BitmapLoad, PaletteNarrowerThan256IsRefused) {
    // One column short of the 256 entries a palette needs.
    std::string path = WriteFile("qvr_narrow.bmp", MakeBmp(BmpLayout{255, 1, 24, false, false, {}}, Pattern16));
    EXPECT_EQ(LoadPaletteImage(path.c_str()), nullptr);
    EXPECT_EQ(LoadPaletteImage(test::TempPath("qvr_missing.p24").c_str()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Formats, BitmapLoad, testing::Values(false, true), test::FormatName);

}  // namespace qvr
