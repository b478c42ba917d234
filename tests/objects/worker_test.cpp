/*
 * Drives a worker through chopping, building, repairing and choosing a cell to stand on, in a
 * battle world set up by the BattleTest fixture. Tests give an order, or write the worker's state
 * and work cell directly, then advance the game with Frame or Tick and check the worker, the map
 * cells and the stock. The sounded fixture also points the global sound tables at its own members
 * and replaces the host's play hook, so plays can be counted. The stand-cell tests read their
 * result from the shared order point rather than from the worker.
 */
#include <gtest/gtest.h>

#include <vector>

#include "battle_fixture.h"

namespace qvr {
namespace {

using WorkerTest = BattleTest;

// Sound variants of one slot each: `work2` plays sound 1, `ready` sound 2.
class SoundedWorkerTest : public WorkerTest {
protected:
    // The variant structs' own addresses, recast, stand in the sound table, so a recorded pointer
    // tells which variants were played and no sound data is needed. The pointers are only
    // compared, not dereferenced, here.
    void SetUp() override {
        WorkerTest::SetUp();
        work2 = {{1}, 1};
        ready = {{2}, 1};
        g_soundSets[0] = SoundSet{};
        g_soundSets[0].slots[SOUND_WORK2] = &work2;
        g_soundSets[0].slots[SOUND_READY] = &ready;
        g_sounds[1] = reinterpret_cast<Sound*>(&work2);
        g_sounds[2] = reinterpret_cast<Sound*>(&ready);
        g_objectTypes[kWorkerType].sounds = 0;
        // The list is static and outlives each fixture object, so plays left by an earlier test
        // would be counted without this.
        played.clear();
        // The lambda captures nothing; it can reach the list only because that member is static.
        g_worldHost.playSoundAt = [](Sound* sound, int32_t, int32_t, int32_t) {
            played.push_back(sound);
            return 0;
        };
    }
    // The global tables point into this fixture object, so they are emptied before it is
    // destroyed.
    void TearDown() override {
        g_soundSets[0] = SoundSet{};
        g_sounds[1] = g_sounds[2] = nullptr;
        WorkerTest::TearDown();
    }
    int Played(const SoundVariants& which) const {
        int n = 0;
        for (Sound* s : played) n += s == reinterpret_cast<const Sound*>(&which);
        return n;
    }
    SoundVariants work2{}, ready{};
    static inline std::vector<Sound*> played;
};

TEST_F(WorkerTest, ChopsATreeInTwoTripsAndLeavesTheCellFree) {
    Raise(local, kDepositType, 24, 24);
    ASSERT_TRUE(PlaceTree(1, 20, 24));
    Worker* worker = Spawn<Worker>(local, kWorkerType, Px(20), Px(20));
    Order(worker, MSG_CHOP, Px(24), Px(20));
    // The load of each trip: the most carried before it is unloaded.
    std::vector<int> loads;
    int peak = 0;
    // The frame cap makes a worker that gets stuck fail the test instead of hanging it.
    for (int i = 0; i < 20000 && (worker->repeatOrder != 0 || worker->state != ACTION_IDLE); ++i) {
        Frame();
        if (worker->carried1 > peak) peak = worker->carried1;
        // A load that falls back to zero after a nonzero peak marks one unloading. Resetting the
        // peak keeps the trips apart.
        if (worker->carried1 == 0 && peak != 0) {
            loads.push_back(peak);
            peak = 0;
        }
    }
    // The two loads, 5 + 2, make the 7 at the end of the expected stock.
    EXPECT_EQ(loads, (std::vector<int>{5, 2}));
    EXPECT_EQ(local.stock1, 50007u);
    // The map is indexed row first, so [20][24] is column 24, row 20, the cell the chop order
    // named.
    EXPECT_EQ(map[20][24].feature(), 0u);
    EXPECT_EQ(map[20][24].layer(), LAYER_GROUND);
    EXPECT_TRUE(worker->Pos().onMap());
}

// The chop state is written directly, without an order, so it is the chopping itself that must
// leave the feature alone. The bounds checked below make 130 to 199 the choppable range; 129 and
// 200 lie just outside it.
TEST_F(WorkerTest, OnlyTreesAndGadgetsAreChopped) {
    Worker* worker = Spawn<Worker>(local, kWorkerType, Px(20), Px(20));
    for (uint32_t feature : {129u, 200u, 5u}) {
        map[20][21].setFeature(feature);
        map[20][21].setFeatureHitPoints(63);
        worker->workX = 21;
        worker->workY = 20;
        worker->state = ACTION_CHOP;
        worker->animation = 12;
        worker->frameIndex = 5;
        worker->carried1 = 0;
        Tick(100);
        EXPECT_EQ(worker->carried1, 0) << feature;
        EXPECT_EQ(map[20][21].feature(), feature);
        EXPECT_EQ(map[20][21].featureHitPoints(), 63u);
    }
    EXPECT_FALSE(IsChoppableFeature(129));
    EXPECT_TRUE(IsChoppableFeature(130));
    EXPECT_TRUE(IsChoppableFeature(199));
    EXPECT_FALSE(IsChoppableFeature(200));
}

TEST_F(SoundedWorkerTest, ConstructionAddsDamagePerCycleAndEndsReady) {
    Worker* worker = Spawn<Worker>(local, kWorkerType, Px(20), Px(20));
    Order(worker, MSG_BUILD, Px(25), Px(20), kDepositType);
    // Holds each new hit point value once, in order, so a skipped or repeated step shows up in the
    // comparison.
    std::vector<uint32_t> hitPoints;
    Building* building = nullptr;
    for (int i = 0; i < 4000 && !(building && building->buildState == 2); ++i) {
        Frame();
        // The target is an object id that indexes the global table. The building is kept from its
        // first sighting because the target is back to 0 once the work is done.
        if (!building && worker->target) building = static_cast<Building*>(g_objects[worker->target]);
        if (building && (hitPoints.empty() || hitPoints.back() != building->Pos().hitPoints())) {
            hitPoints.push_back(building->Pos().hitPoints());
        }
    }
    ASSERT_NE(building, nullptr);
    std::vector<uint32_t> expected;
    // Builds 0, 10, ... 100: eleven values, hence ten steps of damage, which is why at least ten
    // work sounds are expected below.
    for (uint32_t hp = 0; hp <= 100; hp += 10) expected.push_back(hp);
    EXPECT_EQ(hitPoints, expected);
    EXPECT_EQ(building->Pos().frame(), 2u);
    EXPECT_EQ(worker->state, ACTION_CHEER);  // its type has "JOY"
    EXPECT_EQ(worker->target, 0);
    EXPECT_EQ(Played(ready), 1);
    EXPECT_GE(Played(work2), 10);
    EXPECT_FALSE(IsFootprintFree(25, 20, 2, 2, nullptr));
}

// The repair check looks through the whole chain: a shadow id without an
// object first in the cell does not hide the building.
TEST_F(WorkerTest, RepairFindsTheBuildingBehindAShadow) {
    Building* building = Raise(local, kDepositType, 30, 20);
    building->Pos().setHitPoints(40);
    const uint16_t shadow = nature.ReserveSlot(kRockType, 31, 21, 0, 0, 0);
    // Guards the premise: unless the shadow's id comes first in the cell, the test would pass
    // without looking down the chain.
    ASSERT_EQ(map[21][31].id_unit_1(), shadow);
    Worker* worker = Spawn<Worker>(local, kWorkerType, Px(27), Px(21));
    worker->workX = 31;
    worker->workY = 21;
    worker->state = ACTION_CHECK_REPAIR;
    worker->animation = 5;
    Tick();
    EXPECT_EQ(worker->state, ACTION_BUILD);
    EXPECT_EQ(worker->target, building->id);
    // The target is cleared when the repair ends, so the loop runs until then or until the cap;
    // the hit points must have risen from 40 to 100.
    for (int i = 0; i < 2000 && worker->target; ++i) Frame();
    EXPECT_EQ(building->Pos().hitPoints(), 100u);
}

// A worker whose site is destroyed while it builds goes idle.
TEST_F(WorkerTest, BuilderOfADestroyedSiteGoesIdle) {
    Building* building = Raise(local, kDepositType, 30, 20, 1);
    Worker* worker = Spawn<Worker>(local, kWorkerType, Px(28), Px(21));
    worker->target = building->id;
    worker->waitTime = g_now;
    worker->state = ACTION_BUILD;
    worker->animation = 5;
    // The site dies between frames, while the worker still holds its id as target.
    building->HandleMessage(MSG_DIE, 0);
    Frame();
    Frame();
    EXPECT_EQ(worker->state, ACTION_IDLE);
    EXPECT_EQ(worker->target, 0);
}

// Enclosed by blocked cells, the stand-cell walk gives up and leaves the
// order point on the work cell; at the map's corner it stays on the map.
TEST_F(WorkerTest, StandCellWalkIsBounded) {
    Worker* worker = Spawn<Worker>(local, kWorkerType, Px(40), Px(40));
    for (int r = 0; r < kMapRows; ++r) {
        for (int c = 0; c < kMapColumns; ++c) map[r][c].setLayer(LAYER_BLOCKED);
    }
    worker->workX = 50;
    worker->workY = 40;
    worker->FindStandCell();
    EXPECT_EQ(OrderCellX(), 50u);
    EXPECT_EQ(OrderCellY(), 40u);
    for (int r = 0; r < kMapRows; ++r) {
        // Only the 3 by 3 corner is blocked now. A free result therefore has a row or column of 3
        // or more.
        for (int c = 0; c < kMapColumns; ++c) map[r][c].setLayer(r < 3 && c < 3 ? LAYER_BLOCKED : LAYER_GROUND);
    }
    worker->workX = 0;
    worker->workY = 0;
    worker->FindStandCell();
    EXPECT_GE(OrderCellX(), 1u);
    EXPECT_GE(OrderCellY(), 1u);
    EXPECT_NE(map[OrderCellY()][OrderCellX()].layer(), LAYER_BLOCKED);
}

TEST_F(WorkerTest, StandSubTileFacesTheWork) {
    struct Case {
        int col, row, standCol, standRow;
        uint32_t x, y;
    };
    // The work lies up and left of the stand cell, then to its right, then on the same cell. The
    // low five bits give the place within the cell, for instance 31, 15 for the right edge at mid
    // height.
    for (const Case& c : {Case{10, 10, 11, 11, 0, 0}, Case{12, 10, 11, 10, 31, 15}, Case{10, 10, 10, 10, 15, 7}}) {
        // The result goes to these globals, so each case starts from the same values. In the last
        // case the expected y of 7 equals this starting value, while x must move from 0 to 15.
        map_destination_x = 0;
        map_destination_y = 7;
        Worker::SetStandSubTile(c.col, c.row, c.standCol, c.standRow);
        EXPECT_EQ(map_destination_x & 31u, c.x);
        EXPECT_EQ(map_destination_y & 31u, c.y);
    }
}

}  // namespace
}  // namespace qvr
