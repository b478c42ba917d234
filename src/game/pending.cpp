// Stand-ins for pieces being built elsewhere (see pending.h); each goes
// when its real piece arrives.
#include "game/pending.h"

#include <algorithm>
#include <cstring>

#include "game/game.h"
#include "render/terrain.h"
#include "render/view.h"
#include "shell/loaders.h"
#include "shell/screen.h"
#include "world/objects/game_object.h"
#include "world/objects/group.h"

namespace qvr {

Player* g_players[kPlayerSlots];
Group* g_groups[kMaxGroups];
ControlGroup g_controlGroups[kControlGroups];

uint8_t g_rotatedView = 0;
int32_t g_viewCursorX = 400, g_viewCursorY = 200;
uint16_t g_pendingCommand = 0;
CommandButton* g_pendingButton = nullptr;
uint8_t g_placementAllowed = 0;

void SetGroupFormation(Group* group, double x, double y, uint8_t kind, int32_t columns) {
    group->kind = kind;
    group->columns = columns;
    group->centreX = x;
    group->centreY = y;
}

void CommandGroup(Group* group, uint16_t code, uint32_t argument) {
    for (int32_t i = 0; i < group->memberCount; ++i) {
        GameObject* member = g_objects[group->members[i]];
        if (!member) continue;
        member->Stop();
        member->HandleMessage(code, argument);
    }
}

void UpdateGroup(Group* group) {
    for (int32_t i = 0; i < group->memberCount; ++i) {
        GameObject* member = g_objects[group->members[i]];
        if (member) member->Update();
    }
}

bool LoadUnitsFileStandIn(const char*) {
    g_game.AddLocalPlayer();
    g_game.CreateNaturePlayer();
    return true;
}

void LaunchProjectileStandIn(GameObject*, int32_t, int32_t, uint32_t) {}

void DrawMapViewStandIn(bool rotated) {
    Game& game = g_game;
    const VisibleCells cells = VisibleCellsOfView(g_viewX, g_viewY);
    game.visibleMinX = cells.minX;
    game.visibleMinY = cells.minY;
    game.visibleMaxX = cells.maxX;
    game.visibleMaxY = cells.maxY;
    g_drawPixels = g_terrainBits;
    if (game.fullRedraw) game.terrainDirty = 1;
    if (game.terrainDirty && g_terrainBits) {
        game.terrainDirty = 0;
        if (rotated) {
            DrawTerrainRotated(&game.tiles[0][0], cells, game.cliffSprite, game.cliffPalette);
        } else {
            DrawTerrain(&game.tiles[0][0], cells, game.cliffSprite, game.cliffPalette);
        }
    }
    if (g_terrainBits && g_backBufferBits) {
        std::memcpy(g_backBufferBits, g_terrainBits,
                    static_cast<size_t>(g_backBufferPitch) * kViewHeight);
    }
    g_drawPixels = g_backBufferBits;
}

namespace {
uint8_t s_musicVolume = 100;
uint8_t s_effectsVolume = 100;
}  // namespace

uint8_t GetMusicVolume() { return s_musicVolume; }
void SetMusicVolume(uint8_t volume) { s_musicVolume = std::min<uint8_t>(volume, 100); }
uint8_t GetEffectsVolume() { return s_effectsVolume; }
void SetEffectsVolume(uint8_t volume) { s_effectsVolume = std::min<uint8_t>(volume, 100); }
void PauseMusic() {}
void PlayInterfaceSound() {}

}  // namespace qvr

namespace qvr {

// Stand-in for the map view's positioning: the view stays in the play area
// (the whole 25 x 14 cells of it), and a move tells the frame.
void Game::SetViewPosition(int32_t x, int32_t y) {
    x = std::max<int32_t>(x, g_playMinX);
    y = std::max<int32_t>(y, g_playMinY);
    fullRedraw = 0;
    if (y != g_viewY) {
        g_viewY = static_cast<uint16_t>(y);
        const int32_t maxY = (g_playMaxY / 32 - 14) * 32;
        if (g_viewY < g_playMinY) {
            g_viewY = g_playMinY;
        } else if (g_viewY > maxY) {
            g_viewY = static_cast<uint16_t>(maxY);
        }
        fullRedraw = scrolledThisFrame = 1;
    }
    if (x != g_viewX) {
        g_viewX = static_cast<uint16_t>(x);
        const int32_t maxX = (g_playMaxX / 32 - 25) * 32;
        if (g_viewX < g_playMinX) {
            g_viewX = g_playMinX;
        } else if (g_viewX > maxX) {
            g_viewX = static_cast<uint16_t>(maxX);
        }
        fullRedraw = scrolledThisFrame = 1;
    }
}

void Game::DrawView() { DrawMapViewStandIn(false); }
void Game::DrawViewRotated() { DrawMapViewStandIn(true); }

}  // namespace qvr
