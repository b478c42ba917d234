// The input step of a game frame: the cursor, the object under it, the
// in-game menu, the global keys, scrolling, then the toolbar, the minimap
// and the controlled player's command layer.
#include <algorithm>

#include "game/game.h"
#include "game/minimap.h"
#include "game/screenshot.h"
#include "game/selection.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "render/map_view.h"
#include "render/terrain.h"
#include "render/view.h"
#include "script/tables.h"
#include "shell/dirty.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/loaders.h"
#include "shell/log.h"
#include "shell/random.h"
#include "shell/sprite.h"
#include "sound/ambient_sounds.h"
#include "sound/sound_system.h"
#include "uikit/events.h"
#include "uikit/window.h"
#include "world/fog.h"
#include "world/map.h"
#include "world/objects.h"
#include "world/objects/orders.h"
#include "world/player.h"
#include "world/units_file.h"

namespace qvr {

uint16_t g_cursorType = 0;
uint8_t g_insertLatch = 0, g_deleteLatch = 0, g_backLatch = 0;
uint8_t g_musicToggle = 1;

namespace {


const uint8_t kNumpadPlayerKeys[8] = {DIK_NUMPAD0, DIK_NUMPAD1, DIK_NUMPAD2, DIK_NUMPAD3,
                                      DIK_NUMPAD4, DIK_NUMPAD5, DIK_NUMPAD6, DIK_NUMPAD7};

// The cell part under the cursor: the view's cell plus the cursor's.
int32_t CursorCellX() { return (g_viewX >> 5) + (g_viewCursorX >> 5); }
int32_t CursorCellY() { return (g_viewY >> 5) + (g_viewCursorY >> 5); }
// The exact cell under the cursor.
int32_t ExactCellX() { return (g_viewX + g_viewCursorX) >> 5; }
int32_t ExactCellY() { return (g_viewY + g_viewCursorY) >> 5; }

void MarkView() {
    Rect r;
    MarkDirtyRect(MakeRect(&r, 0, 0, kViewWidth, kViewHeight - 1));
}

// Fog level `level` on the square of side 2 * radius + 1 around the cell
// part under the cursor, without its corners; only cells of the grid.
void PaintFog(int radius, uint32_t level) {
    const int cx = CursorCellX(), cy = CursorCellY();
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            if ((dx == -radius || dx == radius) && (dy == -radius || dy == radius)) continue;
            if (InGrid(cx + dx, cy + dy)) map[cy + dy][cx + dx].setFog(level);
        }
    }
}

// While W is held, a wall of kind 1 at the cursor.
void EditWall() {
    const int cx = CursorCellX(), cy = CursorCellY();
    if (!InGrid(cx, cy) || !InGrid(cx + 3, cy + 1)) return;
    const bool site = (cx % 4 == 0 && cy % 2 == 0) || (cx % 4 == 2 && cy % 2 == 1);
    const uint32_t feature = map[cy][cx].feature();
    if (!site || (feature != 0 && feature != 129)) return;
    const uint32_t variant = KeyHeld(DIK_1) ? 1 : KeyHeld(DIK_2) ? 2 : 3;
    PlaceWall(1, cy, cx, variant);
    MarkCellDirty(cx, cy);
}

// SLASH with a digit 1..4: a gadget 21..24 at the cell under the cursor.
void PlaceGadgetAtCursor() {
    static const uint8_t kKeys[4] = {DIK_1, DIK_2, DIK_3, DIK_4};
    for (int i = 0; i < 4; ++i) {
        if (!KeyHeld(kKeys[i])) continue;
        const uint32_t decor = 21 + i;
        const DecorType& type = g_decorTypes[decor];
        const int cx = ExactCellX(), cy = ExactCellY();
        if (IsFootprintFree(cx, cy, type.size_x, type.size_y, type.terrain)) {
            PlaceGadget(decor, cy, cx);
            MarkCellDirty(cx, cy);
        }
        return;
    }
}

bool SoundKeysHeld() {
    return KeyHeld(DIK_F12) || KeyHeld(DIK_F11) || KeyHeld(DIK_PRIOR) || KeyHeld(DIK_NEXT) || KeyHeld(DIK_HOME) || KeyHeld(DIK_END);
}

// The scroll speed on one axis: a push toward lower coordinates wins.
int32_t ScrollSpeed(int32_t velocity, bool pushLow, bool pushHigh) {
    if (pushLow) return velocity > -256 ? velocity - 8 : velocity;
    if (pushHigh) return velocity < 256 ? velocity + 8 : velocity;
    if (velocity > 0) return std::max(0, velocity - 32);
    return std::min(0, velocity + 32);
}

}  // namespace

void Game::SetFogEverywhere(uint32_t level) {
    for (int32_t row = 0; row < g_mapHeight && row < kMapRows; ++row) {
        for (int32_t col = 0; col < g_mapWidth && col < kMapColumns; ++col) map[row][col].setFog(level);
    }
    lastFogTime = g_now - 10000;
    if (g_miniMap) {
        g_miniMap->RedrawTerrain();
        g_miniMap->Reblit();
        g_miniMap->BlitToPanel(1);
    }
    view.terrainDirty = 1;
    g_fogEnabled = level == FOG_UNEXPLORED;
    MarkView();
}

void Game::SetViewPosition(int32_t x, int32_t y) { qvr::SetViewPosition(view, x, y); }

namespace {

// A volume one step up or down within 0..100 (the sound system clamps the
// top).
void StepMusicVolume(int step) {
    if (!g_soundSystem) return;
    const int volume = g_soundSystem->GetMusicVolume() + step;
    g_soundSystem->SetMusicVolume(static_cast<uint8_t>(std::max(volume, 0)));
}

void StepEffectsVolume(int step) {
    if (!g_soundSystem) return;
    const int volume = g_soundSystem->GetEffectsVolume() + step;
    g_soundSystem->SetEffectsVolume(static_cast<uint8_t>(std::max(volume, 0)));
}

// Runs `action` once per press of `key`, through its latch.
template <class Action>
void OnPress(uint8_t key, uint8_t& latch, Action action) {
    if (!KeyHeld(key)) {
        latch = 0;
        return;
    }
    if (!latch) action();
    latch = 1;
}

}  // namespace

// While the in-game menu is open it takes the input; true when it
// did (Esc has just opened it, or it is open).
bool Game::MenuStep() {
    if (KeyHeld(DIK_ESCAPE) && !menuOpen) {
        menuOpen = 1;
        return true;
    }
    if (!menuOpen) return false;
    if (!menuWindow) {
        menuOpen = 0;
        return true;
    }
    menuWindow->GetEvent(g_frameEvent);
    menuWindow->HandleEvent(g_frameEvent);
    if (g_frameEvent->kind != EVENT_COMMAND) return true;
    const uint16_t command = g_frameEvent->command;
    if (command == COMMAND_SAVE && !SaveUnitsFile(kUnitsFile)) {
        LogPrintf(&g_log, "The units file could not be saved\n");
    }
    if (command == COMMAND_MENU_BACK || command == COMMAND_EXIT || command == COMMAND_SAVE) {
        menuWindow->ClearEvent(g_frameEvent);
        menuOpen = 0;
        Rect box;
        MarkDirtyRect(MakeRectXYWH(&box, 250, 120, 300, 230));
        if (command == COMMAND_EXIT) PostMessage(g_hWnd, WM_CLOSE, 0, 0);
    }
    return true;
}

// Fog and sound. Only the first held key of the fog, volume and battle
// music keys acts; volumes never go below 0.
void Game::FogAndSoundKeys() {
    if (KeyHeld(DIK_F12)) {
        if (g_fogEnabled) SetFogEverywhere(FOG_VISIBLE);
    } else if (KeyHeld(DIK_F11)) {
        if (!g_fogEnabled) SetFogEverywhere(FOG_UNEXPLORED);
    } else if (KeyHeld(DIK_PRIOR)) {
        StepMusicVolume(+1);
    } else if (KeyHeld(DIK_NEXT)) {
        StepMusicVolume(-1);
    } else if (KeyHeld(DIK_HOME)) {
        StepEffectsVolume(+1);
    } else if (KeyHeld(DIK_END)) {
        StepEffectsVolume(-1);
    } else if (KeyHeld(DIK_INSERT)) {
        if (!g_insertLatch && g_soundSystem) g_soundSystem->SetMusicMode(1);
        if (!g_insertLatch) g_battleMode = 1;
        g_insertLatch = 1;
    }
    if (!KeyHeld(DIK_INSERT) && !SoundKeysHeld()) g_insertLatch = 0;
    // Delete: the battle music ends.
    OnPress(DIK_DELETE, g_deleteLatch, [] {
        if (g_soundSystem) g_soundSystem->SetMusicMode(0);
        g_battleMode = 0;
    });
    // Backspace pauses or resumes the music; the in-game music starts only
    // through this key.
    OnPress(DIK_BACK, g_backLatch, [] {
        g_ambientSounds.PlayInterfaceSound();
        if (g_soundSystem) {
            if (g_musicToggle) g_soundSystem->ResumeMusic();
            else g_soundSystem->PauseMusic();
        }
        g_musicToggle = !g_musicToggle;
    });
}

// The simulation speed and map editing; the first that applies.
void Game::SpeedAndEditingKeys() {
    if (KeyHeld(DIK_ADD)) {
        if (g_tickInterval > 0) --g_tickInterval;
    } else if (KeyHeld(DIK_SUBTRACT)) {
        if (g_tickInterval < 100) ++g_tickInterval;
    } else if (KeyHeld(DIK_D)) {
        PaintFog(3, FOG_VISIBLE);
    } else if (KeyHeld(DIK_F)) {
        PaintFog(2, FOG_EXPLORED);
    } else if (KeyHeld(DIK_H)) {
        PaintFog(1, FOG_UNEXPLORED);
    } else if (KeyHeld(DIK_C) && g_input.leftClicked) {
        const int cx = CursorCellX(), cy = CursorCellY();
        const uint32_t feature = InGrid(cx, cy) ? map[cy][cx].feature() : 1;
        if ((feature == 0 || feature > 129) && PlaceTree(static_cast<uint32_t>(Rand() % 10 + 1), cy, cx)) {
            MarkCellDirty(cx, cy);
        }
    } else if (KeyHeld(DIK_SLASH)) {
        PlaceGadgetAtCursor();
    }
}

// Terrain shading and turning the view, once per press.
void Game::ViewKeys() {
    OnPress(DIK_GRAVE, graveLatch, [this] {
        view.shadingOn = !view.shadingOn;
        view.terrainDirty = 1;
        MarkView();
    });
    OnPress(DIK_SPACE, spaceLatch, [this] {
        g_rotatedView = !g_rotatedView;
        view.terrainDirty = 1;
        g_viewCursorX = kViewWidth - g_viewCursorX;
        g_viewCursorY = kViewHeight - g_viewCursorY;
        RotateTiles(&tiles[0][0]);
        MarkView();
    });
}

// Scrolling by the joystick, the screen edges and the
// arrows; the turned view scrolls the other way.
void Game::Scroll() {
    const bool edgeUp = g_input.joyY < 0 || g_cursorY < 5, edgeDown = g_input.joyY > 0 || g_cursorY > 595;
    const bool edgeLeft = g_input.joyX < 0 || g_cursorX < 5, edgeRight = g_input.joyX > 0 || g_cursorX > 795;
    const int vertical = edgeUp ? 1 : edgeDown ? 2 : 0;
    const int horizontal = edgeLeft ? 1 : edgeRight ? 2 : 0;
    static const uint8_t kDirections[3][3] = {{0, 3, 4}, {1, 5, 6}, {2, 7, 8}};
    scrollDirection = kDirections[vertical][horizontal];
    scrollVelocityY = ScrollSpeed(scrollVelocityY, edgeUp || KeyHeld(DIK_UP), edgeDown || KeyHeld(DIK_DOWN));
    scrollVelocityX = ScrollSpeed(scrollVelocityX, edgeLeft || KeyHeld(DIK_LEFT), edgeRight || KeyHeld(DIK_RIGHT));
    if (g_rotatedView) {
        SetViewPosition(g_viewX - scrollVelocityX, g_viewY - scrollVelocityY);
    } else {
        SetViewPosition(g_viewX + scrollVelocityX, g_viewY + scrollVelocityY);
    }
}

void Game::HandleInput() {
    // The cursor, kept where it can be seen.
    MoveCursorByMouse();
    // The cursor in view pixels.
    g_viewCursorX = g_rotatedView ? kViewWidth - g_cursorX : g_cursorX;
    g_viewCursorY = g_rotatedView ? kViewHeight - g_cursorY : g_cursorY;
    // Print Screen: a screenshot.
    if (KeyHeld(DIK_SYSRQ)) LogPrintf(&g_log, SaveScreenshot() ? "New screenshot !\n" : "Screenshot failed !\n");
    // W: map editing, a wall.
    if (KeyHeld(DIK_W)) EditWall();
    // A cursor over a wall's face points at the wall top it hides.
    const int cx = CursorCellX(), cy = CursorCellY();
    const int wallRow = g_rotatedView ? cy - 4 : cy + 4;
    if (InGrid(cx, wallRow) && map[wallRow][cx].layer() == LAYER_WALL_TOP) g_viewCursorY += g_rotatedView ? -128 : 128;
    if (g_rotatedView && g_viewCursorY < 0) g_viewCursorY = 0;
    // The object under the cursor.
    g_hoverObject = PickObjectAtCursor();
    view.scrolledThisFrame = 0;
    // The in-game menu, while open, takes the input.
    if (MenuStep()) return;
    // The controlled player; the selection goes along with the control.
    for (uint32_t n = 0; n < 8; ++n) {
        if (KeyHeld(kNumpadPlayerKeys[n]) && g_players[n]) {
            HandOverSelection(ShownSelection(), SelectionOf(*g_players[n]));
            currentPlayer = n;
            break;
        }
    }
    FogAndSoundKeys();
    SpeedAndEditingKeys();
    g_cursorType = GetCursorType();
    ViewKeys();
    Player* player = currentPlayer < kPlayerSlots ? g_players[currentPlayer] : nullptr;
    // While a box is dragged nothing scrolls.
    if (g_dragBoxReady) {
        if (player) PlayerHandleInput(*player);
        return;
    }
    Scroll();
    // The panel: a clicked command waits for the map.
    if (const uint16_t command = g_toolbar.Update()) g_pendingCommand = command;
    // A right click on the minimap has set the order point.
    if (g_miniMap && g_miniMap->HandleMouse()) {
        if (player) OrderSelection(*player, 1, 0);
        return;
    }
    // The controlled player's selection and orders.
    if (player) PlayerHandleInput(*player);
}

uint16_t PickObjectAtCursor() {
    const int cx = ExactCellX(), cy = ExactCellY();
    const int colFirst = std::max(cx - 1, 0), colLast = std::min(cx + 1, g_mapWidth);
    const int rowFirst = g_rotatedView ? std::max(cy - 4, 0) : std::max(cy - 1, 0);
    const int rowLast = g_rotatedView ? std::min(cy + 1, g_mapHeight) : std::min(cy + 4, g_mapHeight);
    uint16_t result = 0;
    auto scanRow = [&](int row) {
        for (int col = colFirst; col <= colLast; ++col) {
            if (!InGrid(col, row)) continue;
            for (uint32_t id = map[row][col].id_unit_1(); id != 0 && id < kMaxObjects; id = g_cellNext[id]) {
                const uint32_t typeId = g_objectFlags[id].typeId();
                const ObjectType& type = g_objectTypes[typeId];
                if (typeId >= TYPE_PICK_BY_BOX_END || !type.grp) continue;
                const ObjectPos& pos = g_objectPos[id];
                uint32_t f = pos.frame();
                if (g_rotatedView) {
                    if (!type.mirrorFrameMap || f >= type.mirrorFrameCount) continue;
                    f = type.mirrorFrameMap[f];
                }
                if (f >= type.grp->frameCount) continue;
                const GrpFrame& frame = type.grp->Frame(static_cast<int>(f));
                const int32_t rows = LoadU16(type.grp->FrameData(static_cast<int>(f))) / 2;
                const int32_t x = static_cast<int32_t>(pos.x()), y = static_cast<int32_t>(pos.y());
                const int32_t left = pos.mirrored() ? x + type.grp->hotX - frame.xOffset - frame.width
                                                    : x + frame.xOffset - type.grp->hotX;
                const int32_t top = g_rotatedView ? y + type.grp->hotY - frame.yOffset - rows
                                                  : y - type.grp->hotY + frame.yOffset;
                if (left - g_viewX <= g_viewCursorX && g_viewCursorX <= left + frame.width - g_viewX &&
                    top - g_viewY <= g_viewCursorY && g_viewCursorY <= top + rows - g_viewY) {
                    result = static_cast<uint16_t>(id);
                }
            }
        }
    };
    if (g_rotatedView) {
        for (int row = rowLast; row >= rowFirst; --row) scanRow(row);
    } else {
        for (int row = rowFirst; row <= rowLast; ++row) scanRow(row);
    }
    return result;
}

uint16_t Game::GetCursorType() {
    const int cx = ExactCellX(), cy = ExactCellY();
    const MapCell* cell = InGrid(cx, cy) ? &map[cy][cx] : nullptr;
    uint32_t id = g_hoverObject;
    if (id == 0 && cell && cell->feature() == 0) id = cell->id_unit_1();
    if (id != 0 && id < kMaxObjects) {
        const uint8_t t = g_objectTypes[g_objectFlags[id].typeId()].ai_type;
        const Player* player = currentPlayer < kPlayerSlots ? g_players[currentPlayer] : nullptr;
        if (player && id >= player->firstId && id < player->endId) {
            return t == AI_TOWER ? CURSOR_OWN_TOWER : t == AI_LADDER ? CURSOR_LADDER : CURSOR_OWN_OBJECT;
        }
        return t == AI_LADDER ? CURSOR_LADDER : CURSOR_OTHER_OBJECT;
    }
    if (g_viewCursorY > 440 || !cell || cell->fog() == FOG_UNEXPLORED) return CURSOR_ARROW;
    const uint32_t feature = cell->feature();
    if (feature == 0) return CURSOR_ARROW;
    if (feature < 128) return CURSOR_WALL;
    if (feature <= 147) return CURSOR_TREE;
    return CURSOR_ARROW;
}

}  // namespace qvr
