// The front end: the menu the program shows from start-up until a game
// starts or the program ends. A horizontally scrolling background, the
// title logo, the current menu screen, a scrolling credits strip at the
// bottom left and the software cursor are composed in the back buffer and
// copied whole to the screen every frame.
//
// Its game states: GAME_STATE_INIT_FRONT_END runs InitFrontEnd,
// GAME_STATE_FRONT_END runs RunFrontEnd once per main-loop pass, and
// GAME_STATE_ENTER_GAME runs EnterGame.
#pragma once

#include <cstdint>

#include "platform/display.h"
#include "shell/rect.h"
#include "uikit/window.h"

namespace qvr {

class NetworkOptionsWindow;
class NetworkTypeWindow;
class CreateGameWindow;
class JoinGameWindow;

// The main menu: five bitmap buttons, of which "Campaign" and "QUIT" lead
// anywhere.
class MainMenuWindow : public Window {
public:
    explicit MainMenuWindow(const Rect* bounds);
    void HandleEvent(UiEvent* e) override;
};

constexpr int kCreditsLines = 20;

extern Surface* g_frontCursor;
extern Surface* g_frontBackground;
extern Surface* g_frontLogo;
extern Surface* g_creditsSurface;
extern uint16_t g_backgroundWidth;
// The band of the background shown: left and right move, top 0 and bottom
// 600 stay.
extern Rect g_backgroundSrc;
// The visible 320 x 100 window of the credits surface.
extern Rect g_creditsSrc;
extern const char* g_creditsLines[kCreditsLines];
extern int g_creditsLineIndex;  // the next line to print
extern uint32_t g_lastScrollTick;
extern MainMenuWindow* g_mainMenu;
// The network screens: built with the main menu, reached by no button.
extern NetworkOptionsWindow* g_networkOptions;
extern NetworkTypeWindow* g_networkType;
extern CreateGameWindow* g_createGame;
extern JoinGameWindow* g_joinGame;
// The screen that gets the frame's event and is drawn.
extern Window* g_currentScreen;
extern uint8_t g_menuStartGame;
extern uint8_t g_menuQuit;
// 0 after "Campaign", 1 after "Start" of the create-game screen; nothing
// acts on it.
extern uint8_t g_menuMultiplayer;

// Loads the pictures, builds the screens and moves to GAME_STATE_FRONT_END.
// A missing picture is reported by name and closes the program.
void InitFrontEnd();
// One front-end step: FrontEndStep.
void RunFrontEnd();
// Moves the cursor, draws a frame, and leaves for the game or the end of
// the program when the menu asked for it.
void FrontEndStep();
// Composes one frame and copies it to the screen.
void DrawFrontEnd();
// Shows "LOADING..." and frees the front end's pictures, fonts and screens.
void CloseFrontEnd();
// Starts the game and moves to GAME_STATE_IN_GAME.
void EnterGame();
// Loads the cursor bitmap again after the application came back.
void ReloadCursorBitmap();

}  // namespace qvr
