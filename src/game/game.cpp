// Stand-in until the game is built: no game starts, so there is nothing to
// step, release or restore.
#include "game/game.h"

#include "shell/init_order.h"
#include "shell/input.h"

namespace qvr {

Game g_game QVR_INIT_ORDER(kInitGame);

void Game::Frame() {}

void Game::Shutdown() {}

void Game::RestoreAfterActivate() {}

void Game::ResetForStart() {
    g_cursorX = 400;
    g_cursorY = 220;
}

void Game::StartGame() {}

}  // namespace qvr
