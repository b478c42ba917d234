/*
 * Checks a top-level window's geometry, the title bar built on request and the bar's hold on mouse
 * clicks, in both pixel formats. The windows live on the stack without an owner, and the tests
 * read their fields and child ring directly. Input goes in through the global cursor and click
 * state, which GetEvent turns into an event for HandleEvent; a command raised by a button would
 * show up in g_pendingEvent.
 */
#include "uikit/window.h"

#include <gtest/gtest.h>

#include "support/ui_fixture.h"
#include "uikit/button.h"

namespace qvr {

namespace {

class Windows : public test::UiTest {};

}  // namespace

TEST_P(Windows, KeepsItsBoundsAndIsItsOwnSelectedView) {
    Rect r;
    Window w(MakeRect(&r, 250, 120, 550, 350), "Test", 0, 0);
    EXPECT_EQ(w.x, 250);
    EXPECT_EQ(w.y, 120);
    EXPECT_EQ(w.width, 300);
    EXPECT_EQ(w.height, 230);
    EXPECT_EQ(w.savedBounds.left, 250);
    EXPECT_EQ(w.savedBounds.top, 120);
    EXPECT_EQ(w.savedBounds.right, 550);
    EXPECT_EQ(w.savedBounds.bottom, 350);
    EXPECT_EQ(w.flags, VIEW_SELECTABLE | VIEW_CONTAINER | VIEW_SELECTED);
    // The text given to the constructor is not reported until a title bar exists.
    EXPECT_EQ(w.GetTitle(), nullptr);
    EXPECT_EQ(w.GetColor(0), 0x1CE7);
    w.Centre();
    EXPECT_EQ(w.x, 250);
    // On the 800 by 600 screen, (600 - 230) / 2 = 185; x was already (800 - 300) / 2 = 250.
    EXPECT_EQ(w.y, 185);
}

TEST_P(Windows, TitleBarMakesRoomForItsButtons) {
    struct Case {
        bool first, second;
        // Each button takes 24 pixels off the right of the 300 wide bar: two leave 252 and stand
        // at 252 and 276.
        int32_t barWidth;
        std::vector<int32_t> buttonsAt;
    } cases[] = {{true, true, 252, {252, 276}}, {true, false, 276, {276}}, {false, true, 276, {276}},
                 {false, false, 300, {}}};
    for (const Case& c : cases) {
        Rect r;
        Window w(MakeRect(&r, 0, 0, 300, 200), "Title", 0, 0);
        w.CreateTitleBar(c.first, c.second);
        ASSERT_NE(w.titleView, nullptr);
        EXPECT_EQ(w.titleView->width, c.barWidth);
        EXPECT_EQ(w.titleView->height, 24);
        EXPECT_STREQ(w.GetTitle(), "Title");
        EXPECT_FALSE(w.titleView->flags & VIEW_SELECTABLE);
        std::vector<int32_t> at;
        // The children form a ring, so the walk ends on returning to the first; without buttons it
        // ends at once.
        for (View* v = w.titleView->next; v != w.first; v = v->next) {
            Button* b = static_cast<Button*>(v);
            at.push_back(b->x);
            EXPECT_STREQ(b->text, "<");
            EXPECT_EQ(b->width, 24);
            EXPECT_FALSE(b->flags & VIEW_SELECTABLE);
        }
        EXPECT_EQ(at, c.buttonsAt);
        EXPECT_EQ(w.current, w.first->prev);  // the last one inserted
    }
}

TEST_P(Windows, TitleBarSwallowsClicksAndToleratesNoText) {
    Rect r;
    Window w(MakeRect(&r, 100, 100, 400, 300), nullptr, 0, 0);
    // A button under the bar, which would take the click without it.
    w.Insert(new Button(MakeRect(&r, 0, 0, 300, 50), "Below", COMMAND_START, BUTTON_NORMAL));
    w.CreateTitleBar(false, false);
    g_cursorX = 150;
    g_cursorY = 110;
    g_input.leftClicked = 1;
    UiEvent e = {};
    // A poll that moves the focus hands the child no mouse event, so one poll alone could miss a
    // late command.
    for (int poll = 0; poll < 3; ++poll) {
        w.GetEvent(&e);
        w.HandleEvent(&e);
    }
    EXPECT_EQ(g_pendingEvent->kind, EVENT_NOTHING);
    // Drawn without a text, the bar is a plain face.
    BeginDraw();
    w.Draw();
    EndDraw();
    EXPECT_EQ(w.GetTitle(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Formats, Windows, testing::Values(false, true), test::FormatName);

}  // namespace qvr
