// The window procedure: activation, the cursor, the window's destruction and
// the system menu.
#include "app/app.h"
#include "frontend/front_end.h"
#include "game/game.h"
#include "script/tables.h"
#include "shell/dirty.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "shell/screen.h"
#include "sound/sound.h"
#include "sound/sound_system.h"
#include "uikit/events.h"

namespace qvr {

int32_t g_activateCount = -1;

// Every activation after the first restores the surfaces and redraws.
static void OnActivateApp(bool active) {
    g_appActive = active;
    if (++g_activateCount > 2) g_activateCount = 1;
    if (!active || g_activateCount <= 0) return;
    RestoreSurfaces();
    if (g_gameState == GAME_STATE_IN_GAME) {
        Rect screen;
        MarkDirtyRect(MakeRect(&screen, 0, 0, kScreenWidth, kScreenHeight));
        g_game.RestoreAfterActivate();
        g_game.Frame();
    } else if (g_gameState == GAME_STATE_FRONT_END) {
        ReloadCursorBitmap();
    }
}

LRESULT WindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ACTIVATEAPP:
        OnActivateApp(wParam == 1 || wParam == 2);
        return 0;
    case WM_SETCURSOR:
        // The game draws its own cursor while it is active.
        SetCursor(g_appActive ? nullptr : LoadCursor(nullptr, IDC_ARROW));
        return 0;
    case WM_DESTROY:
        ShutdownUiInput();
        if (g_directDraw && g_gameState == GAME_STATE_IN_GAME) g_game.Shutdown();
        ReleaseDirectDraw();
        PostQuitMessage(g_exitCode);
        return 0;
    case WM_NCDESTROY:
        for (uint16_t i = 0; i < g_soundCount; ++i) {
            delete g_sounds[i];
            g_sounds[i] = nullptr;
        }
        delete g_soundSystem;
        g_soundSystem = nullptr;
        return 0;
    case WM_SYSCOMMAND:
        // Alt and F10 open no system menu; the close command goes on.
        if (wParam == SC_KEYMENU) return 0;
        break;
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace qvr
