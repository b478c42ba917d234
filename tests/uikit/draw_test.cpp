/*
 * Checks the drawing calls by painting on the headless back buffer and reading its pixels back, in
 * both pixel formats. Each test first fills the screen with one known colour, so counting pixels
 * also finds stray drawing. Blended bars need no drawing pass, while text, lines and rectangles
 * appear only between BeginDraw and EndDraw.
 */
#include "uikit/draw.h"

#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "support/ui_fixture.h"

namespace qvr {

namespace {

class Drawing : public test::UiTest {
protected:
    void Fill(uint16_t colour) {
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) BackPixelRef(x, y) = colour;
    }
    int CountOf(uint16_t colour) {
        int n = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) n += BackPixel(x, y) == colour;
        return n;
    }
    // Clears the bits that a shift right by one carries into the neighbouring channel, for 555 or
    // 565. White blended over black gives exactly this value: 0xFFFF >> 1 is 0x7FFF, and masked
    // for 565 it is 0x7BEF.
    uint16_t Mask() const { return GetParam() ? 0x3DEF : 0x7BEF; }
};

}  // namespace

TEST_P(Drawing, BlendHalvesBothColours) {
    Fill(0);
    SetDrawColor(0xFFFF);
    FillBarBlended(10, 10, 15, 12);  // five wide: one alone, then two pairs
    EXPECT_EQ(BackPixel(10, 10), GetParam() ? 0x3DEF : 0x7BEF);
    EXPECT_EQ(BackPixel(14, 11), Mask());
    EXPECT_EQ(BackPixel(15, 11), 0);
    EXPECT_EQ(BackPixel(14, 12), 0);
    // Right and bottom edges are exclusive: 5 columns by 2 rows.
    EXPECT_EQ(CountOf(Mask()), 10);
    // Once more: the average of the blend and white.
    FillBarBlended(10, 10, 11, 11);
    // In 565 this is 0x39E7 + 0x7BEF = 0xB5D6.
    EXPECT_EQ(BackPixel(10, 10), uint16_t(((Mask() >> 1) & Mask()) + Mask()));
}

TEST_P(Drawing, EmptyAndInvertedBarsDrawNothing) {
    Fill(0x1234);
    SetDrawColor(0xFFFF);
    FillBarBlended(10, 10, 10, 20);
    FillBarBlended(10, 10, 20, 10);
    // With both sides negative the area would come out positive, so each side has to be checked by
    // itself.
    FillBarBlended(20, 20, 10, 10);
    FillBarBlended(20, 10, 10, 20);
    EXPECT_EQ(CountOf(0x1234), kScreenWidth * kScreenHeight);
}

TEST_P(Drawing, BarsAreCutAtTheScreensEdges) {
    Fill(0);
    SetDrawColor(0xFFFF);
    FillBarBlended(-5, -5, 3, 2);
    FillBarBlended(795, 590, 900, 700);
    FillBarBlended(-100000, 100, 100000, 101);
    // What is left of the bars is 3 x 2, 5 x 10 and one full row of 800. They don't overlap, as a
    // pixel blended twice would no longer equal the mask.
    EXPECT_EQ(CountOf(Mask()), 3 * 2 + 5 * 10 + 800);
    EXPECT_EQ(BackPixel(0, 0), Mask());
    EXPECT_EQ(BackPixel(799, 599), Mask());
    FillBarBlended(800, 0, 900, 10);  // wholly off the screen
    FillBarBlended(0, -20, 10, 0);
    EXPECT_EQ(CountOf(Mask()), 3 * 2 + 5 * 10 + 800);
}

TEST_P(Drawing, TextTakesTheDrawingColourLinesStayBlack) {
    Fill(0x1234);
    BeginDraw();
    SetDrawColor(0xFFFF);
    SetTextJustify(TEXT_CENTRED, TEXT_CENTRED);
    OutText(100, 50, "MM");
    DrawLine(200, 100, 300, 100);
    DrawRectangle(400, 400, 410, 410);
    EndDraw();
    // Text takes the drawing colour as 0x00BBGGRR, so 0xFFFF is full red and green without blue,
    // not a white pixel.
    uint16_t yellow = ColourToPixel(RGB(255, 255, 0), GetParam());
    int minX = 800, maxX = -1, minY = 600, maxY = -1;
    // This box leaves out the line and the rectangle, so only text pixels are measured.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (BackPixel(x, y) != 0x1234) {
                EXPECT_EQ(BackPixel(x, y), yellow);
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // The text's top centre at (100, 44): two 8-pixel cells from 92.
    EXPECT_GE(minX, 92);
    EXPECT_LE(maxX, 107);
    EXPECT_GE(minY, 44);
    EXPECT_LT(maxY, 44 + kFontHeight);
    EXPECT_EQ(BackPixel(250, 100), 0);           // a black line
    EXPECT_EQ(BackPixel(405, 405), ColourToPixel(RGB(255, 255, 255), GetParam()));  // the white brush
    EXPECT_EQ(BackPixel(400, 405), 0);           // the black outline
    EXPECT_EQ(g_drawColor, 0xFFFF);
}

TEST_P(Drawing, NothingIsDrawnOutsideADrawingPass) {
    Fill(0);
    SetDrawColor(0xFFFF);
    OutText(100, 50, "MM");
    DrawLine(0, 0, 100, 0);
    EXPECT_EQ(CountOf(0), kScreenWidth * kScreenHeight);
    BeginDraw();
    BeginDraw();  // already taken: kept
    EXPECT_NE(g_drawDc, nullptr);
    // Passes do not nest: one EndDraw closes both BeginDraw calls.
    EndDraw();
    EXPECT_EQ(g_drawDc, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Formats, Drawing, testing::Values(false, true), test::FormatName);

}  // namespace qvr
