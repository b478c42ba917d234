#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "net/session.h"
#include "platform/audio.h"
#include "platform/harness.h"
#include "platform/keys.h"
#include "platform/settings.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "script/tables.h"
#include "shell/dirty.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "sound/sound.h"
#include "sound/sound_system.h"
#include "support/sound.h"

namespace qvr {

namespace {

// A sound system whose stream refill fails, counting what it is asked.
class FailingSoundSystem : public SoundSystem {
public:
    FailingSoundSystem() : SoundSystem(nullptr) {}
    int32_t OnStreamNotify() override {
        ++notifies;
        return -1;
    }
    int32_t OnTrackEnd() override {
        ++trackEnds;
        return 0;
    }
    int notifies = 0, trackEnds = 0;
};

// The program's window, headless, with the shell's globals reset, and a
// sound device that mixes only when asked with the music events, as the
// sound system's Init leaves them.
class MainLoop : public testing::Test {
protected:
    void SetUp() override {
        g_settings.headless = true;
        g_soundEnabled = 1;
        g_directSound = CreateRecordingSoundDevice();
        for (HANDLE& event : g_musicEvents) event = CreateEvent(nullptr, false, false, nullptr);
        ResetWindowsForTest();
        RegisterWindowClass(nullptr);
        ASSERT_TRUE(CreateMainWindow(nullptr, SW_SHOWNORMAL));
        DrainMessages();
        g_exitCode = EXIT_CODE_OK;
        g_appActive = 0;
        g_activateCount = -1;
        g_gameState = GAME_STATE_FRONT_END;
        for (uint8_t& key : g_input.keys) key = 0;
        ClearDirtyTiles();
    }
    void TearDown() override {
        test::ReleaseSoundForTest();
        ResetWindowsForTest();
        g_hWnd = nullptr;
        g_exitCode = EXIT_CODE_OK;
    }
    // The messages waiting, taken from the queue.
    std::vector<MSG> DrainMessages() {
        std::vector<MSG> taken;
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) taken.push_back(msg);
        return taken;
    }
    static int Flagged() {
        int n = 0;
        for (auto& row : g_dirtyTiles)
            for (uint8_t f : row) n += f;
        return n;
    }
};

}  // namespace

TEST_F(MainLoop, HeldEscapePostsCloseEachPassAndTheWindowClosesOnce) {
    g_input.keys[DIK_ESCAPE] = 0x80;
    RunGameStateStep();
    RunGameStateStep();
    std::vector<MSG> posted = DrainMessages();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].message, WM_CLOSE);
    EXPECT_EQ(posted[1].message, WM_CLOSE);
    PostMessage(g_hWnd, WM_CLOSE, 0, 0);
    PostMessage(g_hWnd, WM_CLOSE, 0, 0);
    g_soundSystem = new SoundSystem(nullptr);
    g_sounds[0] = new SilentSound("a.wav", 1, 0, 0, 0);
    g_sounds[2] = new SilentSound("c.wav", 1, 0, 0, 0);
    g_soundCount = 3;
    EXPECT_EQ(RunMainLoop(), EXIT_CODE_OK);
    EXPECT_FALSE(IsWindow(g_hWnd));
    // The final destruction deletes the loaded sounds, then the sound system
    // with its device and events.
    EXPECT_EQ(g_sounds[0], nullptr);
    EXPECT_EQ(g_sounds[2], nullptr);
    EXPECT_EQ(g_soundSystem, nullptr);
    EXPECT_EQ(g_directSound, nullptr);
    EXPECT_EQ(g_musicEvents[0], nullptr);
    EXPECT_EQ(g_musicEvents[1], nullptr);
    g_soundCount = 0;
}

TEST_F(MainLoop, FailedStreamRefillClosesTheWindowWithItsOwnCode) {
    auto* sound = new FailingSoundSystem();
    g_soundSystem = sound;
    SetEvent(g_musicEvents[0]);
    EXPECT_EQ(RunMainLoop(), EXIT_CODE_MUSIC_STREAM);
    EXPECT_FALSE(IsWindow(g_hWnd));
    EXPECT_EQ(g_soundSystem, nullptr);
    // The loop went on after the sound system was deleted: nothing waits on
    // its closed events any more.
    PollMusicEvents();
}

TEST_F(MainLoop, StopEventGoesToTheSoundSystem) {
    auto* sound = new FailingSoundSystem();
    g_soundSystem = sound;
    SetEvent(g_musicEvents[1]);
    PollMusicEvents();
    PollMusicEvents();
    EXPECT_EQ(sound->trackEnds, 1);
    EXPECT_EQ(sound->notifies, 0);
    EXPECT_TRUE(DrainMessages().empty());
}

TEST_F(MainLoop, StatesThatRunNothingPostNothing) {
    for (uint32_t state : {uint32_t(GAME_STATE_IDLE), uint32_t(GAME_STATE_WAIT_MUSIC_END), 0u, 99u}) {
        g_gameState = state;
        RunGameStateStep();
        EXPECT_EQ(g_gameState, state);
    }
    EXPECT_TRUE(DrainMessages().empty());
    g_gameState = GAME_STATE_QUIT;
    RunGameStateStep();
    std::vector<MSG> posted = DrainMessages();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_CLOSE);
    // Without a display the front end has no pictures: it says so and the
    // program closes with its own code, running nothing meanwhile.
    g_gameState = GAME_STATE_INIT_FRONT_END;
    RunGameStateStep();
    EXPECT_EQ(g_gameState, GAME_STATE_IDLE);
    EXPECT_EQ(g_exitCode, EXIT_CODE_MISSING_BITMAP);
    posted = DrainMessages();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_CLOSE);
}

// An inactive program runs no step, unless it is in a network session: the
// front end's building (which fails here without its pictures, closing
// with its own code) runs then, and the run ends by that code rather than
// by the pass limit.
TEST_F(MainLoop, InTheBackgroundOnlyANetworkSessionRunsTheSteps) {
    struct Case {
        uint8_t sessionState;
        int exitCode;
    };
    const Case cases[] = {{0, EXIT_CODE_OK}, {2, EXIT_CODE_OK}, {3, EXIT_CODE_MISSING_BITMAP},
                          {4, EXIT_CODE_MISSING_BITMAP}};
    for (const Case& c : cases) {
        if (&c != cases) {  // each case on a window of its own
            TearDown();
            SetUp();
        }
        std::string error;
        ASSERT_TRUE(PlatformInit(&error)) << error;
        g_settings.passes = 20;
        g_netSession.state = c.sessionState;
        g_gameState = GAME_STATE_INIT_FRONT_END;
        EXPECT_EQ(RunMainLoop(), c.exitCode) << int(c.sessionState);
        g_netSession.state = 0;
        g_settings.passes = 0;
    }
}

TEST_F(MainLoop, FirstActivationRestoresNothingLaterOnesRedrawTheGame) {
    g_gameState = GAME_STATE_IN_GAME;
    WindowProc(g_hWnd, WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(g_appActive, 1);
    EXPECT_EQ(Flagged(), 0);
    WindowProc(g_hWnd, WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(g_appActive, 0);
    EXPECT_EQ(Flagged(), 0);
    WindowProc(g_hWnd, WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(Flagged(), 50 * 38);
    // The counter wraps from 2 to 1 and keeps restoring.
    ClearDirtyTiles();
    WindowProc(g_hWnd, WM_ACTIVATEAPP, 0, 0);
    WindowProc(g_hWnd, WM_ACTIVATEAPP, 2, 0);
    EXPECT_EQ(g_activateCount, 2);
    EXPECT_EQ(Flagged(), 50 * 38);
}

TEST_F(MainLoop, KeyMenuIsSwallowedOtherSystemCommandsGoOn) {
    EXPECT_EQ(WindowProc(g_hWnd, WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
    EXPECT_TRUE(DrainMessages().empty());
    WindowProc(g_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    std::vector<MSG> posted = DrainMessages();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_CLOSE);
}

}  // namespace qvr
