// The display, the game and the world are the program's globals, and every
// benchmark of a bench program shares them; the program runs its
// benchmarks in any order, or one alone. So a benchmark asks here for the
// state it needs, whatever the one before it left: the headless display
// open in a pixel format with no game on it (UseHeadlessDisplay), or the
// game started on the default data set as the player's "Campaign" starts
// it, with the benchmark's own scene made on it (StartDefaultGame).
#pragma once

#include <cstdlib>

#include "game/game.h"
#include "platform/files.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "shell/screen.h"
#include "support/display.h"
#include "support/ui_display.h"
#include "world/objects.h"
#include "world/objects/game_object.h"
#include "world/player.h"

namespace qvr {

// What a benchmark adds to the default game (more units, a network
// session, a selection): made once on a game just started, undone before
// that game ends. Benchmarks that share a scene share its game, so of
// their runs only the first pays for the start. A benchmark that changes
// the game beyond what its scene says has a scene of its own.
struct GameScene {
    bool (*make)() = nullptr;
    void (*undo)() = nullptr;
};
// The game as the start leaves it, for benchmarks that change nothing
// (or put back what they change).
inline constexpr GameScene kPlainGame{};

// The scene of the game running when StartDefaultGame started it; null
// when no game runs or another start made it.
inline const GameScene* g_benchGameScene = nullptr;

// Ends the game running, as the window's destruction would, and leaves
// the world's tables empty, as at program start.
inline void EndDefaultGame() {
    if (g_game.started) {
        if (g_benchGameScene && g_benchGameScene->undo) g_benchGameScene->undo();
        g_game.Shutdown();
    }
    g_benchGameScene = nullptr;
    DeleteAllObjects();
    DeletePlayers();
    ClearWorldTables();
}

// The game a benchmark left running ends, and the display closes, when the
// program ends: before the destructors of the program's globals run, so the
// game lets go of all it loaded while they still hold it.
inline void EndAtExit() {
    EndDefaultGame();
    if (g_directDraw) test::CloseHeadlessDisplay();
}

// The headless display open in the format asked for, with no game on it:
// a game running is ended, a display of the other format closed first.
inline bool UseHeadlessDisplay(bool rgb555) {
    [[maybe_unused]] static const bool endsAtExit = std::atexit(EndAtExit) == 0;
    EndDefaultGame();
    if (g_directDraw && bool(g_is555) == rgb555) return true;
    if (g_directDraw) test::CloseHeadlessDisplay();
    if (test::OpenHeadlessDisplay(rgb555)) return true;
    test::CloseHeadlessDisplay();  // what the failed opening left
    return false;
}

// The default game on the headless display of the format asked for, with
// `scene` made on it: the game running when it is that scene's in that
// format, else a new one.
inline bool StartDefaultGame(bool rgb555 = false, const GameScene& scene = kPlainGame) {
    if (g_game.started && g_benchGameScene == &scene && bool(g_is555) == rgb555) return true;
    if (!UseHeadlessDisplay(rgb555)) return false;
    SetDataRoot(QVR_GAME_DIR);
    g_now = 100000;
    g_game.ResetForStart();
    g_game.StartGame();
    if (!g_game.started) {
        g_game.Shutdown();  // what the failed start loaded
        EndDefaultGame();
        return false;
    }
    g_benchGameScene = &scene;
    if (scene.make && !scene.make()) {
        EndDefaultGame();
        return false;
    }
    return true;
}

}  // namespace qvr
