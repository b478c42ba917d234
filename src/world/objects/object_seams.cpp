// Stand-ins until ladders, buildings and projectiles are classes of their
// own: no ladder takes a climber (the unit waits at its foot), a deposit
// building keeps no garrison (the unit unloads and walks on), and no
// projectile leaves (the throw animation still ends normally).
#include "world/objects/object_seams.h"

namespace qvr {

bool (*g_objectSpriteQuery)(uint32_t typeId, ObjectSpriteView* out) = nullptr;
void (*g_removeFromSelection)(uint16_t id) = nullptr;

bool LadderAddClimber(uint16_t, uint16_t) { return false; }

void BuildingEnterGarrison(uint16_t, uint16_t) {}

void BuildingLeaveGarrison(uint16_t, uint16_t) {}

void LaunchThrownProjectile(Unit&) {}

}  // namespace qvr
