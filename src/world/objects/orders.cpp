/*
 * Keeps the order point as cell times 32 plus an offset of 0 to 31, on the map.
 */
#include "world/objects/orders.h"

#include "world/map.h"

namespace qvr {

uint16_t map_destination_x;
uint16_t map_destination_y;
uint16_t g_hoverObject;

static int32_t ClampCell(int32_t cell, int32_t last) {
    if (cell < 1) return 1;
    return cell > last ? last : cell;
}

void SetOrderCell(int32_t col, int32_t row) {
    map_destination_x = static_cast<uint16_t>(ClampCell(col, g_mapWidth) * kCellPixels + (map_destination_x & 31));
    map_destination_y = static_cast<uint16_t>(ClampCell(row, g_mapHeight) * kCellPixels + (map_destination_y & 31));
}

void SetOrderPoint(int32_t x, int32_t y) {
    // Offsets go in first because SetOrderCell keeps them: x = -5 gives offset 27 and cell -1,
    // pulled to 1, so 59.
    map_destination_x = static_cast<uint16_t>(x & 31);
    map_destination_y = static_cast<uint16_t>(y & 31);
    SetOrderCell(x >> 5, y >> 5);
}

}  // namespace qvr
