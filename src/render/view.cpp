/*
 * Defines the shared view position, play area edges and view size, starting unscrolled.
 */
#include "render/view.h"

namespace qvr {

uint16_t g_viewX = 0;
uint16_t g_viewY = 0;
uint16_t g_playMinX = 0;
uint16_t g_playMinY = 0;
uint16_t g_playMaxX = 0;
uint16_t g_playMaxY = 0;
int32_t g_viewCellsX = kViewColumns;
int32_t g_viewCellsY = kViewRows;

}  // namespace qvr
