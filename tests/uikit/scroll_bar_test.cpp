#include "uikit/scroll_bar.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/counting_owner.h"
#include "support/front_end_data.h"
#include "support/ui_fixture.h"

namespace qvr {

namespace {

// A vertical bar 20 x 134 at (10, 20) in a container at (100, 100): on the
// screen at (110, 120).
class ScrollBars : public test::UiTest {
protected:
    static constexpr int kBarX = 110, kBarY = 120;
    void SetUp() override {
        test::UiTest::SetUp();
        Rect r;
        owner = new test::CountingOwner(MakeRect(&r, 100, 100, 500, 400), BROADCAST_SCROLL_CHANGED);
        owner->Insert(bar = new ScrollBar(MakeRect(&r, 10, 20, 30, 154), 1));
    }
    void TearDown() override {
        delete owner;
        test::UiTest::TearDown();
    }
    // White under everything, then the container and its bar.
    void DrawAll() {
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) BackPixelRef(x, y) = 0xFFFF;
        BeginDraw();
        owner->Draw();
        EndDraw();
    }
    // One poll with the cursor at (x, y) on the screen and the left button
    // held or not.
    void Poll(int32_t x, int32_t y, bool held) {
        g_cursorX = x;
        g_cursorY = y;
        g_input.mouseLeft = held ? 0x80 : 0;
        UiEvent e = {};
        owner->GetEvent(&e);
        owner->HandleEvent(&e);
        g_input.mouseLeft = 0;
    }
    // The rows from `top` on, at screen column x, that are black (the
    // thumb's lines are drawn with the black pen).
    std::vector<int> BlackRows(int x, int top, int bottom) {
        std::vector<int> rows;
        for (int y = top; y < bottom; ++y)
            if (BackPixel(x, y) == 0) rows.push_back(y);
        return rows;
    }
    test::CountingOwner* owner = nullptr;
    ScrollBar* bar = nullptr;
};

std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i < to; ++i) v.push_back(i);
    return v;
}

}  // namespace

TEST_P(ScrollBars, ThumbLiesAtTheValueAlongTheBar) {
    bar->SetParams(5, 0, 10, 1, 1);
    DrawAll();
    EXPECT_EQ(bar->thumbPos, 50);
    // 11 lines from 62 below the top, across the bar less two pixels a side.
    EXPECT_EQ(BlackRows(kBarX + 5, kBarY + 14, kBarY + 120), Range(kBarY + 62, kBarY + 73));
    EXPECT_EQ(BlackRows(kBarX + 17, kBarY + 62, kBarY + 63), std::vector<int>{kBarY + 62});
    EXPECT_NE(BackPixel(kBarX + 18, kBarY + 62), 0);

    // A horizontal bar 134 x 20: thumb columns 62..71 from the left, h - 3
    // lines from the top + 2.
    Rect r;
    ScrollBar* across = new ScrollBar(MakeRect(&r, 10, 200, 144, 220), 0);
    owner->Insert(across);
    across->SetParams(5, 0, 10, 1, 1);
    DrawAll();
    EXPECT_EQ(across->thumbPos, 50);
    EXPECT_EQ(BlackRows(110 + 66, 302, 319), Range(302, 319));  // the bevel follows
    EXPECT_NE(BackPixel(110 + 61, 310), 0);
    EXPECT_EQ(BackPixel(110 + 62, 310), 0);
    EXPECT_EQ(BackPixel(110 + 71, 310), 0);
    EXPECT_NE(BackPixel(110 + 72, 310), 0);
}

TEST_P(ScrollBars, NoThumbWithoutARange) {
    DrawAll();  // max 0
    EXPECT_TRUE(BlackRows(kBarX + 5, kBarY + 12, kBarY + 123).empty());
}

// A bar not yet in a container has no owner: it draws nothing and its
// announcements go nowhere (an owner of its own made GetEvent recurse).
TEST_P(ScrollBars, BarOutsideAContainerIsSilentAndUndrawn) {
    Rect r;
    ScrollBar loose(MakeRect(&r, 0, 0, 20, 134), 1);
    EXPECT_EQ(loose.owner, nullptr);
    loose.SetParams(3, 0, 10, 2, 1);
    EXPECT_EQ(loose.Scroll(SCROLL_PAGE_DOWN), 0);
    EXPECT_EQ(loose.value, 5);
    UiEvent e = {};
    loose.GetEvent(&e);
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 30; ++x) BackPixelRef(x, y) = 0xFFFF;
    BeginDraw();
    loose.Draw();
    EndDraw();
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(BackPixel(x, y), 0xFFFF) << x << "," << y;
    EXPECT_EQ(owner->received, 0);
}

TEST_P(ScrollBars, ScrollStepsWithinTheRangeAndAnnouncesEachMove) {
    const struct {
        uint16_t part;
        int32_t from, to;
        int announcements;
    } cases[] = {
        {SCROLL_PAGE_LEFT, 3, 0, 1},  {SCROLL_PAGE_LEFT, 0, 0, 0}, {SCROLL_DOWN_ARROW, 10, 10, 0},
        {SCROLL_ANNOUNCE, 4, 4, 1},   {SCROLL_PAGE_DOWN, 7, 10, 1}, {SCROLL_UP_ARROW, 4, 3, 1},
        {SCROLL_RIGHT_ARROW, 4, 5, 1}, {9, 4, 4, 0},
    };
    for (const auto& c : cases) {
        bar->SetParams(c.from, 0, 10, 5, 1);
        owner->received = 0;
        bar->Scroll(c.part);
        EXPECT_EQ(bar->value, c.to) << c.part << " from " << c.from;
        EXPECT_EQ(owner->received, c.announcements) << c.part << " from " << c.from;
    }
}

TEST_P(ScrollBars, SetValueClampsAndAnnouncesSetRangeClampsSilently) {
    bar->SetParams(0, 0, 10, 1, 1);
    owner->received = 0;
    bar->SetValue(50);
    EXPECT_EQ(bar->value, 10);
    bar->SetValue(10);  // unchanged, still told
    EXPECT_EQ(owner->received, 2);
    bar->SetValue(9);
    owner->received = 0;
    bar->SetRange(0, 4);
    EXPECT_EQ(bar->value, 4);
    EXPECT_EQ(owner->received, 0);
}

TEST_P(ScrollBars, HeldLeftButtonStepsThePartUnderTheCursorEachFrame) {
    bar->SetParams(2, 0, 10, 1, 1);
    for (int frame = 0; frame < 3; ++frame) Poll(kBarX + 10, kBarY + 130, true);
    EXPECT_EQ(bar->value, 5);
    // A press edge without the button held, or the cursor away: nothing.
    g_input.leftClicked = 1;
    Poll(kBarX + 10, kBarY + 130, false);
    g_input.leftClicked = 0;
    Poll(kBarX + 10, kBarY + 300, true);
    EXPECT_EQ(bar->value, 5);
}

// The thumb at 50: page up above it, page down below it, the thumb itself
// and the bar's edges move nothing.
TEST_P(ScrollBars, PartsAreFoundAroundTheDrawnThumb) {
    bar->SetParams(5, 0, 10, 3, 1);
    DrawAll();
    ASSERT_EQ(bar->thumbPos, 50);
    const struct {
        int32_t dx, dy, value;
    } cases[] = {
        {10, 5, 4}, {10, 130, 6}, {10, 30, 2}, {10, 65, 5}, {10, 100, 8},
        {10, 59, 2}, {10, 60, 5}, {10, 70, 5}, {10, 71, 8}, {0, 5, 5}, {20, 130, 5},
    };
    for (const auto& c : cases) {
        bar->value = 5;
        Poll(kBarX + c.dx, kBarY + c.dy, true);
        EXPECT_EQ(bar->value, c.value) << c.dx << "," << c.dy;
    }
}

TEST_P(ScrollBars, BitmapBarDrawsItsThumbPictureOrLinesWithoutOne) {
    test::WriteBmp(data / "bar.bmp", 20, 134, [](int, int) { return uint32_t(0x0000FF); });
    test::WriteBmp(data / "thumb.bmp", 20, 20, [](int, int) { return uint32_t(0x00FF00); });
    Rect r;
    ScrollBar* pictured = new ScrollBar(MakeRect(&r, 100, 20, 120, 154), 1, "bar.bmp", "thumb.bmp");
    ScrollBar* thumbless = new ScrollBar(MakeRect(&r, 200, 20, 220, 154), 1, "bar.bmp", "missing.bmp");
    owner->Insert(pictured);
    owner->Insert(thumbless);
    ASSERT_TRUE(pictured->hasBitmap);
    EXPECT_EQ(thumbless->thumbBitmap, nullptr);
    pictured->SetParams(5, 0, 10, 1, 1);
    thumbless->SetParams(5, 0, 10, 1, 1);
    DrawAll();
    const uint16_t green = ColourToPixel(RGB(0, 0xFF, 0), GetParam());
    const uint16_t blue = ColourToPixel(RGB(0, 0, 0xFF), GetParam());
    // The thumb's anchor is (202, 182): its picture covers 197..216 by 177..196.
    EXPECT_EQ(BackPixel(200, 177), green);
    EXPECT_EQ(BackPixel(216, 196), green);
    EXPECT_EQ(BackPixel(200, 176), blue);
    EXPECT_EQ(BackPixel(200, 197), blue);
    // The same bar without its thumb picture draws the line thumb.
    EXPECT_EQ(BlackRows(305, 150, 250), Range(182, 193));
}

TEST_P(ScrollBars, ScrollViewMovesItsOffsetByKeysWithinItsLimits) {
    // Tells how often its contents were drawn.
    class Counting : public ScrollView {
    public:
        using ScrollView::ScrollView;
        void DrawContents() override { ++draws; }
        int draws = 0;
    };
    Rect r;
    ScrollBar* across = new ScrollBar(MakeRect(&r, 10, 200, 144, 220), 0);
    owner->Insert(across);
    Counting* view = new Counting(MakeRect(&r, 40, 20, 200, 150), across, bar);
    owner->Insert(view);
    view->SetLimit(2, 1);
    const struct {
        uint8_t key;
        int32_t x, y;
        bool cleared;
    } keys[] = {{'M', 1, 0, true}, {'M', 2, 0, true}, {'M', 2, 0, true}, {'P', 2, 1, true},
                {'P', 2, 1, true}, {'H', 2, 0, true}, {'K', 1, 0, true}, {'A', 1, 0, false}};
    for (const auto& k : keys) {
        UiEvent e = {};
        e.kind = EVENT_KEY;
        e.keyChar = k.key;
        view->HandleEvent(&e);
        EXPECT_EQ(view->offsetX, k.x) << k.key;
        EXPECT_EQ(view->offsetY, k.y) << k.key;
        EXPECT_EQ(e.kind == EVENT_NOTHING, k.cleared) << k.key;
    }
    EXPECT_EQ(across->value, 1);
    EXPECT_EQ(bar->value, 0);
    EXPECT_EQ(view->draws, 5);
    // The bars moved by hand: CheckDraw takes their values, once.
    across->value = 2;
    view->CheckDraw();
    view->CheckDraw();
    EXPECT_EQ(view->offsetX, 2);
    EXPECT_EQ(view->draws, 6);
}

INSTANTIATE_TEST_SUITE_P(Formats, ScrollBars, testing::Values(false, true), test::FormatName);

}  // namespace qvr
