#include "uikit/button.h"

#include <gtest/gtest.h>

#include "support/front_end_data.h"
#include "platform/keys.h"
#include "support/ui_fixture.h"
#include "uikit/window.h"

namespace qvr {

namespace {

// A window at (100, 100) with two buttons, an enabled one and a disabled
// one, 100 x 20 each, one above the other; the disabled one is current.
class Buttons : public test::UiTest {
protected:
    void SetUp() override {
        test::UiTest::SetUp();
        Rect r;
        window = new Window(MakeRect(&r, 100, 100, 300, 300), "", 0, 0);
        window->Insert(go = new Button(MakeRect(&r, 10, 10, 110, 30), "Go", COMMAND_START, BUTTON_NORMAL));
        window->Insert(off = new Button(MakeRect(&r, 10, 40, 110, 60), "Off", COMMAND_JOIN, BUTTON_DISABLED));
    }
    void TearDown() override {
        delete window;
        test::UiTest::TearDown();
    }
    // One poll with the cursor at (x, y) on the screen; a left press edge
    // when `click`.
    UiEvent Poll(int32_t x, int32_t y, bool click = false) {
        return PollView(window, x, y, click);
    }
    // The command waiting in the pending slot, or 0; taken out.
    uint16_t TakeCommand() {
        uint16_t c = g_pendingEvent->kind == EVENT_COMMAND ? g_pendingEvent->command : 0;
        g_pendingEvent->kind = EVENT_NOTHING;
        return c;
    }
    Window* window = nullptr;
    Button *go = nullptr, *off = nullptr;
};

}  // namespace

TEST_P(Buttons, HoverShowsOnTheSecondPollAndAClickPostsTheCommand) {
    Poll(150, 120);  // the focus moves onto "Go": the button sees nothing
    EXPECT_EQ(window->current, go);
    EXPECT_EQ(go->frame, FRAME_NORMAL);
    Poll(150, 120);
    EXPECT_EQ(go->frame, FRAME_HOVER);
    Poll(150, 120, true);
    EXPECT_EQ(go->frame, FRAME_PRESSED);
    ASSERT_EQ(g_pendingEvent->kind, EVENT_COMMAND);
    EXPECT_EQ(g_pendingEvent->view, go);
    EXPECT_EQ(TakeCommand(), COMMAND_START);
    // Leaving for a place where no view lies: the last frame stays.
    Poll(150, 120);
    Poll(290, 290);
    EXPECT_EQ(go->frame, FRAME_HOVER);
}

TEST_P(Buttons, PressOnThePollTheCursorEntersIsNotSeen) {
    Poll(150, 120, true);
    EXPECT_EQ(TakeCommand(), 0);
    Poll(150, 120, true);
    EXPECT_EQ(TakeCommand(), COMMAND_START);
}

TEST_P(Buttons, LeftAndRightTogetherDoNothing) {
    Poll(150, 120);
    g_input.rightClicked = 1;
    Poll(150, 120, true);
    g_input.rightClicked = 0;
    EXPECT_EQ(TakeCommand(), 0);
    EXPECT_EQ(go->frame, FRAME_HOVER);
}

TEST_P(Buttons, DisabledButtonTakesTheFocusButNeverPosts) {
    EXPECT_EQ(off->frame, FRAME_DISABLED);
    Poll(150, 120);
    Poll(150, 150);  // onto "Off"
    EXPECT_EQ(window->current, off);
    Poll(150, 150, true);
    Poll(150, 150, true);
    g_input.keys[DIK_SPACE] = 0x80;
    Poll(150, 150);
    g_input.keys[DIK_SPACE] = 0;
    EXPECT_EQ(TakeCommand(), 0);
    EXPECT_EQ(off->frame, FRAME_DISABLED);
}

TEST_P(Buttons, SpaceActivatesTheFocusedButton) {
    // Before any movement the last inserted button has the focus.
    g_input.keys[DIK_SPACE] = 0x80;
    Poll(0, 0);
    EXPECT_EQ(TakeCommand(), 0);  // the disabled "Off"
    g_input.keys[DIK_SPACE] = 0;
    Poll(150, 120);
    Poll(0, 0);  // away again; "Go" keeps the focus
    g_input.keys[DIK_SPACE] = 0x80;
    g_now += 1000;
    Poll(0, 0);
    EXPECT_EQ(TakeCommand(), COMMAND_START);
}

TEST_P(Buttons, CheckBoxTogglesOnAClick) {
    Rect r;
    CheckBox* box = new CheckBox(MakeRect(&r, 10, 100, 30, 120), 1);
    window->Insert(box);
    EXPECT_EQ(box->frame, 1);
    EXPECT_EQ(box->checked, 1);
    Poll(115, 210, true);  // focus already there: it was inserted last
    EXPECT_EQ(box->checked, 0);
    EXPECT_EQ(box->frame, 0);
    Poll(115, 210, true);
    EXPECT_EQ(box->checked, 1);
    EXPECT_EQ(TakeCommand(), 0);
}

TEST_P(Buttons, BitmapButtonDrawsTheBandOfItsFrame) {
    // A strip of four 340 x 51 frames, each its own colour.
    test::WriteBmp(data / "strip.bmp", 340, 204, [](int, int y) { return uint32_t(0x20 + (y / 51) * 0x40) << 8; });
    Rect r;
    Button* strip = new Button(MakeRect(&r, 0, 100, 340, 151), "Strip", COMMAND_START, BUTTON_NORMAL, "strip.bmp");
    window->Insert(strip);
    ASSERT_TRUE(strip->hasBitmap);
    Poll(200, 220);
    EXPECT_EQ(strip->frame, FRAME_HOVER);
    BeginDraw();
    window->DrawChildren();  // the window itself is not drawn
    EndDraw();
    uint16_t hover = ColourToPixel(RGB(0, 0x60, 0), GetParam());
    EXPECT_EQ(BackPixel(100, 200), hover);
    EXPECT_EQ(BackPixel(439, 250), hover);
    // A strip that cannot be loaded leaves a text button.
    Button* missing = new Button(MakeRect(&r, 0, 0, 20, 20), "Gone", 0, BUTTON_NORMAL, "missing.bmp");
    EXPECT_FALSE(missing->hasBitmap);
    delete missing;
}

// The selected enabled button swaps to the focus's bar; a disabled one
// keeps its plain bar and grey caption whether it has the focus or not.
TEST_P(Buttons, TextButtonSwapsItsColoursWhenSelectedUnlessDisabled) {
    const uint16_t mask = GetParam() ? 0x3DEF : 0x7BEF;
    const uint16_t plain = (0x0C63 >> 1) & mask, focus = (0xF800 >> 1) & mask;
    const struct {
        int32_t cursorY;  // the focus follows the cursor
        uint16_t goBar, offBar;
    } cases[] = {{150, plain, plain}, {120, focus, plain}};
    for (const auto& c : cases) {
        Poll(150, c.cursorY);
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) BackPixelRef(x, y) = 0;
        BeginDraw();
        window->DrawChildren();
        EndDraw();
        EXPECT_EQ(BackPixel(113, 113), c.goBar) << c.cursorY;
        EXPECT_EQ(BackPixel(113, 143), c.offBar) << c.cursorY;
        // Dim caption pixels in "Off" only.
        const uint16_t dim = ColourToPixel(RGB(0x80, 0x80, 0), GetParam());
        auto grey = [dim](int top) {
            int n = 0;
            for (int y = top; y < top + 20; ++y)
                for (int x = 110; x < 210; ++x) n += BackPixel(x, y) == dim;
            return n;
        };
        EXPECT_GT(grey(140), 0) << c.cursorY;
        EXPECT_EQ(grey(110), 0) << c.cursorY;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, Buttons, testing::Values(false, true), test::FormatName);

}  // namespace qvr
