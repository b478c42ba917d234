/*
 * Carries an object through its life on the map: allocation from block pools, typing, registration
 * with a player, the per-tick update and destruction through the delete queue. The id is the key
 * to the shared tables g_objects, g_objectPos and g_objectFlags, so Pos() and Cell() refer to this
 * object only once registration has filled it in. SetType has to run before registration, which
 * hands typeId on to the player.
 */
#include "world/objects/game_object.h"

#include "shell/dirty.h"
#include "shell/loaders.h"
#include "world/fog.h"
#include "world/id_queue.h"
#include "world/map.h"
#include "world/objects/object_pool.h"
#include "world/objects/object_seams.h"
#include "world/objects/object_sound.h"
#include "world/player.h"

namespace qvr {

uint16_t g_objectCount;

GameObject::GameObject()
    : group(nullptr),
      groupIndex(0),
      inPlace(0),
      walkingAlone(0),
      formationKind(0),
      formationParam(0),
      dead(0),
      aggressive(0),
      target(0),
      animTime(0),
      waitTime(0),
      resumeState(0),
      state(0),
      options(0),
      removed(0),
      revealsFog(0),
      buildState(0),
      grp(nullptr),
      palette(nullptr),
      id(0),
      typeId(0),
      layer(0),
      owner(nullptr) {
    ++g_objectCount;
}

GameObject::~GameObject() { --g_objectCount; }

void* GameObject::operator new(size_t size) { return AllocateObjectBlock(size); }

// The destructor is virtual, so `size` is that of the object's real class even when it is deleted
// through a GameObject pointer, and matches the size it was allocated with.
void GameObject::operator delete(void* block, size_t size) { FreeObjectBlock(block, size); }

MapCell& GameObject::Cell() const { return map[Pos().cellY()][Pos().cellX()]; }

void GameObject::SetType(uint32_t type) {
    // Set first because Type() reads through typeId; an out-of-range type falls back to entry 0.
    typeId = type < kObjectTypeCount ? type : 0;
    grp = Type().grp;
    palette = Type().palette;
    options = Type().options;
}

void GameObject::AddHitPoints(uint16_t amount) {
    // With an armor of 100, 95 hit points plus 10 make 105 and are stored as 100.
    const uint32_t sum = Pos().hitPoints() + amount;
    Pos().setHitPoints(sum < Type().armor ? sum : Type().armor);
}

// The screen box in which the object's sprite was drawn: the sprite's box
// placed by its hot spot, raised like the view raises it (an effect by its
// height, a unit on a wall top by the wall), and reflected about the hot
// spot's column when it is drawn mirrored. The turned view shows the map
// turned by 180 degrees and draws every sprite mirrored once more.
static Rect SpriteScreenBox(const GameObject& object, const ObjectSpriteView& view) {
    const ObjectPos& pos = object.Pos();
    int32_t lift = 0;
    // An effect keeps its height in the hit-point field, so the value is a pixel count here.
    if (g_objectFlags[object.id].effect()) {
        lift = static_cast<int32_t>(pos.hitPoints());
    } else if (object.layer == LAYER_WALL_TOP) {
        lift = static_cast<int32_t>(object.Cell().height()) * kCellPixels;
    }
    const int32_t x = static_cast<int32_t>(pos.x());
    const int32_t y = static_cast<int32_t>(pos.y());
    const int32_t hotX = view.rotated ? view.viewX + kViewWidth - x : x - view.viewX;
    const int32_t hotY = (view.rotated ? view.viewY + kViewHeight - y : y - view.viewY) - lift;
    // Two mirrorings cancel out: a mirrored sprite appears unmirrored in the turned view.
    const bool mirrored = pos.mirrored() != view.rotated;
    // For a box 40 wide with its hot spot at column 10 and hotX 100, the plain box starts at 90
    // and covers 90 to 129. Mirrored it starts at 100 + 10 - 40 + 1 = 71 and covers 71 to 110, so
    // the hot spot stays on column 100.
    const int32_t left = mirrored ? hotX + view.box.hotX - view.box.width + 1 : hotX - view.box.hotX;
    Rect r;
    MakeRectXYWH(&r, left, hotY - view.box.hotY, view.box.width, view.box.height);
    return r;
}

void GameObject::RemoveFromWorld() {
    if (removed) return;
    ObjectSpriteView view;
    // The box has to be worked out before the fields below are cleared, since the effect flag and
    // the hit points decide how far it is raised.
    if (g_curDirtyList && g_objectSpriteQuery && g_objectSpriteQuery(typeId, &view)) {
        Rect box = SpriteScreenBox(*this, view);
        g_curDirtyList->Add(&box);
    }
    g_objectFlags[id].setEffect(false);
    Pos().setOnMap(false);
    Pos().setHitPoints(0);
    removed = 1;
}

void GameObject::RevealFogAround() const {
    if (revealsFog) RevealFogAt(Pos().cellX(), Pos().cellY(), Type().view);
}

void GameObject::RefreshFogAround() const {
    if (revealsFog) RefreshFogAt(Pos().cellX(), Pos().cellY(), Type().view);
}

void GameObject::UpdateFogOnMove() const {
    if (revealsFog) UpdateFogOnMoveAt(Pos().cellX(), Pos().cellY(), Type().view);
}

void GameObject::PlayTypeSound(int slot) const {
    PlaySetSoundAt(Type().sounds, slot, static_cast<int32_t>(Pos().cellX()), static_cast<int32_t>(Pos().cellY()));
}

const AnimRow* TypeAnimRow(const ObjectType& type, uint32_t animation, uint32_t row) {
    // Zero directions must be caught here, because directions - 1u below would wrap to a huge
    // index. With 8 directions, row 9 reads row 7.
    if (animation >= kAnimationCount || !type.animation[animation] || type.directions == 0) return nullptr;
    return &type.animation[animation][row < type.directions ? row : type.directions - 1u];
}

uint32_t AnimRowCount(const AnimRow* row) {
    if (!row) return 0;
    // The count is capped at the size of the frames array, so a larger value in the row cannot
    // lead a read past its end.
    return row->count < kAnimRowFrames ? row->count : kAnimRowFrames;
}

uint32_t AnimRowFrame(const AnimRow* row, uint32_t index, uint32_t fallback) {
    const uint32_t count = AnimRowCount(row);
    if (count == 0) return fallback;
    // In a row of 4 frames, index 6 gives the frame at index 3.
    return row->frames[index < count ? index : count - 1];
}

bool IsTypeOfClass(uint32_t typeId, uint8_t aiType) {
    // Type 0 matches no class, even if its table entry carries this ai_type.
    return typeId != 0 && typeId < kObjectTypeCount && g_objectTypes[typeId].ai_type == aiType;
}

void AlertObject(uint16_t id, uint16_t attackerId) {
    if (id < kMaxObjects && g_objectPos[id].onMap() && g_objects[id]) g_objects[id]->OnAttacked(attackerId);
}

// The object side of a registration: the fields the player's tables do not
// hold. Only the local player's objects reveal the fog; effects never do.
static uint16_t Adopt(GameObject* object, uint16_t id, uint32_t buildState, bool mayReveal) {
    // The object is gone after this, so callers must test the returned id before touching their
    // pointer again.
    if (id == 0) {
        delete object;
        return 0;
    }
    object->id = id;
    object->buildState = buildState;
    // Ids below kIdsPerPlayer are the local player's block, so the id alone tells whose object it
    // is.
    object->revealsFog = mayReveal && id < kIdsPerPlayer;
    return id;
}

uint16_t AddUnit(Player* player, GameObject* object, int col, int row, int xOffset, int yOffset, int frame,
                 uint32_t buildState) {
    object->owner = player;
    const uint16_t id =
        Adopt(object, player->RegisterUnit(object, object->typeId, col, row, xOffset, yOffset, frame), buildState, true);
    // The layer is taken from the cell the unit was placed in. The test of the id is needed
    // because a failed registration has already deleted the object.
    if (id) object->layer = static_cast<uint8_t>(map[row][col].layer());
    return id;
}

uint16_t PlaceBuilding(Player* player, GameObject* object, int col, int row, int frame, bool mirrored,
                       uint32_t buildState) {
    object->owner = player;
    return Adopt(object, player->RegisterBuilding(object, object->typeId, col, row, frame, mirrored), buildState, true);
}

uint16_t AddEffect(Player* player, GameObject* object, int col, int row, int xOffset, int yOffset, int height) {
    object->owner = player;
    return Adopt(object, player->RegisterEffect(object, object->typeId, col, row, xOffset, yOffset, height), 0,
                 false);
}

void UpdateObjects(Player* player) {
    for (uint32_t id = player->firstId; id < player->endId; ++id) {
        GameObject* object = g_objects[id];
        // A grouped object is skipped because Group::Update drives it; updating it here too would
        // run it twice per tick.
        if (object && !object->group) object->Update();
    }
}

void DrainDeleteQueue() {
    while (!g_deleteQueue.IsEmpty()) {
        const uint16_t id = g_deleteQueue.Pop();
        // An id queued twice finds an empty slot the second time, because the slot is cleared
        // below once its object is destroyed.
        if (id >= kMaxObjects || !g_objects[id]) continue;
        g_objects[id]->RemoveFromWorld();
        delete g_objects[id];
        g_objects[id] = nullptr;
    }
}

void DeleteAllObjects() {
    // Objects are freed without RemoveFromWorld, so nothing is marked for redrawing. The queue is
    // cleared afterwards because its ids no longer name objects.
    for (GameObject*& object : g_objects) {
        delete object;
        object = nullptr;
    }
    g_deleteQueue.Clear();
}

}  // namespace qvr
