// Small drawing operations of the map view that are not sprites: the cell
// grid, solid fills of the back buffer, health bars and rectangle outlines.
#pragma once

#include <cstdint>

#include "platform/display.h"
#include "shell/sprite.h"
#include "shell/rect.h"

namespace qvr {

// The view's cell grid in black, without the lines at x = 0 and y = 0.
// No dirty rectangle.
void DrawCellGrid(uint16_t* pixels, int32_t pitchBytes);

// Copies the top-left width x height pixels of `surface` to (x, y) of the
// back buffer surface, leaving out the surface's colour-key pixels, cut to
// the view (columns 0..799, rows 0..447). A null surface draws nothing. No
// dirty rectangle.
void BltSurfaceToView(int x, int y, int height, int width, Surface* surface);

// Fills width x height pixels of the back buffer from (x, y) with the
// colour in the low half of `colourPair` (both halves hold it). The area is
// cut to the back buffer; no dirty rectangle.
void FillBackBufferRect(int x, int y, int width, int height, uint32_t colourPair);

// The colour pair of a health bar at `percent` of full health.
uint32_t HealthBarColour(int percent);

// The health bar on the top edge of the sprite box of an object at map
// pixel (x, y): a black frame 24 x size by 5 pixels with a bar 3 pixels
// high inside it, as long as the hit points are of the maximum. No bar for
// a maximum of 0, no hit points, no sprite, or too near the panel; hit
// points above the maximum count as full. Records its rectangle.
void DrawHealthBar(int x, int y, const Grp* grp, int size, int hitPoints, int maximum);

// The one-pixel outline of a rectangle given by two corners in any order,
// in screen pixels, kept on the screen (columns 0..799, rows 0..599).
// Records its four sides as dirty rectangles.
void DrawRectOutline(const Rect* r, uint16_t colour);
// The same after clamping the rectangle's edges in place to the screen.
void DrawRectOutlineClamped(Rect* r, uint16_t colour);

}  // namespace qvr
