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

// The view's screen rows in bands over one map row of cells: fn(py, rows,
// row, v) with the band's first screen row py, its height, the map row and
// the cell row v under py. In the turned view screen pixel (px, py) lies
// over map pixel (g_viewX + 799 - px, g_viewY + 447 - py), so v falls by
// one per screen row down.
template <bool Turned, class Fn>
void ForEachViewCellRow(Fn&& fn) {
    for (int py = 0; py < kViewHeight;) {
        int my = Turned ? g_viewY + kViewHeight - 1 - py : g_viewY + py;
        int row = my / kCellPixels, v = my % kCellPixels;
        int rows = std::min(Turned ? v + 1 : kCellPixels - v, kViewHeight - py);
        fn(py, rows, row, v);
        py += rows;
    }
}

// One screen row's runs over one map cell each: fn(px, n, col, u) with the
// run's first screen column px, its length n, the cell's column and the
// cell pixel column u under px (falling by one per pixel rightwards in
// the turned view).
template <bool Turned, class Fn>
void ForEachViewCellColumn(Fn&& fn) {
    int mx = Turned ? g_viewX + kViewWidth - 1 : g_viewX;
    for (int px = 0; px < kViewWidth;) {
        int col = mx / kCellPixels, u = mx % kCellPixels;
        int n = std::min(Turned ? u + 1 : kCellPixels - u, kViewWidth - px);
        fn(px, n, col, u);
        px += n;
        mx += Turned ? -n : n;
    }
}

// Visits the view cell by cell, as the terrain cache lays it out: for each
// screen row py and each run of it over one map cell, fn(py, px, n, col,
// row, u, v) with the run's first screen column px and length n, the cell,
// and the cell pixel (u, v) under the run's first pixel.
template <bool Turned, class Fn>
void ForEachViewSpan(Fn&& fn) {
    ForEachViewCellRow<Turned>([&](int py0, int rows, int row, int v0) {
        for (int j = 0; j < rows; ++j) {
            int py = py0 + j, v = Turned ? v0 - j : v0 + j;
            ForEachViewCellColumn<Turned>([&](int px, int n, int col, int u) { fn(py, px, n, col, row, u, v); });
        }
    });
}

}  // namespace qvr
