// The shell's globals: the game state the main loop dispatches on, the
// frame's millisecond tick and whether the application is active.
#pragma once

#include <cstdint>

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

extern uint32_t g_gameState;
// The millisecond tick, read once at the start of each front-end and game
// step; every periodic rule compares it with stored times (unsigned, so
// differences wrap correctly).
extern uint32_t g_now;
extern uint8_t g_appActive;

}  // namespace qvr
