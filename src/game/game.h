// The game object: the one running game. It owns the tile store, the view
// and scroll state, the draw queues, the in-game menu window and the player
// bookkeeping; it loads the in-game resources, starts a game from the
// script, the map and the units file, and runs the per-frame step
// (frame.cpp) and the input step (game_input.cpp).
#pragma once

#include <cstdint>

#include "game/big_map.h"
#include "game/toolbar.h"
#include "render/map_view.h"
#include "render/terrain.h"
#include "shell/font.h"
#include "shell/input.h"

namespace qvr {

class Surface;
class Window;
struct CommandButton;

constexpr int kAnimalsAtStart = 30;

// The map a game is played on, and the units file that places its players'
// objects at the start (and that the save command writes back).
constexpr const char* kMapFile = "maps\\map1\\demo1.ktw";
constexpr const char* kUnitsFile = "maps\\map1\\units.dat";

// Exit codes of a game that cannot start.
enum : int {
    kExitScriptFailed = 1,     // the script could not be loaded
    kExitMissingTileset = 33,  // no tile set
    kExitMapRefused = 35,      // the map file is missing or damaged
    kExitUnitsRefused = 36,    // the units file is damaged
};

class Game {
public:
    Game();
    virtual ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The in-game bitmaps, fonts, toolbar, cliff sprites and view mask; a
    // missing required bitmap ends the program with a message box.
    bool LoadResources();
    // The software cursor where a game starts with it.
    void ResetForStart();
    // Starts the game: resources, tile set, map, script, players, animals.
    void StartGame();
    // The state every game starts from, set by StartGame once the play area
    // is chosen (and by the game tests): the players' colour rows, the dirty
    // lists clipped to the view with the whole screen to be redrawn, and the
    // fog timer.
    void ResetGameState();
    // Fills the tile store from the tile set bitmap.
    void LoadTileset();
    // Makes play area `index` the scroll area and centres the view on it;
    // an index past the areas the map file gave is refused.
    void SetPlayArea(int32_t index);
    // A player whose index is the given id, in the next free slot of 0..7
    // (the units-file loader creates the others, world/player.h).
    void AddNetPlayer(uint32_t id);
    // Thirty animals for the nature player (the last step of the start).
    void PlaceStartAnimals();
    // Releases the game's resources when the window goes.
    void Shutdown();
    // Frees the view's cliff and selection sprites and palettes.
    void ReleaseViewPictures();
    // Takes the screen's memory again after the application came back.
    int RestoreAfterActivate();

    // One in-game frame (frame.cpp).
    void Frame();
    // The input step of a frame (game_input.cpp), and its groups of steps.
    void HandleInput();
    bool MenuStep();
    void FogAndSoundKeys();
    void SpeedAndEditingKeys();
    void ViewKeys();
    void Scroll();
    uint16_t GetCursorType();
    // Moves the view to the map pixel (x, y) inside the play area.
    void SetViewPosition(int32_t x, int32_t y);
    void DrawView();
    void DrawViewRotated();

    uint32_t miniMapTriggerSeen = 0;
    uint8_t spaceLatch = 0;
    uint8_t menuOpen = 0;
    Window* menuWindow = nullptr;
    uint32_t currentPlayer = 0;
    Surface* tilesetSurface = nullptr;
    TextWriter textWriter;
    uint16_t tiles[kTileStoreTiles][kTilePixels];
    uint8_t graveLatch = 0;
    uint32_t scrollDirection = 0;
    int32_t scrollVelocityX = 0, scrollVelocityY = 0;
    BigMap bigMap;
    uint32_t lastSimTick = 0;
    uint32_t lastFogTime = 0;
    // The map view's state: the draw queues, the sprites it needs, the
    // players' colour rows, the visible cells and the terrain cache's flags
    // (terrainDirty, fullRedraw, scrolledThisFrame, shadingOn).
    MapView view;
    uint16_t playArea = 255;
    // 1 once a game has started, until Shutdown; the frame runs only then.
    uint8_t started = 0;

private:
    void SetFogEverywhere(uint32_t level);
    void DrawCursor();
};

extern Game g_game;

// The cursor strip: 32 x 32 frames stacked vertically.
extern Surface* g_cursorSurface;

// The frame's globals.
extern uint32_t g_tickInterval;  // the simulation interval, 0..100 ms
extern uint8_t g_viewListIndex;
extern uint32_t g_lastMiniMapTime;
extern uint32_t g_frameCounter, g_framesPerSecond, g_fpsStartTime;
extern int32_t g_cursorDrawX, g_cursorDrawY;

// The input step's globals.
enum : uint16_t {
    CURSOR_ARROW = 0,
    CURSOR_OTHER_OBJECT = 1,
    CURSOR_OWN_OBJECT = 2,
    CURSOR_WALL = 4,
    CURSOR_TREE = 5,
    CURSOR_LADDER = 6,
    CURSOR_OWN_TOWER = 7,
};
extern uint16_t g_cursorType;
extern uint8_t g_insertLatch, g_deleteLatch, g_backLatch;
extern uint8_t g_musicToggle;

// Marks the screen box at (x, y) of the size dirty.
void MarkBox(int32_t x, int32_t y, int32_t width, int32_t height);

// The cursor strip's frames are this many pixels square.
constexpr int32_t kCursorSize = 32;
// The part of the cursor strip's first frame that shows with its top left
// at (*x, *y), cut at the screen's edges; the point moves onto the screen.
RECT CutCursorAtEdges(int32_t* x, int32_t* y);
// Draws the strip's part `src` at (x, y) and marks where the cursor was and
// where it is now.
void BlitCursor(int32_t x, int32_t y, const RECT& src);

// Whether the key (a DIK_* code) is down in this frame's keyboard state.
inline bool KeyHeld(uint8_t key) { return g_input.keys[key] != 0; }

// The object under the cursor (0 none): the last hit in the scan order.
uint16_t PickObjectAtCursor();
// Releases the portrait surfaces of every object type.
void ReleaseTypeSurfaces();
// Frees what the script loaded beside its tables: the types' and decors'
// palettes, the wall pieces and the icons.
void ReleaseScriptPictures();

}  // namespace qvr

namespace qvr {

// The cursor in view pixels (mirrored in the turned view), the panel
// command waiting for a map click with its button.
extern int32_t g_viewCursorX, g_viewCursorY;
extern uint16_t g_pendingCommand;
extern CommandButton* g_pendingButton;

}  // namespace qvr
