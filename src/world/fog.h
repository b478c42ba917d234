// Fog of war. Every cell carries a fog level: 0 visible, 15 explored, 31
// unexplored, and between them edge shapes (1-14 between visible and
// explored, 17-30 between explored and unexplored) that give the darkness
// soft edges. The local player's objects clear the fog within their type's
// view radius; every 3000 ms the game recomputes it.
#pragma once

#include <array>
#include <cstdint>

#include "world/map.h"

namespace qvr {

enum : uint32_t {
    FOG_VISIBLE = 0,
    FOG_EXPLORED = 15,
    FOG_UNEXPLORED = 31,
};

constexpr int kMaxView = 14;
constexpr int kViewMaskSize = 31;  // offsets -15..+15
constexpr int kFogShapes = 14;
constexpr int kFogShapePixels = 32 * 32;
constexpr int kFogTilesFileBytes = kFogShapes * kFogShapePixels;  // 14,336

// 1 while fog of war is on (also at program start).
extern uint8_t g_fogEnabled;

// Per view radius 0..14, the offsets around an object's cell: 2 seen, 1 the
// ring just outside, 0 not affected. [view][dy + 15][dx + 15].
using ViewMaskTable =
    std::array<std::array<std::array<uint8_t, kViewMaskSize>, kViewMaskSize>, kMaxView + 1>;
extern const ViewMaskTable g_viewMasks;

// 8-neighbour mask (1 above, 2 above-right, 4 right, 8 below-right, 16
// below, 32 below-left, 64 left, 128 above-left) to edge value 0..15.
extern const uint8_t g_fogEdgeTable[256];

// Brightness 0..31 of pixel p of edge shape s at [p * 16 + s]: visible /
// explored shapes at least half bright, explored / unexplored shapes one
// step darker than the file. Entries 14 and 15 of each pixel stay 0.
extern uint8_t g_fogTilesPlus15[kFogShapePixels * 16];
extern uint8_t g_fogTilesMinus1[kFogShapePixels * 16];

// Builds both tables from "Data\graphics\fogtiles.raw": 14 shapes of 32 x 32
// brightness bytes. A short file counts its missing bytes as 0 and bytes
// above 31 count as 31; a missing file leaves the tables as they are.
void LoadFogTables(const char* path);

// The three per-object updates around the cell (col, row) for a view
// radius (clamped to 14); they do nothing while fog is off.
// Placement: the seen cells and the ring become visible.
void RevealFogAt(int col, int row, uint32_t view);
// Periodic: seen cells visible; the ring turns anything but visible into
// explored.
void RefreshFogAt(int col, int row, uint32_t view);
// Entering a cell: seen cells visible; unexplored ring cells explored.
void UpdateFogOnMoveAt(int col, int row, uint32_t view);

// The mask of the neighbours of (col, row) whose fog is at least
// `minLevel`; cells outside the grid count as clear.
uint32_t FogNeighbourMask(int col, int row, uint32_t minLevel);

// The same for a cell whose eight neighbours all lie in the grid, read
// straight from the rows above, of and below it, each pointing at the
// cell's column.
template <uint32_t MinLevel>
inline uint32_t InnerNeighbourMask(const MapCell* above, const MapCell* here, const MapCell* below) {
    auto at = [](const MapCell& cell) { return uint32_t(cell.fog() >= MinLevel); };
    return at(above[0]) | at(above[1]) << 1 | at(here[1]) << 2 | at(below[1]) << 3 | at(below[0]) << 4 |
           at(below[-1]) << 5 | at(here[-1]) << 6 | at(above[-1]) << 7;
}

// The inner-edge pass over inclusive cell bounds, row by row and left to
// right in place: a cell below 15 with explored or unexplored neighbours
// takes the edge shape of their mask.
void ShapeFogEdges(int minCol, int minRow, int maxCol, int maxRow);

// Game start: every cell of rows 1..height-1 and columns 1..width-1 of the
// playable map unexplored.
void CoverMapWithFog();
// The fog keys: every playable cell visible and fog off, or every cell
// unexplored and fog on.
void TurnFogOff();
void TurnFogOn();

}  // namespace qvr
