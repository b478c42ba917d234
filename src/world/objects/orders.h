// The order point: the map pixel that every order needing a point reads.
// The player's order code sets it before it sends a message; units that
// send themselves orders (fleeing, depositing, boarding) set it too, and so
// overwrite the player's last order point. Bits 5-15 of each coordinate are
// the cell, bits 0-4 the offset inside it.
#pragma once

#include <cstdint>

namespace qvr {

extern uint16_t map_destination_x;
extern uint16_t map_destination_y;

// The object under the mouse cursor, 0 for none; the in-game mouse code
// sets it every frame.
extern uint16_t g_hoverObject;

inline uint32_t OrderCellX() { return map_destination_x >> 5; }
inline uint32_t OrderCellY() { return map_destination_y >> 5; }

// Moves the order point into the cell (col, row), keeping its offsets
// inside the cell. The cell is first pulled onto the map, columns 1 to
// g_mapWidth and rows 1 to g_mapHeight, so that a point computed beyond an
// edge never wraps the 16-bit coordinates.
void SetOrderCell(int32_t col, int32_t row);
// The order point = the pixel (x, y), pulled onto the map the same way
// (the offsets inside the cell are those of x and y).
void SetOrderPoint(int32_t x, int32_t y);

}  // namespace qvr
