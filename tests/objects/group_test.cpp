/*
 * The tests lay out groups of units in formations and march them. A formation gives each member a
 * slot, an offset from the group's centre, and the centre moves from waypoint to waypoint while
 * the members keep to their slots. SetFormation places the centre and computes the slots,
 * LayoutFormation recomputes them for a direction of travel, and Command starts the march. Tests
 * that build several groups delete the groups first and then the objects before going on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "battle_fixture.h"

namespace qvr {
namespace {

class FormationTest : public BattleTest {
protected:
    // Puts the group in the first free place of g_groups, where UpdateGroups and DeleteAllGroups
    // find it, and attaches units standing six to a row from cell (20, 20); the eighth, for
    // instance, starts at cell (21, 21). The table needs a free place.
    Group* MakeGroup(int members, uint32_t typeId = kWalkerType) {
        Group* group = new Group();
        for (Group*& slot : g_groups) {
            if (!slot) {
                slot = group;
                break;
            }
        }
        for (int i = 0; i < members; ++i) {
            Unit* unit = Spawn(local, typeId, Px(20 + i % 6), Px(20 + i / 6));
            group->AtachUnit(unit->id);
        }
        return group;
    }
    // A simulation tick as the game frame runs it: the groups first.
    void GroupTick() {
        // Objects queued during the previous tick are deleted before anything is updated in this
        // one.
        DrainDeleteQueue();
        g_now += 25;
        UpdateGroups();
        UpdateObjects(&local);
    }
    static std::vector<std::pair<int, int>> Slots(const Group& group) {
        std::vector<std::pair<int, int>> slots;
        for (int i = 0; i < group.memberCount; ++i) slots.emplace_back(group.slotX[i], group.slotY[i]);
        return slots;
    }
};

// The centre's route through a maze far longer than one search covers: at
// the end of each cut part the group plans on from the waypoint it reached,
// until the last waypoint is the destination.
TEST_F(FormationTest, CentreRouteCutShortIsPlannedOnToTheDestination) {
    Maze(790);
    Group* group = MakeGroup(1);
    group->SetFormation(Px(20), Px(1), FORMATION_BLOCK, 0);
    group->MoveTo(Px(20), Px(788));
    // Without a truncated path the test would never reach the replanning it is about.
    ASSERT_TRUE(group->path.truncated);
    ASSERT_EQ(group->moving, 1);
    int waypoints = 0;
    for (; waypoints < 100000; ++waypoints) {
        const uint16_t x = group->waypointX, y = group->waypointY;
        // The centre is set on the waypoint by hand rather than marched there, so the loop
        // exercises only the route.
        group->centreX = x;
        group->centreY = y;
        if (!group->AdvanceWaypoint()) break;
        // Every waypoint is a free cell of the maze.
        ASSERT_EQ(map[group->waypointY >> 5][group->waypointX >> 5].layer(), LAYER_GROUND) << waypoints;
        // A waypoint equal to the last one would mean that a new part of the route repeats the
        // point where the old one ended.
        ASSERT_TRUE(group->waypointX != x || group->waypointY != y) << waypoints;
    }
    EXPECT_EQ(group->centreX, Px(20));
    EXPECT_EQ(group->centreY, Px(788));
    EXPECT_EQ(group->moving, 0);
}

TEST_F(FormationTest, ChosenColumnsAndRows) {
    struct Case {
        int members, columns, rows, chosenColumns;
    };
    // A column count of 0 lets the group choose. The rows agree with rounding members / columns to
    // the nearest: 7 / 3 = 2.33 gives 2 and 10 / 4 = 2.5 gives 3.
    for (const Case& c : {Case{7, 0, 2, 3}, Case{9, 0, 3, 3}, Case{10, 4, 3, 4}}) {
        Group* group = MakeGroup(c.members);
        group->SetFormation(Px(40), Px(40), FORMATION_BLOCK, c.columns);
        EXPECT_EQ(group->rows, c.rows) << c.members;
        EXPECT_EQ(group->columns, c.chosenColumns) << c.members;
        DeleteAllGroups();
        ClearObjects();
    }
}

TEST_F(FormationTest, BlockAndWedgeOffsetsFacingUp) {
    g_objectTypes[kWalkerType].radius = 12;  // spacing 16
    Group* block = MakeGroup(6);
    block->SetFormation(Px(40), Px(40), FORMATION_BLOCK, 3);
    EXPECT_EQ(block->spacing, 16);
    // Neighbours stand two spacings apart, 32 pixels. Vertical offsets are halved, so the rows are
    // only 16 apart.
    EXPECT_EQ(Slots(*block), (std::vector<std::pair<int, int>>{{-32, -16}, {0, -16}, {32, -16}, {-32, 0}, {0, 0}, {32, 0}}));
    DeleteAllGroups();
    ClearObjects();
    g_objectTypes[kWalkerType].radius = 16;  // spacing 20
    Group* wedge = MakeGroup(5);
    wedge->SetFormation(Px(40), Px(40), FORMATION_WEDGE, 0);
    EXPECT_EQ(Slots(*wedge), (std::vector<std::pair<int, int>>{{0, 0}, {-20, -20}, {20, -20}, {-40, -40}, {40, -40}}));
    // Facing right the wedge turns: its point leads to the right.
    wedge->LayoutFormation(1.0, 0.0);
    // Before halving, slot 3 facing up is (-40, -80). The quarter turn makes it (80, -40), and
    // halving y gives (80, -20).
    EXPECT_EQ(wedge->slotX[3], 80);
    EXPECT_EQ(wedge->slotY[3], -20);
}

TEST_F(FormationTest, TriangleRanks) {
    Group* group = MakeGroup(6);
    group->SetFormation(Px(40), Px(40), FORMATION_TRIANGLE, 0);
    EXPECT_EQ(group->rows, 3);
    // ranks of 1, 2 and 3: the b offsets are -4s, -2s and 0, halved
    const int s = group->spacing;
    EXPECT_EQ(group->slotY[0], -2 * s);
    EXPECT_EQ(group->slotY[1], -s);
    EXPECT_EQ(group->slotY[2], -s);
    EXPECT_EQ(group->slotY[5], 0);
    // Horizontal offsets are not halved: the first of the rank of three stands a full 2s to the
    // left.
    EXPECT_EQ(group->slotX[3], -2 * s);
}

// Ten members with eight in their slots let the centre move on; with seven it must wait exactly
// where it is.
TEST_F(FormationTest, CentreAdvancesWithAllButTwoInPlace) {
    for (int inPlace : {8, 7}) {
        Group* group = MakeGroup(10);
        group->SetFormation(Px(40), Px(40), FORMATION_BLOCK, 0);
        group->moving = 1;
        // The waypoint is 300 pixels up, further than the 92 the centre covers in one update, so
        // arriving plays no part.
        group->waypointX = static_cast<uint16_t>(Px(40));
        group->waypointY = static_cast<uint16_t>(Px(40) - 300);
        for (int i = 0; i < group->memberCount; ++i) {
            GameObject* unit = g_objects[group->members[i]];
            // Members from index `inPlace` on are put 10 pixels to the side, enough to count as
            // out of place.
            const int32_t x = static_cast<int32_t>(group->centreX) + group->slotX[i] + (i < inPlace ? 0 : 10);
            const int32_t y = static_cast<int32_t>(group->centreY) + group->slotY[i];
            // The unit leaves its cell's chain before its position changes, because the cell is
            // worked out from the position; afterwards it would be looked for in the wrong cell.
            CellRemoveObject(unit->Pos().cellX(), unit->Pos().cellY(), unit->id);
            unit->Pos().setX(static_cast<uint32_t>(x));
            unit->Pos().setY(static_cast<uint32_t>(y));
            CellInsertObject(unit->Pos().cellX(), unit->Pos().cellY(), unit->id);
        }
        const double before = group->centreY;
        group->Update();
        EXPECT_EQ(group->inPlaceCount, static_cast<uint32_t>(inPlace));
        EXPECT_DOUBLE_EQ(group->centreY, inPlace == 8 ? before - 92 : before) << inPlace;
        DeleteAllGroups();
        ClearObjects();
    }
}

TEST_F(FormationTest, GroupMarchesToItsDestinationAndDisbands) {
    Group* group = MakeGroup(6);
    group->SetFormation(Px(22), Px(21), FORMATION_BLOCK, 0);
    map_destination_x = static_cast<uint16_t>(Px(50));
    map_destination_y = static_cast<uint16_t>(Px(40));
    group->Command(MSG_MOVE, 0);
    EXPECT_EQ(group->moving, 1);
    // At most 4000 ticks of 25 ms, 100 seconds of game time. The loop watches the table and not
    // `group`, which is not to be used once the group has disbanded.
    for (int i = 0; i < 4000 && g_groups[0]; ++i) GroupTick();
    EXPECT_EQ(g_groups[0], nullptr);
    for (uint32_t id = local.firstId; id < local.endId; ++id) {
        if (!g_objects[id]) continue;
        EXPECT_EQ(g_objects[id]->group, nullptr);
        // Each member stops around the destination rather than on it, so up to three cells off is
        // accepted.
        EXPECT_LT(std::abs(static_cast<int>(g_objectPos[id].cellX()) - 50), 4);
        EXPECT_LT(std::abs(static_cast<int>(g_objectPos[id].cellY()) - 40), 4);
    }
}

// Flank poses of a block formation go when the unit leaves it, and when the
// group takes another shape.
TEST_F(FormationTest, BlockPosesAreClearedOnDetachAndOtherShapes) {
    g_objectTypes[kSoldierType].options |= OPTION_FLANK;
    Group* group = MakeGroup(9, kSoldierType);
    group->SetFormation(Px(40), Px(40), FORMATION_BLOCK, 3);
    std::vector<uint8_t> poses;
    for (int i = 0; i < 9; ++i) poses.push_back(static_cast<Unit*>(g_objects[group->members[i]])->pose);
    // Three rows of three: the front row shares pose 3, and the rows behind have 5 on the left, 6
    // in the middle and 4 on the right.
    EXPECT_EQ(poses, (std::vector<uint8_t>{3, 3, 3, 5, 6, 4, 5, 6, 4}));
    Unit* flank = static_cast<Unit*>(g_objects[group->members[3]]);
    group->DetachUnit(flank->id);
    EXPECT_EQ(flank->pose, 0);
    EXPECT_EQ(flank->animation, ANIM_WALK);
    // The kind is changed directly, so clearing the poses has to come from LayoutFormation itself.
    group->kind = FORMATION_WEDGE;
    group->LayoutFormation(0, -1);
    for (int i = 0; i < group->memberCount; ++i) EXPECT_EQ(static_cast<Unit*>(g_objects[group->members[i]])->pose, 0);
}

TEST_F(FormationTest, DyingMemberReachesTheDeleteQueue) {
    Group* group = MakeGroup(4);
    group->SetFormation(Px(22), Px(21), FORMATION_CIRCLE, 0);
    map_destination_x = static_cast<uint16_t>(Px(50));
    map_destination_y = static_cast<uint16_t>(Px(40));
    group->Command(MSG_MOVE, 0);
    // The id is kept because the member list changes and the object itself disappears.
    const uint16_t victim = group->members[1];
    for (int i = 0; i < 10; ++i) GroupTick();
    g_objects[victim]->HandleMessage(MSG_DIE, 0);
    // The victim leaves the group as soon as it is told to die. From then on UpdateObjects, which
    // skips group members, carries it through its death to the delete queue.
    EXPECT_EQ(group->memberCount, 3);
    for (int i = 0; i < 400 && g_objects[victim]; ++i) GroupTick();
    EXPECT_EQ(g_objects[victim], nullptr);
}

TEST_F(FormationTest, StoredShapeTurnsWithTheTravel) {
    Group* group = MakeGroup(2);
    group->controlGroup = 3;
    ControlGroup& stored = g_controlGroups[3];
    stored.entries[0] = {group->members[0], 1, 10, 0};
    stored.entries[1] = {group->members[1], 1, -10, 20};
    stored.orderOffsetX = 0;
    stored.orderOffsetY = -100;  // first moved up
    group->SetFormation(Px(40), Px(40), FORMATION_STORED, 2);
    // The stored order was given moving up and the group faces up here, so the offsets come out
    // unturned.
    EXPECT_EQ(Slots(*group), (std::vector<std::pair<int, int>>{{10, 0}, {-10, 20}}));  // not halved
    group->LayoutFormation(0, 1);  // now down: turned half round
    // Half a turn negates both offsets: (10, 0) becomes (-10, 0) and (-10, 20) becomes (10, -20).
    EXPECT_EQ(group->slotX[0], -10);
    EXPECT_EQ(group->slotY[1], -20);
}

}  // namespace
}  // namespace qvr
