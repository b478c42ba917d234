/*
 * Tests the simple drawing routines: cell grid, health bar, rectangle outlines, solid fill and the
 * keyed copy of a surface into the view. The Draw tests paint into the fixture's pixel buffer,
 * where untouched pixels keep kBackground, and some also look at the dirty rectangles recorded.
 * The surface copy is tested without the fixture, on real surfaces, with g_backSurface swapped for
 * the length of the test. Two limits recur: the 800 by 448 view and the full 800 by 600 screen.
 */
#include "render/draw.h"

#include <vector>

#include "shell/sprite_writer.h"
#include "shell/display.h"
#include "render_fixture.h"

namespace qvr {
namespace {

using Draw = BackBufferTest;

TEST_F(Draw, CellGridLeavesTheViewEdgesAlone) {
    DrawCellGrid(g_backBufferBits, g_backBufferPitch);
    for (int y = 0; y < 448; ++y) {
        for (int x = 0; x < 800; ++x) {
            bool line = (x % 32 == 0 && x > 0) || (y % 32 == 0 && y > 0);
            ASSERT_EQ(at(x, y), line ? 0 : kBackground) << x << "," << y;
        }
    }
    // 448 is a multiple of 32 too, but it is the first row below the view and must get no line.
    for (int x = 0; x < 800; ++x) EXPECT_EQ(at(x, 448), kBackground);
    EXPECT_EQ(dirty.count, 0);
}

// A sprite whose box has its top 40 rows above the hot spot.
std::vector<uint8_t> Box() { return EncodeGrp(32, 48, 16, 40, {SpriteFrameImage{0, 0, 1, 1, {SpritePixel(1, 1)}}}); }

TEST_F(Draw, HealthBars) {
    std::vector<uint8_t> bytes = Box();
    // The sprite is read in place, so bytes has to outlive grp.
    const Grp* grp = reinterpret_cast<const Grp*>(bytes.data());
    struct Case {
        const char* what;
        int x, y, size, hp, max;
        int left, top, width, fill;  // width 0: no bar
        uint16_t colour;
    };
    // The top is y less the 40 rows above the hot spot; the width is 24 per size, centred on x.
    // The fill is the inner width times hp / max, rounded down: 22 * 3 / 10 gives 6, and 46 * 7 /
    // 10 gives 32 at size 2. Sideways a bar is cut. On the left it gets a new border at column 0,
    // leaving 14 of 16 columns to fill; on the right the fill runs to column 799 with no border.
    // Up and down it is all or nothing: top 443 ends on row 447 and is drawn, 444 is not.
    const Case cases[] = {
        {"half of 20", 100, 60, 1, 10, 20, 88, 20, 24, 11, 0xFFEF},
        {"full", 100, 60, 1, 20, 20, 88, 20, 24, 22, 0x07E0},
        {"above the maximum counts as full", 100, 60, 1, 90, 20, 88, 20, 24, 22, 0x07E0},
        {"size 2 at 70 %", 100, 60, 2, 7, 10, 76, 20, 48, 32, 0xC7E0},
        {"30 %", 100, 60, 1, 3, 10, 88, 20, 24, 6, 0xFBE0},
        {"20 %", 100, 60, 1, 2, 10, 88, 20, 24, 4, 0xF800},
        {"cut on the left", 4, 60, 1, 20, 20, 0, 20, 16, 14, 0x07E0},
        {"cut on the right", 790, 60, 1, 20, 20, 778, 20, 22, 21, 0x07E0},
        {"no hit points", 100, 60, 1, 0, 20, 0, 0, 0, 0, 0},
        {"maximum 0", 100, 60, 1, 5, 0, 0, 0, 0, 0, 0},
        {"size 0", 100, 60, 0, 5, 10, 0, 0, 0, 0, 0},
        {"too near the panel", 100, 484, 1, 5, 10, 0, 0, 0, 0, 0},
        {"last row allowed", 100, 483, 1, 10, 10, 88, 443, 24, 22, 0x07E0},
        {"above the view", 100, 39, 1, 5, 10, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(pixels.begin(), pixels.end(), kBackground);
        dirty.Reset();
        DrawHealthBar(c.x, c.y, grp, c.size, c.hp, c.max);
        std::vector<uint16_t> expected(pixels.size(), kBackground);
        for (int y = 0; y < 5 && c.width; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // Of the five rows the middle three carry the colour. Columns past the fill stay
                // black, like the border.
                bool inner = y >= 1 && y <= 3 && x >= 1 && x <= c.fill;
                expected[(c.top + y) * kScreenWidth + c.left + x] = inner ? c.colour : 0;
            }
        }
        EXPECT_EQ(pixels, expected);
        EXPECT_EQ(dirty.count, c.width ? 1 : 0);
    }
    // The buffer is not cleared first, so this relies on the last case above drawing nothing.
    DrawHealthBar(100, 60, nullptr, 1, 5, 10);
    EXPECT_EQ(pixels, std::vector<uint16_t>(pixels.size(), kBackground));
}

TEST_F(Draw, RectOutlineTakesCornersInAnyOrder) {
    Rect a = {10, 20, 5, 8};
    DrawRectOutline(&a, 0xFFFF);
    std::vector<uint16_t> first = pixels;
    std::fill(pixels.begin(), pixels.end(), kBackground);
    Rect b = {5, 8, 10, 20};
    DrawRectOutline(&b, 0xFFFF);
    EXPECT_EQ(pixels, first);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 15; ++x) {
            bool edge = (x >= 5 && x <= 10 && (y == 8 || y == 20)) || (y >= 8 && y <= 20 && (x == 5 || x == 10));
            // The bottom-right corner belongs to the right side; the sides
            // along the top and bottom stop one short of it.
            EXPECT_EQ(at(x, y), edge ? 0xFFFF : kBackground) << x << "," << y;
        }
    }
    // Entry 0 is the top side and entry 3 the right side, each one pixel thick, with sorted
    // corners that include the last pixel.
    EXPECT_EQ(Recorded()[0], (std::vector<int>{5, 8, 10, 8}));
    EXPECT_EQ(Recorded()[3], (std::vector<int>{10, 8, 10, 20}));
}

TEST_F(Draw, RectOutlineStaysOnTheScreen) {
    Rect r = {790, 590, 900, 700};
    DrawRectOutline(&r, 0xFFFF);
    // Only the right and bottom sides can reach this corner, so they must have been pulled in to
    // the last column and row, not dropped.
    EXPECT_EQ(at(799, 599), 0xFFFF);
    EXPECT_EQ(at(790, 599), 0xFFFF);
    EXPECT_EQ(at(799, 590), 0xFFFF);
    Rect c = {-5, -5, 3, 3};
    DrawRectOutlineClamped(&c, 0x0001);
    // The clamped corners are written back into the caller's rectangle.
    EXPECT_EQ((std::vector<int>{c.left, c.top, c.right, c.bottom}), (std::vector<int>{0, 0, 3, 3}));
    EXPECT_EQ(at(0, 0), 0x0001);
    EXPECT_EQ(at(3, 3), 0x0001);
}

TEST_F(Draw, FillIsCutToTheBackBuffer) {
    // The colour holds the same 16-bit pixel in both halves. Of the 10 by 10 area, 5 columns and 2
    // rows are left, so the width becomes odd.
    FillBackBufferRect(795, 598, 10, 10, 0x00050005);
    EXPECT_EQ(at(799, 599), 0x0005);
    EXPECT_EQ(at(795, 598), 0x0005);
    EXPECT_EQ(at(794, 598), kBackground);
}

TEST(BltSurfaceToView, CutToTheViewLeavingOutKeyPixels) {
    Surface* back = Surface::Create(800, 600, DDSCAPS_SYSTEMMEMORY);
    Surface* wall = Surface::Create(8, 4, DDSCAPS_SYSTEMMEMORY);
    ASSERT_TRUE(back && wall);
    for (int y = 0; y < 4; ++y) {
        // Pixels other than the key 0 get distinct values from 1 to 32, so a copy that starts at
        // the wrong source row or column shows up.
        for (int x = 0; x < 8; ++x) wall->Pixels()[y * wall->PitchPixels() + x] = (x + y) % 3 ? uint16_t(1 + x + 8 * y) : 0;
    }
    DDColorKey key{0, 0};
    wall->SetColorKey(DDCKEY_SRCBLT, &key);
    Surface* savedBack = g_backSurface;
    g_backSurface = back;
    // The first place fits, the next four each cross one edge, and the last three miss the view
    // altogether: at -9 the 8 columns end at -1.
    const int places[][2] = {{10, 10}, {-3, 10}, {796, 10}, {10, -2}, {10, 446}, {-9, 5}, {800, 0}, {0, 448}};
    for (const auto& at : places) {
        SCOPED_TRACE(testing::Message() << at[0] << "," << at[1]);
        std::fill_n(back->Pixels(), back->PitchPixels() * 600, uint16_t{0x5555});
        std::vector<uint16_t> expected(back->Pixels(), back->Pixels() + back->PitchPixels() * 600);
        for (int sy = 0; sy < 4; ++sy) {
            for (int sx = 0; sx < 8; ++sx) {
                int x = at[0] + sx, y = at[1] + sy;
                uint16_t v = wall->Pixels()[sy * wall->PitchPixels() + sx];
                // The surface has 600 rows, so stopping at 448 is up to the routine and not to the
                // surface's own bounds.
                if (v && x >= 0 && x < 800 && y >= 0 && y < 448) expected[y * back->PitchPixels() + x] = v;
            }
        }
        // The height, 4, comes before the width, 8.
        BltSurfaceToView(at[0], at[1], 4, 8, wall);
        EXPECT_EQ(std::vector<uint16_t>(back->Pixels(), back->Pixels() + back->PitchPixels() * 600), expected);
    }
    std::vector<uint16_t> before(back->Pixels(), back->Pixels() + back->PitchPixels() * 600);
    BltSurfaceToView(10, 10, 4, 8, nullptr);
    EXPECT_EQ(std::vector<uint16_t>(back->Pixels(), back->Pixels() + back->PitchPixels() * 600), before);
    // Put back before the release, so the global never points to a freed surface.
    g_backSurface = savedBack;
    wall->Release();
    back->Release();
}

}  // namespace
}  // namespace qvr
