// One in-game frame: deletions, input, the simulation tick, fog and
// minimap on their timers, the view, the in-game windows, the panel and the
// cursor, then the changed tiles to the screen.
#include <algorithm>
#include <cstdio>

#include "game/game.h"
#include "game/minimap.h"
#include "game/selection.h"
#include "platform/clock.h"
#include "render/draw.h"
#include "render/map_view.h"
#include "render/view.h"
#include "shell/dirty.h"
#include "shell/display.h"
#include "shell/font.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/loaders.h"
#include "shell/screen.h"
#include "uikit/draw.h"
#include "uikit/window.h"
#include "world/fog.h"
#include "world/map.h"
#include "world/objects/game_object.h"
#include "world/objects/group.h"
#include "world/player.h"

namespace qvr {

uint32_t g_tickInterval = 25;
uint8_t g_viewListIndex = 0;
uint32_t g_lastMiniMapTime = 0;
uint32_t g_frameCounter = 0, g_framesPerSecond = 0, g_fpsStartTime = 0;
int32_t g_cursorDrawX = 0, g_cursorDrawY = 0;

void MarkBox(int32_t x, int32_t y, int32_t width, int32_t height) {
    Rect box;
    MarkDirtyRect(MakeRectXYWH(&box, x, y, width, height));
}

namespace {

// The view's cells and the row and column a scrolled view shows in part.
constexpr int kSnapshotRows = kViewRows + 1;
constexpr int kSnapshotColumns = kViewColumns + 1;
constexpr int kSnapshotStride = 40;
// A frame of the cursor strip is square.

const int32_t kCursorHotspotX[10] = {3, 12, 12, 2, 24, 2, 25, 2, 25, 2};
const int32_t kCursorHotspotY[10] = {1, 2, 23, 12, 12, 2, 2, 25, 25, 1};

uint8_t s_fogSnapshot[kSnapshotRows * kSnapshotStride];

// The fog level of a snapshot cell; cells off the grid count as 0.
uint8_t FogAt(int col, int row) {
    return InGrid(col, row) ? static_cast<uint8_t>(map[row][col].fog()) : 0;
}

void TakeFogSnapshot() {
    const int r0 = g_viewY >> 5, c0 = g_viewX >> 5;
    for (int r = 0; r < kSnapshotRows; ++r) {
        for (int c = 0; c < kSnapshotColumns; ++c) s_fogSnapshot[r * kSnapshotStride + c] = FogAt(c0 + c, r0 + r);
    }
}

// Every cell of the view whose fog changed since the snapshot is redrawn.
void MarkFogChanges() {
    const int r0 = g_viewY >> 5, c0 = g_viewX >> 5;
    for (int r = 0; r < kSnapshotRows; ++r) {
        for (int c = 0; c < kSnapshotColumns; ++c) {
            if (FogAt(c0 + c, r0 + r) == s_fogSnapshot[r * kSnapshotStride + c]) continue;
            Rect box;
            if (g_rotatedView) {
                MarkDirtyRect(MakeRectXYWH(&box, (kViewColumns - 1 - c) * kCellPixels + (g_viewX & (kCellPixels - 1)),
                                           (kViewRows - 1 - r) * kCellPixels + (g_viewY & (kCellPixels - 1)),
                                           kCellPixels, kCellPixels));
            } else {
                g_overlayDirtyList.Add(MakeRectXYWH(&box, (c0 + c) * kCellPixels - g_viewX,
                                                    (r0 + r) * kCellPixels - g_viewY, kCellPixels - 1,
                                                    kCellPixels - 1));
            }
        }
    }
}

// One Tab readout: the text while Tab is held, and, every frame, its box,
// which the next presents copy to the screen. The box holds the widest
// number the text can show in the selected font, so no digit is cut off
// and a shorter text that follows a longer one leaves nothing behind.
void DrawReadout(int32_t x, int32_t y, int32_t width, int32_t height, const char* format,
                 uint32_t value) {
    char text[BitmapFont::kTextBytes];
    std::snprintf(text, sizeof text, format, value);
    if (KeyHeld(DIK_TAB)) g_font.Print(x, y, "%s", text);
    std::snprintf(text, sizeof text, format, 4294967295u);
    int32_t textHeight = static_cast<int32_t>(g_font.cellHeight[g_font.selected]);
    MarkBox(x, y, std::max(width, g_font.TextWidth(text)), std::max(height, textHeight));
}

// One simulation tick: the groups, then every player's objects; an empty
// slot is passed over.
void SimulationTick() {
    UpdateGroups();
    for (uint32_t slot = 0; slot < g_playerCount && slot < kMaxPlayers; ++slot) {
        if (g_players[slot]) UpdateObjects(g_players[slot]);
    }
    if (g_players[kNaturePlayerSlot]) UpdateObjects(g_players[kNaturePlayerSlot]);
}

}  // namespace

void Game::Frame() {
    if (!started) return;
    // The world-map picker takes the whole frame: no input, no simulation.
    if (g_bigMapMode) {
        bigMap.Frame();
        return;
    }
    // The sprites and fog draw into the back buffer.
    g_drawPixels = g_backBufferBits;
    // This frame's dirty list; the other holds the previous frame's.
    g_curDirtyList = &g_viewDirtyLists[g_viewListIndex];
    g_viewListIndex = static_cast<uint8_t>(1 - g_viewListIndex);
    g_curDirtyList->Reset();
    DirtyRectList& previousList = g_viewDirtyLists[g_viewListIndex];
    // The view's fog before anything moves, to find the cells it changes in.
    if (g_fogEnabled) TakeFogSnapshot();
    // The objects queued for deletion go before input or the simulation
    // can reach them.
    DrainDeleteQueue();
    // The player's keys, mouse and orders.
    HandleInput();
    // Timed work, held while P is down: at most one simulation tick, the
    // fog every 3 seconds, the minimap every second.
    if (!KeyHeld(DIK_P)) {
        if (g_now - lastSimTick > g_tickInterval) {
            SimulationTick();
            lastSimTick = g_now;
        }
        if (g_fogEnabled && g_now - lastFogTime > 3000) {
            if (Player* player = g_players[currentPlayer]) {
                player->UpdateFog(g_playMinX >> 5, g_playMinY >> 5, g_playMaxX >> 5, g_playMaxY >> 5);
            }
            if (g_miniMap) {
                g_miniMap->RedrawTerrain();
                g_miniMap->forceBlit = 1;
            }
            lastFogTime = g_now;
            g_lastMiniMapTime = g_now;
        }
        if (g_miniMap && (g_miniMap->forceBlit || g_toolbar.variant != miniMapTriggerSeen)) {
            miniMapTriggerSeen = g_toolbar.variant;
            g_miniMap->BlitToPanel(1);
        }
        if (g_now - g_lastMiniMapTime > 1000) {
            g_lastMiniMapTime = g_now;
            if (g_miniMap) g_miniMap->Reblit();
        }
    }
    // The map view, turned or not.
    if (g_rotatedView) {
        DrawViewRotated();
    } else {
        DrawView();
    }
    // The in-game menu over the view.
    if (menuOpen && menuWindow) {
        BeginDraw();
        menuWindow->Draw();
        MarkBox(250, 120, 300, 230);
        EndDraw();
    }
    // The cells whose fog changed this frame reach the screen too.
    if (g_fogEnabled && !view.fullRedraw) MarkFogChanges();
    // The selection box being dragged.
    if (g_dragBoxReady) {
        Rect box;
        MakeRect(&box, g_dragStart.x, g_dragStart.y, g_dragEnd.x, g_dragEnd.y);
        DrawRectOutline(&box, 0xFFFF);
    }
    // The panel, then the cursor over everything.
    g_toolbar.Draw();
    if (g_miniMap) g_miniMap->DrawViewFrame();
    DrawCursor();
    // What was drawn this frame or the last reaches the screen; a moved
    // view goes whole.
    if (!view.fullRedraw) {
        g_curDirtyList->MarkTiles();
        previousList.MarkTiles();
        previousList.Reset();
    } else {
        g_spareDirtyList.Reset();
        previousList.Reset();
        MarkBox(0, 0, kViewWidth, kViewHeight);
    }
    // The frame rate and the population while Tab is held; their boxes
    // every frame.
    DrawReadout(5, 410, 80, 10, "F.P.S : %u", g_framesPerSecond);
    DrawReadout(200, 574, 160, 20, "population : %u", g_objectCount);
    // The changed tiles to the screen, held while V is down.
    if (!KeyHeld(DIK_V)) {
        g_overlayDirtyList.MarkTiles();
        g_overlayDirtyList.Reset();
        PrePresentNoop();
        FlushDirtyTiles();
        ClearDirtyTiles();
        g_spareDirtyList.Reset();
    }
    // The strip under the population readout, for the next present.
    MarkBox(200, 580, 200, 20);
    // The frame rate, counted on the system's tick over each second.
    ++g_frameCounter;
    const uint32_t t = GetTickCount();
    if (t - g_fpsStartTime >= 1000) {
        g_framesPerSecond = g_frameCounter;
        g_frameCounter = 0;
        g_fpsStartTime = t;
    }
}

// The map view draws from the game's view state and this frame's cursor.
static ViewInput ThisFramesViewInput() {
    ViewInput input;
    input.viewCursorX = g_viewCursorX;
    input.viewCursorY = g_viewCursorY;
    input.pendingCommand = g_pendingCommand;
    input.pendingButton = g_pendingButton;
    return input;
}

void Game::DrawView() { qvr::DrawView(view, ThisFramesViewInput()); }

void Game::DrawViewRotated() { qvr::DrawViewRotated(view, ThisFramesViewInput()); }

void Game::DrawCursor() {
    const uint32_t d = std::min<uint32_t>(scrollDirection, 8);
    int32_t x = g_cursorX - kCursorHotspotX[d], y = g_cursorY - kCursorHotspotY[d];
    RECT src = CutCursorAtEdges(&x, &y);
    // Which frame: a scroll arrow, or the shape over what is under it.
    int32_t frame = 0;
    if (view.scrolledThisFrame) {
        frame = static_cast<int32_t>(d);
    } else if (g_pendingCommand == 0) {
        if (g_cursorType == CURSOR_TREE) {
            frame = 10;
            x -= 16;
            y -= 16;
        } else if (g_cursorType == CURSOR_OTHER_OBJECT || g_cursorType == 3 || g_cursorType > CURSOR_TREE) {
            frame = 9;
        }
        if (x < 0) {
            src.left -= x;
            x = 0;
        }
        if (y < 0) {
            src.top -= y;
            y = 0;
        } else if (x > kScreenWidth - kCursorSize) {
            src.right = kScreenWidth - x;
        }
    }
    src.top += kCursorSize * frame;
    src.bottom += kCursorSize * frame;
    BlitCursor(x, y, src);
}

RECT CutCursorAtEdges(int32_t* x, int32_t* y) {
    RECT src = {0, 0, kCursorSize, kCursorSize};
    if (*x < 0) {
        src.left = -*x;
        *x = 0;
    }
    if (*y < 0) {
        src.top = -*y;
        *y = 0;
    }
    src.right = std::min(kCursorSize, std::max(0, kScreenWidth - *x));
    src.bottom = std::min(kCursorSize, std::max(0, kScreenHeight - *y));
    return src;
}

void BlitCursor(int32_t x, int32_t y, const RECT& src) {
    if (g_cursorSurface && g_backSurface && src.left < src.right && src.top < src.bottom) {
        g_backSurface->BltFast(x, y, g_cursorSurface, &src, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    }
    // Where it was and where it is now reach the screen.
    MarkBox(g_cursorDrawX, g_cursorDrawY, kCursorSize, kCursorSize);
    MarkBox(x, y, kCursorSize, kCursorSize);
    g_cursorDrawX = x;
    g_cursorDrawY = y;
}

}  // namespace qvr
