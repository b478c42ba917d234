/*
 * Drives the front end by calling InitFrontEnd and FrontEndStep directly and reading the result
 * from global state and from the drawn pixels. The fixture writes a set of recognisable pictures
 * into a data folder, advances the clock g_now by hand and feeds the mouse through g_input, so
 * each step has an exact time and input. A click needs several steps in order: one to move the
 * focus, one with the button down, one to deliver the command it posted. Since the state is
 * global, TearDown has to undo what a test left behind. Each case runs once per pixel format,
 * given by GetParam().
 */
#include "frontend/front_end.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ui_fixture.h"
#include "support/front_end_data.h"
#include "platform/gdi.h"
#include "platform/keys.h"
#include "shell/font.h"
#include "sound/sound_system.h"
#include "uikit/button.h"

namespace qvr {

namespace {

// A sound system with a device, counting the music calls.
class MusicProbe : public SoundSystem {
public:
    // The null argument gives the base class no real device; the three overrides record calls or
    // return canned answers instead of reaching for one.
    MusicProbe() : SoundSystem(nullptr) {}
    void SetMusicMode(uint8_t mode) override { modes.push_back(mode); }
    bool IsMusicPlaying() override { return playing; }
    int32_t StartAmbientMusic(int32_t) override {
        ++ambientStarts;
        return 0;
    }
    std::vector<int> modes;
    bool playing = false;
    int ambientStarts = 0;
};

// Nearly everything under test lives in globals, so the fixture holds little itself: the saved
// credits lines, and helpers to step and to read the screen.
class FrontEnd : public test::UiTest {
protected:
    // The credits lines are pointers that a test may redirect to its own strings, so they are
    // saved first. With g_lastScrollTick at 0 the first step counts as more than 30 ms after the
    // last scroll, and scrolls at once.
    void SetUp() override {
        test::UiTest::SetUp();
        savedLines.assign(g_creditsLines, g_creditsLines + kCreditsLines);
        g_lastScrollTick = 0;
        g_gameState = GAME_STATE_INIT_FRONT_END;
    }
    // A test may have closed the front end already, or never got it open; g_frontBackground is
    // null in both cases and CloseFrontEnd is skipped. The credits surface outlives CloseFrontEnd,
    // so it is released separately, and the font's target is cleared so that it cannot go on
    // pointing at a released surface.
    void TearDown() override {
        if (g_frontBackground) CloseFrontEnd();
        if (g_creditsSurface) g_creditsSurface->Release();
        g_creditsSurface = nullptr;
        std::copy(savedLines.begin(), savedLines.end(), g_creditsLines);
        delete g_soundSystem;
        g_soundSystem = nullptr;
        g_soundEnabled = 0;
        g_font.SetTarget(nullptr);
        test::UiTest::TearDown();
    }
    // A fatal assertion in a helper leaves only the helper, so a test carries on after Start()
    // even when the front end did not open.
    void Start() {
        test::WriteFrontEndData(data.path());
        InitFrontEnd();
        ASSERT_EQ(g_gameState, GAME_STATE_FRONT_END);
    }
    // One front-end step at `ms` after the last.
    void Step(uint32_t ms) {
        // The movement is cleared after the step, so a delta set by a test moves the cursor once.
        // leftClicked is not cleared: a test that sets it must reset it, or the button stays down
        // in the next step.
        g_now += ms;
        FrontEndStep();
        g_input.mouseDX = g_input.mouseDY = 0;
    }
    // Gives 0xRRGGBB whatever the pixel format, so expectations can be written once. A COLORREF
    // keeps red in its low byte, hence the reordering: 0x0000FF there becomes 0xFF0000 here.
    uint32_t ScreenRgb(int x, int y) {
        COLORREF c = PixelToColour(ScreenPixel(x, y), GetParam());
        return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    }
    // Counts the non-zero pixels of one row of the credits surface. Rows lie PitchPixels() apart,
    // which need not equal the width. Used on a row the text crosses, the count gives its length:
    // 6 per glyph.
    int LitColumnsInCreditsRow(int row) {
        int lit = 0;
        for (int x = 0; x < g_creditsSurface->Width(); ++x)
            lit += g_creditsSurface->Pixels()[row * g_creditsSurface->PitchPixels() + x] != 0;
        return lit;
    }
    // The children form a ring, so the walk ends on meeting the first one again rather than on
    // null; the do-while takes the first before testing for it. It needs a menu with at least one
    // child, and children that are all buttons.
    std::vector<Button*> MenuButtons() {
        std::vector<Button*> buttons;
        View* v = g_mainMenu->first;
        do {
            buttons.push_back(static_cast<Button*>(v));
            v = v->next;
        } while (v != g_mainMenu->first);
        return buttons;
    }
    std::vector<const char*> savedLines;
};

}  // namespace

// The buttons' positions are relative to the menu at (150, 170), so button i starts at (230, 200 +
// 60 * i) on the screen. The probes below lie 10 pixels inside: (240, 210) is "Campaign", (240,
// 270) "Multiplayer" and (240, 450) "QUIT". Frame 3 is the look of a disabled button, 0 the normal
// one and 1 the hovered one.
TEST_P(FrontEnd, StartsWithTheMainMenuAndTheCursorOverCampaign) {
    Start();
    EXPECT_EQ(g_currentScreen, g_mainMenu);
    EXPECT_EQ(g_cursorX, 400);
    EXPECT_EQ(g_cursorY, 230);
    EXPECT_EQ(g_backgroundWidth, test::kFixtureBackgroundWidth);
    EXPECT_EQ(g_mainMenu->x, 150);
    EXPECT_EQ(g_mainMenu->y, 170);
    std::vector<Button*> buttons = MenuButtons();
    ASSERT_EQ(buttons.size(), 5u);
    const char* captions[] = {"Campaign", "Multiplayer", "Tutorial", "Options", "QUIT"};
    int frames[] = {0, 3, 3, 3, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(buttons[i]->text, captions[i]);
        EXPECT_EQ(buttons[i]->x, 80);
        EXPECT_EQ(buttons[i]->y, 30 + 60 * i);
        EXPECT_EQ(buttons[i]->frame, frames[i]);
        EXPECT_TRUE(buttons[i]->hasBitmap);
    }
    // Before any poll the last button of the ring is current, although the cursor already stands
    // over the first.
    EXPECT_EQ(g_mainMenu->current, buttons[4]);
    // The first poll moves the focus onto "Campaign", the second shows it
    // hovered.
    Step(10);
    EXPECT_EQ(g_mainMenu->current, buttons[0]);
    EXPECT_EQ(buttons[0]->frame, 0);
    Step(10);
    EXPECT_EQ(buttons[0]->frame, 1);
    EXPECT_EQ(test::FrameOf(ScreenRgb(240, 210)), 1);
    EXPECT_EQ(test::ButtonOf(ScreenRgb(240, 210)), 0);
    EXPECT_EQ(test::FrameOf(ScreenRgb(240, 270)), 3);
    EXPECT_EQ(test::FrameOf(ScreenRgb(240, 450)), 0);
}

// These three pictures are required: without any one of them the start gives up, leaves its
// pointers null, sets the exit code and posts WM_CLOSE.
TEST_P(FrontEnd, MissingPictureIsNamedAndClosesTheProgram) {
    for (std::string file : {"data/graphics/cursor.bmp", "data/interface/fundal.bmp",
                             "data/interface/meniu/kervano.bmp"}) {
        // Each round has its own folder with the whole set except the one picture, so the message
        // can only be about that one.
        TempFolder folder;
        SetDataRoot(folder.path());
        test::WriteFrontEndData(folder.path(), file);
        g_gameState = GAME_STATE_INIT_FRONT_END;
        g_exitCode = EXIT_CODE_OK;
        testing::internal::CaptureStderr();
        InitFrontEnd();
        std::string err = testing::internal::GetCapturedStderr();
        std::string named = file;
        // The message spells the path with backslashes: data/graphics/cursor.bmp is reported as
        // data\graphics\cursor.bmp.
        for (char& ch : named)
            if (ch == '/') ch = '\\';
        EXPECT_NE(err.find("Qvr: Unable to load " + named + "!"), std::string::npos) << err;
        EXPECT_EQ(g_gameState, GAME_STATE_IDLE);
        EXPECT_EQ(g_exitCode, EXIT_CODE_MISSING_BITMAP);
        EXPECT_EQ(g_frontCursor, nullptr);
        EXPECT_EQ(g_frontBackground, nullptr);
        EXPECT_EQ(g_frontLogo, nullptr);
        EXPECT_EQ(g_mainMenu, nullptr);
        MSG msg;
        // PM_REMOVE takes the message off the queue, so the next round cannot mistake it for its
        // own.
        ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, WM_CLOSE);
        // Nothing runs while the window closes.
        FrontEndStep();
    }
}

// The picture is one column too narrow, the nearest size that must fail: the 800 columns of the
// screen would need one it does not have.
TEST_P(FrontEnd, BackgroundSmallerThanTheScreenIsRefused) {
    test::WriteFrontEndData(data.path());
    test::WriteBmp(data / "data/interface/fundal.bmp", 799, 600, test::BackgroundPixel);
    testing::internal::CaptureStderr();
    InitFrontEnd();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("data\\interface\\fundal.bmp must be at least 800 x 600"), std::string::npos) << err;
    EXPECT_EQ(g_gameState, GAME_STATE_IDLE);
}

// Unlike the pictures above, a button's strip is optional: the front end opens and the button goes
// without its bitmap. The pixel checked would otherwise carry the strip's colours.
TEST_P(FrontEnd, MissingButtonStripLeavesATextButton) {
    test::WriteFrontEndData(data.path(), "data/interface/meniu/campaign.bmp");
    InitFrontEnd();
    ASSERT_EQ(g_gameState, GAME_STATE_FRONT_END);
    EXPECT_FALSE(MenuButtons()[0]->hasBitmap);
    Step(10);
    Step(10);
    EXPECT_FALSE(test::IsButton(ScreenRgb(240, 210)));
}

// The time counts from the last scroll: after the first step 10 + 10 + 10 = 30 ms leave the
// picture where it is, and 1 ms more makes 31 and moves it one column. The source rectangle stays
// 800 wide, so left 2 goes with right 802.
TEST_P(FrontEnd, BackgroundStepsOncePerMoreThan30Ms) {
    Start();
    Step(10);  // the first step after the start scrolls at once
    EXPECT_EQ(g_backgroundSrc.left, 1);
    for (uint32_t ms : {10, 10, 10}) Step(ms);  // 30 ms: not more than 30
    EXPECT_EQ(g_backgroundSrc.left, 1);
    Step(1);
    EXPECT_EQ(g_backgroundSrc.left, 2);
    EXPECT_EQ(g_backgroundSrc.right, 802);
    Step(1000);  // a long gap is one step
    EXPECT_EQ(g_backgroundSrc.left, 3);
    EXPECT_EQ(test::BackgroundColumn(ScreenRgb(0, 150)), 3);
    EXPECT_EQ(test::BackgroundColumn(ScreenRgb(799, 150)), 802);
}

// The picture is 1000 columns wide. With left at 300 the first 700 screen columns show 300 to 999
// and the other 100 start again at column 0, so right may reach 1100, past the picture's edge.
// Left itself goes 998, 999, 0.
TEST_P(FrontEnd, BackgroundWrapsAroundThePicture) {
    Start();
    g_backgroundSrc.left = 299;
    Step(31);
    EXPECT_EQ(g_backgroundSrc.left, 300);
    EXPECT_EQ(g_backgroundSrc.right, 1100);
    struct Case {
        int screenX, column;
    } cases[] = {{0, 300}, {699, 999}, {700, 0}, {799, 99}};
    for (const Case& c : cases) EXPECT_EQ(test::BackgroundColumn(ScreenRgb(c.screenX, 150)), c.column) << c.screenX;
    g_backgroundSrc.left = 998;
    Step(31);
    Step(31);
    EXPECT_EQ(g_backgroundSrc.left, 0);
    EXPECT_EQ(test::BackgroundColumn(ScreenRgb(0, 150)), 0);
}

TEST_P(FrontEnd, CreditsScrollAndRepeatPrintedAsText) {
    // Line i is i + 1 glyphs (6 pixels each); line 3 holds conversions.
    static std::string lines[kCreditsLines];
    // The strings are static because g_creditsLines keeps bare pointers into them until TearDown
    // restores the old ones.
    for (int i = 0; i < kCreditsLines; ++i) {
        lines[i] = std::string(size_t(i + 1), 'I');
        g_creditsLines[i] = lines[i].c_str();
    }
    // Six characters that must be drawn as they are; used as a format string they would read and
    // write through arguments that do not exist.
    g_creditsLines[3] = "%s%n%d";
    Start();
    for (int step = 1; step <= 19; ++step) Step(31);
    EXPECT_EQ(g_creditsSrc.top, 19);
    EXPECT_EQ(g_creditsSrc.bottom, 119);
    EXPECT_EQ(LitColumnsInCreditsRow(100), 0);
    Step(31);  // the 20th step prints the first line below the window
    EXPECT_EQ(g_creditsSrc.top, 0);
    EXPECT_EQ(g_creditsLineIndex, 1);
    EXPECT_EQ(LitColumnsInCreditsRow(100), 6);
    for (int step = 0; step < 20; ++step) Step(31);
    EXPECT_EQ(LitColumnsInCreditsRow(80), 6);  // moved up 20 rows
    EXPECT_EQ(LitColumnsInCreditsRow(100), 12);
    // 80 steps so far, so the fourth line, index 3, has just been printed: six glyphs of 6 pixels.
    for (int step = 0; step < 40; ++step) Step(31);
    EXPECT_EQ(LitColumnsInCreditsRow(100), 6 * 6);  // "%s%n%d", as it stands
    // The window shows the rows top..top + 100 at (0, 500).
    for (int step = 0; step < 10; ++step) Step(31);
    // With the window's top at 10, the text in surface row 100 appears 90 rows below the window's
    // start at y 500, which is y 590.
    EXPECT_EQ(ScreenRgb(10, 500 + 100 - 10), 0xFFFFFFu);
    // The 21st line shown is the first again.
    for (int step = 0; step < 310; ++step) Step(31);  // 400 steps: the 20th line
    EXPECT_EQ(g_creditsLineIndex, 0);
    EXPECT_EQ(LitColumnsInCreditsRow(100), 20 * 6);
    Step(31 * 20);
    EXPECT_EQ(g_creditsLineIndex, 0);  // one step, however long the gap
    for (int step = 0; step < 19; ++step) Step(31);
    EXPECT_EQ(g_creditsLineIndex, 1);
    EXPECT_EQ(LitColumnsInCreditsRow(100), 6);
}

// The cursor is a green square of 32 x 32, so counting green pixels shows how much of it is
// visible.
TEST_P(FrontEnd, CursorStaysOnTheScreenAndIsCutAtItsEdges) {
    Start();
    auto greenPixels = [&] {
        int n = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) n += ScreenRgb(x, y) == 0x00FF00u;
        return n;
    };
    g_input.mouseDX = 100000;
    g_input.mouseDY = 100000;
    Step(10);
    // Its top-left pixel stays on the screen, so it never vanishes.
    EXPECT_EQ(g_cursorX, 799);
    EXPECT_EQ(g_cursorY, 599);
    EXPECT_EQ(greenPixels(), 1);
    // The cursor moves to (794, 594), which leaves columns 794 to 799 and rows 594 to 599 on the
    // screen: 6 x 6 = 36 pixels.
    g_input.mouseDX = g_input.mouseDY = -5;
    Step(10);
    EXPECT_EQ(greenPixels(), 36);
    EXPECT_EQ(ScreenRgb(799, 599), 0x00FF00u);
    g_input.mouseDX = g_input.mouseDY = -100000;
    Step(10);
    EXPECT_EQ(g_cursorX, 0);
    EXPECT_EQ(g_cursorY, 0);
    EXPECT_EQ(greenPixels(), 32 * 32);
}

// The music is asked to change only when there is a device; the first case claims to be playing
// without one, and neither the mode nor the wait follows. With a device, mode 3 is set once, and
// the game waits only if something is still playing.
TEST_P(FrontEnd, CampaignGoesIntoTheGameAfterTheMusicWhenThereIsSome) {
    struct Case {
        uint8_t device;
        bool playing;
        uint32_t state;
        std::vector<int> modes;
    } cases[] = {{0, true, GAME_STATE_ENTER_GAME, {}},
                 {1, false, GAME_STATE_ENTER_GAME, {3}},
                 {1, true, GAME_STATE_WAIT_MUSIC_END, {3}}};
    for (const Case& c : cases) {
        delete g_soundSystem;  // its events go with it, before the next one's
        MusicProbe* music = new MusicProbe();
        g_soundSystem = music;
        g_soundEnabled = c.device;
        music->playing = c.playing;
        Start();
        // Onto "Campaign", then a click; the command arrives at the next
        // step, which leaves the front end.
        Step(10);
        g_input.leftClicked = 1;
        Step(10);
        g_input.leftClicked = 0;
        EXPECT_EQ(g_gameState, GAME_STATE_FRONT_END);
        Step(10);
        EXPECT_EQ(g_gameState, c.state);
        EXPECT_EQ(music->modes, c.modes);
        EXPECT_EQ(g_menuMultiplayer, 0);
        // Closed: its pointers are cleared, the credits surface stays.
        EXPECT_EQ(g_frontBackground, nullptr);
        EXPECT_EQ(g_frontLogo, nullptr);
        EXPECT_EQ(g_frontCursor, nullptr);
        EXPECT_EQ(g_mainMenu, nullptr);
        EXPECT_EQ(g_currentScreen, nullptr);
        EXPECT_NE(g_creditsSurface, nullptr);
        // Closing leaves this surface alive, so each round releases it before the next start.
        g_creditsSurface->Release();
        g_creditsSurface = nullptr;
    }
}

TEST_P(FrontEnd, ClosingShowsLoadingAndEnterGameStartsTheGame) {
    MusicProbe* music = new MusicProbe();
    g_soundSystem = music;
    Start();
    Step(10);
    // The flag is set directly instead of clicking "QUIT"; the next step sees it, closes the front
    // end and changes the state.
    g_menuQuit = 1;
    Step(10);
    EXPECT_EQ(g_gameState, GAME_STATE_QUIT);
    // "LOADING..." at (10, 574): ten glyphs of the font, white.
    int lit = 0;
    // One pixel row through the top of the text is enough: each glyph is 6 pixels wide there, so
    // ten give 60.
    for (int x = 0; x < 200; ++x) lit += ScreenRgb(x, 574) == 0xFFFFFFu;
    EXPECT_EQ(lit, 10 * 6);
    EnterGame();
    EXPECT_EQ(g_gameState, GAME_STATE_IN_GAME);
    EXPECT_EQ(g_cursorX, 400);
    EXPECT_EQ(g_cursorY, 220);
    EXPECT_EQ(music->ambientStarts, 1);
}

// The cursor keeps its x of 400 and visits the three middle buttons, which start at y 260, 320 and
// 380. The last step of each round would deliver a command if the click had posted one.
TEST_P(FrontEnd, DisabledButtonsDoNothing) {
    Start();
    for (int32_t y : {270, 330, 390}) {
        g_cursorY = y;
        Step(10);
        Step(10);
        g_input.leftClicked = 1;
        Step(10);
        g_input.leftClicked = 0;
        Step(10);
        EXPECT_EQ(g_gameState, GAME_STATE_FRONT_END) << y;
        EXPECT_EQ(g_pendingEvent->kind, EVENT_NOTHING) << y;
    }
    EXPECT_EQ(g_menuStartGame, 0);
    EXPECT_EQ(g_menuQuit, 0);
}

TEST_P(FrontEnd, CursorBitmapIsLoadedAgainAfterReactivation) {
    Start();
    // Spoils one pixel, as if the surface had lost its contents, so that a reload which did
    // nothing would be noticed.
    g_frontCursor->Pixels()[0] = 0;
    ReloadCursorBitmap();
    EXPECT_EQ(g_frontCursor->Pixels()[0], ColourToPixel(RGB(0, 255, 0), GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Formats, FrontEnd, testing::Values(false, true), test::FormatName);

}  // namespace qvr
