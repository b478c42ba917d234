/*
 * Runs the two carriers, ladder and tower, through the headless world tick by tick. A unit is put
 * directly into its climb or board action; once the carrier accepts it, the carrier decides its
 * position until it is set down idle, on the wall top for a ladder or on the ground for a dying
 * tower. Several checks compare a unit's position with the cell chains, because both have to
 * change together whenever a carrier moves, drops or loses a unit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "battle_fixture.h"

namespace qvr {
namespace {

// An enemy that only counts the attacks it is told of, and stands.
class CountingUnit : public Unit {
public:
    // Replaces the unit's own reaction instead of calling it, so the count is the only effect of
    // being attacked.
    void OnAttacked(uint16_t) override { ++attacks; }
    int attacks = 0;
};

// Raises one finished ladder at cell (20, 20) with wall top along row 19. Climbers get off at (21,
// 19), up and to the right of the ladder's cell.
class LadderTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // The wall top above the ladder's cell and its diagonal neighbour.
        for (int c = 18; c <= 23; ++c) map[19][c].setLayer(LAYER_WALL_TOP);
        ladder = Raise<Ladder>(local, kLadderType, 20, 20);
    }
    // Sets the climb action and the ladder's cell directly, without an order or a walk. The ladder
    // takes the unit during a later tick, and only if there is room at the bottom.
    Unit* Climber(int col) {
        Unit* unit = Spawn(local, kClimberType, Px(col), Px(22));
        unit->workX = 20;
        unit->workY = 20;
        unit->state = ACTION_CLIMB;
        return unit;
    }
    Ladder* ladder = nullptr;
};

TEST_F(LadderTest, ThreeClimbersKeepTheirGapAndReachTheWallTop) {
    std::vector<Unit*> climbers = {Climber(19), Climber(20), Climber(21)};
    std::vector<int32_t> joinedAt;  // the height of the climber above when each one joined
    uint8_t count = 0;
    // At most 400 ticks of 25 ms, or 10 seconds. The loop stops when the last spawned unit is idle
    // on the wall top, and the checks on all three then need the other two to be up already.
    for (int i = 0; i < 400 && !(climbers[2]->state == ACTION_IDLE && climbers[2]->layer == LAYER_WALL_TOP); ++i) {
        Tick(25);
        // A rise in the count since the previous tick means somebody joined. The newcomer takes
        // index 0 at the bottom, so the climber above it is at index 1.
        if (ladder->climberCount > count) {
            joinedAt.push_back(ladder->climberCount > 1 ? ladder->climbers[1].climbHeight : -1);
        }
        count = ladder->climberCount;
        for (uint32_t j = 0; j + 1 < ladder->climberCount; ++j) {
            // Indexes run from the lowest climber to the highest. The gap is 35 with a slack of 4:
            // with the lower one at height 10, the upper one must be at 41 or more.
            EXPECT_LE(ladder->climbers[j].climbHeight + 35, ladder->climbers[j + 1].climbHeight + 4);
        }
    }
    ASSERT_EQ(joinedAt.size(), 3u);
    EXPECT_EQ(joinedAt[0], -1);  // the first goes at once
    EXPECT_GE(joinedAt[1], 35);
    EXPECT_GE(joinedAt[2], 35);
    for (Unit* unit : climbers) {
        EXPECT_EQ(unit->state, ACTION_IDLE);
        EXPECT_EQ(unit->layer, LAYER_WALL_TOP);
        EXPECT_EQ(unit->Pos().cellX(), 21u);
        EXPECT_EQ(unit->Pos().cellY(), 19u);
        EXPECT_TRUE(CellContainsObject(21, 19, unit->id));
        EXPECT_FALSE(CellContainsObject(20, 20, unit->id));
    }
    EXPECT_EQ(ladder->climberCount, 0);
}

TEST_F(LadderTest, ClimbTakes33StepsOf100Ms) {
    Unit* unit = Climber(20);
    Tick(25);
    ASSERT_EQ(unit->state, ACTION_CARRIED);
    // Restarts the ladder's timer after the boarding tick, so that the count covers whole 100 ms
    // ticks only.
    ladder->animTime = g_now;
    int steps = 0;
    while (unit->state == ACTION_CARRIED && steps < 100) {
        Tick(100);
        ++steps;
    }
    EXPECT_EQ(steps, 33);
}

TEST_F(LadderTest, EnemyOnTheExitHoldsTheTopClimberAndIsToldOnce) {
    CountingUnit* enemy = Spawn<CountingUnit>(nature, kWalkerType, Px(21), Px(19));
    Unit* unit = Climber(20);
    // 100 ticks are three times the 33 a free climb takes, so the climber has long been waiting at
    // height 92, and a notice repeated while it waits would show in the attack count.
    for (int i = 0; i < 100; ++i) Tick(100);
    ASSERT_EQ(ladder->climberCount, 1);
    const int32_t height = ladder->climbers[0].climbHeight;  // packed: copied before comparing
    const uint16_t enemyId = ladder->climbers[0].enemyId;
    EXPECT_EQ(height, 92);
    EXPECT_EQ(enemy->attacks, 1);
    EXPECT_EQ(enemyId, enemy->id);
    EXPECT_EQ(unit->state, ACTION_CARRIED);
    // The enemy leaves: the climber goes on.
    CellRemoveObject(21, 19, enemy->id);
    // The position changes between the removal from the old chain and the insertion into the new
    // one. The removal names the old cell itself, and afterwards chain and position agree again.
    enemy->Pos().setCell(30, 30, 15, 15);
    CellInsertObject(30, 30, enemy->id);
    for (int i = 0; i < 20; ++i) Tick(100);
    EXPECT_EQ(unit->state, ACTION_IDLE);
    EXPECT_EQ(unit->layer, LAYER_WALL_TOP);
}

// A climber that dies on the ladder drops off it, back in the ladder
// cell's chain, and its removal leaves no id behind in any chain.
TEST_F(LadderTest, DyingClimberLeavesTheLadderAndEveryChain) {
    Unit* unit = Climber(20);
    const uint16_t id = unit->id;
    // Five steps of 33 leave the climber well below the exit when it dies.
    for (int i = 0; i < 5; ++i) Tick(100);
    ASSERT_EQ(unit->state, ACTION_CARRIED);
    unit->HandleMessage(MSG_DIE, 0);
    Tick(25);
    EXPECT_EQ(ladder->climberCount, 0);
    EXPECT_EQ(unit->Pos().cellX(), 20u);
    // Watches the id instead of the pointer, which dangles once the drain has deleted the unit.
    for (int i = 0; i < 100 && g_objects[id]; ++i) Frame(1000);
    ASSERT_EQ(g_objects[id], nullptr);
    EXPECT_FALSE(CellContainsObject(20, 20, id));
    // A new climber takes the ladder at once.
    Unit* next = Climber(20);
    Tick(25);
    EXPECT_EQ(next->state, ACTION_CARRIED);
}

TEST_F(LadderTest, LadderFramesAndItIgnoresDeath) {
    Ladder* site = Raise<Ladder>(local, kLadderType, 40, 40, 1);
    // While under construction, 60 of 100 hit points still show frame 0 and 61 show frame 1;
    // reaching 100 finishes the ladder on frame 2.
    site->AddHitPoints(60);
    EXPECT_EQ(site->Pos().frame(), 0u);
    site->AddHitPoints(1);
    EXPECT_EQ(site->Pos().frame(), 1u);
    EXPECT_FALSE(site->AddClimber(Spawn(local, kClimberType, Px(40), Px(41))->id));
    site->AddHitPoints(39);
    EXPECT_EQ(site->buildState, 2u);
    EXPECT_EQ(site->Pos().frame(), 2u);
    // A finished ladder has other limits: 76 gives frame 2, 36 gives frame 1 and 35 gives frame 0.
    // Setting hit points leaves the frame alone, so adding 0 makes the ladder choose it again.
    for (auto [hp, frame] : {std::pair{76u, 2u}, std::pair{36u, 1u}, std::pair{35u, 0u}}) {
        site->Pos().setHitPoints(hp);
        site->AddHitPoints(0);
        EXPECT_EQ(site->Pos().frame(), frame) << hp;
    }
    site->HandleMessage(MSG_DIE, 0);
    DrainDeleteQueue();
    EXPECT_EQ(g_objects[site->id], site);
}

class TowerTest : public BattleTest {};

TEST_F(TowerTest, PassengersRideBesideAndTheTrailLeavesDust) {
    Tower* tower = Spawn<Tower>(local, kTowerType, Px(30), Px(30));
    Unit* left = Spawn(local, kWalkerType, Px(29), Px(31));
    Unit* right = Spawn(local, kWalkerType, Px(31), Px(31));
    Unit* third = Spawn(local, kWalkerType, Px(30), Px(32));
    // All three ask in the same tick. The first two spawned get the two sides, and the third finds
    // both taken.
    for (Unit* unit : {left, right, third}) {
        unit->target = tower->id;
        unit->state = ACTION_BOARD_TOWER;
    }
    Tick();
    EXPECT_EQ(tower->passenger1, left);
    EXPECT_EQ(tower->passenger2, right);
    EXPECT_EQ(third->state, ACTION_IDLE);  // refused, it does not hang carried
    // The offsets checked below, 60 pixels sideways and 7 down, belong to this facing, so row and
    // mirroring are fixed first.
    tower->directionRow = 0;
    tower->Pos().setMirrored(false);
    tower->PlacePassenger(left, -60);
    tower->PlacePassenger(right, 60);
    EXPECT_EQ(left->Pos().x(), tower->Pos().x() - 60);
    EXPECT_EQ(left->Pos().y(), tower->Pos().y() + 7);
    EXPECT_EQ(right->Pos().x(), tower->Pos().x() + 60);
    EXPECT_TRUE(CellContainsObject(left->Pos().cellX(), left->Pos().cellY(), left->id));
    // Walking right: a puff whenever it moved more than 16 pixels.
    tower->trailX = static_cast<int32_t>(tower->Pos().x());
    // The trail point starts at the tower itself, so the first puff is measured from here. It
    // moves only when a puff is made, which is how the loop counts them.
    tower->trailY = static_cast<int32_t>(tower->Pos().y());
    Order(tower, MSG_MOVE, Px(60), Px(30));
    int puffs = 0;
    uint32_t lastTrail = tower->Pos().x();
    for (int i = 0; i < 300 && tower->state == ACTION_WALK; ++i) {
        Tick();
        if (static_cast<uint32_t>(tower->trailX) != lastTrail) {
            ++puffs;
            EXPECT_GT(static_cast<uint32_t>(tower->trailX) - lastTrail, 16u);
            EXPECT_LE(static_cast<uint32_t>(tower->trailX) - lastTrail, 18u);
            lastTrail = static_cast<uint32_t>(tower->trailX);
        }
    }
    // 25 puffs at least 17 pixels apart cover 425 of the 960 pixels to the goal, a loose lower
    // bound.
    EXPECT_GE(puffs, 25);
    int dust = 0;
    for (uint32_t id = local.firstId; id < local.endId; ++id) {
        dust += g_objects[id] && g_objectFlags[id].typeId() == kDustType && g_objectFlags[id].groundOnly();
    }
    EXPECT_GT(dust, 0);
}

TEST_F(TowerTest, DyingTowerSetsDownItsPassengersAndADeadPassengerFreesItsSide) {
    Tower* tower = Spawn<Tower>(local, kTowerType, Px(30), Px(30));
    Unit* a = Spawn(local, kWalkerType, Px(29), Px(31));
    Unit* b = Spawn(local, kWalkerType, Px(31), Px(31));
    for (Unit* unit : {a, b}) {
        unit->target = tower->id;
        unit->state = ACTION_BOARD_TOWER;
    }
    Tick();
    ASSERT_EQ(tower->passenger2, b);
    // The tower drops a dead passenger on its next tick, whereas its own death below empties the
    // seats while the message is handled, with no tick between.
    b->HandleMessage(MSG_DIE, 0);
    Tick();
    EXPECT_EQ(tower->passenger2, nullptr);
    tower->HandleMessage(MSG_DIE, 0);
    EXPECT_EQ(tower->passenger1, nullptr);
    EXPECT_EQ(a->state, ACTION_IDLE);
    // Accepting a move order shows that the unit is really released and not just marked idle.
    Order(a, MSG_MOVE, Px(40), Px(31));
    EXPECT_EQ(a->state, ACTION_WALK);
}

}  // namespace
}  // namespace qvr
