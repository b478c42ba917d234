// The placement preview: while a building or ladder waits for its map
// click, a green picture of it under the cursor where it may stand, a red
// one where it may not.
#pragma once

#include <cstdint>

#include "render/map_view.h"

namespace qvr {

// 1 when the building under the cursor may be placed; recomputed by every
// view frame, 0 while no placement is pending.
extern uint8_t g_placementAllowed;

// Draws the preview for a pending "place a building" command whose button
// names the type; nothing (and g_placementAllowed 0) otherwise, also for a
// type number beyond the type table or a cursor below the view.
void DrawBuildPreview(const MapView& view, const ViewInput& input);

}  // namespace qvr
