// A headless game: the program's display, an open 100 x 80 map with play
// area 0 over all of it, a unit type, the local and the nature player, and
// the game marked as started so that its frame runs.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/ui_fixture.h"
#include "support/world.h"
#include "game/game.h"
#include "game/minimap.h"
#include "game/toolbar.h"
#include "sound/sound_host.h"
#include "sound/sound_system.h"
#include "world/objects/effects.h"
#include "game/selection.h"
#include "platform/keys.h"
#include "render/view.h"
#include "shell/random.h"
#include "world/objects/actions.h"
#include "world/objects/game_object.h"
#include "world/objects/group.h"
#include "world/objects/orders.h"
#include "world/objects/unit.h"
#include "world/player.h"

namespace qvr::test {

constexpr uint32_t kSoldierType = 4;

// A unit that notes its updates and the messages it gets, with the order
// point each message came with.
struct Message {
    uint16_t code;
    uint16_t x, y;
};
class Probe : public Unit {
public:
    void HandleMessage(uint16_t code, uint32_t argument) override {
        messages.push_back({code, map_destination_x, map_destination_y});
        Unit::HandleMessage(code, argument);
    }
    void Update() override { ++updates; }
    std::vector<Message> messages;
    int updates = 0;
};

class GameTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ResetWorld();
        OpenGround(0, 0, 99, 79);
        g_playAreas[0] = PlayArea{0, 0, 99, 79};
        g_playAreaCount = 1;
        Srand(300);
        ResetSelections();
        TypeBuilder::Stats(kSoldierType, AI_SOLDIER, 16, 1);
        Game& game = g_game;
        game.playArea = 255;
        game.SetPlayArea(0);
        game.ResetGameState();  // as the game start sets it
        AddLocalPlayer();
        AddOtherPlayer();
        CreateNaturePlayer();
        game.started = 1;
        game.menuOpen = 0;
        game.currentPlayer = 0;
        game.lastSimTick = game.lastFogTime = g_now;
        g_lastMiniMapTime = g_now;
        g_viewX = g_viewY = 0;
        g_rotatedView = 0;
        g_tickInterval = 25;
        g_cursorX = 400;
        g_cursorY = 200;
        g_pendingCommand = 0;
        g_hoverObject = 0;
        g_cursorType = 0;
        g_miniMap = new MiniMap(100, 80, 150, 150, 19, 418);
    }
    void TearDown() override {
        DeleteAllObjects();
        for (Group*& group : g_groups) {
            delete group;
            group = nullptr;
        }
        DeletePlayers();
        g_game.started = 0;
        delete g_miniMap;
        g_miniMap = nullptr;
        g_toolbar.Release();
        // What a game start connected to the sound system.
        g_soundHost = SoundHost{};
        g_worldHost.playSoundAt = nullptr;
        ClearGameTables();
        ClearInput();
        g_input.mouseLeft = 0;
        g_input.leftDoubleClicked = 0;
        UiTest::TearDown();
    }

    Player& Local() { return *g_players[0]; }

    // A probe soldier of `player` at the map pixel (x, y).
    Probe* Spawn(Player& player, int x, int y, uint32_t type = kSoldierType) {
        Probe* unit = new Probe();
        unit->SetType(type);
        EXPECT_NE(AddUnit(&player, unit, x >> 5, y >> 5, x & 31, y & 31, 0, 0), 0);
        return unit;
    }
    static void Key(uint8_t key, bool down) { g_input.keys[key] = down ? 0x80 : 0; }
    // The cursor at the screen point (the view stands at 0, 0).
    static void CursorAt(int x, int y) {
        g_cursorX = g_viewCursorX = x;
        g_cursorY = g_viewCursorY = y;
    }
    // One input step of the command layer with a left click at (x, y).
    void LeftClickAt(int x, int y, bool doubleClick = false) {
        CursorAt(x, y);
        g_input.leftClicked = 1;
        g_input.mouseLeft = 0x80;
        g_input.leftDoubleClicked = doubleClick;
        PlayerHandleInput(Local());
        g_input.leftClicked = 0;
        g_input.leftDoubleClicked = 0;
    }
    void ReleaseLeft() {
        g_input.mouseLeft = 0;
        PlayerHandleInput(Local());
    }
    void RightClickAt(int x, int y) {
        CursorAt(x, y);
        g_input.rightClicked = 1;
        PlayerHandleInput(Local());
        g_input.rightClicked = 0;
    }
    uint32_t Selected() {
        RecountSelection(Local());
        return SelectionOf(Local()).nSelUnits;
    }
    static int GroupCount() {
        int n = 0;
        for (Group* group : g_groups) n += group != nullptr;
        return n;
    }
    // Ends this fixture's world and starts the real game on the default data
    // set, as "Campaign" does.
    static void StartDefaultGame() {
        DeletePlayers();
        DeleteAllObjects();
        std::memset(g_objectTypes, 0, sizeof g_objectTypes);
        SetDataRoot(QVR_GAME_DIR);
        delete g_miniMap;
        g_miniMap = nullptr;
        g_game.started = 0;
        g_game.playArea = 255;
        g_game.StartGame();
    }
    // Releases the pictures the default game loaded (the cursor, the types',
    // the script's and the view's), before the fixture's own teardown.
    static void ReleaseDefaultGamePictures() {
        if (g_cursorSurface) g_cursorSurface->Release();
        g_cursorSurface = nullptr;
        ReleaseTypeSurfaces();
        ReleaseScriptPictures();
        g_game.ReleaseViewPictures();
    }
};

}  // namespace qvr::test
