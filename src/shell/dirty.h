// The dirty-tile screen update. Every drawing call records the rectangle it
// changed; once per frame the rectangles become flags on a grid of 16 x 16
// screen tiles, and only the flagged tiles are copied from the back buffer
// into the screen's memory.
#pragma once

#include <cstdint>

#include "shell/rect.h"

namespace qvr {

constexpr int kTileSize = 16;
constexpr int kTileColumns = 50;   // 800 / 16
constexpr int kTileRows = 38;      // 600 / 16 rounded up; row 37 holds 8 pixel rows
constexpr int kTileRowBytes = 60;  // the grid's stride; columns 50..59 stay unused
constexpr int kViewTileRows = 28;  // rows 0..27 cover the map view (y 0..447)

// Flag [row][column] covers x 16 column .. +15, y 16 row .. +15.
extern uint8_t g_dirtyTiles[kTileRows][kTileRowBytes];

void ClearDirtyTiles();
// Flags the tiles under `r`, one tile beyond its own span to the right and
// below, so a rectangle off the tile borders is still covered. `r` is clamped
// to the screen in place; one wholly off the screen flags nothing.
void MarkDirtyRect(Rect* r);
// Copies every flagged tile from the back buffer to the screen. The flags
// stay; the frame clears them after.
void FlushDirtyTiles();
// Called by the frame just before FlushDirtyTiles; does nothing.
void PrePresentNoop();

// What stands in a map cell, as the world and the renderer know it: the view
// position and turn, the feature kind, and the sprite boxes that draw it.
struct SpriteBox {
    int32_t hotX, hotY, width, height;
};
struct CellFeature {
    int32_t viewX, viewY;
    bool rotated;
    int32_t feature;             // 0 none, 1-127 wall, 129-199 decor, 200-219 cliff
    const SpriteBox* decorBox;   // the decor's sprite; null when undefined or without one
    const SpriteBox* cliffBox;   // the cliff sprite set; null before it is loaded
};
// What the shell must ask the layers above it, filled once at game start
// (the map view fills it when it connects).
struct ShellHost {
    // Fills `out` for the cell and returns false when it cannot (no map
    // yet). Null: there is no map, so no cell needs redrawing.
    bool (*cellFeatureQuery)(int col, int row, CellFeature* out) = nullptr;
};
extern ShellHost g_shellHost;
// The screen box in which the cell's feature is drawn.
Rect CellFeatureBox(int col, int row, const CellFeature& cell);
// Flags the screen box of the cell's feature (nothing without a map).
void MarkCellDirty(int col, int row);

// A growable list of the rectangles drawn in one frame, clipped to an area;
// once the whole area is marked it takes no more. A list that cannot grow
// (memory, or more than kMaxDirtyRects rectangles, far more than the tiles
// of the view) marks the whole area instead.
constexpr int32_t kMaxDirtyRects = 65536;

class DirtyRectList {
public:
    DirtyRectList() = default;
    virtual ~DirtyRectList();
    DirtyRectList(const DirtyRectList&) = delete;
    DirtyRectList& operator=(const DirtyRectList&) = delete;

    void SetClip(const Rect* r);
    // Clamps `r` in place to the clip and appends it; a rectangle outside the
    // clip is dropped. The clip's bottom counts as its last row: a rectangle
    // starting there is kept. When the array cannot grow, the whole area is
    // marked.
    void Add(Rect* r);
    // Empties the list; the array stays allocated.
    void Reset();
    // Flags the tiles of the list's rectangles, never below the map view.
    void MarkTiles() const;
    // Marks the whole clip area dirty: the list holds the clip alone.
    void SetWholeArea();

    int32_t count = 0;
    Rect current = {};
    Rect clip = {};
    uint8_t wholeArea = 0;
    int32_t capacity = 0;
    Rect* rects = nullptr;

private:
    bool Grow();
};

// The two view lists the game frames use in turn, the list of the current
// frame (one of those two), the cells whose fog changed, and a spare list.
extern DirtyRectList g_viewDirtyLists[2];
extern DirtyRectList* g_curDirtyList;
extern DirtyRectList g_overlayDirtyList;
extern DirtyRectList g_spareDirtyList;

}  // namespace qvr
