// Where the object classes meet what is not theirs: the map view (to mark
// the screen box of a removed object, and whether it is turned) and the
// toolbar (to drop a dying unit or a destroyed building from the
// selection). Each is one pointer or one global here, so that wiring in the
// real service changes this file pair alone.
#pragma once

#include <cstdint>

#include "shell/dirty.h"

namespace qvr {

// What the map view knows of an object type's sprite: where the view
// stands, whether it is turned, and the sprite's box with its hot spot.
struct ObjectSpriteView {
    int32_t viewX, viewY;
    bool rotated;
    SpriteBox box;
};
// Set by the layer that draws the map; fills `out` for the type and returns
// false when it cannot (no view yet, no sprite). Null: nothing is drawn, so
// nothing needs redrawing.
extern bool (*g_objectSpriteQuery)(uint32_t typeId, ObjectSpriteView* out);

// Set by the toolbar: takes the id out of the local player's selection.
// Null: there is no selection to leave.
extern void (*g_removeFromSelection)(uint16_t id);

// The map view is turned by 180 degrees (toggled by the view's SPACE key).
// Climbers then climb downward on the screen, flying projectiles take their
// turned frames, flank poses swap sides and a new ladder leans the other way.
extern uint8_t g_rotatedView;

}  // namespace qvr
