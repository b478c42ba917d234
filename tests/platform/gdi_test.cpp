#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "platform/bmp.h"
#include "platform/settings.h"
#include "support/bitmaps.h"
#include "support/temp_folder.h"

namespace qvr {
namespace {

class Gdi : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        g_settings = Settings();
        g_settings.rgb555 = GetParam();
        surface_ = Surface::Create(200, 80, 0);
        ASSERT_EQ(surface_->GetDC(&dc_), DD_OK);
    }
    void TearDown() override {
        if (dc_) surface_->ReleaseDC(dc_);
        surface_->Release();
        g_settings = Settings();
    }
    uint16_t At(int x, int y) { return surface_->Pixels()[y * surface_->PitchPixels() + x]; }
    // The box of the pixels that are not 0.
    RECT Inked() {
        RECT box{1 << 20, 1 << 20, -1, -1};
        for (int y = 0; y < surface_->Height(); ++y) {
            for (int x = 0; x < surface_->Width(); ++x) {
                if (!At(x, y)) continue;
                box.left = std::min(box.left, x), box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
            }
        }
        return box;
    }
    uint16_t White() { return GetParam() ? 0x7FFF : 0xFFFF; }
    // The picture in the file at `path` stretched as `c` says onto a surface
    // of one colour: each destination pixel inside the rectangle takes the
    // source pixel at its proportional place, if that lies in the picture
    // (its colour source(x, y)); the rest of the surface keeps its pixels.
    void ExpectStretched(const std::string& path, const auto& c, auto source) {
        SCOPED_TRACE(testing::Message() << c.imageW << "x" << c.imageH << " to (" << c.x << "," << c.y << ") "
                                        << c.w << "x" << c.h << " from (" << c.sx << "," << c.sy << ") " << c.sw
                                        << "x" << c.sh);
        HBITMAP bitmap = LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        ASSERT_NE(bitmap, nullptr) << LastImageError();
        HDC memory = CreateCompatibleDC(nullptr);
        SelectObject(memory, bitmap);
        const uint16_t untouched = 0x1234;
        for (int py = 0; py < surface_->Height(); ++py)
            for (int px = 0; px < surface_->Width(); ++px)
                surface_->Pixels()[py * surface_->PitchPixels() + px] = untouched;
        ASSERT_TRUE(StretchBlt(dc_, c.x, c.y, c.w, c.h, memory, c.sx, c.sy, c.sw, c.sh, SRCCOPY));
        int wrong = 0;
        for (int py = 0; py < surface_->Height() && wrong < 5; ++py) {
            for (int px = 0; px < surface_->Width() && wrong < 5; ++px) {
                uint16_t expected = untouched;
                int col = px - c.x, row = py - c.y;
                if (col >= 0 && col < c.w && row >= 0 && row < c.h) {
                    int ix = c.sx + int(int64_t(col) * c.sw / c.w);
                    int iy = c.sy + int(int64_t(row) * c.sh / c.h);
                    if (ix >= 0 && ix < c.imageW && iy >= 0 && iy < c.imageH)
                        expected = RgbToPixel(source(ix, iy), GetParam());
                }
                if (At(px, py) != expected) {
                    ++wrong;
                    ADD_FAILURE() << "pixel (" << px << ", " << py << ") is " << At(px, py) << ", not " << expected;
                }
            }
        }
        DeleteDC(memory);
        DeleteObject(bitmap);
    }
    Surface* surface_ = nullptr;
    HDC dc_ = nullptr;
};

TEST_P(Gdi, LinesLeaveOutTheirEndPoint) {
    SetDCPenColor(dc_, RGB(255, 255, 255));
    struct Line {
        POINT from, to;
        RECT box;
    };
    const Line lines[] = {
        {{10, 5}, {20, 5}, {10, 5, 20, 6}},    // rightward: x 10..19
        {{20, 5}, {10, 5}, {11, 5, 21, 6}},    // leftward: x 20..11
        {{7, 10}, {7, 30}, {7, 10, 8, 30}},    // downward
        {{0, 0}, {10, 10}, {0, 0, 10, 10}},    // diagonal
        {{5, 5}, {5, 5}, {1 << 20, 1 << 20, -1, -1}},  // a point: nothing
    };
    for (const Line& l : lines) {
        std::fill(surface_->Pixels(), surface_->Pixels() + surface_->PitchPixels() * 80, 0);
        MoveToEx(dc_, l.from.x, l.from.y, nullptr);
        ASSERT_TRUE(LineTo(dc_, l.to.x, l.to.y));
        RECT box = Inked();
        EXPECT_EQ(box.left, l.box.left);
        EXPECT_EQ(box.top, l.box.top);
        EXPECT_EQ(box.right, l.box.right);
        EXPECT_EQ(box.bottom, l.box.bottom);
    }
    // The pen position moves to the end; a line continues from there.
    POINT previous;
    MoveToEx(dc_, 1, 1, &previous);
    EXPECT_EQ(previous.x, 5);
    EXPECT_EQ(previous.y, 5);
}

TEST_P(Gdi, LinesAreClippedToTheSurface) {
    SetDCPenColor(dc_, RGB(255, 255, 255));
    MoveToEx(dc_, -50, 2, nullptr);
    ASSERT_TRUE(LineTo(dc_, 300, 2));
    RECT box = Inked();
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 200);
}

TEST_P(Gdi, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    SetDCPenColor(dc_, RGB(255, 0, 0));
    SetDCBrushColor(dc_, RGB(0, 0, 255));
    ASSERT_TRUE(Rectangle(dc_, 10, 20, 15, 24));
    uint16_t red = GetParam() ? 0x7C00 : 0xF800, blue = 0x001F;
    EXPECT_EQ(At(10, 20), red);
    EXPECT_EQ(At(14, 23), red);  // right and bottom exclusive
    EXPECT_EQ(At(15, 23), 0);
    EXPECT_EQ(At(14, 24), 0);
    EXPECT_EQ(At(12, 20), red);
    EXPECT_EQ(At(12, 22), blue);
    EXPECT_EQ(At(13, 21), blue);
    // The defaults: a black pen and a white brush.
    HDC fresh = nullptr;
    surface_->ReleaseDC(dc_);
    ASSERT_EQ(surface_->GetDC(&fresh), DD_OK);
    dc_ = fresh;
    ASSERT_TRUE(Rectangle(dc_, 30, 30, 34, 34));
    EXPECT_EQ(At(30, 30), 0);
    EXPECT_EQ(At(31, 31), White());
}

TEST_P(Gdi, XorModeDrawnTwiceRestoresThePixels) {
    for (int x = 0; x < 200; ++x) surface_->Pixels()[5 * surface_->PitchPixels() + x] = uint16_t(x);
    SetROP2(dc_, R2_XORPEN);
    SetDCPenColor(dc_, RGB(255, 255, 255));
    MoveToEx(dc_, 0, 5, nullptr);
    LineTo(dc_, 100, 5);
    EXPECT_EQ(At(3, 5), uint16_t(3 ^ White()));
    EXPECT_EQ(At(100, 5), 100);
    MoveToEx(dc_, 0, 5, nullptr);
    LineTo(dc_, 100, 5);
    for (int x = 0; x < 200; ++x) ASSERT_EQ(At(x, 5), x);
    // A black pen and brush change nothing in the XOR mode.
    SetDCPenColor(dc_, RGB(0, 0, 0));
    SetDCBrushColor(dc_, RGB(0, 0, 0));
    ASSERT_TRUE(Rectangle(dc_, 0, 0, 50, 10));
    for (int x = 0; x < 200; ++x) ASSERT_EQ(At(x, 5), x);
    EXPECT_EQ(SetROP2(dc_, R2_COPYPEN), R2_XORPEN);
}

TEST_P(Gdi, TextIsPlacedByItsAlignment) {
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, RGB(255, 255, 255));
    struct Place {
        uint32_t align;
        int x, y;
        int left, top;  // of the text's cells
    };
    const Place places[] = {
        {TA_LEFT | TA_TOP, 20, 30, 20, 30},
        {TA_CENTER | TA_TOP, 100, 44, 100 - 16, 44},  // the centre alignment 6
        {TA_RIGHT | TA_TOP, 100, 30, 100 - 32, 30},
        {TA_LEFT | TA_BOTTOM, 20, 50, 20, 50 - kFontHeight},
        {TA_LEFT | TA_BASELINE, 20, 50, 20, 50 - kFontAscent},
    };
    for (const Place& p : places) {
        std::fill(surface_->Pixels(), surface_->Pixels() + surface_->PitchPixels() * 80, 0);
        SetTextAlign(dc_, p.align);
        ASSERT_TRUE(TextOut(dc_, p.x, p.y, "HHHH", 4));
        RECT box = Inked();
        // Ink lies inside the four cells, and reaches into the first and last.
        EXPECT_GE(box.left, p.left) << p.align;
        EXPECT_LT(box.left, p.left + kFontWidth) << p.align;
        EXPECT_LE(box.right, p.left + 4 * kFontWidth) << p.align;
        EXPECT_GT(box.right, p.left + 3 * kFontWidth) << p.align;
        EXPECT_GE(box.top, p.top) << p.align;
        EXPECT_LE(box.bottom, p.top + kFontHeight) << p.align;
    }
    EXPECT_EQ(GetTextExtent(4).x, 32);
    EXPECT_LE(kFontWidth, 8);
    EXPECT_LE(kFontHeight, 12);
}

TEST_P(Gdi, TextColourIsBlueGreenRedAndTheBackgroundFollowsItsMode) {
    SetTextColor(dc_, 0xFFFF);  // red 255, green 255, blue 0: yellow
    SetBkMode(dc_, TRANSPARENT);
    TextOut(dc_, 0, 0, "#", 1);
    uint16_t yellow = GetParam() ? 0x7FE0 : 0xFFE0;
    bool sawInk = false;
    for (int y = 0; y < kFontHeight; ++y)
        for (int x = 0; x < kFontWidth; ++x) {
            EXPECT_TRUE(At(x, y) == 0 || At(x, y) == yellow);
            sawInk |= At(x, y) == yellow;
        }
    EXPECT_TRUE(sawInk);
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, RGB(0, 0, 255));
    TextOut(dc_, 50, 0, " ", 1);
    for (int y = 0; y < kFontHeight; ++y)
        for (int x = 50; x < 50 + kFontWidth; ++x) ASSERT_EQ(At(x, y), 0x001F);
    EXPECT_EQ(At(50 + kFontWidth, 0), 0);
}

TEST_P(Gdi, EveryPrintableCharacterHasInkAndTheSpaceNone) {
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, RGB(255, 255, 255));
    for (int c = 32; c < 127; ++c) {
        std::fill(surface_->Pixels(), surface_->Pixels() + surface_->PitchPixels() * 80, 0);
        char text[1] = {char(c)};
        TextOut(dc_, 10, 10, text, 1);
        RECT box = Inked();
        if (c == ' ')
            EXPECT_EQ(box.right, -1);
        else
            EXPECT_GT(box.right, 0) << "character " << c;
    }
}

TEST_P(Gdi, PixelsRoundTripThroughColours) {
    for (uint32_t p = 0; p < 0x10000; p += 0x0123) {
        uint16_t pixel = GetParam() ? uint16_t(p & 0x7FFF) : uint16_t(p);
        EXPECT_EQ(ColourToPixel(PixelToColour(pixel, GetParam()), GetParam()), pixel);
    }
    EXPECT_EQ(SetPixel(dc_, 3, 3, RGB(255, 255, 255)), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc_, 3, 3), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc_, 200, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc_, -1, 0, 0), CLR_INVALID);
}

TEST_P(Gdi, LoadsABitmapAndStretchesItOntoTheSurface) {
    // A 2 x 1 24-bit BMP: red, then green.
    const uint8_t file[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                            40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0,
                            0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
    TempFolder folder;
    FILE* f = std::fopen((folder / "two.bmp").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file, 1, sizeof file, f);
    std::fclose(f);
    HBITMAP bitmap = LoadImage(nullptr, (folder / "two.bmp").c_str(), IMAGE_BITMAP, 0, 0,
                               LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(bitmap, nullptr) << LastImageError();
    BITMAP info;
    ASSERT_EQ(GetObject(bitmap, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.width, 2);
    EXPECT_EQ(info.height, 1);
    HDC memory = CreateCompatibleDC(nullptr);
    SelectObject(memory, bitmap);
    ASSERT_TRUE(StretchBlt(dc_, 0, 0, 4, 2, memory, 0, 0, 2, 1, SRCCOPY));
    uint16_t red = GetParam() ? 0x7C00 : 0xF800, green = GetParam() ? 0x03E0 : 0x07E0;
    EXPECT_EQ(At(0, 0), red);
    EXPECT_EQ(At(1, 1), red);
    EXPECT_EQ(At(2, 0), green);
    EXPECT_EQ(At(3, 1), green);
    EXPECT_EQ(At(4, 0), 0);
    DeleteDC(memory);
    DeleteObject(bitmap);
    EXPECT_EQ(LoadImage(nullptr, (folder / "missing.bmp").c_str(), IMAGE_BITMAP, 0, 0, 0),
              nullptr);
    EXPECT_FALSE(LastImageError().empty());
}

// A picture whose every pixel differs from its neighbours, so a stretch that
// picks the wrong source pixel shows.
uint32_t Pattern(int x, int y) { return uint32_t(x * 37 + 11) << 16 | uint32_t(y * 53 + 7) << 8 | uint32_t((x ^ y) * 29); }

// A stretch of part of a picture onto the surface.
struct StretchCase {
    int imageW, imageH;
    int x, y, w, h;
    int sx, sy, sw, sh;
};

TEST_P(Gdi, StretchPicksTheSourcePixelOfPlainScaling) {
    const StretchCase cases[] = {
        {2, 1, 0, 0, 4, 2, 0, 0, 2, 1},         // whole-number enlargement
        {7, 5, 0, 0, 200, 80, 0, 0, 7, 5},      // odd enlargement to the surface
        {199, 79, 0, 0, 200, 80, 0, 0, 199, 79},  // one more row and column
        {300, 150, 0, 0, 200, 80, 0, 0, 300, 150},  // reduction by an odd ratio
        {640, 480, 3, 2, 17, 13, 0, 0, 640, 480},   // heavy reduction
        {40, 30, 5, 5, 40, 30, 0, 0, 40, 30},       // one to one
        {40, 30, -13, -7, 90, 60, 0, 0, 40, 30},    // clipped at the top left
        {40, 30, 150, 50, 90, 60, 0, 0, 40, 30},    // clipped at the bottom right
        {40, 30, -300, 0, 90, 60, 0, 0, 40, 30},    // wholly off the surface
        {40, 30, 0, 0, 120, 70, -10, -5, 60, 40},   // source partly left of and above the picture
        {40, 30, 0, 0, 120, 70, 25, 20, 31, 17},    // source partly past the picture
        {40, 30, 0, 0, 120, 70, 100, 0, 10, 10},    // source wholly past the picture
        {33, 21, 1, 1, 198, 78, 3, 2, 29, 17},      // a window of the picture
        // One to one at odd widths, each picture at its own size (as every
        // picture loaded without a size is), whole and clipped at each edge.
        {1, 1, 0, 0, 1, 1, 0, 0, 1, 1},
        {3, 2, 7, 1, 3, 2, 0, 0, 3, 2},
        {7, 3, 0, 0, 7, 3, 0, 0, 7, 3},
        {9, 4, 191, 76, 9, 4, 0, 0, 9, 4},          // ending on the last column and row
        {15, 5, 2, 3, 15, 5, 0, 0, 15, 5},
        {17, 6, 3, 9, 17, 6, 0, 0, 17, 6},
        {31, 3, 1, 2, 31, 3, 0, 0, 31, 3},
        {199, 79, 1, 1, 199, 79, 0, 0, 199, 79},
        {37, 11, -5, 3, 37, 11, 0, 0, 37, 11},      // clipped at the left
        {37, 11, 170, 3, 37, 11, 0, 0, 37, 11},     // at the right
        {37, 11, 10, -4, 37, 11, 0, 0, 37, 11},     // at the top
        {37, 11, 10, 75, 37, 11, 0, 0, 37, 11},     // at the bottom
        {211, 83, -3, -2, 211, 83, 0, 0, 211, 83},  // at every edge
        {333, 3, -61, 40, 333, 3, 0, 0, 333, 3},    // at both sides
        {50, 20, 9, 4, 23, 9, 5, 3, 23, 9},         // a window of the picture, one to one
        {40, 30, 0, 0, 45, 35, -3, -2, 45, 35},     // one to one from partly outside the picture
        {40, 30, -7, -1, 45, 35, 2, 1, 45, 35},     // clipped, and from partly past the picture
        // Scaled at odd widths, clipped.
        {9, 7, 3, 3, 19, 11, 0, 0, 9, 7},
        {21, 5, -4, 70, 43, 17, 0, 0, 21, 5},
        {23, 9, 185, -3, 23, 19, 0, 0, 23, 9},      // rows doubled, clipped at the right
    };
    for (const StretchCase& c : cases) {
        std::string path = test::WriteFile("stretch.bmp", test::MakeBmp({c.imageW, c.imageH, 24}, Pattern));
        ExpectStretched(path, c, Pattern);
    }
}

// The colours of the indexed pictures below, in a diagonal pattern.
constexpr uint32_t kFourColours[] = {0x000000, 0xFF8040, 0x10E0C0, 0xFFFFFF};
uint32_t FourColours(int x, int y) { return kFourColours[(x + y) % 4]; }
uint32_t TwoColours(int x, int y) { return kFourColours[(x + y) % 2]; }

// Every depth the decoder takes, stored either way up, draws the pixels it
// decodes to, at its own size and stretched, clipped.
TEST_P(Gdi, EveryDepthStretchesAsItDecodes) {
    const std::vector<uint32_t> four(std::begin(kFourColours), std::end(kFourColours)), two(four.begin(), four.begin() + 2);
    const struct {
        test::BmpLayout layout;
        test::PixelFn pixel;
    } pictures[] = {
        {{37, 11, 24, true}, Pattern},         {{21, 9, 32}, Pattern},
        {{19, 7, 32, true, true}, Pattern},    {{23, 5, 16}, Pattern},
        {{17, 6, 16, true, true}, Pattern},    {{13, 8, 8, false, false, four}, FourColours},
        {{11, 4, 4, true, false, four}, FourColours}, {{29, 3, 1, false, false, two}, TwoColours},
    };
    for (const auto& [l, pixel] : pictures) {
        SCOPED_TRACE(testing::Message() << l.bits << " bits, " << l.width << "x" << l.height
                                        << (l.topDown ? " top-down" : ""));
        const std::vector<uint8_t> file = test::MakeBmp(l, pixel);
        DecodedImage decoded;
        std::string error;
        ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &decoded, &error)) << error;
        const std::string path = test::WriteFile("depth.bmp", file);
        const auto source = [&](int x, int y) { return decoded.pixels[size_t(y) * size_t(l.width) + size_t(x)]; };
        const StretchCase cases[] = {
            {l.width, l.height, 3, 2, l.width, l.height, 0, 0, l.width, l.height},
            {l.width, l.height, -2, -1, l.width, l.height, 0, 0, l.width, l.height},
            {l.width, l.height, 190, 75, 3 * l.width, 2 * l.height, 0, 0, l.width, l.height},
            {l.width, l.height, 5, 5, l.width / 2 + 1, l.height, 1, 0, l.width - 1, l.height},
        };
        for (const StretchCase& c : cases) ExpectStretched(path, c, source);
    }
}

TEST_P(Gdi, PictureLoadedAtASizeIsScaledByNearestPixel) {
    const int sizes[][4] = {{7, 5, 200, 80}, {300, 150, 31, 17}, {40, 30, 40, 61}, {5, 9, 1, 1}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1] << " loaded as " << s[2] << "x" << s[3]);
        std::string path = test::WriteFile("scaled.bmp", test::MakeBmp({s[0], s[1], 24}, Pattern));
        HBITMAP bitmap = LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, s[2], s[3], LR_LOADFROMFILE);
        ASSERT_NE(bitmap, nullptr) << LastImageError();
        HDC memory = CreateCompatibleDC(nullptr);
        SelectObject(memory, bitmap);
        ASSERT_TRUE(StretchBlt(dc_, 0, 0, s[2], s[3], memory, 0, 0, s[2], s[3], SRCCOPY));
        int wrong = 0;
        for (int y = 0; y < std::min(s[3], surface_->Height()) && wrong < 5; ++y) {
            for (int x = 0; x < std::min(s[2], surface_->Width()) && wrong < 5; ++x) {
                uint16_t expected = RgbToPixel(
                    Pattern(int(int64_t(x) * s[0] / s[2]), int(int64_t(y) * s[1] / s[3])), GetParam());
                if (At(x, y) == expected) continue;
                ++wrong;
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << At(x, y) << ", not " << expected;
            }
        }
        DeleteDC(memory);
        DeleteObject(bitmap);
    }
}

TEST_P(Gdi, OneContextAtATime) {
    HDC other = nullptr;
    EXPECT_EQ(surface_->GetDC(&other), DDERR_DCALREADYCREATED);
    EXPECT_EQ(surface_->ReleaseDC(dc_), DD_OK);
    EXPECT_EQ(surface_->ReleaseDC(dc_), DDERR_NODC);
    dc_ = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Formats, Gdi, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) {
                             return i.param ? "RGB555" : "RGB565";
                         });

}  // namespace
}  // namespace qvr
