/*
 * Maps an ai_type to a newly allocated object of the matching class, and tells which of those
 * classes are units. CreateObjectOfType looks the ai_type up in g_objectTypes, builds the object
 * through CreateObjectForAiType and then sets its type. A null result means that nothing was
 * allocated, so it must be tested before use.
 */
#include "world/objects/factory.h"

#include "script/tables.h"
#include "world/objects/animal.h"
#include "world/objects/building.h"
#include "world/objects/effects.h"
#include "world/objects/game_object.h"
#include "world/objects/ladder.h"
#include "world/objects/soldier.h"
#include "world/objects/tower.h"
#include "world/objects/worker.h"

namespace qvr {

GameObject* CreateObjectForAiType(uint8_t aiType) {
    switch (aiType) {
    case AI_BUILDING: return new Building();
    case AI_UNIT: return new Unit();
    case AI_WORKER: return new Worker();
    case AI_FAST_GAIT_SOLDIER: return new FastGaitSoldier();
    case AI_TOWER: return new Tower();
    case AI_IDLE_ANIM_SOLDIER: return new IdleAnimSoldier();
    case AI_LADDER: return new Ladder();
    case AI_SOLDIER: return new Soldier();
    case AI_PROJECTILE: return new Projectile();
    case AI_ANIMAL: return new Animal();
    case AI_DEPLOYABLE_SOLDIER: return new DeployableSoldier();
    case AI_GENERIC_UNIT: return new GenericUnit();
    default: return nullptr;  // AI_NO_CLASS and unknown values
    }
}

// Must stay in step with the class hierarchy: the group code casts an object to Unit* on the
// strength of this answer.
bool IsUnitAiType(uint8_t aiType) {
    switch (aiType) {
    case AI_UNIT:
    case AI_WORKER:
    case AI_FAST_GAIT_SOLDIER:
    case AI_TOWER:
    case AI_IDLE_ANIM_SOLDIER:
    case AI_SOLDIER:
    case AI_ANIMAL:
    case AI_DEPLOYABLE_SOLDIER:
    case AI_GENERIC_UNIT: return true;
    default: return false;
    }
}

GameObject* CreateObjectOfType(uint32_t typeId) {
    if (typeId >= kObjectTypeCount) return nullptr;
    GameObject* object = CreateObjectForAiType(g_objectTypes[typeId].ai_type);
    if (object) object->SetType(typeId);
    return object;
}

}  // namespace qvr
