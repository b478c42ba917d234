/*
 * Checks the bitmap font and the system-font writer in both pixel formats. The font strip is
 * generated here as 208 glyph cells stacked downwards, with lit widths that are known in advance,
 * so the expected columns can be worked out by adding. The font tests print from it onto a small
 * memory surface and read back which columns are lit. The writer tests put a memory surface in
 * place of the screen and compare whole pictures or look for lit rows.
 */
#include "shell/font.h"

#include <gtest/gtest.h>

#include "platform/bmp.h"
#include "shell/globals.h"
#include "shell/log.h"
#include "support/bitmaps.h"

namespace qvr {

using test::PixelAt;

namespace {

constexpr int kCell = 4;  // pixel rows per glyph

// Glyph g lights the columns 0 .. width(g) - 1 of its first row; some are
// all black.
int LitWidth(int g) {
    // Glyph numbers are character codes less 32, so the strip starts with the space.
    switch (g) {
    case 0: return 6;             // the space: measured 3 whatever it holds
    case 'a' - 32: return 5;
    case 'b' - 32: return 7;
    case 'c' - 32: return 0;      // all black
    case 200 - 32: return 2;
    default: return 4;
    }
}

// Only the top row of a cell is ever lit. Row 260 is the top of glyph 65, the 'a', and is white
// for x from 0 to 4; rows 261 to 263 are black.
uint32_t StripPixel(int x, int y) {
    int g = y / kCell;
    return y % kCell == 0 && x < LitWidth(g) ? 0xFFFFFF : 0;
}

// A glyph lit at its last column of a strip 256 wide.
uint32_t WideStripPixel(int x, int y) { return y / kCell == 'w' - 32 && x == 255 ? 0xFFFFFF : 0; }

class Font : public test::DisplayTest {
protected:
    void SetUp() override {
        test::DisplayTest::SetUp();
        std::string path = test::WriteFile(
            "qvr_font.bmp", test::MakeBmp(test::BmpLayout{16, 208 * kCell, 24, false, false, {}}, StripPixel));
        font.LoadFont(1, path.c_str());
        font.SelectFont(1);
        target = Surface::Create(200, 50, DDSCAPS_SYSTEMMEMORY);
        font.SetTarget(target);
    }
    // The fonts and the target go first, while the display that the base class closes still
    // exists.
    void TearDown() override {
        font.ReleaseFonts();
        target->Release();
        test::DisplayTest::TearDown();
    }

    // Columns of row `y` of the target that are lit.
    std::vector<int> LitColumns(int y) {
        // The scan runs left to right, so the list is ascending and its last entry is the
        // rightmost lit column.
        std::vector<int> lit;
        for (int x = 0; x < target->Width(); ++x)
            if (PixelAt(target, x, y)) lit.push_back(x);
        return lit;
    }

    BitmapFont font;
    Surface* target = nullptr;
};

}  // namespace

TEST_P(Font, WidthsAreMeasuredFromThePixels) {
    ASSERT_NE(font.strips[1], nullptr);
    EXPECT_EQ(font.cellWidth[1], 16u);
    // The strip's 832 rows shared among 208 glyphs give 4 rows each.
    EXPECT_EQ(font.cellHeight[1], uint32_t(kCell));
    EXPECT_EQ(font.glyphWidths[0][1], 3);
    EXPECT_EQ(font.glyphWidths['a' - 32][1], 5);
    EXPECT_EQ(font.glyphWidths['b' - 32][1], 7);
    // A glyph with no lit pixel still gets a width of 1, not 0.
    EXPECT_EQ(font.glyphWidths['c' - 32][1], 1);
    EXPECT_EQ(font.glyphWidths[0][0], 0);  // other slots untouched
}

TEST_P(Font, PrintPlacesGlyphsOneAfterTheOther) {
    font.Print(10, 20, "ab");
    std::vector<int> expected;
    for (int x = 10; x < 15; ++x) expected.push_back(x);  // 'a', 5 wide
    for (int x = 15; x < 22; ++x) expected.push_back(x);  // 'b' at 10 + 5
    EXPECT_EQ(LitColumns(20), expected);
    EXPECT_TRUE(LitColumns(21).empty());
    EXPECT_EQ(PixelAt(target, 10, 20), RgbToPixel(0xFFFFFF, Is555()));
}

TEST_P(Font, CodesWithoutAGlyphDrawNothingAndDoNotAdvance) {
    // 0x1F lies just below the space and 0xF0 just past the last glyph, which is code 32 + 207 =
    // 239. The literal is split because the 'a' would otherwise be read as a further hex digit of
    // \x1F.
    font.Print(0, 0, "\x1F" "a\xF0\xFF");
    EXPECT_EQ(LitColumns(0), (std::vector<int>{0, 1, 2, 3, 4}));
    // Code 200 draws glyph 168.
    font.Print(100, 10, "\xC8");
    EXPECT_EQ(LitColumns(10), (std::vector<int>{100, 101}));
}

// The width is how far Print advances: "ab a" lights columns up to 5 + 7 +
// 3 + 5; codes without a glyph add nothing.
TEST_P(Font, TextWidthIsThePrintAdvance) {
    const struct {
        const char* text;
        int width;
    } cases[] = {{"", 0}, {"ab a", 20}, {"\x1F" "a\xF0\xFF", 5}, {"\xC8", 2}};
    for (const auto& c : cases) EXPECT_EQ(font.TextWidth(c.text), c.width) << c.text;
    font.Print(0, 0, "ab a");
    // The text ends in 'a', which is lit over its full width, so the rightmost lit column, 19,
    // plus one equals the advance of 20.
    EXPECT_EQ(LitColumns(0).back() + 1, font.TextWidth("ab a"));
}

TEST_P(Font, GlyphsOffTheTargetAreLeftOutButAdvance) {
    font.Print(-3, 30, "aa");    // the first 'a' would start left of the target
    // The first 'a' is dropped whole, not clipped, though its columns 0 and 1 would be on the
    // target. The second starts at -3 + 5 = 2.
    EXPECT_EQ(LitColumns(30), (std::vector<int>{2, 3, 4, 5, 6}));
    font.Print(195, 40, "a");  // does not fit on the right
    EXPECT_TRUE(LitColumns(40).empty());
}

TEST_P(Font, LongTextIsCutAt255Bytes) {
    std::string text(600, 'a');
    font.SetTarget(nullptr);
    font.Print(0, 0, "%s", text.c_str());  // no target: nothing happens
    // Wide enough that the cut, not the edge, ends the text: 255 glyphs of 5 columns need 1275.
    Surface* wide = Surface::Create(1400, 4, DDSCAPS_SYSTEMMEMORY);
    font.SetTarget(wide);
    font.Print(0, 0, "%s%s", text.c_str(), text.c_str());
    int lit = 0;
    for (int x = 0; x < 1400; ++x) lit += PixelAt(wide, x, 0) != 0;
    EXPECT_EQ(lit, 255 * 5);
    // The font is pointed back at the fixture's target before the wide surface is released, so it
    // does not keep a dead pointer.
    font.SetTarget(target);
    wide->Release();
}

TEST_P(Font, WideStripKeepsItsWidestGlyph) {
    std::string path = test::WriteFile(
        "qvr_wide.bmp", test::MakeBmp(test::BmpLayout{256, 208 * kCell, 24, false, false, {}}, WideStripPixel));
    font.LoadFont(2, path.c_str());
    // The lit column 255 makes the glyph 256 wide, one more than a byte could hold.
    EXPECT_EQ(font.glyphWidths['w' - 32][2], 256);
}

TEST_P(Font, CellHeightIgnoresTheRest) {
    std::string path =
        test::WriteFile("qvr_600.bmp", test::MakeBmp(test::BmpLayout{8, 600, 24, false, false, {}}, StripPixel));
    font.LoadFont(3, path.c_str());
    // 600 / 208 rounds down to 2, and the 184 rows left over belong to no glyph.
    EXPECT_EQ(font.cellHeight[3], 2u);
    font.LoadFont(4, test::TempPath("qvr_missing.bmp").c_str());
    EXPECT_EQ(font.strips[4], nullptr);
    font.SelectFont(4);
    font.Print(0, 0, "a");  // empty slot: nothing happens
    EXPECT_TRUE(LitColumns(0).empty());
}

// The writer draws on the screen surface with the system font.
class Writer : public test::DisplayTest {
protected:
    void SetUp() override {
        test::DisplayTest::SetUp();
        g_primarySurface = Surface::Create(800, 600, DDSCAPS_SYSTEMMEMORY);
    }
    void TearDown() override {
        // Clearing the global after the release keeps later tests from drawing on a surface that
        // is gone.
        g_primarySurface->Release();
        g_primarySurface = nullptr;
        test::DisplayTest::TearDown();
    }
    // Rows are copied by pitch, so any padding at their ends is part of the comparison too.
    std::vector<uint16_t> Screen() {
        const uint16_t* p = g_primarySurface->Pixels();
        return std::vector<uint16_t>(p, p + 600 * g_primarySurface->PitchPixels());
    }
    void Clear() {
        // The zeroed effects make the fill colour black, and the null rectangle means the whole
        // surface.
        DDBltFx fx = {};
        g_primarySurface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    }
};

TEST_P(Writer, ControlCharactersShowAsSpaces) {
    TextWriter writer;
    EXPECT_EQ(writer.Printf(5, 5, "a b c"), DD_OK);
    // Real spaces give the reference picture, which the control characters must match pixel for
    // pixel.
    std::vector<uint16_t> spaced = Screen();
    Clear();
    writer.Printf(5, 5, "a\tb\nc");
    EXPECT_EQ(Screen(), spaced);
    Clear();
    writer.Printf(5, 5, "a%cb%cc", 0x7F + 1, 0x1B);
    EXPECT_EQ(Screen(), spaced);
}

TEST_P(Writer, WithoutAScreenItFails) {
    // The surface is kept aside and put back at the end because the teardown releases it through
    // the global.
    Surface* screen = g_primarySurface;
    g_primarySurface = nullptr;
    TextWriter writer;
    EXPECT_TRUE(FAILED(writer.Printf(0, 0, "x")));
    g_primarySurface = screen;
}

TEST_P(Writer, LogDrawsItsRecentLinesSixteenPixelsApart) {
    MessageLog log;
    g_now = 10000;
    LogPrintf(&log, "old");
    g_now = 14000;
    LogPrintf(&log, "first");
    LogPrintf(&log, "second");
    log.Draw();
    // At 14000 the line "old" is 4000 ms old, past the limit of 3000, so drawing has also removed
    // it from the log.
    EXPECT_EQ(log.Count(), 2);
    auto rowLit = [&](int y) {
        for (int x = 0; x < 800; ++x)
            if (test::PixelAt(g_primarySurface, x, y)) return true;
        return false;
    };
    bool firstLine = false, secondLine = false;
    // Line i may light only rows 10 + 16 * i to 25 + 16 * i: 10 to 25 for the first and 26 to 41
    // for the second. Rows above and below must stay black.
    for (int y = 10; y < 26; ++y) firstLine |= rowLit(y);
    for (int y = 26; y < 42; ++y) secondLine |= rowLit(y);
    EXPECT_TRUE(firstLine);
    EXPECT_TRUE(secondLine);
    for (int y = 42; y < 600; ++y) ASSERT_FALSE(rowLit(y)) << y;
    for (int y = 0; y < 10; ++y) ASSERT_FALSE(rowLit(y)) << y;
}

INSTANTIATE_TEST_SUITE_P(Formats, Font, testing::Values(false, true), test::FormatName);
INSTANTIATE_TEST_SUITE_P(Formats, Writer, testing::Values(false, true), test::FormatName);

}  // namespace qvr
