// The game object: resources, game start and the per-frame step.
//
// This is the stand-in until the game (control and in-game interface) is
// built: it holds the operations the shell calls and does nothing in them,
// since no game starts yet.
#pragma once

namespace qvr {

class Game {
public:
    Game() = default;
    virtual ~Game() = default;

    // One game frame.
    void Frame();
    // Releases the game's resources when the window goes.
    void Shutdown();
    // Takes the screen's memory again after the application came back.
    void RestoreAfterActivate();
    // Puts the software cursor where a game starts with it.
    void ResetForStart();
    // Stand-in: starts the game from the script, the map and the units file.
    void StartGame();
};

extern Game g_game;

}  // namespace qvr
