// The map view's position: the map pixel at its top-left corner. The view
// shows 25 x 14 cells of 32 x 32 pixels, map pixels (g_viewX, g_viewY) to
// (g_viewX + 799, g_viewY + 447).
#pragma once

#include <algorithm>
#include <cstdint>

#include "shell/loaders.h"  // kViewWidth, kViewHeight
#include "world/map.h"      // kCellPixels
#include "world/objects/object_seams.h"  // g_rotatedView

namespace qvr {

extern uint16_t g_viewX;
extern uint16_t g_viewY;

// g_rotatedView, 1 while the view is turned by 180 degrees (the screen
// shows the same map rectangle with the map's left on the right and its
// north at the bottom), is the world's: world/objects/object_seams.h.

// The current play area's edges in map pixels (multiples of 32), set with
// the play area; the view is kept inside them.
extern uint16_t g_playMinX;
extern uint16_t g_playMinY;
extern uint16_t g_playMaxX;
extern uint16_t g_playMaxY;

// The view's size in cells.
extern int32_t g_viewCellsX;
extern int32_t g_viewCellsY;

// Visits the view cell by cell, as the terrain cache lays it out: for each
// screen row py and each run of it over one map cell, fn(py, px, n, col,
// row, u, v) with the run's first screen column px and length n, the cell,
// and the cell pixel (u, v) under the run's first pixel. In the turned view
// screen pixel (px, py) lies over map pixel (g_viewX + 799 - px, g_viewY +
// 447 - py), so u falls by one per screen pixel to the right.
template <bool Turned, class Fn>
void ForEachViewSpan(Fn&& fn) {
    for (int py = 0; py < kViewHeight; ++py) {
        int my = Turned ? g_viewY + kViewHeight - 1 - py : g_viewY + py;
        int row = my / kCellPixels, v = my % kCellPixels;
        int mx = Turned ? g_viewX + kViewWidth - 1 : g_viewX;
        for (int px = 0; px < kViewWidth;) {
            int col = mx / kCellPixels, u = mx % kCellPixels;
            int n = std::min(Turned ? u + 1 : kCellPixels - u, kViewWidth - px);
            fn(py, px, n, col, row, u, v);
            px += n;
            mx += Turned ? -n : n;
        }
    }
}

}  // namespace qvr
