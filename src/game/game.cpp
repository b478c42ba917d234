// The game object: construction, the in-game resources, the start of a
// game, the play area, the players and the release at shutdown.
#include "game/game.h"
#include "game/minimap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <new>

#include "game/command_menu.h"
#include "game/game_sound.h"
#include "game/selection.h"
#include "lisp/lisp.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "render/player_colours.h"
#include "render/view.h"
#include "script/definitions.h"
#include "script/tables.h"
#include "shell/bitmap.h"
#include "shell/dirty.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "shell/init_order.h"
#include "shell/input.h"
#include "shell/loaders.h"
#include "shell/log.h"
#include "shell/random.h"
#include "shell/screen.h"
#include "shell/sprite.h"
#include "uikit/button.h"
#include "uikit/events.h"
#include "uikit/window.h"
#include "world/fog.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/objects/animal.h"
#include "world/objects/game_object.h"
#include "world/objects/object_seams.h"
#include "world/objects/unit.h"
#include "world/player.h"
#include "world/units_file.h"

namespace qvr {

Game g_game QVR_INIT_ORDER(kInitGame);

Surface* g_cursorSurface = nullptr;
int32_t g_viewCursorX = 400, g_viewCursorY = 200;
uint16_t g_pendingCommand = 0;
CommandButton* g_pendingButton = nullptr;

namespace {

constexpr const char* kCursorFile = "data\\graphics\\cursor2.bmp";
constexpr const char* kTilesetFile = "data\\graphics\\tileset\\tileset.bmp";
constexpr int kTilesetColumns = 32;
constexpr int kTilesetRows = 108;
// Placing an animal draws at most this many cells of its area before the
// animal is left out: a map whose areas hold ground draws far fewer.
constexpr int kAnimalPlacementTries = 10000;

struct MenuEntry {
    const char* text;
    int32_t top, bottom;
    uint16_t command;
    uint8_t style;
};

const MenuEntry kMenuEntries[] = {
    {"Load", 45, 70, 0, BUTTON_DISABLED},
    {"Save", 75, 100, COMMAND_SAVE, BUTTON_DISABLED},
    {"Options", 105, 130, 0, BUTTON_NORMAL},
    {"Exit", 135, 160, COMMAND_EXIT, BUTTON_NORMAL},
    {"Back", 175, 200, COMMAND_MENU_BACK, BUTTON_NORMAL},
};

Window* BuildMenuWindow() {
    Rect bounds;
    MakeRect(&bounds, 250, 120, 550, 350);
    Window* window = new Window(&bounds, "Test Window for KERVANO", 0, 0);
    for (const MenuEntry& entry : kMenuEntries) {
        Rect r;
        MakeRect(&r, 40, entry.top, 260, entry.bottom);
        window->Insert(new Button(&r, entry.text, entry.command, entry.style));
    }
    window->ClearEvent(g_frameEvent);
    window->ClearEvent(g_pendingEvent);
    return window;
}

// A bitmap the game cannot run without is missing: say which and close.
bool RequiredBitmapMissing(const char* text) {
    MessageBox(g_hWnd, text, g_appName, MB_OK);
    CloseAfterFailure(EXIT_CODE_MISSING_BITMAP);
    return false;
}

// The memory address of a surface, taken under a lock released at once.
void TakeSurfaceAddress(Surface* surface, uint16_t** bits, int32_t* pitch) {
    DDSurfaceDesc desc = {};
    if (!surface || surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return;
    *bits = static_cast<uint16_t*>(desc.surface);
    *pitch = desc.pitch;
    surface->Unlock(nullptr);
}

void SetCellPart(uint16_t* coordinate, int32_t cell) {
    *coordinate = static_cast<uint16_t>((*coordinate & 31) | ((cell & 0x7FF) << 5));
}

}  // namespace

Game::Game() {
    // The latch; the text writer, the picker and the view's queues are
    // members.
    spaceLatch = 0;
    view.tiles = &tiles[0][0];
    // The fog shapes are read by StartGame: the data folder is known
    // only once the program runs.
    // No players, no objects.
    for (int slot = 0; slot < kMaxPlayers; ++slot) g_players[slot] = nullptr;
    std::memset(g_objects, 0, sizeof g_objects);
    std::memset(g_objectPos, 0, sizeof g_objectPos);
    std::memset(g_objectFlags, 0, sizeof g_objectFlags);
    std::memset(g_cellNext, 0, sizeof g_cellNext);
    // The view and scroll state.
    view.fullRedraw = 1;
    g_playerCount = 0;
    g_viewCursorX = 400;
    g_viewCursorY = 200;
    view.terrainDirty = 1;
    view.shadingOn = 1;
    view.scrolledThisFrame = 0;
    g_bigMapMode = 0;
    scrollDirection = 0;
    playArea = 255;
    // The UI's events exist from here on; the in-game menu takes them, and
    // starts closed.
    InitUiInput();
    menuWindow = BuildMenuWindow();
    menuOpen = 0;
    currentPlayer = 0;
}

Game::~Game() {
    DeletePlayers();
    g_rotatedView = 0;
}

bool Game::LoadResources() {
    // The cursor strip.
    g_cursorSurface = DDLoadBitmap(g_directDraw, kCursorFile, 0, 0);
    // The fonts.
    g_font.SetTarget(g_backSurface);
    g_font.LoadFont(0, "data\\interface\\font\\font0.bmp");
    g_font.LoadFont(2, "data\\interface\\font\\font2.bmp");
    g_font.SelectFont(2);
    // Without the cursor the game cannot be played; black is transparent
    // in it.
    if (!g_cursorSurface) return RequiredBitmapMissing("DDLoadBitmap Cursor Failed!");
    DDSetColorKey(g_cursorSurface, 0);
    // Nor without the toolbar (it keys its own surface black).
    if (!g_toolbar.Init("")) return false;
    // The cliff pieces (a start after another loads them anew).
    ReleaseViewPictures();
    view.cliffSprite = LoadGrp("data\\graphics\\clifs.spr");
    view.cliffPalette = LoadPaletteImage("data\\graphics\\clifs.p24");
    // The shade level of every view pixel.
    LoadViewMask("data\\graphics\\mask.bmp");
    return true;
}

void Game::ResetForStart() {
    g_cursorX = 400;
    g_cursorY = 220;
}

void Game::StartGame() {
    // What the start reads, in the order it reads it, asked of the disk on a
    // thread of its own: from a cold cache the disk reads the tile set, the
    // sprites and the interface's pictures while the start decodes. The
    // thread is joined as the start returns.
    const ReadAhead readAhead({"data\\graphics", "data\\interface\\font", "data\\interface\\toolbar",
                               "data\\graphics\\tileset", kMapFile, "data\\script",
                               "data\\interface\\buttons", "data\\interface\\icons", "data\\graphics\\units",
                               "data\\interface\\portraits", "data\\graphics\\effects", "data\\graphics\\buildings",
                               "data\\graphics\\walls", "data\\graphics\\decor", kUnitsFile});
    // Fog on, with its shapes.
    g_fogEnabled = 1;
    LoadFogTables("Data\\graphics\\fogtiles.raw");
    // A missing cursor or tile set closes the program.
    if (!LoadResources()) return;
    LoadTileset();
    if (g_exitCode != EXIT_CODE_OK) return;
    // The selection markers.
    view.selectionSprite = LoadGrp("data\\graphics\\Selection.spr");
    view.selectionPalette = LoadPaletteImage("data\\graphics\\Selection.p24");
    // The player colour rows.
    LoadPlayerColours("data\\graphics\\id.bmp");
    // The map; a refused one has said so, and there is no game.
    if (!LoadMapFile(kMapFile)) {
        CloseAfterFailure(kExitMapRefused);
        return;
    }
    // Every cell but row 0 and column 0 unexplored.
    CoverMapWithFog();
    // The script; without it there is no game.
    InstallGameScriptHooks();
    LispInit(5120000, 5120000);
    if (!LoadScriptFile("data/script/main.def")) {
        CloseAfterFailure(kExitScriptFailed);
        return;
    }
    // The values the script left to settle; then the interpreter goes,
    // and every type's animations are checked against its sprite.
    ResolveDeferredScriptValues();
    LispShutdown();
    for (uint32_t type = 0; type < kObjectTypeCount; ++type) {
        if (g_objectTypes[type].grp) CheckAnimationFrames(type, g_objectTypes[type].grp->frameCount);
    }
    // The view starts still.
    scrollVelocityX = scrollVelocityY = 0;
    // The minimap, one terrain pixel per map cell.
    g_miniMap = new (std::nothrow) MiniMap(g_mapWidth, g_mapHeight, 150, 150, 19, 418);
    if (g_miniMap) {
        g_miniMap->BuildTileColours(&tiles[0][0]);
        g_miniMap->SetMode(0);
    }
    // The first play area becomes the scroll area.
    SetPlayArea(0);
    // Colours, dirty lists and fog timer as every game starts.
    ResetGameState();
    // The world's and the shell's hosts, before the units file places
    // objects: a dying unit leaves the shown selection, and the world and
    // the dirty tiles ask the view where sprites and cell features stand;
    // the sound system learns where the view is and what the sound sets
    // hold, and an object's sound plays at its cell.
    g_worldHost.removeFromSelection = [](uint16_t id) { RemoveFromSelection(ShownSelection(), id); };
    ConnectMapViewSeams(&view);
    ConnectSoundHooks();
    // Map features, players and their objects.
    if (LoadUnitsFile(kUnitsFile) == UNITS_FILE_REFUSED) {
        CloseAfterFailure(kExitUnitsRefused);
        return;
    }
    // The nature player's animals.
    PlaceStartAnimals();
    // The screen's address, used afterwards without a lock.
    TakeSurfaceAddress(g_primarySurface, &g_primaryBits, &g_primaryPitch);
    // The minimap's picture of the loaded map.
    if (g_miniMap) {
        g_miniMap->RedrawTerrain();
        g_miniMap->Reblit();
    }
    started = 1;
}

void Game::ResetGameState() {
    // Each slot's start colour row.
    std::copy(std::begin(kStartColourRows), std::end(kStartColourRows), view.playerColour);
    // The first frame replaces the loading picture.
    ClearDirtyTiles();
    Rect clip;
    MakeRect(&clip, 0, 0, kViewWidth, kViewHeight - 1);
    g_spareDirtyList.SetClip(&clip);
    g_overlayDirtyList.SetClip(&clip);
    g_viewDirtyLists[0].SetClip(&clip);
    g_viewDirtyLists[1].SetClip(&clip);
    g_viewListIndex = 0;
    Rect screen;
    MarkDirtyRect(MakeRect(&screen, 0, 0, kScreenWidth, kScreenHeight));
    // The first frame recomputes the fog.
    lastFogTime = 0;
}

// Thirty animals of type 20 for the nature player, each on a ground cell at
// least 10 cells inside a random one of play areas 0..3. An area too small
// to hold such a cell is passed over, and an animal whose area yields no
// ground cell in many draws is left out.
void Game::PlaceStartAnimals() {
    Player* nature = g_players[kNaturePlayerSlot];
    const ObjectType& type = g_objectTypes[TYPE_START_ANIMAL];
    if (!nature || type.directions == 0) {
        LogPrintf(&g_log, "No animals: type %d or the nature player is missing\n", TYPE_START_ANIMAL);
        return;
    }
    for (int n = 0; n < kAnimalsAtStart; ++n) {
        // A random one of the first four play areas.
        const PlayArea& area = g_playAreas[Rand() % 4];
        const int32_t spanX = area.x2 - area.x1 - 20, spanY = area.y2 - area.y1 - 20;
        if (spanX <= 0 || spanY <= 0) continue;
        // A ground cell at least 10 cells inside it.
        int32_t x = 0, y = 0;
        bool found = false;
        for (int tries = 0; tries < kAnimalPlacementTries && !found; ++tries) {
            x = Rand() % spanX + 10 + area.x1;
            y = Rand() % spanY + 10 + area.y1;
            found = InGrid(x, y) && map[y][x].layer() == LAYER_GROUND;
        }
        if (!found) continue;
        // The animal, facing a random way.
        Animal* animal = new Animal();
        animal->SetType(TYPE_START_ANIMAL);
        const uint32_t d = static_cast<uint32_t>(Rand() % type.directions);
        const AnimRow* rows = type.animation[animal->animation];
        const int frame = rows && rows[d].count ? rows[d].frames[0] : 0;
        if (AddUnit(nature, animal, x, y, 15, 15, frame, 0) == 0) continue;
        // It faces that way and starts idle, not aggressive, on its first
        // frame.
        animal->directionRow = d;
        animal->waitTime = g_now;
        animal->state = 0;
        animal->animation = 0;
        animal->frameIndex = 0;
        animal->aggressive = 0;
    }
}

void Game::LoadTileset() {
    // The tile set is needed: without it the program closes.
    tilesetSurface = DDLoadBitmap(g_directDraw, kTilesetFile, 0, 0);
    if (!tilesetSurface) {
        MessageBox(g_hWnd, "DDLoadBitmap Tileset Failed!", g_appName, MB_OK);
        CloseAfterFailure(kExitMissingTileset);
        return;
    }
    // Its 32 x 32 tiles into the tile store, row by row: only the tiles the
    // bitmap holds; the rest stay black.
    DDSurfaceDesc desc = {};
    if (tilesetSurface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) == DD_OK) {
        std::memset(tiles, 0, sizeof tiles);
        const int columns = std::min<int>(kTilesetColumns, desc.width / kCellPixels);
        const int rows = std::min<int>(kTilesetRows, desc.height / kCellPixels);
        const uint8_t* bits = static_cast<const uint8_t*>(desc.surface);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                uint16_t* tile = tiles[row * kTilesetColumns + column];
                for (int line = 0; line < kCellPixels; ++line) {
                    const uint8_t* src = bits + static_cast<size_t>(row * kCellPixels + line) * desc.pitch +
                                         static_cast<size_t>(column) * kCellPixels * 2;
                    std::memcpy(tile + line * kCellPixels, src, kCellPixels * 2);
                }
            }
        }
        tilesetSurface->Unlock(nullptr);
    }
    // The back buffer's memory again.
    DDSurfaceDesc back = {};
    if (g_backSurface && g_backSurface->Lock(nullptr, &back, DDLOCK_WAIT, nullptr) == DD_OK) {
        g_backBufferBits = static_cast<uint16_t*>(back.surface);
        g_backBufferPitch = back.pitch;
        g_backBufferPitchPixels = back.pitch / 2;
        g_backSurface->Unlock(nullptr);
    }
    // The tiles are copied; the surface goes.
    tilesetSurface->Release();
    tilesetSurface = nullptr;
}

void Game::SetPlayArea(int32_t index) {
    // The same area again changes nothing, not even the view.
    if (index == playArea || index < 0 || index >= g_playAreaCount) return;
    // The scroll bounds, in whole cells.
    playArea = static_cast<uint16_t>(index);
    const PlayArea& a = g_playAreas[index];
    SetCellPart(&g_playMinY, a.y1);
    SetCellPart(&g_playMinX, a.x1);
    SetCellPart(&g_playMaxY, a.y2);
    SetCellPart(&g_playMaxX, a.x2);
    // The view in the middle of the area, counting one column less than it
    // shows across; the offsets inside the cell stay.
    SetCellPart(&g_viewX, ((a.x2 - a.x1) - (kViewColumns - 1)) / 2 + a.x1);
    SetCellPart(&g_viewY, ((a.y2 - a.y1) - kViewRows) / 2 + a.y1);
    // The minimap shows the area.
    if (g_miniMap) g_miniMap->SetRegion(a.x1, a.y1, a.x2, a.y2);
}

void Game::AddNetPlayer(uint32_t id) {
    if (g_playerCount >= kMaxPlayers || id >= kPlayerSlots) return;
    Player* player = new (std::nothrow) Player(id);
    g_players[g_playerCount] = player;
    if (player) {
        LogPrintf(&g_log, "Net Player(%u) created with id=%u and objects[%u..%u]\n", g_playerCount, id,
                  player->firstId, player->endId);
    }
    ++g_playerCount;
}

void Game::Shutdown() {
    if (g_cursorSurface) g_cursorSurface->Release();
    g_cursorSurface = nullptr;
    if (tilesetSurface) tilesetSurface->Release();
    tilesetSurface = nullptr;
    g_font.ReleaseFonts();
    g_toolbar.Release();
    if (g_miniMap) g_miniMap->ReleaseSurfaces();
    ReleaseMenuIcons();
    delete g_miniMap;
    g_miniMap = nullptr;
    delete menuWindow;
    menuWindow = nullptr;
    menuOpen = 0;
    ReleaseTypeSurfaces();
    ReleaseViewPictures();
    // A window closed in the world-map picker takes its pictures along.
    bigMap.Release();
    bigMap.loaded = 0;
    g_bigMapMode = 0;
    // The script's pictures and tables go with the game; the objects stay
    // until the program ends.
    ReleaseScriptPictures();
    ClearGameTables();
    started = 0;
}

void Game::ReleaseViewPictures() {
    // The view only reads them; the game loaded them and frees them.
    const void* blocks[] = {view.cliffSprite, view.cliffPalette, view.selectionSprite, view.selectionPalette};
    for (const void* block : blocks) std::free(const_cast<void*>(block));
    view.cliffSprite = view.selectionSprite = nullptr;
    view.cliffPalette = view.selectionPalette = nullptr;
}

void ReleaseTypeSurfaces() {
    for (ObjectType& type : g_objectTypes) {
        if (!type.portrait) continue;
        type.portrait->Release();
        type.portrait = nullptr;
    }
}

namespace {

// Frees each distinct block of `blocks` once (types may share one).
void FreeDistinct(std::vector<void*>& blocks) {
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    for (void* block : blocks) std::free(block);
}

}  // namespace

void ReleaseScriptPictures() {
    std::vector<void*> palettes;
    for (ObjectType& type : g_objectTypes) {
        if (type.palette) palettes.push_back(type.palette);
        type.palette = nullptr;
    }
    for (DecorType& decor : g_decorTypes) {
        if (decor.palette) palettes.push_back(decor.palette);
        decor.palette = nullptr;
    }
    palettes.erase(std::remove(palettes.begin(), palettes.end(), nullptr), palettes.end());
    FreeDistinct(palettes);
    std::vector<Surface*> surfaces;
    for (WallType& wall : g_wallTypes) {
        // The record is packed: its pieces are read and cleared by name.
        for (Surface* piece : {wall.top, wall.left, wall.back_left, wall.crenel_left, wall.right, wall.back_right,
                               wall.crenel_right}) {
            if (piece) surfaces.push_back(piece);
        }
        wall.top = wall.left = wall.back_left = wall.crenel_left = nullptr;
        wall.right = wall.back_right = wall.crenel_right = nullptr;
    }
    std::sort(surfaces.begin(), surfaces.end());
    surfaces.erase(std::unique(surfaces.begin(), surfaces.end()), surfaces.end());
    for (Surface* surface : surfaces) surface->Release();
    ReleaseMenuIcons();
}

int Game::RestoreAfterActivate() {
    TakeSurfaceAddress(g_primarySurface, &g_primaryBits, &g_primaryPitch);
    if (g_cursorSurface) DDReLoadBitmap(g_cursorSurface, kCursorFile);
    Rect screen;
    MarkDirtyRect(MakeRect(&screen, 0, 0, kScreenWidth, kScreenHeight));
    return 0;
}

}  // namespace qvr
