#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle_fixture.h"

namespace qvr {
namespace {

using BuildingTest = BattleTest;

TEST_F(BuildingTest, FramesFollowHitPoints) {
    struct Case {
        uint32_t armor, hitPoints, finished, underConstruction;
    };
    const Case cases[] = {
        {150, 76, 2, 1}, {150, 75, 4, 1}, {150, 56, 4, 0}, {150, 55, 6, 0}, {150, 21, 6, 0},
        {150, 20, 7, 0}, {150, 61, 4, 1}, {150, 60, 4, 0}, {90, 1, 2, 1},   {90, 0, 7, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DamageFrame(c.hitPoints, c.armor), c.finished) << c.armor << " " << c.hitPoints;
        EXPECT_EQ(ConstructionFrame(c.hitPoints, c.armor), c.underConstruction) << c.armor << " " << c.hitPoints;
    }
    // Through the building: a repair shows the frame at once, the periodic
    // check after damage, and at full armor construction ends on frame 2.
    Building* house = Raise(local, kHouseType, 30, 30, 1);
    house->AddHitPoints(61);
    EXPECT_EQ(house->Pos().frame(), 1u);
    house->AddHitPoints(89);
    EXPECT_EQ(house->Pos().frame(), 2u);
    EXPECT_EQ(house->buildState, 2u);
    house->Pos().setHitPoints(50);
    Tick(1001);
    EXPECT_EQ(house->Pos().frame(), 6u);
    EXPECT_EQ(house->smokeLevel, 2);
}

TEST_F(BuildingTest, TrainsAFullQueueFromItsEndAndPaysAtPlacement) {
    const uint32_t kinds[5] = {40, 41, 42, 43, 44};
    for (uint32_t t : kinds) {
        types.Unit(t, AI_UNIT, 16, 0);
        g_objectTypes[t].build_time = 5000;
        g_objectTypes[t].price1 = 100;
    }
    Building* barracks = Raise(local, kDepositType, 30, 30);
    const uint32_t stock = local.stock1;
    g_now = 10000;
    for (uint32_t t : kinds) barracks->HandleMessage(MSG_TRAIN, t);
    barracks->HandleMessage(MSG_TRAIN, kinds[0]);  // a sixth is refused
    EXPECT_EQ(barracks->queueCount, 5);
    EXPECT_EQ(local.stock1, stock);  // nothing paid yet
    g_now = 12500;
    barracks->Update();
    EXPECT_EQ(barracks->queueProgress[0], 50);
    std::vector<uint32_t> order;
    std::vector<uint32_t> times;
    g_now = 14999;
    for (int i = 0; i < 30000 && order.size() < 5; ++i) {
        g_now += 1;
        const uint16_t before = barracks->queueCount;
        barracks->Update();
        if (barracks->queueCount == before) continue;
        times.push_back(g_now);
        for (uint32_t id = local.firstId; id < local.endId; ++id) {
            if (g_objects[id] && g_objects[id] != barracks && std::find(order.begin(), order.end(), id) == order.end() &&
                g_objectFlags[id].typeId() >= 40) {
                order.push_back(id);
            }
        }
    }
    std::vector<uint32_t> made;
    for (uint32_t id : order) made.push_back(g_objectFlags[id].typeId());
    EXPECT_EQ(made, (std::vector<uint32_t>{40, 44, 43, 42, 41}));
    EXPECT_EQ(times, (std::vector<uint32_t>{15000, 20000, 25000, 30000, 35000}));
    EXPECT_EQ(local.stock1, stock - 500);
    for (uint32_t id : order) {
        EXPECT_NE(map[g_objectPos[id].cellY()][g_objectPos[id].cellX()].layer(), LAYER_BLOCKED);
    }
}

TEST_F(BuildingTest, TrainedUnitWaitsWhileNoCellAroundIsFree) {
    types.Unit(40, AI_UNIT, 16, 0);
    Building* barracks = Raise(local, kDepositType, 30, 30);
    for (int r = 0; r < kMapRows; ++r) {
        for (int c = 0; c < kMapColumns; ++c) map[r][c].setLayer(LAYER_BLOCKED);
    }
    barracks->HandleMessage(MSG_TRAIN, 40);
    Tick(100);
    EXPECT_EQ(barracks->queueCount, 1);  // ready, and still inside
}

TEST_F(BuildingTest, GarrisonTakesTenClearsTheIdleMarkAndGoesWithTheBuilding) {
    Building* depot = Raise(local, kDepositType, 30, 30);
    std::vector<Worker*> workers;
    for (int i = 0; i < 11; ++i) workers.push_back(Spawn<Worker>(local, kWorkerType, Px(20 + i), Px(20)));
    Tick();  // idle: each marks its cell
    ASSERT_EQ(map[20][20].idleUnit(), 1u);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(depot->EnterGarrison(workers[i]->id));
    EXPECT_FALSE(depot->EnterGarrison(workers[10]->id));
    EXPECT_EQ(map[20][20].idleUnit(), 0u);
    EXPECT_FALSE(workers[0]->Pos().onMap());
    EXPECT_FALSE(CellContainsObject(20, 20, workers[0]->id));
    EXPECT_TRUE(depot->LeaveGarrison(workers[9]->id));
    EXPECT_TRUE(workers[9]->Pos().onMap());
    EXPECT_FALSE(depot->LeaveGarrison(workers[10]->id));  // never inside
    std::vector<uint16_t> inside;
    for (int i = 0; i < 9; ++i) inside.push_back(workers[i]->id);
    depot->HandleMessage(MSG_DIE, 0);
    DrainDeleteQueue();
    for (uint16_t id : inside) EXPECT_EQ(g_objects[id], nullptr);
    EXPECT_NE(g_objects[workers[9]->id], nullptr);
    for (int r = 30; r <= 31; ++r) {
        for (int c = 30; c <= 31; ++c) {
            EXPECT_EQ(map[r][c].layer(), LAYER_GROUND);
            EXPECT_EQ(map[r][c].id_unit_1(), 0u);
        }
    }
}

// A depositing unit whose building was destroyed and whose id now names
// another object neither enters nor leaves it.
TEST_F(BuildingTest, DepositIdOfADestroyedBuildingIsNotEntered) {
    Building* depot = Raise(local, kDepositType, 30, 30);
    const uint16_t depotId = depot->id;
    Worker* worker = Spawn<Worker>(local, kWorkerType, Px(28), Px(30));
    depot->HandleMessage(MSG_DIE, 0);
    DrainDeleteQueue();
    local.nextId = depotId - 1;
    Unit* other = Spawn(local, kWalkerType, Px(40), Px(40));
    ASSERT_EQ(other->id, depotId);
    worker->target = depotId;
    worker->state = ACTION_ENTER_DEPOSIT;
    Tick();
    EXPECT_EQ(worker->state, ACTION_ENTER_DEPOSIT);
    EXPECT_TRUE(worker->Pos().onMap());
    worker->carried1 = 0;
    worker->state = ACTION_UNLOAD;
    Tick(300);
    EXPECT_EQ(worker->state, ACTION_IDLE);
    EXPECT_TRUE(other->Pos().onMap());
}

// A unit in a cell of the footprint that is not first in the cell's chain:
// the building is taken out wherever it stands, the unit stays.
TEST_F(BuildingTest, RelinkKeepsTheCellsOtherOccupants) {
    Building* depot = Raise(local, kDepositType, 30, 30);
    Unit* unit = Spawn(local, kWalkerType, 31 * 32 + 16, 31 * 32 + 0);
    // y offset 0 sorts before the building's 31.
    ASSERT_EQ(map[31][31].id_unit_1(), unit->id);
    depot->HandleMessage(MSG_DIE, 0);
    DrainDeleteQueue();
    EXPECT_TRUE(CellContainsObject(31, 31, unit->id));
    EXPECT_EQ(map[31][31].id_unit_1(), unit->id);
    EXPECT_EQ(g_cellNext[unit->id], 0);
    for (int r = 30; r <= 31; ++r) {
        for (int c = 30; c <= 31; ++c) {
            if (c != 31 || r != 31) {
                EXPECT_EQ(map[r][c].id_unit_1(), 0u) << c << "," << r;
            }
        }
    }
}

// The log of a relinked cell: the ids after the building, each tested, and
// each one standing in the cell moved and re-inserted before the next is
// tested. A building found behind other ids is reported, the ids in front
// of it are kept without being tested, and the walk after it is the same.
TEST_F(BuildingTest, RelinkLogsEachIdInChainOrder) {
    constexpr uint16_t kBuilding = 10, kFront = 11, kHere1 = 12, kElsewhere = 13, kHere2 = 14;
    const auto place = [](uint16_t id, int col, int row) {
        g_objectPos[id].setX(static_cast<uint32_t>(col * 32 + 15));
        g_objectPos[id].setY(static_cast<uint32_t>(row * 32 + 15));
    };
    struct Case {
        bool buildingFirst;
        std::vector<std::string> lines;
    };
    const std::vector<std::string> walk = {"testing ID 12\n", "moving ID 12\n", "OK\n", "testing ID 13\n",
                                           "testing ID 14\n", "moving ID 14\n", "OK\n"};
    std::vector<std::string> reported = {"Undeva e o busala, ca id-ul cladirii nu e primul in lista\n"};
    reported.insert(reported.end(), walk.begin(), walk.end());
    for (const Case& c : {Case{true, walk}, Case{false, reported}}) {
        ClearObjects();
        g_log.Clear();
        place(kBuilding, 20, 20);
        place(kFront, 21, 20);
        place(kHere1, 21, 20);
        place(kElsewhere, 20, 21);
        place(kHere2, 21, 20);
        std::vector<uint16_t> chain = {kBuilding, kHere1, kElsewhere, kHere2};
        if (!c.buildingFirst) chain.insert(chain.begin(), kFront);
        map[20][21].set_id_unit_1(chain[0]);
        for (size_t i = 0; i + 1 < chain.size(); ++i) g_cellNext[chain[i]] = chain[i + 1];
        RelinkCell(21, 20, kBuilding);
        std::vector<std::string> lines;
        for (int i = 0; i < g_log.Count(); ++i) lines.emplace_back(g_log.Line(i));
        EXPECT_EQ(lines, c.lines) << c.buildingFirst;
        // The cell keeps its own ids; the building's link goes on to the id
        // of the other cell.
        EXPECT_TRUE(CellContainsObject(21, 20, kHere1));
        EXPECT_TRUE(CellContainsObject(21, 20, kHere2));
        EXPECT_EQ(CellContainsObject(21, 20, kFront), !c.buildingFirst);
        EXPECT_FALSE(CellContainsObject(21, 20, kBuilding));
        EXPECT_FALSE(CellContainsObject(21, 20, kElsewhere));
        EXPECT_EQ(g_cellNext[kBuilding], kElsewhere);
        EXPECT_EQ(g_cellNext[kElsewhere], 0);
    }
    ClearObjects();
}

TEST_F(BuildingTest, IntactHouseSmokesEvery500Ms) {
    Building* house = Raise(local, kHouseType, 30, 30);
    house->waitTime = g_now;
    house->damageCheckTime = g_now;
    int puffs = 0;
    std::vector<uint16_t> alive;
    for (int i = 0; i < 100; ++i) {
        Frame(25);
        std::vector<uint16_t> now;
        for (uint32_t id = local.firstId; id < local.endId; ++id) {
            if (!g_objects[id] || g_objectFlags[id].typeId() != kSmokeType) continue;
            now.push_back(static_cast<uint16_t>(id));
            puffs += std::find(alive.begin(), alive.end(), id) == alive.end();
        }
        alive = now;
    }
    EXPECT_GE(puffs, 4);
    EXPECT_LE(puffs, 5);
    // Without a defined smoke type there is no puff.
    g_objectTypes[kHouseType].smokeType = 0;
    const uint16_t before = g_objectCount;
    Tick(600);
    EXPECT_EQ(g_objectCount, before);
}

}  // namespace
}  // namespace qvr
