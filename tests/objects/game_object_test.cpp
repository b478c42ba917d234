/*
 * The tests follow a map object through its life: created, registered with a player under an id,
 * updated, removed from the map and finally deleted through the queue. What they check is mostly
 * shared state, namely the object and position tables, the live object count and the cells, which
 * must agree after each step. Removal and deletion are separate: RemoveFromWorld takes an object
 * off the map, while its id and memory stay in use until the delete queue is drained.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "objects_fixture.h"
#include "world/id_queue.h"
#include "world/objects/factory.h"
#include "world/objects/group.h"
#include "world/objects/object_pool.h"

namespace qvr {
namespace {

using GameObjectTest = ObjectsTest;

// The type's armor is the ceiling for healing: 100 + 50 would be 150 but stops at 120, while 10 +
// 5 stays below it and gives 15. Bit 15 shares the word with the hit points, so the sum and the
// cap must leave it alone.
TEST_F(GameObjectTest, HitPointsStopAtArmorAndKeepBit15) {
    g_objectTypes[7].armor = 120;
    GameObject* object = new GameObject();
    object->SetType(7);
    ASSERT_NE(PlaceBuilding(&local, object, 10, 10, 0, false, 2), 0);
    object->Pos().hitPointWord = 0x8000 | 100;
    object->AddHitPoints(50);
    EXPECT_EQ(object->Pos().hitPoints(), 120u);
    EXPECT_EQ(object->Pos().hitPointWord & 0x8000, 0x8000);
    object->Pos().hitPointWord = 10;
    object->AddHitPoints(5);
    EXPECT_EQ(object->Pos().hitPoints(), 15u);
}

TEST_F(GameObjectTest, RegistrationFillsTheObjectSide) {
    Unit* unit = Spawn(local, kWalkerType, 5 * 32 + 7, 6 * 32 + 9);
    EXPECT_EQ(unit->id, 1);
    EXPECT_EQ(unit->owner, &local);
    EXPECT_EQ(unit->revealsFog, 1);
    EXPECT_EQ(unit->layer, LAYER_GROUND);
    EXPECT_EQ(g_objects[1], unit);
    EXPECT_TRUE(CellContainsObject(5, 6, 1));
    Animal* animal = Spawn<Animal>(nature, kAnimalType, 300, 300);
    // Player slot 8 numbers its objects from 8 * 900 + 1 = 7201, so the animal's id does not
    // continue from the walker's 1.
    EXPECT_EQ(animal->id, 8 * 900 + 1);
    EXPECT_EQ(animal->revealsFog, 0);
    GameObject* effect = new GameObject();
    effect->SetType(kWalkerType);
    EXPECT_NE(AddEffect(&local, effect, 3, 3, 0, 0, 40), 0);
    EXPECT_EQ(effect->revealsFog, 0);
    EXPECT_EQ(effect->Pos().hitPoints(), 40u);
    // The effect counts as a live object like the unit and the animal.
    EXPECT_EQ(g_objectCount, 3);
}

TEST_F(GameObjectTest, FailedRegistrationDeletesTheObject) {
    // With every id of the player marked as on the map, none is free and AddUnit has to fail.
    for (uint32_t id = nature.firstId; id < nature.endId; ++id) g_objectPos[id].setOnMap(true);
    Unit* unit = new Unit();
    unit->SetType(kWalkerType);
    // The count rises on construction, before any registration.
    EXPECT_EQ(g_objectCount, 1);
    // On failure AddUnit returns 0 and has already deleted the unit, so a caller must not touch or
    // delete the pointer afterwards.
    EXPECT_EQ(AddUnit(&nature, unit, 4, 4, 0, 0, 0, 0), 0);
    EXPECT_EQ(g_objectCount, 0);
    for (uint32_t id = nature.firstId; id < nature.endId; ++id) g_objectPos[id].setOnMap(false);
}

TEST_F(GameObjectTest, FactoryMakesTheClassOfEachAiType) {
    struct Case {
        uint8_t aiType;
        const std::type_info* made;
    };
    const Case cases[] = {
        {AI_BUILDING, &typeid(Building)},          {AI_UNIT, &typeid(Unit)},
        {AI_WORKER, &typeid(Worker)},              {AI_FAST_GAIT_SOLDIER, &typeid(FastGaitSoldier)},
        {AI_TOWER, &typeid(Tower)},                {AI_IDLE_ANIM_SOLDIER, &typeid(IdleAnimSoldier)},
        {AI_LADDER, &typeid(Ladder)},              {AI_SOLDIER, &typeid(Soldier)},
        {AI_PROJECTILE, &typeid(Projectile)},      {AI_ANIMAL, &typeid(Animal)},
        {AI_DEPLOYABLE_SOLDIER, &typeid(DeployableSoldier)}, {AI_GENERIC_UNIT, &typeid(GenericUnit)},
    };
    for (const Case& c : cases) {
        GameObject* object = CreateObjectForAiType(c.aiType);
        ASSERT_NE(object, nullptr) << int(c.aiType);
        // typeid on the dereferenced pointer gives the dynamic type, so a base class made in place
        // of the right one fails here.
        EXPECT_EQ(typeid(*object), *c.made) << int(c.aiType);
        delete object;
    }
    EXPECT_EQ(CreateObjectForAiType(AI_NO_CLASS), nullptr);
    EXPECT_EQ(CreateObjectForAiType(0), nullptr);
    EXPECT_EQ(CreateObjectForAiType(kAiTypeUnset), nullptr);
    g_objectTypes[30].ai_type = AI_NO_CLASS;
    EXPECT_EQ(CreateObjectOfType(30), nullptr);
    GameObject* animal = CreateObjectOfType(kAnimalType);
    ASSERT_NE(animal, nullptr);
    EXPECT_EQ(animal->typeId, kAnimalType);
    // The type's speed of 16 is in tenths of a pixel, so 1.6 here shows that CreateObjectOfType
    // applied the type as well as choosing the class.
    EXPECT_EQ(static_cast<Unit*>(animal)->speed, 1.6);
    delete animal;
    EXPECT_EQ(g_objectCount, 0);
}

TEST_F(GameObjectTest, ObjectsReuseTheirClassPoolBlocks) {
    const size_t before = ObjectBlocksInUse();
    Unit* first = new Unit();
    void* block = first;
    delete first;
    Unit* second = new Unit();
    // Only the addresses are compared; the first unit is gone and must not be dereferenced.
    EXPECT_EQ(static_cast<void*>(second), block);
    Animal* animal = new Animal();
    EXPECT_EQ(ObjectBlocksInUse(), before + 2);
    delete second;
    delete animal;
    EXPECT_EQ(ObjectBlocksInUse(), before);
}

// The removal box is the sprite's box placed by its hot spot, reflected
// when the sprite is drawn mirrored; the turned view shows the map turned
// and every sprite mirrored once more.
TEST_F(GameObjectTest, RemovalMarksTheSpriteBoxOnce) {
    // Static, so that the lambda below can read it without a capture.
    static ObjectSpriteView view;
    g_worldHost.objectSpriteQuery = [](uint32_t, ObjectSpriteView* out) {
        *out = view;
        return true;
    };
    struct Case {
        bool rotated, mirrored;
        // Unturned, the hot spot lands at (500 - 320, 300 - 160) = (180, 140), so left is 180 - 10
        // = 170 and top 140 - 45 = 95. Mirrored, the hot spot's x becomes 40 - 1 - 10 = 29 and
        // left 151. Turned, the point is (620, 308) and the mirroring is swapped: 620 - 29 = 591
        // for the plain sprite, 620 - 10 = 610 for the mirrored one.
        Rect expected;
    };
    // Object at (500, 300), view at (320, 160), box 40 x 50 with hot spot (10, 45).
    const Case cases[] = {
        {false, false, {170, 95, 210, 145}},
        {false, true, {151, 95, 191, 145}},
        {true, false, {591, 263, 631, 313}},
        {true, true, {610, 263, 650, 313}},
    };
    for (const Case& c : cases) {
        view = {320, 160, c.rotated, {10, 45, 40, 50}};
        Unit* unit = Spawn(local, kWalkerType, 500, 300);
        unit->Pos().setMirrored(c.mirrored);
        DirtyRectList list;
        // A clip far larger than any expected box, so the rectangles are recorded uncut.
        Rect everything{-5000, -5000, 5000, 5000};
        list.SetClip(&everything);
        DirtyRectList* saved = g_curDirtyList;
        g_curDirtyList = &list;
        unit->RemoveFromWorld();
        // The second call must add no rectangle, which the count of 1 below checks.
        unit->RemoveFromWorld();
        g_curDirtyList = saved;
        ASSERT_EQ(list.count, 1);
        EXPECT_EQ(list.rects[0].left, c.expected.left) << c.rotated << c.mirrored;
        EXPECT_EQ(list.rects[0].top, c.expected.top) << c.rotated << c.mirrored;
        EXPECT_EQ(list.rects[0].right, c.expected.right);
        EXPECT_EQ(list.rects[0].bottom, c.expected.bottom);
        EXPECT_FALSE(unit->Pos().onMap());
        EXPECT_EQ(unit->Pos().hitPoints(), 0u);
        EXPECT_EQ(map[300 >> 5][500 >> 5].id_unit_1(), 0u);
        // The removed unit still exists, so it is deleted here before the next case spawns its
        // own.
        g_deleteQueue.Push(unit->id);
        DrainDeleteQueue();
    }
}

TEST_F(GameObjectTest, DeleteQueueDestroysOnceAndFreesTheId) {
    Unit* unit = Spawn(local, kWalkerType, 200, 200);
    const uint16_t id = unit->id;
    unit->Update();  // idle: marks its cell
    EXPECT_EQ(unit->Cell().idleUnit(), 1u);
    // The id is queued twice on purpose: the second entry must not delete again or lower the count
    // below 0.
    g_deleteQueue.Push(id);
    g_deleteQueue.Push(id);
    DrainDeleteQueue();
    EXPECT_EQ(g_objects[id], nullptr);
    EXPECT_EQ(g_objectCount, 0);
    EXPECT_EQ(map[200 >> 5][200 >> 5].id_unit_1(), 0u);
    EXPECT_EQ(map[200 >> 5][200 >> 5].idleUnit(), 0u);  // no stale idle mark
    EXPECT_TRUE(local.IsIdFree(id));
}

// The idle mark on a cell serves as evidence that a unit was updated. The two units stand in
// different cells, columns 6 and 9, so their marks cannot be confused.
TEST_F(GameObjectTest, UpdateSkipsGroupMembers) {
    Unit* loner = Spawn(local, kWalkerType, 200, 200);
    Unit* member = Spawn(local, kWalkerType, 300, 200);
    Group group;
    group.AtachUnit(member->id);
    group.AtachUnit(member->id);
    EXPECT_TRUE(LogHas("AtachUnit(2) FAILED !\n"));
    EXPECT_EQ(group.memberCount, 1);
    // Tick updates the players' objects but no groups, so nothing moves the member on.
    Tick();
    EXPECT_EQ(loner->Cell().idleUnit(), 1u);
    EXPECT_EQ(member->Cell().idleUnit(), 0u);
    // Stop ends the membership on both sides, the unit's pointer and the group's count.
    member->Stop();
    EXPECT_EQ(member->group, nullptr);
    EXPECT_EQ(group.memberCount, 0);
}

TEST_F(GameObjectTest, AlertReachesOnlyObjectsOnTheMap) {
    Unit* standing = Spawn(local, kWalkerType, 20 * 32 + 5, 20 * 32 + 5);
    Unit* removed = Spawn(local, kWalkerType, 40 * 32 + 5, 20 * 32 + 5);
    removed->RemoveFromWorld();
    // The removed unit can still be reached by its id, so the alert itself has to check that it is
    // on the map.
    AlertObject(removed->id, 900);
    EXPECT_EQ(removed->state, ACTION_IDLE);
    AlertObject(standing->id, 900);
    EXPECT_EQ(standing->state, ACTION_WALK);
}

}  // namespace
}  // namespace qvr
