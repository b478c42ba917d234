#include <gtest/gtest.h>

#include "battle_fixture.h"

namespace qvr {
namespace {

using SoldierTest = BattleTest;

class MeleeTest : public SoldierTest {
protected:
    void FightUntilStruck(Unit* victim, Soldier* soldier, uint32_t startHp) {
        victim->Pos().setHitPoints(startHp);
        soldier->HandleMessage(MSG_ATTACK_OBJECT, victim->id);
        for (int i = 0; i < 400 && victim->Pos().hitPoints() == startHp; ++i) Tick();
    }
};

TEST_F(MeleeTest, ALethalStrikeKillsAndAWeakerOneLeavesTheVictimFleeing) {
    for (uint32_t hp : {10u, 11u}) {
        Soldier* soldier = Spawn<Soldier>(local, kSoldierType, Px(10), Px(10));
        Unit* victim = Spawn(nature, kWalkerType, Px(11), Px(10));
        FightUntilStruck(victim, soldier, hp);
        if (hp == 10) {
            EXPECT_EQ(victim->state, ACTION_DIE);
            EXPECT_EQ(soldier->state, ACTION_IDLE);
            EXPECT_EQ(soldier->animation, ANIM_WALK);
        } else {
            EXPECT_EQ(victim->Pos().hitPoints(), 1u);
            EXPECT_EQ(victim->state, ACTION_WALK);  // told it is attacked, it runs
            EXPECT_EQ(soldier->state, ACTION_STRIKE);
            EXPECT_GE(soldier->animation, 1);
            EXPECT_LE(soldier->animation, 4);
        }
        ClearObjects();
    }
}

TEST_F(MeleeTest, AfterStrikeTwoComesStrikeFour) {
    Soldier* soldier = Spawn<Soldier>(local, kSoldierType, Px(10), Px(10));
    Unit* victim = Spawn(nature, kWalkerType, Px(11), Px(10));
    victim->Pos().setHitPoints(100);
    soldier->target = victim->id;
    soldier->state = ACTION_STRIKE;
    soldier->animation = 2;
    soldier->workX = 11;
    soldier->workY = 10;
    soldier->animTime = g_now;
    for (int i = 0; i < 3; ++i) Tick(50);
    EXPECT_EQ(victim->Pos().hitPoints(), 90u);
    EXPECT_EQ(soldier->animation, 4);
}

TEST_F(SoldierTest, StopDistancesAreAtLeast40) {
    g_objectTypes[kWalkerType].radius = 10;
    g_objectTypes[kDepositType].radius = 60;
    g_objectTypes[kArcherType].radius = 12;
    Soldier* soldier = Spawn<Soldier>(local, kSoldierType, Px(10), Px(10));
    Soldier* archer = Spawn<Soldier>(local, kArcherType, Px(12), Px(10));
    Unit* unit = Spawn(nature, kWalkerType, Px(30), Px(30));
    Soldier* enemyArcher = Spawn<Soldier>(nature, kArcherType, Px(40), Px(30));
    Building* building = Raise(nature, kDepositType, 50, 50);
    EXPECT_EQ(soldier->MeleeReach(unit->id), 40.0);      // 12 + 10 raised to 40
    EXPECT_EQ(soldier->MeleeReach(building->id), 40.0);  // only its own 12 counts
    g_objectTypes[kSoldierType].radius = 50;
    EXPECT_EQ(soldier->MeleeReach(building->id), 50.0);
    EXPECT_EQ(archer->RangedReach(enemyArcher->id), 184.0);
    archer->HandleMessage(MSG_ATTACK_OBJECT, enemyArcher->id);
    EXPECT_EQ(archer->stopDistance, 184.0);
    EXPECT_EQ(archer->resumeState, ACTION_RANGED_ATTACK);
}

// A melee soldier without "GROUND_ATACK" has nothing to attack with: an
// attack on an object is ignored like a plain attack order.
TEST_F(SoldierTest, MeleeSoldierWithoutGroundAttackIgnoresAttackOrders) {
    g_objectTypes[kSoldierType].options = 0;
    Soldier* soldier = Spawn<Soldier>(local, kSoldierType, Px(10), Px(10));
    Unit* victim = Spawn(nature, kWalkerType, Px(14), Px(10));
    soldier->HandleMessage(MSG_ATTACK_OBJECT, victim->id);
    map_destination_x = static_cast<uint16_t>(Px(14));
    map_destination_y = static_cast<uint16_t>(Px(10));
    soldier->HandleMessage(MSG_ATTACK, 0);
    EXPECT_EQ(soldier->target, 0);
    EXPECT_EQ(soldier->state, ACTION_IDLE);
    EXPECT_EQ(soldier->resumeState, 0);
}

TEST_F(SoldierTest, ArcherThrowsOnceEvery1700MsUntilTheTargetDies) {
    Soldier* archer = Spawn<Soldier>(local, kArcherType, Px(10), Px(10));
    Unit* victim = Spawn(nature, kWalkerType, Px(14), Px(10));
    victim->Pos().setHitPoints(25);
    archer->HandleMessage(MSG_ATTACK_OBJECT, victim->id);
    int throws = 0;
    uint32_t lastThrow = 0;
    for (int i = 0; i < 800 && !victim->dead; ++i) {
        victim->state = ACTION_IDLE;  // it would flee; keep it standing
        victim->path.Clear();
        Frame();
        if (archer->state == ACTION_THROW && archer->frameIndex == 0 && g_now - lastThrow > 1000) {
            ++throws;
            if (lastThrow) {
                EXPECT_GT(g_now - lastThrow, 1700u);
            }
            lastThrow = g_now;
        }
    }
    EXPECT_TRUE(victim->dead);
    EXPECT_EQ(throws, 3);  // 25 hit points, 10 a rock
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_EQ(archer->state, ACTION_IDLE);
}

TEST_F(SoldierTest, ScanRunsOnlyMoreThan1500MsAfterItsTime) {
    Soldier* soldier = Spawn<Soldier>(local, kSoldierType, Px(10), Px(10));
    Unit* enemy = Spawn(nature, kWalkerType, Px(12), Px(10));
    soldier->aggressive = 1;
    soldier->nextScan = g_now - 1500;
    soldier->ScanForEnemies();
    EXPECT_EQ(soldier->target, 0);
    soldier->nextScan = g_now - 1501;
    soldier->ScanForEnemies();
    EXPECT_EQ(soldier->target, enemy->id);
    EXPECT_GE(soldier->nextScan, g_now);
    EXPECT_LT(soldier->nextScan, g_now + 500);
    // Not aggressive: no scan at all.
    Soldier* calm = Spawn<Soldier>(local, kSoldierType, Px(20), Px(10));
    calm->nextScan = g_now - 5000;
    Spawn(nature, kWalkerType, Px(21), Px(10));
    calm->ScanForEnemies();
    EXPECT_EQ(calm->target, 0);
}

TEST_F(SoldierTest, RingScanOrder) {
    struct Case {
        int soldierCol, soldierRow, mapWidth;
        std::vector<std::pair<int, int>> enemies;  // cells, in placement order
        int found;                                  // index of the enemy found, -1 none
    };
    const Case cases[] = {
        // upper left (top side) before the right side
        {30, 30, 100, {{32, 30}, {28, 28}}, 1},
        // each corner of ring 2 by its own side: upper right by the right
        // side comes after the top side's cells, before the bottom side's
        {30, 30, 100, {{32, 32}, {32, 28}}, 1},
        {30, 30, 100, {{28, 32}, {32, 32}}, 1},
        // column 44 of a 45-column map is outside ring 6's top side
        {40, 30, 45, {{44, 24}}, -1},
        {40, 30, 45, {{43, 24}}, 0},
        // beyond eight rings nothing is found
        {30, 30, 100, {{39, 30}}, -1},
        // near the grid's corner the rings' off-grid sides are skipped
        {1, 1, 100, {{0, 0}}, -1},
        {1, 1, 100, {{3, 3}}, 0},
    };
    for (const Case& c : cases) {
        g_mapWidth = c.mapWidth;
        g_mapHeight = 80;
        Soldier* soldier = Spawn<Soldier>(local, kSoldierType, Px(c.soldierCol), Px(c.soldierRow));
        std::vector<uint16_t> ids;
        for (auto [col, row] : c.enemies) ids.push_back(Spawn(nature, kWalkerType, Px(col), Px(row))->id);
        soldier->aggressive = 1;
        soldier->nextScan = g_now - 2000;
        soldier->ScanForEnemies();
        EXPECT_EQ(soldier->target, c.found < 0 ? 0 : ids[c.found]) << c.soldierCol << "," << c.soldierRow;
        ClearObjects();
    }
}

// A ladder ignores every message, the die message too, so an attack on it
// never ends: the scan passes over ladders and finds the enemies beyond
// them. Buildings, which do fall, stay targets.
TEST_F(SoldierTest, ScanPassesOverLadders) {
    struct Case {
        bool ladder, building, unit;  // a ladder in ring 1, a building in ring 2, a unit in ring 3
        char found;                    // 'l', 'b', 'u' or 0
    };
    for (const Case& c : {Case{true, false, false, 0}, Case{true, false, true, 'u'}, Case{true, true, true, 'b'},
                          Case{false, false, true, 'u'}}) {
        Soldier* soldier = Spawn<Soldier>(local, kSoldierType, Px(30), Px(30));
        const uint16_t ladder = c.ladder ? Raise<Ladder>(nature, kLadderType, 31, 30)->id : 0;
        const uint16_t building = c.building ? Raise(nature, kDepositType, 32, 27)->id : 0;
        const uint16_t unit = c.unit ? Spawn(nature, kWalkerType, Px(33), Px(30))->id : 0;
        soldier->aggressive = 1;
        soldier->nextScan = g_now - 2000;
        soldier->ScanForEnemies();
        const uint16_t expected = c.found == 'u' ? unit : c.found == 'b' ? building : c.found == 'l' ? ladder : 0;
        EXPECT_EQ(soldier->target, expected) << c.ladder << c.building << c.unit;
        ClearObjects();
    }
}

// Two aggressive archers beside an enemy ladder with an enemy unit three
// cells away: they take the unit, not the ladder they could never bring
// down.
TEST_F(SoldierTest, AggressiveArchersBesideALadderTakeTheEnemyBeyondIt) {
    Raise<Ladder>(nature, kLadderType, 31, 30);
    Soldier* archers[2] = {Spawn<Soldier>(local, kArcherType, Px(30), Px(29)), Spawn<Soldier>(local, kArcherType, Px(30), Px(31))};
    Unit* enemy = Spawn(nature, kWalkerType, Px(33), Px(30));
    for (Soldier* archer : archers) {
        archer->aggressive = 1;
        archer->nextScan = g_now - 2000;
    }
    bool hit = false;
    for (int i = 0; i < 400 && !hit; ++i) {
        Frame();
        hit = !g_objects[enemy->id] || enemy->Pos().hitPoints() < g_objectTypes[kWalkerType].armor;
    }
    EXPECT_TRUE(hit);
    for (Soldier* archer : archers) EXPECT_EQ(archer->target, enemy->id);
}

TEST_F(SoldierTest, AttackedSoldierStrikesBackOrStepsAway) {
    Soldier* fighter = Spawn<Soldier>(local, kSoldierType, Px(10), Px(10));
    Soldier* archer = Spawn<Soldier>(local, kArcherType, Px(30), Px(30));
    Unit* enemy = Spawn(nature, kWalkerType, Px(12), Px(10));
    fighter->OnAttacked(enemy->id);
    EXPECT_EQ(fighter->target, enemy->id);
    EXPECT_EQ(fighter->resumeState, ACTION_APPROACH);
    archer->OnAttacked(enemy->id);
    EXPECT_EQ(archer->state, ACTION_WALK);
    EXPECT_LE(std::abs(static_cast<int>(archer->destX) - Px(30)), 150);
    // Striking, it does not turn.
    fighter->state = ACTION_STRIKE;
    fighter->target = 0;
    fighter->OnAttacked(enemy->id);
    EXPECT_EQ(fighter->target, 0);
}

TEST_F(SoldierTest, FlankPosesFollowMirrorAndView) {
    Soldier* soldier = Spawn<Soldier>(local, kSoldierType, Px(10), Px(10));
    struct Case {
        uint8_t pose;
        bool mirrored, turned;
        uint8_t animation;
    };
    for (const Case& c : {Case{4, false, false, 9}, Case{4, false, true, 10}, Case{4, true, false, 10},
                          Case{4, true, true, 9}, Case{5, false, false, 10}, Case{5, false, true, 9},
                          Case{5, true, false, 9}, Case{5, true, true, 10}}) {
        soldier->pose = c.pose;
        soldier->Pos().setMirrored(c.mirrored);
        g_rotatedView = c.turned;
        soldier->state = ACTION_HOLD;
        soldier->Update();
        EXPECT_EQ(soldier->animation, c.animation) << int(c.pose) << c.mirrored << c.turned;
    }
}

TEST_F(SoldierTest, DeployableSoldierPacksBeforeWalkingToTheFirstPoint) {
    DeployableSoldier* soldier = Spawn<DeployableSoldier>(local, kDeployType, Px(10), Px(10));
    for (int i = 0; i < 20; ++i) Tick();
    EXPECT_EQ(soldier->state, ACTION_DEPLOYED);
    EXPECT_EQ(soldier->animation, ANIM_IDLE);
    Order(soldier, MSG_MOVE, Px(20), Px(12));
    EXPECT_EQ(soldier->state, ACTION_PACK);
    EXPECT_EQ(soldier->animation, 10);
    map_destination_x = static_cast<uint16_t>(Px(40));
    for (int i = 0; i < 20 && soldier->state == ACTION_PACK; ++i) Tick();
    EXPECT_EQ(soldier->state, ACTION_WALK);
    EXPECT_EQ(soldier->destX, Px(20));
    EXPECT_EQ(soldier->destY, Px(12));
}

// A deployable soldier whose target is gone ends its attack and deploys
// again, rather than asking to stop on every tick.
TEST_F(SoldierTest, DeployableSoldierEndsAnAttackOnATargetThatIsGone) {
    DeployableSoldier* soldier = Spawn<DeployableSoldier>(local, kDeployType, Px(10), Px(10));
    Unit* victim = Spawn(nature, kWalkerType, Px(14), Px(10));
    soldier->target = victim->id;
    soldier->state = ACTION_RANGED_ATTACK;
    victim->dead = 1;
    Tick();
    EXPECT_NE(soldier->state, ACTION_RANGED_ATTACK);
    EXPECT_EQ(soldier->target, 0);
    for (int i = 0; i < 20; ++i) Tick();
    EXPECT_EQ(soldier->state, ACTION_DEPLOYED);
}

// A dying deployable soldier takes no more orders: neither a move nor a
// stop brings it back, and it reaches the delete queue.
TEST_F(SoldierTest, DyingDeployableSoldierIgnoresMoveAndStop) {
    DeployableSoldier* soldier = Spawn<DeployableSoldier>(local, kDeployType, Px(10), Px(10));
    const uint16_t id = soldier->id;
    soldier->HandleMessage(MSG_DIE, 0);
    ASSERT_EQ(soldier->state, ACTION_DIE);
    Order(soldier, MSG_MOVE, Px(20), Px(12));
    soldier->HandleMessage(MSG_STOP, 0);
    EXPECT_EQ(soldier->state, ACTION_DIE);
    for (int i = 0; i < 400 && g_objects[id]; ++i) Frame(100);
    EXPECT_EQ(g_objects[id], nullptr);
}

TEST_F(SoldierTest, FastGaitSoldierDiesFastThenSlowly) {
    FastGaitSoldier* soldier = Spawn<FastGaitSoldier>(local, kSoldierType, Px(10), Px(10));
    const uint16_t id = soldier->id;
    soldier->HandleMessage(MSG_DIE, 0);
    soldier->animTime = g_now;
    // 10 frames: 0..5 at 50 ms, 6..9 at 1500 ms, then the push.
    for (int i = 0; i < 6; ++i) Tick(50);
    EXPECT_EQ(soldier->frameIndex, 6u);
    Tick(1499);
    EXPECT_EQ(soldier->frameIndex, 6u);
    Tick(1);
    EXPECT_EQ(soldier->frameIndex, 7u);
    for (int i = 0; i < 4; ++i) Frame(1500);
    EXPECT_EQ(g_objects[id], nullptr);
}

}  // namespace
}  // namespace qvr
