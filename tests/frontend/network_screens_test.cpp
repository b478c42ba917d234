/*
 * Exercises the four network screens that InitFrontEnd builds beside the main menu: options,
 * connection type, create game and join game. One of them at a time is g_currentScreen, and clicks
 * are given as screen coordinates, so the tests cover placement as well as handling. Most cases
 * set the current screen directly and click; one plays an input script through the headless
 * devices instead. The create and join screens share a base with a name field and a drop-down of
 * civilisations, which gets particular care because it is drawn over its window and captures
 * presses.
 */
#include "frontend/network_screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/front_end.h"
#include "platform/gdi.h"
#include "platform/harness.h"
#include "platform/settings.h"
#include "shell/font.h"
#include "support/front_end_data.h"
#include "support/ui_fixture.h"
#include "uikit/button.h"
#include "uikit/edit_line.h"
#include "uikit/list.h"
#include "uikit/menu.h"

namespace qvr {

namespace {

// Each test starts with a front end already open on the main menu, with the network screens built
// but not shown.
class NetworkScreens : public test::UiTest {
protected:
    // The data must be written before InitFrontEnd reads it. A fatal failure here keeps the test's
    // body from running, so the bodies can use the screens without checking for null.
    void SetUp() override {
        test::UiTest::SetUp();
        g_lastScrollTick = 0;
        g_menuMultiplayer = 0;
        g_gameState = GAME_STATE_INIT_FRONT_END;
        test::WriteFrontEndData(data.path());
        InitFrontEnd();
        ASSERT_EQ(g_gameState, GAME_STATE_FRONT_END);
    }
    // The front end may have been closed by the test itself, hence the check. The credits surface
    // is released apart, because closing does not do it.
    void TearDown() override {
        if (g_frontBackground) CloseFrontEnd();
        if (g_creditsSurface) g_creditsSurface->Release();
        g_creditsSurface = nullptr;
        g_font.SetTarget(nullptr);
        test::UiTest::TearDown();
    }
    void Step() {
        g_now += 10;
        FrontEndStep();
        g_input.mouseDX = g_input.mouseDY = 0;
    }
    // The cursor onto (x, y) (the first poll moves the focus there), a
    // left press, and the poll that delivers what it posted.
    void Click(int32_t x, int32_t y) {
        // The cursor is placed directly, not moved by deltas, so the click lands on the exact
        // point wherever the cursor was before.
        g_cursorX = x;
        g_cursorY = y;
        Step();
        g_input.leftClicked = 1;
        Step();
        g_input.leftClicked = 0;
        Step();
    }
    uint32_t ScreenRgb(int x, int y) {
        COLORREF c = PixelToColour(ScreenPixel(x, y), GetParam());
        return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    }
    // The field tells how many bytes it hands over, so the buffer always fits; the text is then
    // read up to its terminator.
    static std::string NameOf(EditLine* field) {
        std::vector<char> text(field->DataSize());
        field->GetData(text.data());
        return text.data();
    }
};

// Points on the screen inside the buttons and controls.
constexpr int32_t kClientX = 400, kClientY = 355, kMasterY = 295, kOptionsBackY = 465;
// The connection buttons are 30 pixels apart, from "TCP IP" at 305 down to "Back" at 425.
constexpr int32_t kTypeX = 400, kTcpY = 305, kIpxY = 335, kModemY = 365, kSerialY = 395, kTypeBackY = 425;
constexpr int32_t kJoinBackX = 406, kJoinBackY = 367, kJoinX = 546, kRefrashY = 307;
constexpr int32_t kCivButtonX = 369, kCivButtonY = 236;
constexpr int32_t kCreateBackX = 461, kStartX = 571, kCreateButtonsY = 383;
// The middle of the drop-down's row of an item: rows of 12 from the box's
// top + 8, the box at (359, 247).
constexpr int32_t kMenuX = 400;
constexpr int32_t kMenuSeenX = 460;  // clear of the cursor at kMenuX
// The last 6 go to the middle of the 12-pixel row: item 0 is at 261, item 1 at 273 and item 3 at
// 297, the height the script below uses for "Celts".
constexpr int32_t MenuRowY(int item) { return 247 + 8 + 12 * item + 6; }
constexpr int kDacs = 1, kCelts = 3, kRomans = 0;

}  // namespace

// The screens 482 x 227 in size are centred on 800 x 600, with 159 columns free on either side;
// the 400 x 240 ones are centred only across. Building them must not show them, so the main menu
// is still current at the end.
TEST_P(NetworkScreens, AreBuiltAndPlacedWithTheirDropDownsClosed) {
    struct Case {
        Window* screen;
        int32_t x, y, width, height;
    } cases[] = {{g_networkOptions, 200, 260, 400, 240},
                 {g_networkType, 200, 260, 400, 240},
                 {g_createGame, 159, 186, 482, 227},
                 {g_joinGame, 159, 186, 482, 227}};
    for (const Case& c : cases) {
        ASSERT_NE(c.screen, nullptr);
        EXPECT_EQ(c.screen->x, c.x);
        EXPECT_EQ(c.screen->y, c.y);
        EXPECT_EQ(c.screen->width, c.width);
        EXPECT_EQ(c.screen->height, c.height);
    }
    for (CivilisationWindow* w : {static_cast<CivilisationWindow*>(g_joinGame),
                                  static_cast<CivilisationWindow*>(g_createGame)}) {
        EXPECT_TRUE(w->hasBitmap);
        EXPECT_EQ(w->openMenu, nullptr);
        ASSERT_NE(w->civMenu, nullptr);
        // The drop-down's position is in screen coordinates, not relative to its window at (159,
        // 186); MenuRowY depends on this.
        EXPECT_EQ(w->civMenu->x, 359);
        EXPECT_EQ(w->civMenu->y, 247);
        EXPECT_EQ(w->civMenu->x + w->civMenu->width, 483);
        EXPECT_EQ(w->civMenu->y + w->civMenu->height, 322);
        EXPECT_STREQ(w->civField->text, "--------");
        EXPECT_EQ(w->nameField->maxLength, 100);
    }
    EXPECT_EQ(g_currentScreen, g_mainMenu);
}

// Each row: the screen shown, the point clicked, the screen shown after,
// the network type stored and the multiplayer flag.
TEST_P(NetworkScreens, ButtonsSwitchScreensAndStoreChoices) {
    // The table is local because the screens exist only after SetUp and are built anew for each
    // run. A row whose screens are the same and whose values stay 0 is a button that must do
    // nothing.
    struct Case {
        const char* what;
        Window* from;
        int32_t x, y;
        Window* to;
        uint32_t type;
        uint8_t multiplayer;
    } cases[] = {
        {"Client", g_networkOptions, kClientX, kClientY, g_joinGame, 0, 0},
        {"Master", g_networkOptions, kClientX, kMasterY, g_networkOptions, 0, 0},
        {"options' Back", g_networkOptions, kClientX, kOptionsBackY, g_mainMenu, 0, 0},
        {"join's Back", g_joinGame, kJoinBackX, kJoinBackY, g_networkOptions, 0, 0},
        {"Join", g_joinGame, kJoinX, kJoinBackY, g_joinGame, 0, 0},
        {"Refrash", g_joinGame, kJoinX, kRefrashY, g_joinGame, 0, 0},
        {"TCP IP", g_networkType, kTypeX, kTcpY, g_networkOptions, 1, 0},
        {"IPX", g_networkType, kTypeX, kIpxY, g_networkType, 0, 0},
        {"Modem", g_networkType, kTypeX, kModemY, g_networkType, 0, 0},
        {"Serial cable", g_networkType, kTypeX, kSerialY, g_networkType, 0, 0},
        {"type's Back", g_networkType, kTypeX, kTypeBackY, g_mainMenu, 0, 0},
        {"Start", g_createGame, kStartX, kCreateButtonsY, g_createGame, 0, 1},
        {"create's Back", g_createGame, kCreateBackX, kCreateButtonsY, g_networkOptions, 0, 0},
    };
    for (const Case& c : cases) {
        // Reset for each row, as the choices outlast a screen change: "TCP IP" stores 1, and "IPX"
        // after it must be seen to leave 0.
        g_networkType->networkType = 0;
        g_menuMultiplayer = 0;
        g_currentScreen = c.from;
        Click(c.x, c.y);
        // One step beyond the click, so that the screen just shown also runs once and any event it
        // left behind is caught below.
        Step();
        EXPECT_EQ(g_currentScreen, c.to) << c.what;
        EXPECT_EQ(g_networkType->networkType, c.type) << c.what;
        EXPECT_EQ(g_menuMultiplayer, c.multiplayer) << c.what;
        EXPECT_EQ(g_pendingEvent->kind, EVENT_NOTHING) << c.what;
        EXPECT_EQ(g_menuStartGame, 0) << c.what;
        EXPECT_EQ(g_menuQuit, 0) << c.what;
    }
}

TEST_P(NetworkScreens, MultiplayerCommandShowsTheOptionsScreen) {
    Step();
    // The command is put straight where a click would leave it, since the button for it is
    // disabled; the next step delivers it.
    g_pendingEvent->kind = EVENT_COMMAND;
    g_pendingEvent->command = COMMAND_MULTIPLAYER;
    Step();
    EXPECT_EQ(g_currentScreen, g_networkOptions);
    // Its buttons are drawn where it stands: "Client" in the strip's colours.
    EXPECT_TRUE(test::IsButton(ScreenRgb(kClientX + 60, kClientY)));
    EXPECT_EQ(test::ButtonOf(ScreenRgb(kClientX + 60, kClientY)), 6);
}

// Follows the drop-down through its states: closed, open, item selected, item chosen, and closed
// by a press outside. Whether it is open is checked both by openMenu and by the pixels over the
// plate.
TEST_P(NetworkScreens, DropDownOpensOverThePlateAndChoosesACivilisation) {
    g_currentScreen = g_joinGame;
    JoinGameWindow* join = g_joinGame;
    Step();
    // Before opening, the plate must show at this point, or the later difference would prove
    // nothing. The mask keeps the top five bits of each channel, so what a 16-bit pixel loses does
    // not count: 0xFF and 0xF8 compare equal.
    ASSERT_EQ(ScreenRgb(kMenuSeenX, MenuRowY(kDacs)) & 0xF8F8F8, test::kPlateColour & 0xF8F8F8);
    Click(kCivButtonX, kCivButtonY);
    ASSERT_EQ(join->openMenu, join->civMenu);
    // Drawn last, over the plate.
    EXPECT_NE(ScreenRgb(kMenuSeenX, MenuRowY(kDacs)) & 0xF8F8F8, test::kPlateColour & 0xF8F8F8);
    EXPECT_NE(ScreenRgb(kMenuSeenX, MenuRowY(4)) & 0xF8F8F8, test::kPlateColour & 0xF8F8F8);
    // The first click on "Dacs" selects it, the next chooses it.
    Click(kMenuX, MenuRowY(kDacs));
    EXPECT_EQ(join->openMenu, join->civMenu);
    EXPECT_STREQ(join->civMenu->current->name, "Dacs");
    EXPECT_STREQ(join->civField->text, "--------");
    Click(kMenuX, MenuRowY(kDacs));
    EXPECT_EQ(join->openMenu, nullptr);
    EXPECT_STREQ(join->civField->text, "Dacs");
    EXPECT_EQ(ScreenRgb(kMenuSeenX, MenuRowY(kDacs)) & 0xF8F8F8, test::kPlateColour & 0xF8F8F8);
    // A press outside the open box closes it and does nothing else, not
    // even on "Back".
    Click(kCivButtonX, kCivButtonY);
    ASSERT_EQ(join->openMenu, join->civMenu);
    // "Back" at (406, 367) lies below the box, which ends at 322, so the press counts as outside.
    // If it also reached the button, the options screen would be showing after the next step.
    Click(kJoinBackX, kJoinBackY);
    Step();
    EXPECT_EQ(join->openMenu, nullptr);
    EXPECT_EQ(g_currentScreen, g_joinGame);
    EXPECT_STREQ(join->civField->text, "Dacs");
    EXPECT_EQ(g_pendingEvent->kind, EVENT_NOTHING);
    // The create-game screen has its own drop-down and field.
    g_currentScreen = g_createGame;
    Click(kCivButtonX, kCivButtonY);
    ASSERT_EQ(g_createGame->openMenu, g_createGame->civMenu);
    Click(kMenuX, MenuRowY(kRomans));  // current already: chosen at once
    EXPECT_STREQ(g_createGame->civField->text, "Romans");
    EXPECT_EQ(g_createGame->openMenu, nullptr);
    EXPECT_STREQ(join->civField->text, "Dacs");
}

TEST_P(NetworkScreens, ACivilisationCommandFromElsewhereDoesNotOpenTheDropDown) {
    g_currentScreen = g_joinGame;
    Step();
    UiEvent e = {};
    e.kind = EVENT_COMMAND;
    e.command = COMMAND_OPEN_CIV_MENU;
    e.view = g_createGame->civButton;  // not this screen's button
    g_joinGame->HandleEvent(&e);
    EXPECT_EQ(g_joinGame->openMenu, nullptr);
}

// The way a player would go, were "Multiplayer" enabled: the input comes
// from a script through the headless devices, one poll per pass.
TEST_P(NetworkScreens, ScriptedRoundTripThroughTheJoinScreen) {
    // Set before PlatformInit, so that the platform comes up with the headless devices the script
    // acts on.
    g_settings.headless = true;
    std::string error;
    ASSERT_TRUE(PlatformInit(&error)) << error;
    // The input object is global and may still have its device from an earlier run, in which case
    // it is not initialised again.
    if (!g_input.directInput) {
        ASSERT_EQ(g_input.Init(nullptr, nullptr), 1);
    }
    // Each move comes at least two passes before the press or key that relies on it, so the focus
    // has arrived by then. Typing needs no click: resting on the name field is enough. "Celts" is
    // pressed twice, first to select it and then to choose it.
    const char* script = R"(
pass 1 home
pass 2 move 400 355      # over "Client"
pass 4 down left
pass 5 up left
pass 8 move 269 236      # the name field
pass 10 keydown D
pass 11 keyup D
pass 12 keydown A
pass 13 keyup A
pass 14 keydown N
pass 15 keyup N
pass 17 move 369 236     # "@"
pass 19 down left
pass 20 up left
pass 23 move 400 297     # "Celts"
pass 25 down left
pass 26 up left
pass 28 down left
pass 29 up left
pass 32 move 406 367     # join's "Back"
pass 34 down left
pass 35 up left
pass 38 move 400 465     # options' "Back"
pass 40 down left
pass 41 up left
)";
    std::vector<ScriptAction> actions;
    ASSERT_TRUE(ParseInputScript(script, &actions, &error)) << error;
    // The disabled "Multiplayer" button's command, left for the first poll.
    g_pendingEvent->kind = EVENT_COMMAND;
    g_pendingEvent->command = COMMAND_MULTIPLAYER;
    size_t next = 0;
    std::vector<Window*> shown;
    bool boxOverPlate = false;
    // The script's last action is in pass 41; three more passes let the final command arrive.
    for (uint32_t pass = 1; pass <= 44; ++pass) {
        while (next < actions.size() && actions[next].when == pass) ApplyScriptAction(actions[next++]);
        g_now += 10;
        // The actions of a pass are applied before this poll, so the front end sees them in the
        // same pass. The poll supplies the movement here, which is why Step() is not used.
        g_input.Poll();
        FrontEndStep();
        // Records changes only. The main menu is not the first entry, because the waiting command
        // has already replaced it when pass 1 gets here.
        if (shown.empty() || shown.back() != g_currentScreen) shown.push_back(g_currentScreen);
        // Pass 22 falls after the press on "@" and before the cursor moves to the list. The result
        // is kept for later because the box is closed again by the end.
        if (pass == 22) {
            boxOverPlate = g_joinGame->openMenu != nullptr &&
                           (ScreenRgb(kMenuSeenX, MenuRowY(kDacs)) & 0xF8F8F8) != (test::kPlateColour & 0xF8F8F8);
        }
        if (pass == 16) {
            EXPECT_EQ(NameOf(g_joinGame->nameField), "DAN");
        }
        // Between the two presses: "Celts" is selected but the drop-down has not been left yet.
        if (pass == 27) {
            EXPECT_STREQ(g_joinGame->civMenu->current->name, "Celts");
        }
    }
    EXPECT_TRUE(boxOverPlate);
    EXPECT_EQ(NameOf(g_joinGame->nameField), "DAN");
    EXPECT_STREQ(g_joinGame->civField->text, "Celts");
    EXPECT_EQ(g_joinGame->openMenu, nullptr);
    std::vector<Window*> expected = {g_networkOptions, g_joinGame, g_networkOptions, g_mainMenu};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(g_gameState, GAME_STATE_FRONT_END);
    PlatformShutdown();
    // Back to the defaults, so the headless setting does not carry over into later tests.
    g_settings = Settings();
}

// CloseFrontEnd is called by hand, so TearDown finds g_frontBackground null and does not close a
// second time. The null pointers matter because InitFrontEnd and the steps work through these same
// globals.
TEST_P(NetworkScreens, ClosingTheFrontEndDeletesEveryScreen) {
    CloseFrontEnd();
    EXPECT_EQ(g_mainMenu, nullptr);
    EXPECT_EQ(g_networkOptions, nullptr);
    EXPECT_EQ(g_networkType, nullptr);
    EXPECT_EQ(g_createGame, nullptr);
    EXPECT_EQ(g_joinGame, nullptr);
    EXPECT_EQ(g_currentScreen, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Formats, NetworkScreens, testing::Values(false, true), test::FormatName);

}  // namespace qvr
