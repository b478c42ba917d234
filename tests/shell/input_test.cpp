#include "shell/input.h"

#include <gtest/gtest.h>

#include "platform/harness.h"
#include "platform/settings.h"
#include "shell/globals.h"

namespace qvr {

namespace {

// Runs one poll's button tracking with the left button held or not.
void PollLeft(InputDevices& in, uint32_t now, bool down) {
    g_now = now;
    in.mouseLeft = down ? 0x80 : 0;
    in.TrackButtons();
}

}  // namespace

TEST(InputDevices, PressEdgeLastsOnePoll) {
    InputDevices in;
    PollLeft(in, 5000, true);
    EXPECT_EQ(in.leftClicked, 1u);
    PollLeft(in, 5010, true);
    EXPECT_EQ(in.leftClicked, 0u);
    PollLeft(in, 5020, false);
    EXPECT_EQ(in.leftClicked, 0u);
    in.mouseRight = 0x80;
    PollLeft(in, 5030, false);
    EXPECT_EQ(in.rightClicked, 1u);
    EXPECT_EQ(in.leftClicked, 0u);
}

TEST(InputDevices, DoubleClickNeedsLessThan350Ms) {
    struct Case {
        uint32_t gap;
        bool doubleClick;
    } cases[] = {{349, true}, {350, false}, {1, true}, {2000, false}};
    for (const Case& c : cases) {
        InputDevices in;
        PollLeft(in, 100000, true);
        EXPECT_EQ(in.leftDoubleClicked, 0u);
        PollLeft(in, 100000 + c.gap / 2, false);
        PollLeft(in, 100000 + c.gap, true);
        EXPECT_EQ(in.leftDoubleClicked, c.doubleClick ? 1u : 0u) << c.gap;
        // It lasts one poll.
        PollLeft(in, 100000 + c.gap + 1, true);
        EXPECT_EQ(in.leftDoubleClicked, 0u);
    }
}

TEST(InputDevices, ThirdQuickPressIsADoubleClickAgain) {
    InputDevices in;
    uint32_t t = 0xFFFFFF00u;  // across the tick's wrap
    for (int press = 0; press < 3; ++press) {
        PollLeft(in, t, true);
        EXPECT_EQ(in.leftDoubleClicked, press > 0 ? 1u : 0u) << press;
        PollLeft(in, t + 10, false);
        t += 200;
    }
}

// Once the system pointer has shown, the polled movement is the way from
// the cursor to it, wherever the cursor was put; before, the mouse's own.
TEST(InputDevices, TheMovementLeadsTheCursorToThePointer) {
    g_settings = Settings();
    g_settings.headless = true;
    std::string error;
    ASSERT_TRUE(PlatformInit(&error)) << error;
    InputDevices in;
    ASSERT_EQ(in.Init(nullptr, nullptr), 1);
    auto apply = [](ScriptAction::Kind kind, int32_t a, int32_t b) {
        ApplyScriptAction(ScriptAction{false, 0, kind, a, b, 0});
    };
    g_cursorX = 400;
    g_cursorY = 230;
    apply(ScriptAction::MoveBy, 7, -3);
    in.Poll();
    EXPECT_EQ(in.mouseDX, 7);
    EXPECT_EQ(in.mouseDY, -3);
    const struct {
        int32_t cursorX, cursorY, pointerX, pointerY;
    } cases[] = {{400, 230, 120, 580}, {0, 0, 799, 599}, {799, 599, 0, 0}, {250, 250, 250, 250}};
    for (const auto& c : cases) {
        g_cursorX = c.cursorX;
        g_cursorY = c.cursorY;
        apply(ScriptAction::Pointer, c.pointerX, c.pointerY);
        in.Poll();
        EXPECT_EQ(g_cursorX + in.mouseDX, c.pointerX);
        EXPECT_EQ(g_cursorY + in.mouseDY, c.pointerY);
        g_cursorX += in.mouseDX;
        g_cursorY += in.mouseDY;
        // No further movement while the pointer rests.
        in.Poll();
        EXPECT_EQ(in.mouseDX, 0);
        EXPECT_EQ(in.mouseDY, 0);
    }
    PlatformShutdown();
    g_settings = Settings();
}

TEST(InputDevices, RightButtonKeepsItsOwnTimes) {
    InputDevices in;
    g_now = 50000;
    in.mouseRight = 0x80;
    in.TrackButtons();
    in.mouseRight = 0;
    g_now = 50100;
    in.TrackButtons();
    in.mouseLeft = 0x80;  // a left press between does not break the right pair
    g_now = 50150;
    in.TrackButtons();
    EXPECT_EQ(in.leftDoubleClicked, 0u);
    in.mouseRight = 0x80;
    g_now = 50200;
    in.TrackButtons();
    EXPECT_EQ(in.rightDoubleClicked, 1u);
}

}  // namespace qvr
