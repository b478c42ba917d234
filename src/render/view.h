// The map view's position: the map pixel at its top-left corner. The view
// shows 25 x 14 cells of 32 x 32 pixels, map pixels (g_viewX, g_viewY) to
// (g_viewX + 799, g_viewY + 447).
#pragma once

#include <cstdint>

namespace qvr {

extern uint16_t g_viewX;
extern uint16_t g_viewY;

// The view's size in cells.
extern int32_t g_viewCellsX;
extern int32_t g_viewCellsY;

}  // namespace qvr
