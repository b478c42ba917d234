#include "game_fixture.h"

#include "game/command_menu.h"
#include "game/toolbar.h"
#include "script/tables.h"
#include "shell/bitmap.h"
#include "support/front_end_data.h"

namespace qvr::test {

// Menu 2 with button 0 at (516, 400), 52 x 52, command 7; the toolbar
// shows it.
class Menus : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        g_commandMenuCount = 5;
        AddButton(2, 7, 516, 400, 0);
        g_toolbar.SetMenu(2);
        g_pendingButton = nullptr;
    }
    static CommandButton& AddButton(uint16_t menu, uint16_t command, uint32_t x, uint32_t y, uint8_t type) {
        CommandMenu& m = g_commandMenus[menu];
        CommandButton& b = m.buttons[m.buttonCount++];
        b = CommandButton{};
        b.command = command;
        b.x = x;
        b.y = y;
        b.width = b.height = 52;
        b.type = type;
        return b;
    }
    static CommandButton& Button(uint16_t menu, int i) { return g_commandMenus[menu].buttons[i]; }
    // One hit test with the cursor at (x, y), the left button held or not,
    // pressed this frame or not.
    static uint16_t HitAt(int x, int y, bool held, bool pressed) {
        CursorAt(x, y);
        g_input.mouseLeft = held ? 0x80 : 0;
        g_input.leftClicked = pressed;
        const uint16_t command = MenuHitTest(g_toolbar.menu, &g_pendingButton);
        g_input.leftClicked = 0;
        return command;
    }
};

// Only the button's inside answers: its edges do not.
TEST_P(Menus, ThePushButtonAnswersStrictlyInside) {
    const struct {
        int x, y;
        uint16_t command;
    } cases[] = {{516, 420, 0}, {517, 401, 7}, {567, 450, 7}, {568, 451, 0}, {540, 400, 0}};
    for (const auto& c : cases) EXPECT_EQ(HitAt(c.x, c.y, true, true), c.command) << c.x << "," << c.y;
}

TEST_P(Menus, APushButtonShowsItsStateAndRecordsItself) {
    CommandButton& b = Button(2, 0);
    HitAt(540, 420, false, false);
    EXPECT_EQ(b.state, 1);
    EXPECT_EQ(HitAt(540, 420, true, true), 7);
    EXPECT_EQ(g_pendingButton, &b);
    EXPECT_EQ(b.state, 2);
    HitAt(540, 420, true, false);
    EXPECT_EQ(b.state, 2);
    // Let go outside: no command, the normal frame.
    EXPECT_EQ(HitAt(300, 420, false, false), 0);
    EXPECT_EQ(b.state, 0);
}

TEST_P(Menus, ATogglePressedTwiceReturnsAndCommandsBothTimes) {
    CommandButton& b = Button(2, 0);
    b.type = 1;
    EXPECT_EQ(HitAt(540, 420, true, true), 7);
    EXPECT_EQ(b.state, 2);
    HitAt(300, 420, false, false);
    EXPECT_EQ(b.state, 2);
    EXPECT_EQ(HitAt(540, 420, true, true), 7);
    EXPECT_EQ(b.state, 0);
    EXPECT_EQ(g_pendingButton, nullptr);
}

TEST_P(Menus, ARepeatButtonCommandsInEveryFrameItIsHeld) {
    Button(2, 0).type = 2;
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(HitAt(540, 420, true, false), 7);
    EXPECT_EQ(HitAt(540, 420, false, false), 0);
    EXPECT_EQ(Button(2, 0).state, 0);
}

TEST_P(Menus, DisabledAndHiddenButtonsNeverCommand) {
    for (uint8_t state : {kButtonDisabled, kButtonHidden}) {
        Button(2, 0).state = state;
        EXPECT_EQ(HitAt(540, 420, true, true), 0);
        EXPECT_EQ(Button(2, 0).state, state);
    }
}

TEST_P(Menus, OfOverlappingButtonsTheLaterWins) {
    AddButton(2, 9, 530, 410, 0);
    EXPECT_EQ(HitAt(540, 420, true, true), 9);
    EXPECT_EQ(g_pendingButton, &Button(2, 1));
}

// A submenu button shows the menu its value names; a value past the
// menus is ignored.
TEST_P(Menus, ASubmenuButtonShowsItsMenu) {
    CommandButton& b = Button(2, 0);
    b.command = kCommandSubmenu;
    b.value = 4;
    CursorAt(540, 420);
    g_input.leftClicked = 1;
    EXPECT_EQ(g_toolbar.Update(), 0);
    EXPECT_EQ(g_toolbar.menu, 4);
    AddButton(4, kCommandSubmenu, 516, 400, 0).value = 76;
    EXPECT_EQ(g_toolbar.Update(), 0);
    EXPECT_EQ(g_toolbar.menu, 4);
    g_input.leftClicked = 0;
}

// Menu numbers and icon indices past their tables draw and answer nothing.
TEST_P(Menus, IndicesPastTheTablesAreIgnored) {
    Button(2, 0).icon = 200;
    g_iconCount = 1;
    DrawMenu(2);
    DrawMenu(kNoMenu);
    EXPECT_EQ(MenuHitTest(70, &g_pendingButton), 0);
    DrawMenu(70);
    EXPECT_EQ(g_shownMenu, 70);
    g_iconCount = 0;
}

// A button draws its state's frame without the frame's last column and
// row; pressed, 2 pixels left and 2 down.
TEST_P(Menus, AButtonDrawsItsStateFramePressedLeftAndDown) {
    // Frame f of the icon is grey level 50 (f + 1).
    WriteBmp(data.path() + "/icon.bmp", 52, 208, [](int, int y) {
        const uint32_t v = 50u * static_cast<uint32_t>(y / 52 + 1);
        return v << 16 | v << 8 | v;
    });
    g_icons[0].surface = DDLoadBitmap(g_directDraw, "icon.bmp", 0, 0);
    ASSERT_NE(g_icons[0].surface, nullptr);
    DDSetColorKey(g_icons[0].surface, 0);
    g_iconCount = 1;
    const uint16_t frame0 = PixelAt(g_icons[0].surface, 0, 0), frame2 = PixelAt(g_icons[0].surface, 0, 104);
    const uint16_t ground = 0x0841;
    for (int y = 390; y < 470; ++y)
        for (int x = 500; x < 580; ++x) BackPixelRef(x, y) = ground;
    DrawMenu(2);
    EXPECT_EQ(BackPixel(516, 400), frame0);
    EXPECT_EQ(BackPixel(566, 420), frame0);
    EXPECT_EQ(BackPixel(567, 420), ground);  // the frame's last column is left out
    EXPECT_EQ(BackPixel(540, 451), ground);  // and its last row
    Button(2, 0).state = 2;
    DrawMenu(2);
    EXPECT_EQ(BackPixel(514, 402), frame2);
    EXPECT_EQ(BackPixel(564, 452), frame2);
    EXPECT_EQ(BackPixel(565, 420), frame0);  // what the normal frame left
    ReleaseMenuIcons();
    g_iconCount = 0;
}

INSTANTIATE_TEST_SUITE_P(Formats, Menus, testing::Values(false), FormatName);

}  // namespace qvr::test
