// The program: its entry, the main loop and the window procedure.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "platform/window.h"

namespace qvr {

// The program entry: reads the network script, makes sure only one copy
// runs (unless --no-single-instance), creates the window, brings up the
// display, the sound system and the input devices, and runs the main loop
// until the window is gone. EXIT_CODE_NET_SCRIPT when the network script
// cannot be read or is malformed, 0 for a second copy and the display's
// start-up failures, EXIT_CODE_INSTANCE_LOCK when the lock cannot be taken,
// EXIT_CODE_NO_DATA without the game's data; after the main loop the exit
// code the quit message carries (0 unless a failure closed the program, such
// as EXIT_CODE_NET_WAIT for a wait of the network script not met in time).
int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);

void RegisterWindowClass(HINSTANCE instance);
bool CreateMainWindow(HINSTANCE instance, int showCommand);
LRESULT WindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

// Counts activation messages; the first of the program's life restores
// nothing. Starts at -1.
extern int32_t g_activateCount;

// The main loop; returns the program's exit code once the loop is left.
int RunMainLoop();
// Polls the two music events without waiting and hands a set one to the
// sound system. A failed stream refill closes the program.
void PollMusicEvents();
// One step of the current game state.
void RunGameStateStep();

}  // namespace qvr
