// The fog of war over the finished map view: unexplored cells black,
// explored cells at half brightness, and the cells on the borders darkened
// pixel by pixel through their edge shapes, which stay fixed to the map.
// Drawn into g_drawPixels for the view at (g_viewX, g_viewY).
#pragma once

#include "render/terrain.h"

namespace qvr {

void DrawFog565();
void DrawFog555();
// The turned view: screen pixel (px, py) lies over map pixel (g_viewX +
// 799 - px, g_viewY + 447 - py).
void DrawFogRotated565();
void DrawFogRotated555();

// Rewrites the fog levels of the cells inside the visible range (less its
// outer ring) so that every border cell carries its edge shape: outer edges
// towards unexplored cells, inner edges towards explored ones.
void SmoothFogEdges(const VisibleCells& cells);

}  // namespace qvr
