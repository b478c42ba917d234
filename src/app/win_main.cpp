// Start-up: one copy per user, the window, the display, the sound system and
// the input devices, then the main loop.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "app/net_script.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "platform/sync.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/log.h"
#include "shell/random.h"
#include "sound/sound_system.h"
#include "uikit/draw.h"
#include "uikit/events.h"

namespace qvr {

// Held by the running copy for its whole life.
static Mutex* g_uniqueMutex = nullptr;

static void ReleaseUniqueMutex() {
    CloseHandle(g_uniqueMutex);
    g_uniqueMutex = nullptr;
}

// Takes the lock: true. False with the code to end with when another copy
// holds it (it is asked to show its window) or it cannot be taken (a box
// says why).
static bool TakeUniqueMutex(int* exitCode) {
    g_uniqueMutex = CreateMutex(nullptr, true, "QVR UNIQUE MUTEX");
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        if (HWND first = FindWindow(g_appName, g_appName)) ShowWindow(first, SW_SHOWNORMAL);
        *exitCode = 0;
        return false;
    }
    if (!g_uniqueMutex) {
        const std::string text = "Unable to take the single-instance lock " + LockProblem() + "!";
        MessageBox(nullptr, text.c_str(), g_appName, MB_OK | MB_ICONEXCLAMATION);
        *exitCode = EXIT_CODE_INSTANCE_LOCK;
        return false;
    }
    // However the program ends, the lock file and its socket go with it.
    std::atexit(ReleaseUniqueMutex);
    return true;
}

void RegisterWindowClass(HINSTANCE instance) {
    WNDCLASSEX wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.proc = WindowProc;
    wc.instance = instance;
    wc.cursor = LoadCursor(nullptr, IDC_ARROW);
    wc.background = BLACK_BRUSH;
    wc.className = g_appName;
    RegisterClassEx(&wc);
}

bool CreateMainWindow(HINSTANCE instance, int showCommand) {
    g_hInstance = instance;
    g_hWnd = CreateWindowEx(0, g_appName, g_appName, WS_POPUP | WS_SYSMENU, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                            GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
    if (!g_hWnd) return false;
    ShowWindow(g_hWnd, showCommand);
    UpdateWindow(g_hWnd);
    // From now on a second copy can ask for this window to be shown.
    if (!g_settings.noSingleInstance) ListenForShowRequests();
    return true;
}

// A start-up failure: its box, then WinMain returns 0.
static int StartFailed(const char* text) {
    MessageBox(g_hWnd, text, g_appName, MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

// Whether the data folder is there with the game's "data" folder in it;
// when not, a box says which is wrong.
static bool HoldsGameData() {
    const std::string& root = DataRoot();
    if (IsFolder(root) && IsFolder(ResolvePath("data"))) return true;
    const std::string text = "The data folder " + root + (IsFolder(root) ? " holds no game data!" : " is missing!");
    MessageBox(g_hWnd, text.c_str(), g_appName, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

int WinMain(HINSTANCE instance, HINSTANCE, const char*, int showCommand) {
    g_logToStderr = g_settings.logToStderr;
    g_logVerbose = g_settings.logVerbose;
    // The network script is read whole before anything starts.
    std::string error;
    if (!LoadNetScript(&error)) {
        std::fprintf(stderr, "qvr: %s\n", error.c_str());
        return EXIT_CODE_NET_SCRIPT;
    }
    // One copy per user unless told otherwise: a second one shows the
    // first one's window. A lock that cannot be taken could let two copies
    // run: the program refuses to start.
    int exitCode = 0;
    if (!g_settings.noSingleInstance && !TakeUniqueMutex(&exitCode)) return exitCode;
    // The window class, then the window.
    RegisterWindowClass(instance);
    if (!CreateMainWindow(instance, showCommand)) {
        MessageBox(nullptr, "Unable to create the main game window!", g_appName, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // The display object.
    if (!CreateDirectDraw()) return StartFailed("Unable to create the DirectDraw object!");
    // The 800 x 600 x 16 mode must be listed.
    if (!CheckDisplayMode())
        return StartFailed("Your video hardware does not support the needed resolution (800 X 600 X 16bpp)!");
    // Full-screen control of the window, then the mode.
    if (!SetExclusiveMode())
        return StartFailed("Your hardware does not support exclusive_full_screen DirectX applications!");
    if (!SetVideoMode()) return StartFailed("Unable to set the needed screen resolution!");
    // The surfaces; the user interface draws on the back buffer.
    if (!InitSurfaces()) return StartFailed("Game initialization failed!");
    SetDrawSurface(g_backSurface);
    // Every file the program reads from here on is under the data folder.
    if (!HoldsGameData()) return EXIT_CODE_NO_DATA;
    // The sound system; its own failures close the window.
    InitSoundSystem(g_hWnd);
    // The input devices.
    if (!g_input.Init(instance, g_hWnd)) {
        MessageBox(g_hWnd, "NO INPUT", nullptr, MB_OK);
        std::exit(0);
    }
    // The user interface's events, the front end first, and the same
    // random numbers on every run.
    InitUiInput();
    g_gameState = GAME_STATE_INIT_FRONT_END;
    Srand(300);
    return RunMainLoop();
}

}  // namespace qvr
