// The map grid: one 64-bit word per cell of 32 x 32 pixels, 800 rows of
// 1024 cells. A cell packs the head of its occupant chain, its wall or decor
// feature with the feature's hit points, passability, terrain tile, fog level
// and height; every field is read with a shift and a mask.
#pragma once

#include <cstdint>

#include "shell/loaders.h"  // kViewWidth, kViewHeight

namespace qvr {

constexpr int kMapColumns = 1024;
constexpr int kMapRows = 800;
constexpr int kCellPixels = 32;

// The map view in whole cells: 25 across, 14 down.
constexpr int kViewColumns = kViewWidth / kCellPixels;
constexpr int kViewRows = kViewHeight / kCellPixels;

// MapCell.layer values.
enum : uint32_t {
    LAYER_GROUND = 0,
    LAYER_WALL_TOP = 2,
    LAYER_BLOCKED = 3,
};

// MapCell.feature ranges: walls 1..127, decor 129..199 (decor id + 129),
// cliff pieces 200..219.
constexpr uint32_t kFeatureDecorFirst = 129;
constexpr uint32_t kFeatureDecorLast = 199;
constexpr uint32_t kFeatureCliffFirst = 200;
constexpr uint32_t kFullFeatureHitPoints = 63;

// One cell, stored little-endian; the map file uses the same layout.
//   bits  0-3  decorFrame        bits 29-30 clearance
//   bits  4-16 id_unit_1         bits 31-32 layer
//   bits 17-19 variant           bits 33-44 tile
//   bits 20-24 reserved (0)      bits 45-49 fog
//   bit  25    idleUnit          bits 50-57 feature
//   bits 26-28 height            bits 58-63 featureHitPoints
struct MapCell {
    uint64_t bits;

    uint32_t Get(int shift, int width) const {
        return static_cast<uint32_t>((bits >> shift) & ((uint64_t{1} << width) - 1));
    }
    void Set(int shift, int width, uint32_t value) {
        const uint64_t mask = ((uint64_t{1} << width) - 1) << shift;
        bits = (bits & ~mask) | ((static_cast<uint64_t>(value) << shift) & mask);
    }

    uint32_t decorFrame() const { return Get(0, 4); }
    uint32_t id_unit_1() const { return Get(4, 13); }
    uint32_t variant() const { return Get(17, 3); }
    uint32_t idleUnit() const { return Get(25, 1); }
    uint32_t height() const { return Get(26, 3); }
    uint32_t clearance() const { return Get(29, 2); }
    uint32_t layer() const { return Get(31, 2); }
    uint32_t tile() const { return Get(33, 12); }
    uint32_t fog() const { return Get(45, 5); }
    uint32_t feature() const { return Get(50, 8); }
    uint32_t featureHitPoints() const { return Get(58, 6); }

    void setDecorFrame(uint32_t v) { Set(0, 4, v); }
    void set_id_unit_1(uint32_t v) { Set(4, 13, v); }
    void setVariant(uint32_t v) { Set(17, 3, v); }
    void setIdleUnit(uint32_t v) { Set(25, 1, v); }
    void setHeight(uint32_t v) { Set(26, 3, v); }
    void setClearance(uint32_t v) { Set(29, 2, v); }
    void setLayer(uint32_t v) { Set(31, 2, v); }
    void setTile(uint32_t v) { Set(33, 12, v); }
    void setFog(uint32_t v) { Set(45, 5, v); }
    void setFeature(uint32_t v) { Set(50, 8, v); }
    void setFeatureHitPoints(uint32_t v) { Set(58, 6, v); }
};
static_assert(sizeof(MapCell) == 8);

// The grid, addressed map[row][col]; zero at program start.
extern MapCell map[kMapRows][kMapColumns];
// Playable size in cells, set by the map-file loader. Right of and below the
// playable area the grid keeps the map file's right and bottom borders.
extern int32_t g_mapWidth;
extern int32_t g_mapHeight;

// Inclusive corners in grid cells.
struct PlayArea {
    int32_t x1, y1, x2, y2;
};
constexpr int kPlayAreaCount = 16;
extern PlayArea g_playAreas[kPlayAreaCount];
// How many of them the map file gave; the others are not play areas.
extern int32_t g_playAreaCount;

inline bool InGrid(int col, int row) {
    return col >= 0 && col < kMapColumns && row >= 0 && row < kMapRows;
}

// Footprints of w x h cells around an origin: an odd size is centred on it,
// an even one reaches one cell further right (or down) than left (or up).
inline int FootprintFirst(int origin, int size) {
    return origin - size / 2 + (size % 2 == 0 ? 1 : 0);
}

// Footprint masks are `height` rows of `width` bytes, row-major; a 0 byte
// marks a cell of the footprint. A null mask takes the whole box.
inline bool InFootprint(const uint8_t* mask, int width, int i, int j) {
    return mask == nullptr || mask[j * width + i] == 0;
}

// Calls visit(col, row) for every footprint cell, outside the grid too, in
// row-major order; stops with false at the first visit that returns false.
template <typename Visit>
bool ForEachFootprintCell(int col, int row, int width, int height, const uint8_t* mask, Visit visit) {
    const int x0 = FootprintFirst(col, width);
    const int y0 = FootprintFirst(row, height);
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            if (InFootprint(mask, width, i, j) && !visit(x0 + i, y0 + j)) return false;
        }
    }
    return true;
}

// True when every footprint cell has layer 0 and no occupant. Cells outside
// the grid are never free.
bool IsFootprintFree(int col, int row, int width, int height, const uint8_t* mask);

// Wall of `kind` with its origin at (col, row), covering 4 x 2 cells: the
// outer columns become obstacles (a joining wall's top stays walkable), the
// inner ones walkable wall top at the kind's height.
void PlaceWall(uint32_t kind, int row, int col, uint32_t variant);

// A tree of decor id `decorId`; false when the cell has an occupant, a wall,
// decor 129 or lies outside the grid.
bool PlaceTree(uint32_t decorId, int row, int col);

// A gadget with the decor's footprint; checks nothing (callers test the
// site). Footprint cells outside the grid are skipped.
bool PlaceGadget(uint32_t decorId, int row, int col);

// Damages the tree or gadget in the cell; true when nothing choppable is
// left there. Walls and cliff pieces take no damage.
bool DamageFeature(int col, int row, uint32_t damage);

// Whether a ladder may stand at (col, row): the cell free, and the wall top
// above it and its diagonal neighbour on the placement side (mirrored: to
// the left). In the turned view the row below takes the place of the row
// above.
bool IsLadderSiteFree(int col, int row, bool mirrored, bool turnedView);

// -1 or +1, drawn from the shared generator.
int RandomSign();

// Occupant chains through g_cellNext, ordered by the objects' y offset
// inside the cell (newest first among equals).
void CellInsertObject(int col, int row, uint16_t id);
// Appends at the tail; the caller has cleared g_cellNext[id].
void CellAppendObject(int col, int row, uint16_t id);
void CellRemoveObject(int col, int row, uint16_t id);
bool CellContainsObject(int col, int row, uint16_t id);

}  // namespace qvr
