/*
 * Follows a changed area from a rectangle to the screen. MarkDirtyRect turns it into flags in
 * g_dirtyTiles, one per 16 x 16 pixels, and FlushDirtyTiles copies the flagged tiles from the back
 * buffer to the primary one. DirtyRectList gathers rectangles cut to its clip and flags their
 * tiles in MarkTiles, while CellFeatureBox works out the rectangle for a map cell's picture. The
 * flags, buffer pointers and g_shellHost are global, so the fixtures clear the flags before each
 * of their tests.
 */
#include "shell/dirty.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shell/screen.h"

namespace qvr {

namespace {

int FlaggedCount() {
    int n = 0;
    for (auto& row : g_dirtyTiles)
        for (uint8_t flag : row) n += flag != 0;
    return n;
}

// The flagged tiles as (column range, row range) when they form one block.
struct Block {
    int col0, col1, row0, row1;
};

Block FlaggedBlock() {
    // The bounds start inside out, so the first flagged tile sets all four; with no flags they
    // stay {99, -1, 99, -1}. Gaps inside the block do not show here, so pair it with FlaggedCount
    // to rule them out.
    Block b = {99, -1, 99, -1};
    for (int row = 0; row < kTileRows; ++row)
        for (int col = 0; col < kTileRowBytes; ++col)
            if (g_dirtyTiles[row][col]) {
                b.col0 = std::min(b.col0, col);
                b.col1 = std::max(b.col1, col);
                b.row0 = std::min(b.row0, row);
                b.row1 = std::max(b.row1, row);
            }
    return b;
}

class DirtyTiles : public testing::Test {
protected:
    void SetUp() override { ClearDirtyTiles(); }
};

}  // namespace

TEST_F(DirtyTiles, MarkDirtyRectFlagsOneTileBeyondTheSpan) {
    // The expected end is one tile past the one holding the last pixel, but no more than column 49
    // or row 37. Pixels 0 to 15 end in tile 0 and flag up to 1; a bottom of 447 ends on pixel 446
    // in row 27 and flags up to 28.
    struct Case {
        Rect r;
        Block expected;
    } cases[] = {
        {{0, 0, 800, 600}, {0, 49, 0, 37}},
        {{0, 0, 800, 447}, {0, 49, 0, 28}},
        {{0, 0, 16, 16}, {0, 1, 0, 1}},
        {{32, 40, 32, 40}, {2, 2, 2, 2}},   // zero size: its own tile only
        {{20, 20, 21, 21}, {1, 2, 1, 2}},
        {{-50, -50, 10, 10}, {0, 1, 0, 1}},  // clamped to the screen first
        {{790, 590, 900, 700}, {49, 49, 36, 37}},
    };
    for (const Case& c : cases) {
        ClearDirtyTiles();
        // MarkDirtyRect writes the clamped edges back, so it gets a copy and the table keeps its
        // values.
        Rect r = c.r;
        MarkDirtyRect(&r);
        Block b = FlaggedBlock();
        EXPECT_EQ(b.col0, c.expected.col0) << c.r.left << "," << c.r.top;
        EXPECT_EQ(b.col1, c.expected.col1) << c.r.left << "," << c.r.top;
        EXPECT_EQ(b.row0, c.expected.row0) << c.r.left << "," << c.r.top;
        EXPECT_EQ(b.row1, c.expected.row1) << c.r.left << "," << c.r.top;
        // Equal to the block's area only when no tile inside it is missing.
        EXPECT_EQ(FlaggedCount(), (b.col1 - b.col0 + 1) * (b.row1 - b.row0 + 1));
    }
}

TEST_F(DirtyTiles, MarkDirtyRectClampsTheCallersRectangle) {
    Rect r = {700, -10, 900, 650};
    MarkDirtyRect(&r);
    EXPECT_EQ(r.left, 700);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 600);
}

TEST_F(DirtyTiles, OffScreenRectanglesFlagNothingAndStayUnchanged) {
    // One rectangle beyond each side of the screen.
    for (Rect r : {Rect{-40, 0, -1, 10}, Rect{0, -40, 10, -1}, Rect{800, 0, 900, 10}, Rect{0, 600, 10, 700}}) {
        Rect copy = r;
        MarkDirtyRect(&copy);
        EXPECT_EQ(FlaggedCount(), 0);
        EXPECT_EQ(copy.left, r.left);
        EXPECT_EQ(copy.right, r.right);
    }
}

TEST_F(DirtyTiles, ClearLeavesNothingFlagged) {
    Rect r = {0, 0, 800, 600};
    MarkDirtyRect(&r);
    ClearDirtyTiles();
    EXPECT_EQ(FlaggedCount(), 0);
}

// Two 800 x 600 buffers with a guard band after each; the screen has a wider
// pitch than the back buffer so the two pitches are honoured separately.
class Flush : public testing::Test {
protected:
    static constexpr int kBackPitch = 800;
    static constexpr int kScreenPitch = 832;
    static constexpr int kGuard = 4096;

    void SetUp() override {
        ClearDirtyTiles();
        back.assign(kBackPitch * 600 + kGuard, 0);
        screen.assign(kScreenPitch * 600 + kGuard, 0xEEEE);
        // Neighbouring pixels differ, so a copy that is off by one shows. The value wraps at
        // 65536: (0, 82) is 65600 and becomes 64.
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) back[y * kBackPitch + x] = static_cast<uint16_t>(y * 800 + x);
        g_backBufferBits = back.data();
        // Pitches are in bytes and pixels are 16 bits wide: 1600 here, 1664 for the screen.
        g_backBufferPitch = kBackPitch * 2;
        g_primaryBits = screen.data();
        g_primaryPitch = kScreenPitch * 2;
    }
    void TearDown() override {
        // The vectors go away with the fixture, so the globals must not keep pointing at them.
        g_backBufferBits = g_primaryBits = nullptr;
        g_backBufferPitch = g_primaryPitch = 0;
    }

    std::vector<uint16_t> back, screen;
};

TEST_F(Flush, CopiesExactlyTheFlaggedTiles) {
    g_dirtyTiles[0][0] = 1;
    g_dirtyTiles[3][10] = g_dirtyTiles[3][11] = g_dirtyTiles[3][12] = 1;
    g_dirtyTiles[20][49] = 1;
    g_dirtyTiles[37][5] = 1;
    g_dirtyTiles[37][55] = 1;  // outside the used columns: ignored
    FlushDirtyTiles();
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < kScreenPitch; ++x) {
            // Columns 800 to 831 are pitch beyond the picture and must keep 0xEEEE. Tile column 55
            // would start at x 880, past the pitch, and land at x 48 of the next row, where this
            // loop would see it.
            bool flagged = x < 800 && g_dirtyTiles[y / 16][x / 16];
            uint16_t expected = flagged ? back[y * kBackPitch + x] : 0xEEEE;
            ASSERT_EQ(screen[y * kScreenPitch + x], expected) << x << "," << y;
        }
    for (int i = 0; i < kGuard; ++i) ASSERT_EQ(screen[kScreenPitch * 600 + i], 0xEEEE);
    EXPECT_EQ(g_dirtyTiles[0][0], 1);  // the flags stay
}

TEST_F(Flush, WholeScreenStopsAtTheLastPixelRow) {
    Rect r = {0, 0, 800, 600};
    MarkDirtyRect(&r);
    FlushDirtyTiles();
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) ASSERT_EQ(screen[y * kScreenPitch + x], back[y * kBackPitch + x]);
    // Tile row 37 starts at pixel row 592, so only 8 of its 16 rows exist; copying all 16 would
    // write into this guard.
    for (int i = 0; i < kGuard; ++i) ASSERT_EQ(screen[kScreenPitch * 600 + i], 0xEEEE);
}

TEST(DirtyRectList, AddClampsToTheClipAndDropsWhatLiesOutside) {
    DirtyRectList list;
    Rect clip = {0, 0, 800, 447};
    list.SetClip(&clip);
    Rect inside = {10, 10, 50, 50}, outside = {900, 0, 950, 10}, over = {-20, 400, 30, 500};
    Rect edge = {-10, 5, 0, 9};  // touches the clip's left edge only
    list.Add(&inside);
    list.Add(&outside);
    list.Add(&over);
    list.Add(&edge);
    // The one whose right edge equals the clip's left is kept with zero width. A rectangle wholly
    // past an edge is dropped and not altered.
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(over.left, 0);
    EXPECT_EQ(over.bottom, 447);
    EXPECT_EQ(list.rects[1].left, 0);
    EXPECT_EQ(list.rects[1].bottom, 447);
    EXPECT_EQ(list.rects[2].left, 0);
    EXPECT_EQ(list.rects[2].right, 0);
    EXPECT_EQ(outside.left, 900);
}

TEST(DirtyRectList, GrowsAndKeepsEveryRectangle) {
    DirtyRectList list;
    Rect clip = {0, 0, 800, 447};
    list.SetClip(&clip);
    for (int i = 0; i < 1000; ++i) {
        Rect r = {i % 800, i % 447, i % 800 + 1, i % 447 + 1};
        list.Add(&r);
    }
    ASSERT_EQ(list.count, 1000);
    EXPECT_GE(list.capacity, 1000);
    EXPECT_LT(list.capacity, 4000);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(list.rects[i].left, i % 800);
    // Reset empties the list but keeps its storage, so filling it again to this size needs no
    // growth.
    int capacity = list.capacity;
    list.Reset();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.capacity, capacity);
}

TEST(DirtyRectList, ListThatCannotGrowMarksTheWholeArea) {
    DirtyRectList list;
    Rect clip = {0, 0, 800, 447};
    list.SetClip(&clip);
    // One more than the limit, so the last Add finds no room and the list falls back to the clip
    // alone. The remainder keeps each right edge at 704 or less, inside the clip.
    for (int i = 0; i <= kMaxDirtyRects; ++i) {
        Rect r = {i % 700, 10, i % 700 + 5, 20};
        list.Add(&r);
    }
    EXPECT_EQ(list.wholeArea, 1);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.rects[0].left, 0);
    EXPECT_EQ(list.rects[0].right, 800);
    EXPECT_EQ(list.rects[0].bottom, 447);
}

TEST(DirtyRectList, WholeAreaHoldsTheClipAloneAndTakesNoMore) {
    DirtyRectList list;
    Rect clip = {0, 0, 800, 447};
    list.SetClip(&clip);
    Rect r = {5, 5, 10, 10};
    list.Add(&r);
    list.SetWholeArea();
    // Ignored, since the clip already covers it; after Reset the list takes rectangles again.
    list.Add(&r);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.rects[0].right, 800);
    EXPECT_EQ(list.rects[0].bottom, 447);
    list.Reset();
    EXPECT_EQ(list.wholeArea, 0);
    list.Add(&r);
    EXPECT_EQ(list.count, 1);
}

TEST_F(DirtyTiles, MarkTilesStaysInTheMapView) {
    DirtyRectList list;
    // The clip reaches to 600, yet MarkTiles stops at tile row 27, the last of the 28 rows that
    // cover pixels 0 to 447.
    Rect clip = {0, 0, 800, 600};
    list.SetClip(&clip);
    Rect low = {0, 400, 40, 600}, top = {100, 0, 116, 16};
    list.Add(&low);
    list.Add(&top);
    list.MarkTiles();
    Block b = FlaggedBlock();
    EXPECT_EQ(b.row1, 27);
    EXPECT_EQ(g_dirtyTiles[0][6], 1);
    EXPECT_EQ(g_dirtyTiles[0][7], 1);
    EXPECT_EQ(g_dirtyTiles[2][6], 0);
    ClearDirtyTiles();
    list.SetWholeArea();
    list.MarkTiles();
    EXPECT_EQ(FlaggedCount(), 28 * 50);
    EXPECT_EQ(FlaggedBlock().row1, 27);
}

TEST(CellFeatureBox, PicksTheBoxByFeature) {
    SpriteBox decor = {20, 40, 50, 60}, cliff = {10, 12, 64, 48};
    CellFeature cell = {64, 32, false, 0, &decor, &cliff};
    // For cell (5, 4) with view offset (64, 32), the plain wall box has left 160 - 64 = 96 and top
    // 128 - 32 - 164 = -68; the plain decor box has left 160 - 20 - 64 + 15 = 91 and right 91 + 50
    // = 141. The cliff box is set in each case, so taking it for a decor would fail.
    struct Case {
        int feature;
        bool rotated;
        const SpriteBox* decorBox;
        Rect expected;
    } cases[] = {
        // No feature or a wall: the wall box.
        {0, false, &decor, {32 * 5 - 64, 32 * 4 - 32 - 164, 32 * 5 - 64 + 128, 32 * 4 - 32 + 36}},
        {12, true, &decor, {32 * (2 - 5) + 668, 32 * (1 - 4) + 216, 32 * (2 - 5) + 808, 32 * (1 - 4) + 448}},
        // A defined decor: its sprite's box around the cell centre.
        {140, false, &decor, {160 - 20 - 64 + 15, 128 - 40 - 32 + 15, 160 - 69 + 50, 128 - 57 + 60}},
        // Turned: drawn mirrored, its hot spot at (vx + 785 - 32 col, vy + 433 - 32 row).
        {140, true, &decor, {64 + 785 - 160 + 20 - 50 + 1, 32 + 433 - 128 - 40, 64 + 785 - 160 + 20 + 1, 32 + 433 - 128 + 20}},
        // A decor without a sprite falls back to the wall box.
        {140, false, nullptr, {32 * 5 - 64, 32 * 4 - 32 - 164, 32 * 5 - 64 + 128, 32 * 4 - 32 + 36}},
        // A cliff piece: the cliff sprite's box, never the decor's.
        {205, false, &decor, {160 - 10 - 64 + 15, 128 - 12 - 32 + 15, 160 - 59 + 64, 128 - 29 + 48}},
    };
    for (const Case& c : cases) {
        cell.feature = c.feature;
        cell.rotated = c.rotated;
        cell.decorBox = c.decorBox;
        Rect r = CellFeatureBox(5, 4, cell);
        EXPECT_EQ(r.left, c.expected.left) << c.feature;
        EXPECT_EQ(r.top, c.expected.top) << c.feature;
        EXPECT_EQ(r.right, c.expected.right) << c.feature;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.feature;
    }
}

// A rectangle whose only row is the view's last one (447, the lists' clip
// bottom) is kept, and its tiles are flagged: a sprite leaving through the
// view's bottom edge leaves nothing behind on that row.
TEST_F(DirtyTiles, RectangleOnTheViewsLastRowIsKept) {
    DirtyRectList list;
    Rect clip = {0, 0, 800, 447};
    list.SetClip(&clip);
    // Cut to the clip, the first runs from 447 to 447 and has no height, but 447 / 16 still gives
    // tile row 27. The second starts one row lower and is dropped.
    Rect last = {100, 447, 120, 448}, below = {100, 448, 120, 460};
    list.Add(&last);
    list.Add(&below);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.rects[0].top, 447);
    list.MarkTiles();
    EXPECT_EQ(g_dirtyTiles[27][6], 1);
    EXPECT_EQ(g_dirtyTiles[27][7], 1);
    EXPECT_EQ(FlaggedBlock().row0, 27);
}

// In the turned view a tree or gadget is drawn mirrored and a cliff plain,
// each with its hot spot where the turned view puts the cell's centre; the
// box follows the view's part-cell offset.
TEST(CellFeatureBox, TurnedViewBoxIsWhereTheTurnedViewDraws) {
    const SpriteBox tree = {30, 70, 64, 80}, cliff = {16, 20, 40, 36};
    struct Case {
        int32_t viewX, viewY;
        int feature;
    };
    for (const Case& c : {Case{64, 32, 140}, Case{64 + 24, 32 + 24, 140}, Case{310, 201, 150}, Case{64 + 24, 32 + 24, 205},
                          Case{0, 0, 210}}) {
        const CellFeature cell = {c.viewX, c.viewY, true, c.feature, &tree, &cliff};
        const int col = 9, row = 7;
        // The screen point of the cell's centre pixel (32 col + 15, 32 row + 15).
        const int32_t hotX = c.viewX + 800 - (32 * col + 15), hotY = c.viewY + 448 - (32 * row + 15);
        const bool decor = c.feature < 200;
        const SpriteBox& box = decor ? tree : cliff;
        // Mirroring turns the distance from the sprite's left edge into one from its right. For
        // view x 64 the hot spot is at 64 + 800 - 303 = 561, so the tree's last column is 561 + 30
        // = 591 and its left is 591 - 64 + 1 = 528.
        const int32_t left = decor ? hotX + box.hotX - box.width + 1 : hotX - box.hotX;
        const Rect r = CellFeatureBox(col, row, cell);
        EXPECT_EQ(r.left, left) << c.viewX << " " << c.feature;
        EXPECT_EQ(r.right, left + box.width) << c.viewX << " " << c.feature;
        EXPECT_EQ(r.top, hotY - box.hotY) << c.viewY << " " << c.feature;
        EXPECT_EQ(r.bottom, hotY - box.hotY + box.height) << c.viewY << " " << c.feature;
    }
}

TEST_F(DirtyTiles, MarkCellDirtyWithoutAMapDoesNothing) {
    g_shellHost.cellFeatureQuery = nullptr;
    MarkCellDirty(3, 3);
    EXPECT_EQ(FlaggedCount(), 0);
    // Plays the map: each cell has view offset 0 and no feature, so it gets the wall box. For (3,
    // 10) the left is 96, tile 96 / 16 = 6, and the top is 320 - 164 = 156, tile 9.
    g_shellHost.cellFeatureQuery = [](int, int, CellFeature* out) {
        *out = {0, 0, false, 0, nullptr, nullptr};
        return true;
    };
    MarkCellDirty(3, 10);
    EXPECT_EQ(FlaggedBlock().col0, 6);  // x 96..224, y 156..356
    EXPECT_EQ(FlaggedBlock().row0, 9);
    // The host outlives this test, so the query is taken out again.
    g_shellHost.cellFeatureQuery = nullptr;
}

}  // namespace qvr
