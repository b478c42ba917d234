/*
 * Checks how a player hands out object ids and how registering an object fills the shared global
 * tables, the map cells, the fog and the player's stocks; the last tests cover the id queue alone.
 * Registration first takes an id from the player's own range, and that id then indexes g_objects,
 * g_objectPos and g_objectFlags. The tables are global, so the world tests rely on the fixture's
 * reset before they set up types and taken ids by hand.
 */
#include <gtest/gtest.h>

#include "shell/random.h"
#include "world/id_queue.h"
#include "world/player.h"
#include "world_fixture.h"

namespace qvr {
namespace {

using PlayerTest = WorldTest;

// Slot n starts its range at n * 900 + 1, so slot 3 begins at 2701. endId is exclusive: slot 0
// hands out 1 to 898.
TEST_F(PlayerTest, FirstIdsAndStocks) {
    Player local(0);
    OtherPlayer third(3);
    EXPECT_EQ(local.firstId, 1u);
    EXPECT_EQ(local.endId, 899u);
    EXPECT_EQ(local.AllocateId(), 1);
    EXPECT_EQ(third.AllocateId(), 2701);
    EXPECT_EQ(third.AllocateId(), 2702);
    EXPECT_EQ(local.stock1, 50000u);
    EXPECT_EQ(third.stock3, 1000u);
    // The cost is larger than the stock. The stocks are unsigned, so the payment has to stop at 0
    // instead of wrapping to a huge value.
    third.PayCost(6000, 0, 0);
    EXPECT_EQ(third.stock1, 0u);
    EXPECT_EQ(third.stock2, 3000u);
    EXPECT_EQ(third.stock3, 1000u);
}

TEST_F(PlayerTest, AllocationSkipsTakenIdsAndWraps) {
    Player local(0);
    for (int id = 1; id <= 898; ++id) g_objectPos[id].setOnMap(true);
    g_objectPos[500].setOnMap(false);
    // nextId holds the last id given out and the search starts one past it, so 499 makes 500 the
    // first candidate.
    local.nextId = 499;
    EXPECT_EQ(local.AllocateId(), 500);
    // A garrisoned unit: off the map but alive, its id stays taken.
    g_objectPos[500].setOnMap(true);
    g_objectPos[3].setOnMap(false);
    // Id 3 is off the map but has an object, which is enough to keep it taken. Only id 2 is left
    // free.
    g_objects[3] = SomeObject();
    g_objectPos[2].setOnMap(false);
    EXPECT_EQ(local.AllocateId(), 2);  // wrapped from 898 to 1
    g_objectPos[2].setOnMap(true);
    // With the range full the search ends after one round, returns 0 and leaves the cursor on the
    // last id it gave out, 2.
    EXPECT_EQ(local.AllocateId(), 0);
    EXPECT_EQ(local.nextId, 2u);
    // A fresh slot 0 whose range is full ends too (its cursor starts at 0).
    Player fresh(0);
    EXPECT_EQ(fresh.AllocateId(), 0);
}

// Each registering call must get its id before it touches anything else. Type 5 has a price so
// that a payment made too early would show in stock1, and cell (10, 10) would show a stray
// insertion.
TEST_F(PlayerTest, NoFreeIdMeansNoRegistrationAndNoPayment) {
    g_objectTypes[5].price1 = 100;
    OtherPlayer player(1);
    for (uint32_t id = player.firstId; id < player.endId; ++id) g_objectPos[id].setOnMap(true);
    EXPECT_EQ(player.RegisterUnit(SomeObject(), 5, 10, 10, 0, 0, 0), 0);
    EXPECT_EQ(player.RegisterBuilding(SomeObject(), 5, 10, 10, 0, false), 0);
    EXPECT_EQ(player.RegisterEffect(SomeObject(), 5, 10, 10, 0, 0, 0), 0);
    EXPECT_EQ(player.ReserveSlot(5, 10, 10, 0, 0, 0), 0);
    EXPECT_EQ(player.stock1, 5000u);
    EXPECT_EQ(map[10][10].id_unit_1(), 0u);
}

TEST_F(PlayerTest, UnitRegistrationFillsTheTablesAndPays) {
    ObjectType& type = g_objectTypes[7];
    type.armor = 120;
    type.view = 1;
    type.price1 = 10;
    type.price2 = 20;
    type.price3 = 30;
    Player local(0);
    CoverMapWithFog();
    // The seed is fixed so that the test can repeat the draw: the low bit of the first number
    // after seeding decides whether the unit is mirrored. Another draw made earlier in
    // RegisterUnit would break this match.
    Srand(300);
    const uint16_t id = local.RegisterUnit(SomeObject(), 7, 12, 9, 4, 17, 33);
    ASSERT_EQ(id, 1);
    uint32_t state = 300;
    const ObjectPos& p = g_objectPos[id];
    EXPECT_EQ(p.mirrored(), (NextRandom(state) & 1) == 1);
    EXPECT_TRUE(p.onMap());
    // Positions are in pixels with 32 to a cell: 12 * 32 + 4 = 388 across and 9 * 32 + 17 = 305
    // down.
    EXPECT_EQ(p.x(), 12u * 32 + 4);
    EXPECT_EQ(p.y(), 9u * 32 + 17);
    EXPECT_EQ(p.frame(), 33u);
    EXPECT_EQ(p.hitPoints(), 120u);
    EXPECT_EQ(g_objectFlags[id].typeId(), 7u);
    EXPECT_TRUE(g_objectFlags[id].changed());
    EXPECT_FALSE(g_objectFlags[id].effect());
    EXPECT_EQ(g_objects[id], SomeObject());
    // The map is indexed by row first, while RegisterUnit takes the column first.
    EXPECT_EQ(map[9][12].id_unit_1(), id);
    EXPECT_EQ(map[9][12].fog(), 0u);  // the local player's unit reveals
    // A view of 1 also reaches the diagonal neighbour.
    EXPECT_EQ(map[10][13].fog(), 0u);
    EXPECT_EQ(local.stock1, 49990u);
    EXPECT_EQ(local.stock3, 9970u);

    // Another player's unit reveals nothing.
    OtherPlayer other(2);
    const uint16_t foreign = other.RegisterUnit(SomeObject(), 7, 40, 40, 0, 0, 0);
    EXPECT_EQ(foreign, 1801);
    EXPECT_EQ(map[40][40].fog(), 31u);
}

TEST_F(PlayerTest, EffectsAppendWithTheirHeight) {
    g_objectTypes[380].options = OPTION_CHOP;
    Player local(0);
    g_objectPos[50].setCell(3, 3, 0, 31);
    CellInsertObject(3, 3, 50);
    const uint16_t id = local.RegisterEffect(SomeObject(), 380, 3, 3, 0, 0, 300);
    EXPECT_EQ(g_cellNext[50], id);  // at the tail whatever its depth
    EXPECT_TRUE(g_objectFlags[id].effect());
    EXPECT_TRUE(g_objectFlags[id].groundOnly());
    // The last argument becomes the effect's hit points, whereas for a unit it is the frame; the
    // frame here stays 0.
    EXPECT_EQ(g_objectPos[id].hitPoints(), 300u);
    EXPECT_EQ(g_objectPos[id].frame(), 0u);
}

TEST_F(PlayerTest, BuildingStandsInEveryFootprintCell) {
    ObjectType& type = g_objectTypes[400];
    type.size_x = 3;
    type.size_y = 3;
    type.ai_type = AI_BUILDING;
    Player local(0);
    const uint16_t id = local.RegisterBuilding(SomeObject(), 400, 10, 10, 2, true);
    ASSERT_NE(id, 0);
    // An odd size is centred on the middle of its cell, offset 15, so three cells around 10 cover
    // 9 to 11 both ways.
    EXPECT_EQ(g_objectPos[id].xOffset(), 15u);
    EXPECT_EQ(g_objectPos[id].yOffset(), 15u);
    EXPECT_TRUE(g_objectPos[id].mirrored());
    for (int r = 9; r <= 11; ++r) {
        for (int c = 9; c <= 11; ++c) {
            EXPECT_TRUE(CellContainsObject(c, r, id));
            EXPECT_EQ(map[r][c].layer(), LAYER_BLOCKED);
            // The centre cell is told apart from the rest of the footprint by its variant.
            EXPECT_EQ(map[r][c].variant(), (c == 10 && r == 10) ? 0u : 7u);
        }
    }
    // Even sizes put the position on the cell's last pixel.
    type.size_x = 2;
    type.size_y = 4;
    const uint16_t even = local.RegisterBuilding(SomeObject(), 400, 30, 30, 0, false);
    EXPECT_EQ(g_objectPos[even].xOffset(), 31u);
    EXPECT_EQ(g_objectPos[even].yOffset(), 31u);
    // Centred on the far corner of cell (30, 30), a 2 by 4 building spans columns 30 to 31 and
    // rows 29 to 32. Column 29 is therefore outside.
    EXPECT_TRUE(CellContainsObject(31, 32, even));
    EXPECT_FALSE(CellContainsObject(29, 30, even));
}

// A reserved slot has a position and a place in its cell but a null object. Its on-map flag is
// what keeps the id from being given out again.
TEST_F(PlayerTest, ReservedSlotHoldsNoObject) {
    Player local(0);
    const uint16_t id = local.ReserveSlot(9, 4, 4, 1, 2, 3);
    EXPECT_EQ(g_objects[id], nullptr);
    EXPECT_EQ(g_objectPos[id].hitPoints(), 127u);
    EXPECT_TRUE(g_objectPos[id].onMap());
    EXPECT_EQ(map[4][4].id_unit_1(), id);
}

// Sets up type 410 as a one-cell building that the player lists as a deposit when it is
// registered.
class DepositTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        g_objectTypes[410].ai_type = AI_BUILDING;
        g_objectTypes[410].options = OPTION_STAY;
        g_objectTypes[410].size_x = 1;
        g_objectTypes[410].size_y = 1;
    }
    // A deposit at pixel (x, y): its cell, offset 15.
    uint16_t Deposit(Player& p, int x, int y) { return p.RegisterBuilding(SomeObject(), 410, x / 32, y / 32, 0, false); }
    // Clears both marks that keep an id taken. The player's deposit list is not told, so the entry
    // stays there until the player finds it dead.
    static void Destroy(uint16_t id) {
        g_objectPos[id].setOnMap(false);
        g_objects[id] = nullptr;
    }
};

TEST_F(DepositTest, NearestByTheLargerDistanceFirstWins) {
    Player p(0);
    EXPECT_EQ(p.NearestDepositBuilding(0, 0), 0);
    const uint16_t a = Deposit(p, 100, 100);  // centred at (111, 111)
    const uint16_t b = Deposit(p, 300, 100);  // (303, 111)
    EXPECT_EQ(p.depositCount, 2u);
    // Both deposits are 39 away vertically and 96 horizontally; the larger value counts, so they
    // tie and the one listed first is returned.
    EXPECT_EQ(p.NearestDepositBuilding(207, 150), a);  // 96 both ways
    EXPECT_EQ(p.NearestDepositBuilding(250, 150), b);
    Destroy(a);
    EXPECT_EQ(p.NearestDepositBuilding(120, 120), b);
    // The id reused by a unit is no deposit either.
    g_objectPos[b].setOnMap(true);
    // The entry is still alive and on the map, so only a check of its present type can rule it
    // out. With the other deposit dead, the answer is 0.
    g_objectFlags[b].setTypeId(7);
    EXPECT_EQ(p.NearestDepositBuilding(120, 120), 0);
}

TEST_F(DepositTest, DeadEntriesMakeRoom) {
    Player p(0);
    uint16_t ids[kMaxDepositBuildings];
    for (int i = 0; i < kMaxDepositBuildings; ++i) ids[i] = Deposit(p, 64 * i + 40, 40);
    EXPECT_EQ(p.depositCount, 30u);
    const uint16_t extra = Deposit(p, 40, 400);
    EXPECT_EQ(p.depositCount, 30u);  // all alive: the 31st is not listed
    // The unlisted building would be 7 away. Of the listed ones, the first six all measure 353,
    // their vertical distance, so the first wins.
    EXPECT_EQ(p.NearestDepositBuilding(40, 400), ids[0]);
    (void)extra;
    Destroy(ids[4]);
    Destroy(ids[9]);
    const uint16_t late = Deposit(p, 40, 700);
    // The full list drops its two dead entries before adding the new one: 30 - 2 + 1 = 29. The
    // building turned away earlier is not picked up again.
    EXPECT_EQ(p.depositCount, 29u);
    EXPECT_EQ(p.NearestDepositBuilding(40, 700), late);
}

// A queue made for 3 ids really holds 3, so full and empty must be told apart even when the ring
// has wrapped. A refused push leaves the waiting ids and their order unchanged.
TEST(IdQueueTest, RingOrderAndFullQueue) {
    IdQueue q(3);
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.Push(1));
    EXPECT_TRUE(q.Push(2));
    EXPECT_EQ(q.Pop(), 1);
    EXPECT_TRUE(q.Push(3));
    EXPECT_TRUE(q.Push(4));  // wraps
    EXPECT_TRUE(q.IsFull());
    EXPECT_FALSE(q.Push(5));
    EXPECT_EQ(q.Pop(), 2);
    EXPECT_EQ(q.Pop(), 3);
    EXPECT_EQ(q.Pop(), 4);
    EXPECT_TRUE(q.IsEmpty());
    q.Push(9);
    q.Clear();
    EXPECT_TRUE(q.IsEmpty());
}

TEST(IdQueueTest, DeleteQueueGrowsInsteadOfDropping) {
    // This queue is global, so ids left by earlier code would upset the order checked below.
    g_deleteQueue.Clear();
    for (uint32_t i = 0; i < 3000; ++i) ASSERT_TRUE(g_deleteQueue.Push(static_cast<uint16_t>(i % 8100)));
    // Nothing is popped until all 3000 ids are in, so growth must keep both the waiting ids and
    // their order.
    EXPECT_GE(g_deleteQueue.capacity, 3000u);
    for (uint32_t i = 0; i < 3000; ++i) ASSERT_EQ(g_deleteQueue.Pop(), i % 8100);
    EXPECT_TRUE(g_deleteQueue.IsEmpty());
}

}  // namespace
}  // namespace qvr
