// The game started on the default data set, as the player's "Campaign"
// starts it, for the benchmarks that time the real game: on the headless
// display already open, or on a new one of the format asked for.
#pragma once

#include "game/game.h"
#include "platform/files.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "support/ui_display.h"

namespace qvr {

inline bool StartDefaultGame(bool rgb555 = false) {
    if (!g_directDraw && !test::OpenHeadlessDisplay(rgb555)) return false;
    SetDataRoot(QVR_GAME_DIR);
    g_now = 100000;
    g_game.ResetForStart();
    g_game.StartGame();
    return g_game.started;
}

}  // namespace qvr
