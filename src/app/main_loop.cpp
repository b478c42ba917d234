// The main loop: the music events, the window messages, and otherwise one
// step of the current game state. It waits only in the per-pass hook, which
// paces the passes to the frame rate (platform/pacer.h) and wakes for the
// window system's events.
#include "app/app.h"
#include "app/net_script.h"
#include "frontend/front_end.h"
#include "game/game.h"
#include "net/session.h"
#include "platform/clock.h"
#include "platform/harness.h"
#include "platform/keys.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "sound/sound_system.h"

namespace qvr {

void PollMusicEvents() {
    // The window's final destruction deletes the sound system and its events.
    if (!g_soundSystem) return;
    switch (WaitForMultipleObjects(2, g_musicEvents, false, 0)) {
    case WAIT_OBJECT_0:
        if (g_soundSystem->OnStreamNotify() < 0) CloseAfterFailure(EXIT_CODE_MUSIC_STREAM);
        break;
    case WAIT_OBJECT_0 + 1:
        g_soundSystem->OnTrackEnd();
        break;
    default:  // nothing set, or the wait failed
        break;
    }
}

void RunGameStateStep() {
    switch (g_gameState) {
    case GAME_STATE_IN_GAME:
        g_now = GetTickCount();
        g_input.Poll();
        g_game.Frame();
        if (g_soundSystem) g_soundSystem->Update();
        break;
    case GAME_STATE_FRONT_END:
        g_now = GetTickCount();
        g_input.Poll();
        // Posted on every pass while Esc is held; the window closes once.
        if (g_input.keys[DIK_ESCAPE] & 0x80) PostMessage(g_hWnd, WM_CLOSE, 0, 0);
        RunFrontEnd();
        break;
    case GAME_STATE_INIT_FRONT_END:
        InitFrontEnd();
        if (g_soundSystem) g_soundSystem->ResumeMusic();
        break;
    case GAME_STATE_QUIT:
        PostMessage(g_hWnd, WM_CLOSE, 0, 0);
        break;
    case GAME_STATE_ENTER_GAME:
        EnterGame();
        break;
    default:  // idle, waiting for the music to end, or unknown: nothing
        break;
    }
}

int RunMainLoop() {
    MSG msg = {};
    for (;;) {
        PlatformBeginPass();
        // The network script's commands, and the session's messages.
        RunNetScript();
        // First the music events.
        PollMusicEvents();
        // Then a waiting message; a pass that handles one runs no step.
        if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            int got = GetMessage(&msg, nullptr, 0, 0);
            if (got == 0) return static_cast<int>(msg.wParam);
            if (got < 0) return EXIT_CODE_MESSAGE_QUEUE;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            continue;
        }
        // Else one step of the game state, while the application is active,
        // and in a network session also in the background: the other
        // players' copies do not wait for this one (two copies on one
        // desktop have one focus between them).
        if (g_appActive || g_netSession.state >= 3) RunGameStateStep();
    }
}

}  // namespace qvr
