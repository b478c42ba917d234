// Where the object classes meet what is not theirs: the map view (to mark
// the screen box of a removed object), the toolbar (to drop a dying unit
// from the selection), and the classes of buildings, ladders and
// projectiles that a unit deals with. Each is one pointer or one function
// here, so that wiring in the real service changes this file pair alone.
#pragma once

#include <cstdint>

#include "shell/dirty.h"

namespace qvr {

class Unit;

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

// A unit in ACTION_CLIMB found the ladder `ladderId` on its work cell:
// true when the ladder took it on.
bool LadderAddClimber(uint16_t ladderId, uint16_t climberId);
// A unit enters and leaves the deposit building `buildingId`.
void BuildingEnterGarrison(uint16_t buildingId, uint16_t unitId);
void BuildingLeaveGarrison(uint16_t buildingId, uint16_t unitId);
// The last frame of a throw: the thrower's projectile (type `orderArg`)
// leaves toward its target or work point.
void LaunchThrownProjectile(Unit& thrower);

}  // namespace qvr
