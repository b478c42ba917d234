/*
 * Puts single units on a test map and checks how they walk, turn, die, cheer, throw, flee, follow
 * and keep their place in a group. A test spawns a unit, gives it a message through Order or
 * HandleMessage, then lets Tick move the clock on by 25 ms and update the objects, and reads back
 * state, position and frame. Animation depends on the global clock g_now against a unit's
 * animTime, so tests shift animTime to make a frame due. A dead unit passes through g_deleteQueue
 * and stays in g_objects until DrainDeleteQueue runs. Object types and the map are globals that a
 * test may change before it spawns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "objects_fixture.h"
#include "world/id_queue.h"
#include "world/objects/group.h"

namespace qvr {
namespace {

using UnitTest = ObjectsTest;

// Frame number that the test types give a walk image, so a test can name a row and an index
// instead of a raw number.
uint32_t WalkFrame(uint32_t row, uint32_t index) { return TypeBuilder::FrameOf(ANIM_WALK, row, index); }

// The expected positions fit a step of 1.6 pixels whose exact value is kept in posX and rounded
// only for display: 101.6, 103.2, 104.8, 106.4, 108.0 and 109.6 show as 102, 103, 105, 106, 108
// and 110. Rounding the stored value itself would drift away from this series.
TEST_F(UnitTest, WalksInExactStepsAndLandsOnTheWaypoint) {
    Unit* unit = Spawn(local, kWalkerType, 100, 80);
    unit->posX = 100;
    unit->posY = 80;
    unit->waypointX = 110;
    unit->waypointY = 80;
    unit->destTileX = unit->destTileY = 60;
    unit->path.PushXY(8, 2);
    unit->state = ACTION_WALK;
    std::vector<uint32_t> xs;
    for (int i = 0; i < 7; ++i) {
        // Checked before each tick, so the waypoint must survive six steps. The seventh finds only
        // 0.4 pixels left, lands on 110 exactly and takes the next path point.
        EXPECT_EQ(unit->waypointX, 110) << i;
        Tick();
        xs.push_back(unit->Pos().x());
    }
    EXPECT_EQ(xs, (std::vector<uint32_t>{102, 103, 105, 106, 108, 110, 110}));
    EXPECT_EQ(unit->posX, 110.0);
    // Path points are cells and waypoints are pixels: cell 8 becomes its centre, 8 * 32 + 16 =
    // 272.
    EXPECT_EQ(unit->waypointX, 8 * 32 + 16);
    EXPECT_EQ(unit->state, ACTION_WALK);
    // Walking right: row 2 drawn mirrored.
    EXPECT_EQ(unit->directionRow, 2u);
    EXPECT_TRUE(unit->Pos().mirrored());
}

TEST_F(UnitTest, MoveOrderWalksTheRouteAcrossCellsAndStops) {
    Unit* unit = Spawn(local, kWalkerType, 10 * 32 + 16, 10 * 32 + 16);
    // The goal is pixel 645, 468, which lies in cell 20, 14 but off its centre, so the stop is
    // measured against the point itself and not just the cell.
    Order(unit, MSG_MOVE, 20 * 32 + 5, 14 * 32 + 20);
    ASSERT_EQ(unit->state, ACTION_WALK);
    std::vector<uint32_t> walkIndices;
    int ticks = 0;
    uint32_t lastCol = unit->Pos().cellX(), lastRow = unit->Pos().cellY();
    // The tick limit turns a walk that never ends into a failed check below instead of a hanging
    // test.
    while (unit->state == ACTION_WALK && ticks < 1000) {
        Tick();
        ++ticks;
        // The tick that ends the walk already shows the standing frame 0, so an index is recorded
        // only if the unit is still walking after the update.
        if (unit->state == ACTION_WALK) walkIndices.push_back(unit->frameIndex);
        const uint32_t col = unit->Pos().cellX(), row = unit->Pos().cellY();
        // On a cell change the object must be taken out of the old cell and entered in the new one
        // within the same tick. Otherwise lookups by cell would find it twice or not at all.
        if (col != lastCol || row != lastRow) {
            EXPECT_FALSE(CellContainsObject(lastCol, lastRow, unit->id));
            EXPECT_TRUE(CellContainsObject(col, row, unit->id));
            EXPECT_EQ(map[row][col].fog(), FOG_VISIBLE);  // the local player's unit reveals
            lastCol = col;
            lastRow = row;
        }
    }
    EXPECT_EQ(unit->state, ACTION_IDLE);
    // It stops at most one step short of the order point.
    const double dx = 20 * 32 + 5 - unit->posX, dy = 14 * 32 + 20 - unit->posY;
    EXPECT_LE(std::sqrt(dx * dx + dy * dy), unit->speed);
    EXPECT_EQ(unit->Pos().cellX(), 20u);
    EXPECT_EQ(unit->Pos().cellY(), 14u);
    EXPECT_EQ(unit->Pos().frame(), WalkFrame(unit->directionRow, 0));  // standing frame
    // Walking frames run 1..count-1; frame 0 only standing.
    for (uint32_t index : walkIndices) {
        EXPECT_GE(index, 1u);
        EXPECT_LE(index, 5u);
    }
    // Arriving does not mark the cell as held by an idle unit; the first update in the idle state
    // does, hence the extra tick.
    Tick();
    EXPECT_EQ(unit->Cell().idleUnit(), 1u);
}

TEST_F(UnitTest, EightDirections) {
    struct Case {
        double dx, dy;
        uint32_t row;
        bool mirrored;
    };
    // y grows downward, so 0, -1 faces up and is row 0. Five rows serve eight directions: rows 1
    // to 3 are drawn as they are for the left side and mirrored for the right, while up and down
    // need no mirroring.
    const Case cases[] = {
        {0, -1, 0, false}, {1, -1, 1, true}, {1, 0, 2, true},  {1, 1, 3, true},
        {0, 1, 4, false},  {-1, 1, 3, false}, {-1, 0, 2, false}, {-1, -1, 1, false},
    };
    Unit* unit = Spawn(local, kWalkerType, 200, 200);
    for (const Case& c : cases) {
        unit->FaceToward(c.dx, c.dy);
        EXPECT_EQ(unit->directionRow, c.row) << c.dx << "," << c.dy;
        EXPECT_EQ(unit->Pos().mirrored(), c.mirrored) << c.dx << "," << c.dy;
    }
}

TEST_F(UnitTest, DyingShowsItsRowAndLeavesThroughTheDeleteQueue) {
    Unit* unit = Spawn(local, kWalkerType, 200, 200);
    const uint16_t id = unit->id;
    unit->animTime = g_now - 1000;
    unit->Update();
    const uint32_t start = g_now;
    unit->HandleMessage(MSG_DIE, 0);
    EXPECT_EQ(unit->state, ACTION_DIE);
    EXPECT_EQ(unit->dead, 1);
    EXPECT_EQ(unit->Pos().hitPoints(), 0u);
    const uint32_t first = TypeBuilder::FrameOf(ANIM_DIE, 0, 0);
    EXPECT_EQ(unit->Pos().frame(), first);
    std::vector<std::pair<uint32_t, uint32_t>> shown;  // (ms after the order, frame)
    uint32_t pushedAt = 0;
    // The clock goes forward one millisecond at a time, not by Tick, so that each frame change is
    // caught at its exact time. The loop ends once the unit is queued for deletion.
    for (uint32_t t = start; t < start + 9000 && pushedAt == 0; ++t) {
        g_now = t;
        const uint32_t before = unit->Pos().frame();
        unit->Update();
        if (unit->Pos().frame() != before) shown.emplace_back(t - start, unit->Pos().frame() - first);
        if (!g_deleteQueue.IsEmpty()) pushedAt = t - start;
    }
    // The first three changes come 50 ms apart and the later ones 1000 ms apart. Frame 9 appears
    // at 6150 and is held for a further 1000 ms, which gives the 7150 expected for the push.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {50, 1}, {100, 2}, {150, 3}, {1150, 4}, {2150, 5}, {3150, 6}, {4150, 7}, {5150, 8}, {6150, 9}};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(pushedAt, 7150u);
    // A dying unit takes no orders.
    Order(unit, MSG_MOVE, 600, 600);
    EXPECT_EQ(unit->state, ACTION_DIE);
    // Being queued does not free the object: its id stays valid until the queue is drained. Only
    // then are the map cell, the position entry and the object count cleared.
    EXPECT_NE(g_objects[id], nullptr);
    DrainDeleteQueue();
    EXPECT_EQ(g_objects[id], nullptr);
    EXPECT_EQ(map[200 >> 5][200 >> 5].id_unit_1(), 0u);
    EXPECT_FALSE(g_objectPos[id].onMap());
    EXPECT_EQ(g_objectCount, 0);
}

// Missing, empty and short rows end their state instead of running past
// the row or never finishing.
TEST_F(UnitTest, MissingAndShortRowsCountAsFinished) {
    struct Case {
        const char* name;
        int animation;
        // A count of 0 is not the same as -1: the block exists but its rows hold no frames, so a
        // null check alone does not cover it.
        int count;  // -1: no animation block at all
        uint16_t message;
        uint16_t endState;
    };
    const Case cases[] = {
        {"no die animation", ANIM_DIE, -1, MSG_DIE, ACTION_DIE},
        {"die row of 2", ANIM_DIE, 2, MSG_DIE, ACTION_DIE},
        {"die-hard row of 3", ANIM_DIE_HARD, 3, MSG_DIE, ACTION_DIE_HARD},
        {"empty cheer row", ANIM_CHEER, 0, MSG_CHEER, ACTION_IDLE},
        {"empty throw row", ANIM_THROW_AT_POINT, 0, MSG_THROW_AT_POINT, ACTION_IDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectType& type = g_objectTypes[kWalkerType];
        // Cheering needs OPTION_JOY, and OPTION_DIE_HARD sends the same MSG_DIE to the other death
        // row. The options are set before the spawn so that the new unit takes them from its type.
        type.options = OPTION_JOY | (c.animation == ANIM_DIE_HARD ? OPTION_DIE_HARD : 0);
        if (c.count < 0) {
            type.animation[c.animation] = nullptr;
        } else {
            types.Block(type, c.animation, c.count);
        }
        Unit* unit = Spawn(local, kWalkerType, 300, 300);
        unit->animTime = g_now - 1000;
        Order(unit, c.message, 400, 400);
        // 400 ticks are 10 seconds, more than the 7150 ms a full ten-frame death takes, so a short
        // row that is still not finished by then counts as stuck.
        for (int i = 0; i < 400 && g_deleteQueue.IsEmpty(); ++i) Tick();
        if (c.message == MSG_DIE) {
            EXPECT_FALSE(g_deleteQueue.IsEmpty());
            DrainDeleteQueue();
        } else {
            EXPECT_EQ(unit->state, c.endState);
            // A unit that lived through its case is queued by hand, so the next case starts with
            // an empty queue and a free cell.
            g_deleteQueue.Push(unit->id);
            DrainDeleteQueue();
        }
        // Gives the row four frames again, since the type is shared and the next case must meet
        // only its own missing or short row.
        types.Block(type, c.animation, 4);
    }
}

TEST_F(UnitTest, RowsAndFramesAreClamped) {
    ObjectType& type = g_objectTypes[kWalkerType];
    Unit* unit = Spawn(local, kWalkerType, 300, 300);
    // A walk row of one frame shows that frame, never the one beyond it.
    types.Block(type, ANIM_WALK, 1);
    // The walk goes on for all 20 ticks, so an index that advances without regard to the row's
    // count would show a frame other than the first.
    Order(unit, MSG_MOVE, 600, 300);
    for (int i = 0; i < 20; ++i) {
        Tick();
        EXPECT_EQ(unit->Pos().frame() % 6, 0u);  // index 0 of some row
    }
    // A type with fewer direction rows than the facing uses its last row.
    type.directions = 2;
    // Row 4 with only two rows present falls back to row 1, the last one, as WalkFrame(1, 0)
    // checks.
    unit->directionRow = 4;
    unit->ShowFrame(0);
    EXPECT_EQ(unit->Pos().frame(), WalkFrame(1, 0));
    // No direction rows at all: the idle turn still draws and turns to row 0.
    type.directions = 0;
    unit->state = ACTION_IDLE;
    // Tick adds 25 ms, so exactly 3500 ms have passed at the update and the idle turn is due. With
    // zero rows a random row cannot be taken as a remainder, because dividing by zero is
    // undefined.
    unit->animTime = g_now + 25 - 3500;
    Tick();
    EXPECT_EQ(unit->directionRow, 0u);
}

TEST_F(UnitTest, FrameNumbersAreCheckedAgainstTheSprite) {
    ObjectType& type = g_objectTypes[kWalkerType];
    type.animation[ANIM_WALK][2].frames[3] = 999;
    CheckAnimationFrames(kWalkerType, 500);
    // The row is cut in front of the bad frame: index 3 holds 999, so indices 0 to 2 remain and
    // the count drops from 6 to 3. The neighbouring row keeps its full length.
    EXPECT_EQ(type.animation[ANIM_WALK][2].count, 3);
    EXPECT_EQ(type.animation[ANIM_WALK][1].count, 6);
    EXPECT_TRUE(LogHas("type 1 animation 0 row 2: frame 999 beyond the sprite's 500 frames\n"));
}

TEST_F(UnitTest, OrderOffTheMapLogsAndStaysIdle) {
    Unit* unit = Spawn(local, kWalkerType, 200, 200);
    // Column 0 is outside the range a route may end in, although the pixel itself is not negative.
    // The order is refused before any path is stored, so the later tick leaves the unit where it
    // was.
    Order(unit, MSG_MOVE, 0 * 32 + 10, 5 * 32 + 10);
    EXPECT_EQ(unit->state, ACTION_IDLE);
    EXPECT_TRUE(unit->path.IsEmpty());
    EXPECT_TRUE(LogHas("    1 FindPath ABORTED due to invalid coordinates :"));
    EXPECT_TRUE(LogHas("      map_destination_x.tile=0"));
    EXPECT_TRUE(LogHas("      map_destination_y.tile=5"));
    Tick();
    EXPECT_EQ(unit->Pos().x(), 200u);
}

TEST_F(UnitTest, BlockedUnitReplansAroundAnIdleOne) {
    Unit* walker = Spawn(local, kWalkerType, 10 * 32 + 16, 20 * 32 + 16);
    Unit* stander = Spawn(local, kWalkerType, 20 * 32 + 16, 20 * 32 + 16);
    // Planned while the other has not marked its cell yet: straight along row 20.
    Order(walker, MSG_MOVE, 30 * 32 + 16, 20 * 32 + 16);
    bool leftTheRow = false;
    int ticksInTheWay = 0;
    for (int i = 0; i < 2000 && walker->state == ACTION_WALK; ++i) {
        Tick();
        leftTheRow = leftTheRow || walker->Pos().cellY() != 20;
        // Adds one for each tick spent in the idle unit's cell. At 1.6 pixels a tick, crossing 32
        // pixels takes 20 ticks, so a total below 15 shows that the walker turned aside.
        ticksInTheWay += walker->Pos().cellX() == 20 && walker->Pos().cellY() == 20;
    }
    // It steps into the idle unit's cell, re-plans and turns aside at once:
    // walking through would take 20 ticks.
    EXPECT_TRUE(leftTheRow);
    EXPECT_LT(ticksInTheWay, 15);
    EXPECT_EQ(walker->state, ACTION_IDLE);
    EXPECT_EQ(walker->Pos().cellX(), 30u);
    EXPECT_EQ(walker->Pos().cellY(), 20u);
    EXPECT_EQ(stander->Pos().x(), 20u * 32 + 16);
    EXPECT_TRUE(CellContainsObject(20, 20, stander->id));
}

// A route through the maze has more corners than a unit's stack holds: the
// unit walks the part it got and plans the rest from where that part ends,
// both when it walks to a point and when it follows an object.
TEST_F(UnitTest, RouteCutAtTheStackIsPlannedOnToTheGoal) {
    types.Unit(kWalkerType, AI_UNIT, 160, 0);
    for (const bool following : {false, true}) {
        DeleteAllObjects();
        Maze(130);
        Unit* unit = Spawn(local, kWalkerType, Px(20), Px(1));
        if (following) {
            Unit* mark = Spawn(nature, kWalkerType, Px(20), Px(129));
            // The distance is in pixels and smaller than a cell, so the follower may end in the
            // cell next to its mark. That is where the slack of one cell comes from.
            unit->stopDistance = 20;
            unit->HandleMessage(MSG_APPROACH, mark->id);
        } else {
            Order(unit, MSG_MOVE, Px(20), Px(129));
        }
        // These two checks guard the setup: if the maze let the whole route fit in the stack, the
        // walk would succeed without planning on and the test would prove nothing.
        ASSERT_EQ(g_pathFinder.complete, 0u);
        ASSERT_TRUE(unit->path.truncated);
        for (int i = 0; i < 40000 && unit->state != ACTION_IDLE; ++i) Tick();
        EXPECT_EQ(unit->state, ACTION_IDLE) << following;
        // A follower stops beside the object it follows.
        const int slack = following ? 1 : 0;
        EXPECT_LE(std::abs(static_cast<int>(unit->Pos().cellX()) - 20), slack) << following;
        EXPECT_LE(129 - static_cast<int>(unit->Pos().cellY()), slack) << following;
    }
}

// A goal inside a closed ring, behind more obstacles on the line than the
// border trace records: every route toward it is cut by the search's bound.
// The unit plans on a bounded number of times and then stands by the ring.
TEST_F(UnitTest, UnreachableGoalEndsTheWalkAfterBoundedReplans) {
    types.Unit(kWalkerType, AI_UNIT, 160, 0);
    g_mapWidth = 1000;
    g_mapHeight = 790;
    OpenGround(0, 0, 999, 789);
    const auto block = [](int c, int r) { map[r][c].setLayer(LAYER_BLOCKED); };
    // Posts three cells high stand every 14 columns from column 20 to column 776, across the
    // straight line along row 400, so each adds another obstacle to trace around.
    for (int k = 0; k < 55; ++k)
        for (int r = 399; r <= 401; ++r) block(20 + 14 * k, r);
    // Closes a square ring from column 890 to 910 and from row 390 to 410 around the goal at 900,
    // 400. The rows of the two upright sides come from i - 500, which again runs from 390 to 410.
    for (int i = 890; i <= 910; ++i) {
        block(i, 390);
        block(i, 410);
        block(890, i - 500);
        block(910, i - 500);
    }
    Unit* unit = Spawn(local, kWalkerType, Px(10), Px(400));
    Order(unit, MSG_MOVE, Px(900), Px(400));
    ASSERT_TRUE(unit->path.truncated);
    int ticks = 0;
    while (unit->state != ACTION_IDLE && ticks < 40000) {
        Tick();
        ++ticks;
    }
    EXPECT_EQ(unit->state, ACTION_IDLE);
    EXPECT_LE(unit->cutReplans, kMaxCutReplans);
    // The unit must still have come close before giving up: within 30 cells of the goal both ways,
    // which is at most 20 columns outside the ring.
    EXPECT_GE(unit->Pos().cellX(), 870u);
    EXPECT_LE(unit->Pos().cellX(), 930u);
    EXPECT_LE(std::abs(static_cast<int>(unit->Pos().cellY()) - 400), 30);
}

TEST_F(UnitTest, StoredActionIsEnteredOnceWhenTheWalkEnds) {
    Unit* unit = Spawn(local, kWalkerType, 10 * 32 + 16, 10 * 32 + 16);
    unit->SetResumeAction(ACTION_GO_TO_TREE, 12);
    Order(unit, MSG_MOVE, 12 * 32 + 16, 10 * 32 + 16);
    while (unit->state == ACTION_WALK) Tick();
    // The walk ends in the idle state first, and the stored action is entered by the next update.
    // resumeState is then back to 0, so the action cannot start a second time.
    EXPECT_EQ(unit->state, ACTION_IDLE);
    Tick();
    EXPECT_EQ(unit->state, ACTION_GO_TO_TREE);
    EXPECT_EQ(unit->animation, 12);
    EXPECT_EQ(unit->frameIndex, 0u);
    EXPECT_EQ(unit->animTime, g_now + 200);
    EXPECT_EQ(unit->resumeState, 0);
}

TEST_F(UnitTest, IdleTurnsOnExactMultiplesOf3500) {
    Unit* unit = Spawn(local, kWalkerType, 300, 300);
    unit->waitTime = g_now + 25;
    for (uint32_t back : {7000u, 7001u}) {
        // After Tick's 25 ms the elapsed time equals back. 7000 is twice 3500 and triggers a turn,
        // while 7001 leaves a remainder of 1 and must change nothing.
        unit->animTime = g_now + 25 - back;
        unit->frameIndex = 3;
        uint32_t probe = 12345;
        // Seeds, draws the row to expect, then seeds again so that the draw inside Tick starts
        // from the same point and gives the same number.
        Srand(probe);
        const int expectedRow = Rand() % kTestDirections;
        Srand(probe);
        Tick();
        if (back == 7000) {
            EXPECT_EQ(unit->frameIndex, 0u);
            EXPECT_EQ(unit->directionRow, static_cast<uint32_t>(expectedRow));
        } else {
            EXPECT_EQ(unit->frameIndex, 3u);
        }
    }
}

TEST_F(UnitTest, CheerNeedsJoyAndReturnsToTheStoredState) {
    Unit* unit = Spawn(local, kWalkerType, 300, 300);
    Order(unit, MSG_CHEER, 0, 0);
    EXPECT_EQ(unit->state, ACTION_IDLE);
    unit->options = OPTION_JOY;
    Order(unit, MSG_CHEER, 0, 0);
    EXPECT_EQ(unit->state, ACTION_CHEER);
    EXPECT_EQ(unit->animation, ANIM_CHEER);
    Order(unit, MSG_CHEER, 0, 0);  // already cheering: nothing
    // A repeated order must not store the cheer as the state to return to, or the unit would go
    // back to cheering when its row ends.
    EXPECT_EQ(unit->resumeState, ACTION_IDLE);
    EXPECT_EQ(unit->resumeAnimation, ANIM_WALK);
    for (int i = 0; i < 40; ++i) Tick();
    EXPECT_EQ(unit->state, ACTION_IDLE);
    EXPECT_EQ(unit->animation, ANIM_WALK);
}

TEST_F(UnitTest, ThrowPlaysItsRowAndStands) {
    Unit* unit = Spawn(local, kWalkerType, 10 * 32 + 16, 10 * 32 + 16);
    unit->animTime = g_now - 1000;
    unit->frameIndex = 5;  // left over from walking
    // From 336, 336 to 448, 384 the offset is 112 right and 48 down, just steep enough to count as
    // diagonal, so the unit faces down-right: row 3, mirrored.
    Order(unit, MSG_THROW_AT_POINT, 14 * 32, 12 * 32, 351);
    EXPECT_EQ(unit->state, ACTION_THROW);
    EXPECT_EQ(unit->orderArg, 351);
    EXPECT_TRUE(unit->Pos().mirrored());
    EXPECT_EQ(unit->directionRow, 3u);
    EXPECT_EQ(unit->workX, 14 * 32);
    std::vector<uint32_t> frames;
    while (unit->state == ACTION_THROW) {
        Tick();
        // Keeps a frame only when it differs from the last one, so the list shows the order of
        // frames and not how long each stayed. Frame 0 is missing because animTime lies far enough
        // back for the first tick to advance it.
        if (frames.empty() || frames.back() != unit->Pos().frame()) frames.push_back(unit->Pos().frame());
    }
    const uint32_t base = TypeBuilder::FrameOf(ANIM_THROW_AT_POINT, 3, 0);
    EXPECT_EQ(frames, (std::vector<uint32_t>{base + 1, base + 2, base + 3, WalkFrame(3, 0)}));
    EXPECT_EQ(unit->animation, ANIM_WALK);
}

TEST_F(UnitTest, FleeingAndChoresNearTheEdgeStayOnTheMap) {
    Unit* unit = Spawn(local, kWalkerType, 1 * 32 + 3, 2 * 32 + 7);
    for (int i = 0; i < 30; ++i) {
        // Set anew in each round because OnAttacked overwrites the order point. The low five bits
        // are the offset inside a cell and must come through unchanged.
        map_destination_x = 5;  // offsets that the flee keeps
        map_destination_y = 9;
        unit->OnAttacked(900);
        EXPECT_GE(OrderCellX(), 1u);
        EXPECT_GE(OrderCellY(), 1u);
        EXPECT_LE(OrderCellX(), 5u);
        EXPECT_EQ(map_destination_x & 31, 5);
        EXPECT_EQ(map_destination_y & 31, 9);
    }
    // No deposit building: a random point around the work cell, pulled onto the map.
    unit->workX = 2;
    unit->workY = 2;
    g_log.Clear();
    for (int i = 0; i < 30; ++i) {
        Order(unit, MSG_DEPOSIT, 0, 0);
        EXPECT_FALSE(LogHas("      map_destination_x.tile=0"));
        EXPECT_GE(OrderCellX(), 1u);
        EXPECT_LE(OrderCellX(), 12u);
    }
    // Both ends are clamped: a negative x gives column 1, not 0, and row 90 is pulled back to 80.
    SetOrderPoint(-40, 90 * 32);
    EXPECT_EQ(OrderCellX(), 1u);
    EXPECT_EQ(OrderCellY(), 80u);
}

TEST_F(UnitTest, FollowsAnObjectUntilWithinReach) {
    Unit* follower = Spawn(local, kWalkerType, 10 * 32 + 16, 10 * 32 + 16);
    Unit* leader = Spawn(local, kWalkerType, 18 * 32 + 16, 10 * 32 + 16);
    follower->stopDistance = 40;
    follower->HandleMessage(MSG_APPROACH, leader->id);
    EXPECT_EQ(follower->state, ACTION_FOLLOW);
    EXPECT_EQ(follower->followId, leader->id);
    for (int i = 0; i < 500 && follower->state == ACTION_FOLLOW; ++i) Tick();
    EXPECT_EQ(follower->state, ACTION_IDLE);
    // The follower stops at the first step that brings it under 40 pixels. The lower limit of 30
    // shows that it does not walk on toward the leader after that.
    const double gap = leader->Pos().x() - follower->posX;
    EXPECT_LT(gap, 40.0);
    EXPECT_GT(gap, 30.0);
    // Following what is not on the map stops at once.
    leader->RemoveFromWorld();
    follower->HandleMessage(MSG_APPROACH, leader->id);
    EXPECT_EQ(follower->state, ACTION_IDLE);
}

TEST_F(UnitTest, DeathSoundAndSelection) {
    // Static so that the callbacks below can reach them without a capture, and cleared because
    // statics outlive a single run of the test.
    static std::vector<int32_t> played;
    static std::vector<uint16_t> deselected;
    played.clear();
    deselected.clear();
    g_worldHost.playSoundAt = [](Sound*, int32_t x, int32_t y, int32_t z) {
        played.insert(played.end(), {x, y, z});
        return 0;
    };
    g_worldHost.removeFromSelection = [](uint16_t id) { deselected.push_back(id); };
    SoundVariants variants{};
    variants.count = 3;
    g_soundSets[2].slots[SOUND_DIE] = &variants;
    g_objectTypes[kWalkerType].sounds = 2;
    Unit* unit = Spawn(local, kWalkerType, 7 * 32 + 1, 9 * 32 + 1);
    g_objectFlags[unit->id].setSelected(true);
    // Works out where the sound generator stands after one draw from 500. The equality below fails
    // if the death draws no variant, or if the second MSG_DIE draws again.
    uint32_t seed = 500;
    NextRandom(seed);
    unit->HandleMessage(MSG_DIE, 0);
    unit->HandleMessage(MSG_DIE, 0);  // once only
    // The sound is placed by cell, not by pixel: 7 * 32 + 1 = 225 gives column 7.
    EXPECT_EQ(played, (std::vector<int32_t>{7, 9, 0}));
    EXPECT_EQ(g_soundRandSeed, seed);
    EXPECT_EQ(deselected, (std::vector<uint16_t>{unit->id}));
    EXPECT_FALSE(g_objectFlags[unit->id].selected());
    // A type without a sound set draws nothing.
    g_objectTypes[kWalkerType].sounds = kNoIndex;
    Unit* quiet = Spawn(local, kWalkerType, 300, 300);
    quiet->HandleMessage(MSG_DIE, 0);
    EXPECT_EQ(g_soundRandSeed, seed);
    // The set points at a local variable, so the pointer has to be cleared before the test
    // returns.
    g_soundSets[2].slots[SOUND_DIE] = nullptr;
}

// Leaving the group must not reset the unit's state: if detaching sent it back to idle, the death
// would be lost and the unit would never reach the delete queue.
TEST_F(UnitTest, DyingGroupMemberLeavesItsGroupStillDying) {
    Group group;
    Unit* unit = Spawn(local, kWalkerType, 300, 300);
    group.AtachUnit(unit->id);
    unit->HandleMessage(MSG_DIE, 0);
    EXPECT_EQ(unit->group, nullptr);
    EXPECT_EQ(group.memberCount, 0);
    EXPECT_EQ(unit->state, ACTION_DIE);
}

}  // namespace
}  // namespace qvr

namespace qvr {
namespace {

// A member walks toward its slot at the group's speed; a step onto another
// layer sends it on a path of its own to its slot at the group's
// destination.
TEST_F(UnitTest, GroupMemberWalksToItsSlotOrAlone) {
    Group group;
    Unit* unit = Spawn(local, kWalkerType, 10 * 32 + 16, 10 * 32 + 16);
    group.AtachUnit(unit->id);
    group.speed = 2.0;
    group.centreX = 14 * 32;
    group.centreY = 10 * 32 + 16;
    group.slotX[0] = 16;
    group.slotY[0] = 0;
    group.waypointX = 14 * 32;
    group.waypointY = 10 * 32 + 16;
    group.destX = 30 * 32;
    group.destY = 10 * 32 + 16;
    // The order's own point is ignored for a member. It heads for the group's waypoint plus its
    // slot offset, 448 + 16 = 464, at the group's speed of 2.0.
    Order(unit, MSG_MOVE, 0, 0);
    EXPECT_EQ(unit->state, ACTION_WALK);
    EXPECT_EQ(unit->speed, 2.0);
    EXPECT_EQ(unit->waypointX, 14 * 32 + 16);
    // The way from 336 to 464 is 128 pixels, or 64 updates at speed 2.0, so 80 are enough to
    // arrive and be marked in place.
    for (int i = 0; i < 80; ++i) unit->Update();  // groups update their members
    EXPECT_EQ(unit->Pos().x(), 14u * 32 + 16);
    EXPECT_EQ(unit->inPlace, 1);
    // A wall side ahead: the member walks alone.
    for (int r = 0; r < 30; ++r) map[r][16].setLayer(LAYER_BLOCKED);
    // Moving the centre puts the slot beyond the blocked column 16, and clearing inPlace makes the
    // member set off again. The column begins 48 pixels ahead, 24 steps, well within the 40
    // updates allowed.
    group.centreX = 20 * 32;
    unit->inPlace = 0;
    for (int i = 0; i < 40 && !unit->walkingAlone; ++i) unit->Update();
    EXPECT_EQ(unit->walkingAlone, 1);
    // Walking alone, it aims at the group's final destination plus its slot, 960 + 16, and remains
    // a member so that it can be counted and found there.
    EXPECT_EQ(unit->destX, 30 * 32 + 16);
    EXPECT_EQ(unit->group, &group);
}

}  // namespace
}  // namespace qvr
