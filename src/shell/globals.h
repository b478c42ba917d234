// The shell's globals: the game state the main loop dispatches on, the
// frame's millisecond tick, whether the application is active, the main
// window and the program's exit code.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "platform/window.h"

namespace qvr {

enum : uint32_t {
    GAME_STATE_IN_GAME = 1,
    GAME_STATE_IDLE = 2,
    GAME_STATE_FRONT_END = 3,
    GAME_STATE_INIT_FRONT_END = 4,
    GAME_STATE_QUIT = 5,
    GAME_STATE_ENTER_GAME = 6,
    GAME_STATE_WAIT_MUSIC_END = 7,
};

// Exit codes. The display's start-up failures, a second copy and missing
// input devices end with 0; a lock that cannot be taken, a data folder
// without the game's data, and the failures below that close the window in
// order end with their own code.
enum : int {
    EXIT_CODE_OK = 0,
    EXIT_CODE_DISPLAY_ERROR = 2,   // a display error was reported
    EXIT_CODE_MUSIC_STREAM = 3,    // the music stream could not be refilled
    EXIT_CODE_MESSAGE_QUEUE = 4,   // the message queue ended without a quit message
    EXIT_CODE_INSTANCE_LOCK = 5,   // the single-instance lock could not be taken
    EXIT_CODE_NO_DATA = 6,         // the data folder is missing or holds no game data
    EXIT_CODE_SOUND = 7,           // a sound failure ended the program (its box says which)
    EXIT_CODE_NET_SCRIPT = 8,      // the network script cannot be read or is malformed
    EXIT_CODE_NET_WAIT = 9,        // a wait of the network script was not met in time
    EXIT_CODE_MISSING_BITMAP = 34, // a picture the program cannot run without is missing
    EXIT_CODE_WORLD_MAP = 35,      // the world-map picture or its mask is missing
    EXIT_CODE_MINIMAP = 49,        // the minimap's surfaces could not be made
};

extern uint32_t g_gameState;
// The millisecond tick, read once at the start of each front-end and game
// step; every periodic rule compares it with stored times (unsigned, so
// differences wrap correctly).
extern uint32_t g_now;
extern uint8_t g_appActive;

// The main window, owner of every message box, and the program instance.
extern HWND g_hWnd;
extern HINSTANCE g_hInstance;
// "Qvr": window class and title, the name a second copy finds the first by,
// and the caption of the start-up message boxes.
extern const char* const g_appName;

// The code the program ends with once the window has closed; a failure that
// closes the program sets it (the quit message carries it).
extern int g_exitCode;

// Closes the window through the close message, ending with `exitCode` (the
// first failure's code is kept).
void CloseAfterFailure(int exitCode);

}  // namespace qvr
