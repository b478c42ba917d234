/*
 * Runs animals and units through simulated ticks and checks where they go and which state they are
 * in. The tests spawn objects on the fixture's map, then let Tick move the whole world or call one
 * object's Update directly. Orders are checked either in the object's own fields once it walks, or
 * through the fixture's OrderCellX and OrderCellY.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "objects_fixture.h"

namespace qvr {
namespace {

using AnimalTest = ObjectsTest;

// Idle ten seconds, play the idle animation, then walk off to a random
// point within 15 cells, pulled onto the map; over and over, never leaving
// the map.
TEST_F(AnimalTest, WanderWithinFifteenCellsAndStayOnTheMap) {
    std::vector<Animal*> animals;
    for (int i = 0; i < 12; ++i) {
        // The first four start at columns 2 to 5 in row 3, where many random points fall off the
        // map and must be pulled back. The others spread from column 38, row 29 to column 87, row
        // 71.
        const int col = i < 4 ? 2 + i : 10 + 7 * i;
        const int row = i < 4 ? 3 : 5 + 6 * i;
        animals.push_back(Spawn<Animal>(nature, kAnimalType, col * 32 + 15, row * 32 + 15));
    }
    std::vector<uint16_t> lastState(animals.size(), ACTION_IDLE);
    int wanders = 0;
    for (int tick = 0; tick < 10000; ++tick) {
        // The cells are noted before the tick because the destination is drawn around the cell
        // where the animal stood when it decided.
        std::vector<uint32_t> col(animals.size()), row(animals.size());
        for (size_t i = 0; i < animals.size(); ++i) {
            col[i] = animals[i]->Pos().cellX();
            row[i] = animals[i]->Pos().cellY();
        }
        Tick();
        for (size_t i = 0; i < animals.size(); ++i) {
            Animal* a = animals[i];
            // Only the change from idle to walking counts, so one walk lasting many ticks is one
            // wander.
            if (lastState[i] == ACTION_IDLE && a->state == ACTION_WALK) {
                ++wanders;
                const int dx = static_cast<int>(a->destTileX) - static_cast<int>(col[i]);
                const int dy = static_cast<int>(a->destTileY) - static_cast<int>(row[i]);
                // The offset runs from -15 to 14. Pulling a point onto the map only brings it
                // nearer to an animal already on it, so the bounds hold at the edges too.
                EXPECT_GE(dx, -15);
                EXPECT_LE(dx, 14);
                EXPECT_GE(dy, -15);
                EXPECT_LE(dy, 14);
                EXPECT_GE(a->destTileX, 1);
                EXPECT_GE(a->destTileY, 1);
            }
            lastState[i] = a->state;
            ASSERT_GE(a->Pos().cellX(), 1u);
            ASSERT_GE(a->Pos().cellY(), 1u);
            ASSERT_LE(static_cast<int32_t>(a->Pos().cellX()), g_mapWidth);
            ASSERT_LE(static_cast<int32_t>(a->Pos().cellY()), g_mapHeight);
            // The cell's object list has to follow the animal as it moves.
            EXPECT_TRUE(CellContainsObject(a->Pos().cellX(), a->Pos().cellY(), a->id));
        }
    }
    // 250 s: every animal wanders many times.
    EXPECT_GT(wanders, 12 * 10);
}

TEST_F(AnimalTest, IdleAnimationEndsInAWanderClampedAtTheEdge) {
    Animal* animal = Spawn<Animal>(nature, kAnimalType, 5 * 32 + 15, 40 * 32 + 15);
    animal->animation = ANIM_IDLE;
    animal->frameIndex = 4;  // the row's count: the animation is over
    animal->animTime = g_now - 200;
    animal->Update();
    EXPECT_EQ(animal->state, ACTION_WALK);
    // From column 5 the draw spans -10 to 19, and the low end is clamped to 1.
    EXPECT_GE(OrderCellX(), 1u);
    EXPECT_LE(OrderCellX(), 19u);
    EXPECT_EQ(animal->frameIndex, 1u);
    EXPECT_EQ(animal->animTime, g_now);
    // An animal idles without marking its cell.
    EXPECT_EQ(animal->Cell().idleUnit(), 0u);
}

TEST_F(AnimalTest, WithoutStayItOnlyTurnsAndResetsItsTimer) {
    // The option is cleared on the type and again on the spawned animal, so neither can supply it.
    g_objectTypes[kAnimalType].options = 0;
    Animal* animal = Spawn<Animal>(nature, kAnimalType, 30 * 32 + 15, 30 * 32 + 15);
    animal->options = 0;
    for (int tick = 0; tick < 2000; ++tick) {
        Tick();
        ASSERT_EQ(animal->state, ACTION_IDLE);
        ASSERT_EQ(animal->animation, ANIM_WALK);
        // The limit is the ten idle seconds plus one tick of 25 ms, so the timer must restart on
        // the tick after it runs out.
        ASSERT_LE(MsSince(animal->animTime), 10025u);
    }
    EXPECT_EQ(animal->Pos().x(), 30u * 32 + 15);
}

TEST_F(AnimalTest, AttackedAnimalFleesWithinFourCells) {
    Animal* animal = Spawn<Animal>(nature, kAnimalType, 30 * 32 + 15, 30 * 32 + 15);
    AlertObject(animal->id, 1);
    EXPECT_EQ(animal->state, ACTION_WALK);
    // From cell 30 the flight must end in cells 26 to 34 on each axis.
    EXPECT_LE(std::abs(static_cast<int>(OrderCellX()) - 30), 4);
    EXPECT_LE(std::abs(static_cast<int>(OrderCellY()) - 30), 4);
}

// Both units share a type and get the same relative order, 10 cells right and 2 down, but start 20
// rows apart so they don't meet. They must then match tick by tick.
TEST_F(AnimalTest, GenericUnitBehavesAsAUnit) {
    GenericUnit* generic = Spawn<GenericUnit>(local, kWalkerType, 10 * 32 + 16, 10 * 32 + 16);
    Unit* plain = Spawn(local, kWalkerType, 10 * 32 + 16, 30 * 32 + 16);
    Order(generic, MSG_MOVE, 20 * 32 + 16, 12 * 32 + 16);
    Order(plain, MSG_MOVE, 20 * 32 + 16, 32 * 32 + 16);
    for (int tick = 0; tick < 300; ++tick) {
        Tick();
        ASSERT_EQ(generic->state, plain->state);
        ASSERT_EQ(generic->Pos().x(), plain->Pos().x());
        // The 20 rows are 640 units: at the start 336 + 640 equals 976.
        ASSERT_EQ(generic->Pos().y() + 20 * 32, plain->Pos().y());
    }
}

}  // namespace
}  // namespace qvr
