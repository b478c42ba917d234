// The headless world with the types of a battle: soldiers, an archer, a
// worker, a climber, a tower, a deployable soldier, a rock with its impact,
// dust and smoke, a deposit building, a house and a ladder.
#pragma once

#include <vector>

#include "objects_fixture.h"
#include "world/id_queue.h"

namespace qvr {

enum : uint32_t {
    kSoldierType = 2,   // melee, "GROUND_ATACK", damage 10
    kArcherType = 3,    // throws rocks, reach 5 cells
    kWorkerType = 4,    // chops, cheers, damage 10
    kClimberType = 5,   // climbs ladders
    kTowerType = 6,
    kDeployType = 7,
    kRockType = 351,    // speed 8, gravity 0.5, damage 10, with an impact
    kImpactType = 360,
    kSmokeType = 361,
    kDustType = TYPE_DUST_EFFECT,
    kDepositType = 400,  // 2 x 2, "STAY"
    kHouseType = 401,    // 2 x 2, armor 150, smokes
    kLadderType = 402,
};

class BattleTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        Soldierlike(kSoldierType, AI_SOLDIER, OPTION_GROUND_ATACK);
        Soldierlike(kArcherType, AI_SOLDIER, 0);
        g_objectTypes[kArcherType].weapon1 = kRockType;
        g_objectTypes[kArcherType].max_range = 5;
        types.Unit(kWorkerType, AI_WORKER, 16, OPTION_CHOP | OPTION_JOY);
        g_objectTypes[kWorkerType].damage = 10;
        for (int a : {3, 5, 12}) types.Block(g_objectTypes[kWorkerType], a, 6);
        types.Unit(kClimberType, AI_UNIT, 16, OPTION_LADD);
        types.Block(g_objectTypes[kClimberType], ANIM_CLIMB, 4);
        types.Block(g_objectTypes[kClimberType], 5, 4);
        types.Unit(kTowerType, AI_TOWER, 16, 0);
        Soldierlike(kDeployType, AI_DEPLOYABLE_SOLDIER, OPTION_GROUND_ATACK);
        for (int a : {10, 16}) types.Block(g_objectTypes[kDeployType], a, 3);
        types.Effect(kRockType, 2);
        ObjectType& rock = g_objectTypes[kRockType];
        rock.speed = 8;
        rock.build_time = 5;
        rock.damage = 10;
        rock.options = OPTION_BUILD;
        rock.size_y = kImpactType;
        types.Effect(kImpactType, 4);
        types.Effect(kSmokeType, 4);
        types.Effect(kDustType, 3);
        g_objectTypes[kDustType].speed = 50;
        BuildingType(kDepositType, AI_BUILDING, 100, 2, OPTION_STAY);
        BuildingType(kHouseType, AI_BUILDING, 150, 2, OPTION_BUILD);
        g_objectTypes[kHouseType].smokeType = kSmokeType;
        g_objectTypes[kHouseType].smokeY = -20;
        BuildingType(kLadderType, AI_LADDER, 100, 1, 0);
    }

    void Soldierlike(uint32_t typeId, uint8_t aiType, uint16_t options) {
        types.Unit(typeId, aiType, 16, options);
        g_objectTypes[typeId].damage = 10;
        for (int a = 1; a <= 4; ++a) types.Block(g_objectTypes[typeId], a, 3);
    }
    void BuildingType(uint32_t typeId, uint8_t aiType, uint8_t armor, uint16_t size, uint16_t options) {
        ObjectType& type = g_objectTypes[typeId];
        type.ai_type = aiType;
        type.armor = armor;
        type.size_x = type.size_y = size;
        type.options = options;
        type.sounds = kNoIndex;
        type.directions = 1;
    }

    // A building or ladder of `typeId` for `player` anchored at the cell.
    template <class T = Building>
    T* Raise(Player& player, uint32_t typeId, int col, int row, uint32_t buildState = 2) {
        T* site = new T();
        site->SetType(typeId);
        EXPECT_NE(PlaceBuilding(&player, site, col, row, 0, false, buildState), 0);
        if (buildState == 2) site->Pos().setHitPoints(g_objectTypes[typeId].armor);
        return site;
    }

    // Every object gone and the tables clear again, the types kept: for
    // tables of cases within one test.
    void ClearObjects() {
        DeleteAllObjects();
        std::memset(g_objectPos, 0, sizeof g_objectPos);
        std::memset(g_objectFlags, 0, sizeof g_objectFlags);
        std::memset(g_cellNext, 0, sizeof g_cellNext);
        for (auto& row : map) {
            for (MapCell& cell : row) {
                cell.set_id_unit_1(0);
                cell.setIdleUnit(0);
            }
        }
    }

    // A tick followed by the next frame's drain of the delete queue.
    void Frame(uint32_t ms = 25) {
        Tick(ms);
        DrainDeleteQueue();
    }
};

}  // namespace qvr
