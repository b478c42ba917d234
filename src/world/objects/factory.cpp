#include "world/objects/factory.h"

#include "script/tables.h"
#include "world/objects/animal.h"
#include "world/objects/game_object.h"
#include "world/objects/unit.h"

namespace qvr {

namespace {

// Classes not built yet are made as the nearest class that is; each line
// goes when its class arrives.
using EffectObject = GameObject;
using Projectile = EffectObject;
using Building = GameObject;
using Ladder = GameObject;
using Tower = Unit;
using Worker = Unit;
using Soldier = Unit;
using IdleAnimSoldier = Soldier;
using DeployableSoldier = IdleAnimSoldier;
using FastGaitSoldier = Soldier;

}  // namespace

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

GameObject* CreateObjectOfType(uint32_t typeId) {
    if (typeId >= kObjectTypeCount) return nullptr;
    GameObject* object = CreateObjectForAiType(g_objectTypes[typeId].ai_type);
    if (object) object->SetType(typeId);
    return object;
}

}  // namespace qvr
