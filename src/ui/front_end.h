// The front end: the menu screens that lead into the game.
//
// This is the stand-in until the front end is built: it shows one black
// screen with the program's name until the player leaves with Esc.
#pragma once

namespace qvr {

// Builds the screens and moves to GAME_STATE_FRONT_END.
void InitFrontEnd();
// One front-end step: draws the screen and shows it.
void RunFrontEnd();
// Starts the game and moves to GAME_STATE_IN_GAME.
void EnterGame();
// Loads the cursor bitmap again after the application came back.
void ReloadCursorBitmap();

}  // namespace qvr
