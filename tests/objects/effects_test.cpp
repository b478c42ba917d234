/*
 * Throws projectiles and plays effects in the headless world, checking flight, impact and
 * clean-up. A throw fixes its step count and vertical speed at the start; each update then moves
 * the rock and its shadow by one step until it lands, deals its damage through the chain of the
 * landing cell, may leave an impact effect and queues itself for deletion. Objects vanish only
 * when the delete queue is drained, so the tests read a landed rock before the drain and use saved
 * ids after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle_fixture.h"

namespace qvr {
namespace {

using EffectsTest = BattleTest;

TEST_F(EffectsTest, BallisticFlightLandsOnItsLastStep) {
    const int x0 = Px(10), y0 = Px(10);
    Projectile* rock = ThrowProjectile(kRockType, x0, y0, 40, 0, x0 + 80, y0);
    ASSERT_NE(rock, nullptr);
    // 80 pixels at speed 8 make 10 steps. The height after step n is 40 + n * vz - 0.5 * n * n,
    // and reaching 0 at n = 10 needs vz = (50 - 40) / 10 = 1. Step 5 gives 32.5, stored as 32.
    EXPECT_EQ(rock->steps, 10u);
    EXPECT_DOUBLE_EQ(rock->vz, 1.0);
    EXPECT_DOUBLE_EQ(rock->gravity, 0.5);
    ASSERT_NE(rock->shadowId, 0);
    const uint16_t shadow = rock->shadowId;
    std::vector<uint32_t> heights;
    for (int step = 1; step <= 10; ++step) {
        Tick(25);
        heights.push_back(rock->height);
        EXPECT_EQ(g_objectPos[shadow].x(), rock->Pos().x()) << step;
        // A flying object keeps its height in the hit point field of its position record.
        EXPECT_EQ(rock->Pos().hitPoints(), rock->height);
    }
    EXPECT_EQ(heights[0], 40u);
    EXPECT_EQ(heights[4], 32u);
    EXPECT_EQ(heights[9], 0u);
    EXPECT_EQ(rock->Pos().x(), static_cast<uint32_t>(x0 + 80));
    EXPECT_TRUE(rock->landed);
    // Landing takes the shadow off the map and out of its chain at once, before the queue is
    // drained.
    EXPECT_FALSE(g_objectPos[shadow].onMap());
    EXPECT_FALSE(CellContainsObject(13, 10, shadow));
    const uint16_t id = rock->id;
    DrainDeleteQueue();
    EXPECT_EQ(g_objects[id], nullptr);
    // Its impact effect stands where it landed.
    bool impact = false;
    // 80 pixels are two and a half cells, so a flight from column 10 ends in column 13.
    for (uint32_t other = map[10][13].id_unit_1(); other; other = g_cellNext[other]) {
        impact = impact || g_objectFlags[other].typeId() == kImpactType;
    }
    EXPECT_TRUE(impact);
}

TEST_F(EffectsTest, FlightRowsOfANineRowProjectile) {
    ObjectType& rock = g_objectTypes[kRockType];
    rock.directions = 9;
    // The fixture's block list owns the rows and the type only borrows the pointer, so the block
    // has to stay in the list while the type is used.
    types.blocks.emplace_back(new AnimRow[9]());
    for (int r = 0; r < 9; ++r) types.blocks.back()[r].count = 3;
    rock.animation[0] = types.blocks.back().get();
    struct Case {
        int dx, dy;
        uint8_t row;
        bool mirrored;
    };
    // Nine rows cover the half circle from straight up (0) through level (4) to straight down (8),
    // 22.5 degrees apart. Flights to the right and vertical ones are mirrored. The offset (-60,
    // 80) is about 143 degrees from up, and 143 / 22.5 = 6.4 gives row 6.
    for (const Case& c : {Case{80, 0, 4, true}, Case{0, 80, 8, true}, Case{0, -80, 0, true}, Case{-80, 0, 4, false},
                          Case{-60, 80, 6, false}}) {
        Projectile* p = ThrowProjectile(kRockType, Px(30), Px(30), 40, 0, Px(30) + c.dx, Px(30) + c.dy);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->flightRow, c.row) << c.dx << "," << c.dy;
        EXPECT_EQ(p->Pos().mirrored(), c.mirrored) << c.dx << "," << c.dy;
        EXPECT_EQ(p->flightKind, 2u);
    }
    // Steps 1-3 frame 0, 4-6 frame 1, 7-9 frame 2.
    Projectile* p = ThrowProjectile(kRockType, Px(60), Px(30), 40, 0, Px(60) + 72, Px(30));
    ASSERT_EQ(p->steps, 9u);
    std::vector<int> frames;
    for (int i = 0; i < 9; ++i) {
        // Setting the timer back makes each direct update due for one step while the clock stands
        // still.
        p->animTime = g_now - 20;
        p->Update();
        frames.push_back(p->effectFrame);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2}));
}

// A throw at its own point, or by a type without speed, lands on its first
// step instead of dividing by zero.
TEST_F(EffectsTest, ZeroFlightTimeLandsOnStepOne) {
    for (int32_t speed : {8, 0}) {
        g_objectTypes[kRockType].speed = speed;
        Projectile* p = ThrowProjectile(kRockType, Px(40), Px(40), 40, 0, Px(40) + (speed ? 0 : 50), Px(40));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->steps, 1u);
        // The vertical speed is divided by the flight time, so a flight of zero steps would give
        // infinity or NaN here.
        EXPECT_TRUE(std::isfinite(p->vz));
        Tick(25);
        EXPECT_TRUE(p->landed) << speed;
        EXPECT_LE(p->height, 40);
        DrainDeleteQueue();
    }
}

// Three units in the landing cell with 50, 5 and 30 hit points under a
// rock of damage 10: the first loses 10, the second dies, the third is left.
// A smoke puff and a building whose footprint chain runs through the cell
// stand before them in the chain; neither takes the blow or stops it.
TEST_F(EffectsTest, PointImpactSkipsEffectsAndOtherCellsIds) {
    const int col = 20, row = 20;
    BuildingType(403, AI_BUILDING, 100, 3, 0);
    EffectObject* puff = SpawnEffect(&nature, kSmokeType, 200, col, row, 0, 0, 3);
    ASSERT_NE(puff, nullptr);
    Building* building = Raise(nature, 403, col - 1, row);
    // 5 is less than the rock's damage of 10, so a blow that reached the building would destroy it
    // and the lookup after the drain would find nothing.
    building->Pos().setHitPoints(5);
    Unit* a = Spawn(nature, kWalkerType, col * 32 + 5, row * 32 + 20);
    Unit* b = Spawn(nature, kWalkerType, col * 32 + 5, row * 32 + 25);
    Unit* c = Spawn(nature, kWalkerType, col * 32 + 5, row * 32 + 30);
    a->Pos().setHitPoints(50);
    b->Pos().setHitPoints(5);
    c->Pos().setHitPoints(30);
    std::vector<uint32_t> chain;
    for (uint32_t other = map[row][col].id_unit_1(); other; other = g_cellNext[other]) chain.push_back(other);
    // The blow goes through the chain in order, so the order is checked first. The units' y
    // offsets of 20, 25 and 30 sort them one after another.
    ASSERT_EQ(chain, (std::vector<uint32_t>{puff->id, building->id, a->id, b->id, c->id}));
    Projectile* rock = ThrowProjectile(kRockType, col * 32 + 5 - 80, row * 32 + 25, 40, 0, col * 32 + 5, row * 32 + 25);
    ASSERT_NE(rock, nullptr);
    for (int i = 0; i < 40 && !rock->landed; ++i) Tick(25);
    ASSERT_TRUE(rock->landed);
    EXPECT_EQ(a->Pos().hitPoints(), 40u);
    EXPECT_TRUE(b->dead);
    EXPECT_EQ(c->Pos().hitPoints(), 30u);
    // An effect also keeps its height in the hit point field; damage dealt to the puff would
    // change this 3.
    EXPECT_EQ(puff->Pos().hitPoints(), 3u);
    const uint16_t buildingId = building->id;
    DrainDeleteQueue();
    ASSERT_NE(g_objects[buildingId], nullptr);
    EXPECT_EQ(building->Pos().hitPoints(), 5u);
}

TEST_F(EffectsTest, ThrowAtAnObjectHitsOnlyWhereItStillStands) {
    Unit* near = Spawn(nature, kWalkerType, Px(20), Px(10));
    Unit* away = Spawn(nature, kWalkerType, Px(20), Px(14));
    Projectile* hit = ThrowProjectile(kRockType, Px(10), Px(10), 40, near->id, 0, 0);
    Projectile* miss = ThrowProjectile(kRockType, Px(10), Px(14), 40, away->id, 0, 0);
    // Only the position changes here. The id stays linked in column 20, where the rock lands, so
    // the impact has to compare positions and cannot rely on the chain alone.
    away->Pos().setX(Px(24));
    // Ten cells are 320 pixels, 40 steps at speed 8, so 60 ticks are enough for both rocks.
    for (int i = 0; i < 60 && !(hit->landed && miss->landed); ++i) Tick(25);
    EXPECT_EQ(near->Pos().hitPoints(), 90u);
    EXPECT_EQ(away->Pos().hitPoints(), 100u);
}

TEST_F(EffectsTest, EffectPlaysItsRowOnceAndSmokeRises) {
    EffectObject* effect = SpawnEffect(&nature, kImpactType, 50, 10, 10, 0, 0, 0);
    ASSERT_NE(effect, nullptr);
    effect->animTime = g_now;
    std::vector<uint32_t> frames;
    for (int i = 0; i < 4; ++i) {
        Tick(51);
        frames.push_back(effect->effectFrame);
    }
    // Each 51 ms tick passes the 50 ms frame time once. The fourth tick finds no frame after 3, so
    // the effect stays on it and goes into the delete queue.
    EXPECT_EQ(frames, (std::vector<uint32_t>{1, 2, 3, 3}));
    EXPECT_FALSE(g_deleteQueue.IsEmpty());
    SmokeEffect* smoke = new SmokeEffect();
    smoke->SetType(kSmokeType);
    ASSERT_NE(AddEffect(&nature, smoke, 12, 12, 4, 4, 10), 0);
    for (int i = 0; i < 5; ++i) {
        // The values are unsigned, so a step to the left or downwards would wrap to a huge
        // difference and fail the upper limits below.
        const uint32_t x = smoke->Pos().x(), height = smoke->Pos().hitPoints();
        Tick(51);
        EXPECT_LE(smoke->Pos().x() - x, 1u);
        EXPECT_GE(smoke->Pos().hitPoints() - height, 1u);
        EXPECT_LE(smoke->Pos().hitPoints() - height, 3u);
        // Drifting may carry the smoke into another cell, and its chain link has to follow.
        EXPECT_TRUE(CellContainsObject(smoke->Pos().cellX(), smoke->Pos().cellY(), smoke->id));
    }
}

// Only a type with the impact option ("BUILD") leaves an impact effect,
// whether it lands or runs into raised ground on the way.
TEST_F(EffectsTest, ImpactEffectOnlyForTypesWithTheImpactOption) {
    struct Case {
        uint16_t options;
        bool raisedGround;
        bool impact;
    };
    for (const Case& c : {Case{OPTION_BUILD, false, true}, Case{OPTION_BUILD, true, true}, Case{0, false, false},
                          Case{0, true, false}, Case{OPTION_STAY, true, false}}) {
        ClearObjects();
        // Clearing the objects leaves ground heights alone, so each case sets the column itself,
        // to 3 or back to 0. It stands halfway between the throw in column 10 and the target in
        // column 14.
        for (int r = 8; r <= 12; ++r) map[r][12].setHeight(c.raisedGround ? 3 : 0);
        g_objectTypes[kRockType].options = c.options;
        Projectile* rock = ThrowProjectile(kRockType, Px(10), Px(10), 40, 0, Px(14), Px(10));
        ASSERT_NE(rock, nullptr);
        for (int i = 0; i < 20 && !rock->landed; ++i) Tick(25);
        ASSERT_TRUE(rock->landed);
        EXPECT_EQ(rock->Pos().cellX() == 12u, c.raisedGround) << c.options;
        DrainDeleteQueue();
        bool impact = false;
        // Searches every id, since the landing cell differs between the cases. Id 0 means no
        // object.
        for (uint32_t other = 1; other < kMaxObjects; ++other) {
            impact = impact || (g_objects[other] && g_objectFlags[other].typeId() == kImpactType);
        }
        EXPECT_EQ(impact, c.impact) << "options " << c.options << (c.raisedGround ? " raised ground" : " flat");
    }
    for (int r = 8; r <= 12; ++r) map[r][12].setHeight(0);
}

// No object of type 0 or of a type the script never defined.
TEST_F(EffectsTest, UndefinedEffectTypesMakeNothing) {
    const uint16_t before = g_objectCount;
    EXPECT_EQ(SpawnEffect(&nature, 0, 50, 10, 10, 0, 0, 0), nullptr);
    EXPECT_EQ(SpawnEffect(&nature, 77, 50, 10, 10, 0, 0, 0), nullptr);
    EXPECT_EQ(ThrowProjectile(0, Px(10), Px(10), 40, 0, Px(12), Px(10)), nullptr);
    // The impact option is on, but size_y, which names the impact effect, is 0, and size_x names
    // type 99, which is not defined either. The landing must cope with both.
    g_objectTypes[kRockType].options = OPTION_BUILD | OPTION_STAY;
    g_objectTypes[kRockType].size_y = 0;
    g_objectTypes[kRockType].size_x = 99;
    Projectile* rock = ThrowProjectile(kRockType, Px(10), Px(10), 40, 0, Px(20), Px(10));
    for (int i = 0; i < 60; ++i) Tick(25);
    ASSERT_TRUE(rock->landed);
    DrainDeleteQueue();
    // Back at the starting count: the landed rock is deleted and no effect has been added.
    EXPECT_EQ(g_objectCount, before);
}

}  // namespace
}  // namespace qvr
