// GameObject: the base of everything that stands on the map as an object.
// The object holds its behaviour state (action, timers, the action to
// resume, the order's target, the group link); the per-id tables hold what
// the renderer and the interface read. Objects are driven only by Update,
// once per simulation tick, and by HandleMessage; they leave the world
// through the delete queue, never by deleting themselves or each other.
//
// The class is chosen by the type's ai_type (world/objects/factory.h):
//   GameObject
//     EffectObject (9) -> Projectile (9), SmokeEffect (9)
//     Building (1), Ladder (7)
//     Unit (2) -> GenericUnit (13), Animal (10), Tower (5), Worker (3),
//                 Soldier (8) -> IdleAnimSoldier (6) -> DeployableSoldier (12)
//                            -> FastGaitSoldier (4)
#pragma once

#include <cstddef>
#include <cstdint>

#include "script/tables.h"
#include "world/map.h"
#include "world/objects.h"

namespace qvr {

class Group;
class Player;

// Live objects (shown by the debug read-out).
extern uint16_t g_objectCount;

class GameObject {
public:
    GameObject();
    virtual ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // The virtual operations, in their fixed order; the base does nothing
    // in Stop, HandleMessage, Update, FaceMovementDirection and OnAttacked.

    // Takes the object off the map once: marks its sprite box for redrawing,
    // clears its effect flag, onMap bit and hit points. Classes that stand
    // in cell chains unlink themselves first.
    virtual void RemoveFromWorld();
    // Sprite, palette, type id and options from the type; callers set the
    // type before registering the object.
    virtual void SetType(uint32_t typeId);
    virtual void Stop() {}
    virtual void HandleMessage(uint16_t /*code*/, uint32_t /*argument*/) {}
    virtual void Update() {}
    virtual void FaceMovementDirection() {}
    virtual void OnAttacked(uint16_t /*attackerId*/) {}
    // Hit points grow by `amount`, never beyond the type's armor.
    virtual void AddHitPoints(uint16_t amount);

    const ObjectType& Type() const { return g_objectTypes[typeId]; }
    ObjectPos& Pos() const { return g_objectPos[id]; }
    MapCell& Cell() const;

    // The fog around the object for its type's view, for objects that
    // reveal it: at registration, periodically, and on entering a cell.
    void RevealFogAround() const;
    void RefreshFogAround() const;
    void UpdateFogOnMove() const;

    // Plays one sound of the type's sound-set slot at the object's cell.
    void PlayTypeSound(int slot) const;

    // Objects come from per-size block pools (world/objects/object_pool.h).
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    Group* group;
    uint32_t groupIndex;
    uint8_t inPlace;
    uint8_t walkingAlone;
    uint8_t formationKind;
    uint32_t formationParam;
    uint8_t dead;
    uint8_t aggressive;
    uint16_t target;
    uint32_t animTime;
    uint32_t waitTime;
    uint16_t resumeState;
    uint16_t state;
    uint16_t options;
    uint8_t removed;
    uint8_t revealsFog;
    uint32_t buildState;
    Grp* grp;
    Palette* palette;
    uint16_t id;
    uint32_t typeId;
    uint8_t layer;
    Player* owner;
};

// Row `row` of animation `animation` of a type, the row clamped to the
// type's direction rows; null when the type has no such animation. Rows
// come from the script as they are, so every read goes through these.
const AnimRow* TypeAnimRow(const ObjectType& type, uint32_t animation, uint32_t row);
// Frames in a row, 0 for a missing one.
uint32_t AnimRowCount(const AnimRow* row);
// Frame `index` of a row, clamped to the row; `fallback` for an empty or
// missing row.
uint32_t AnimRowFrame(const AnimRow* row, uint32_t index, uint32_t fallback);

// Whether a type id names a type of the table with the given ai_type.
bool IsTypeOfClass(uint32_t typeId, uint8_t aiType);

// Tells the object `id` who attacks it, when it stands on the map.
void AlertObject(uint16_t id, uint16_t attackerId);

// Registration with a player: the object gets the player's next free id and
// stands on the map. On failure (no free id) the object is deleted and 0 is
// returned. Units, animals and towers:
uint16_t AddUnit(Player* player, GameObject* object, int col, int row, int xOffset, int yOffset,
                 int frame, uint32_t buildState);
// Buildings and ladders, anchored at (col, row):
uint16_t PlaceBuilding(Player* player, GameObject* object, int col, int row, int frame, bool mirrored,
                       uint32_t buildState);
// Effects, projectiles and shadows, drawn `height` pixels above the ground:
uint16_t AddEffect(Player* player, GameObject* object, int col, int row, int xOffset, int yOffset,
                   int height);

// One simulation tick of the player's objects in ascending id order;
// group members are updated by their group.
void UpdateObjects(Player* player);

// The start of every frame: each queued id's object is taken off the map and
// destroyed, in the order the ids were pushed; an id pushed twice is
// destroyed once.
void DrainDeleteQueue();

// Game shutdown: destroys every object that remains and empties the delete
// queue.
void DeleteAllObjects();

}  // namespace qvr
