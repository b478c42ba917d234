/*
 * Lets a walking tower carry up to two units that stay separate map objects, each with its own
 * cell, position and animation. A unit that reaches the tower marks itself carried and sends
 * MSG_TAKE_PASSENGER, which fills a slot. Update first empties the slots of passengers that were
 * lost, then moves and turns the tower, and only then places the passengers, whose spots depend on
 * both results. Unloading, dying and removal from the map all end in UnloadPassengers.
 */
#include "world/objects/tower.h"

#include <cmath>
#include <cstdlib>

#include "shell/globals.h"
#include "world/map.h"
#include "world/objects/actions.h"
#include "world/objects/effects.h"

namespace qvr {

// The animation and row are set before ShowFrame, which looks the frame up through them. Each slot
// is emptied as it is handled, so a second call, such as removal after death, finds nothing to do.
void Tower::UnloadPassengers() {
    for (Unit** slot : {&passenger1, &passenger2}) {
        Unit* unit = *slot;
        if (!unit) continue;
        unit->animation = ANIM_WALK;
        unit->frameIndex = 0;
        unit->directionRow = 0;
        unit->state = ACTION_IDLE;
        unit->ShowFrame(0);
        *slot = nullptr;
    }
}

void Tower::HandleMessage(uint16_t code, uint32_t argument) {
    switch (code) {
    case MSG_TAKE_PASSENGER: {
        Unit* unit = argument < kMaxObjects ? static_cast<Unit*>(g_objects[argument]) : nullptr;
        if (!unit) return;
        Unit** slot = !passenger1 ? &passenger1 : !passenger2 ? &passenger2 : nullptr;
        // A full or dying tower refuses: the boarder stands where it is.
        if (!slot || IsDying() || dead) {
            unit->state = ACTION_IDLE;
            return;
        }
        *slot = unit;
        // The state is not set here: the boarding unit went to ACTION_CARRIED before it sent the
        // message.
        unit->animation = ANIM_RIDE;
        unit->frameIndex = 0;
        unit->directionRow = 0;
        return;
    }
    case MSG_UNLOAD_TOWER:
        UnloadPassengers();
        HandleMessage(MSG_STOP, 0);
        return;
    case MSG_DIE:
        // A dying tower sets its passengers down.
        if (!dead && !IsDying()) UnloadPassengers();
        Unit::HandleMessage(code, argument);
        return;
    default:
        Unit::HandleMessage(code, argument);
        return;
    }
}

void Tower::RemoveFromWorld() {
    if (!removed) UnloadPassengers();
    Unit::RemoveFromWorld();
}

// A passenger that died, or left the tower on an order of its own, frees
// its side: the slot never keeps an object the delete queue will destroy.
void Tower::DropLostPassengers() {
    for (Unit** slot : {&passenger1, &passenger2}) {
        if (*slot && ((*slot)->dead || (*slot)->state != ACTION_CARRIED)) *slot = nullptr;
    }
}

// Turns the offset (side, 14) by the facing angle and halves its vertical part. Row 0 unmirrored
// has angle 0, so side -60 gives dx -60 and dy 14 / 2 = 7.
void Tower::PlacePassenger(Unit* unit, int32_t side) {
    struct Vector {
        int32_t x, y;
    };
    static constexpr Vector kFacing[5][2] = {
        {{0, 1}, {0, 0}}, {{-1, 1}, {1, 1}}, {{-1, 0}, {1, 0}}, {{-1, -1}, {1, -1}}, {{0, -1}, {0, 0}},
    };
    unit->directionRow = directionRow;
    unit->Pos().setMirrored(Pos().mirrored());
    const Vector v = kFacing[directionRow < 5 ? directionRow : 4][Pos().mirrored() ? 1 : 0];
    const double theta = std::atan2(v.x, v.y);
    const int32_t dx = static_cast<int32_t>(std::cos(theta) * side - std::sin(theta) * 14);
    const int32_t dy = static_cast<int32_t>(std::sin(theta) * side + std::cos(theta) * 14) / 2;
    const uint32_t oldCol = unit->Pos().cellX(), oldRow = unit->Pos().cellY();
    const int32_t x = static_cast<int32_t>(Pos().x()) + dx;
    const int32_t y = static_cast<int32_t>(Pos().y()) + dy;
    // Coordinates are unsigned, so a spot left of or above the map is held at 0 instead of
    // wrapping to a huge value.
    unit->Pos().setX(static_cast<uint32_t>(x > 0 ? x : 0));
    unit->Pos().setY(static_cast<uint32_t>(y > 0 ? y : 0));
    unit->posX = unit->Pos().x();
    unit->posY = unit->Pos().y();
    if (unit->Pos().cellX() != oldCol || unit->Pos().cellY() != oldRow) {
        CellRemoveObject(static_cast<int>(oldCol), static_cast<int>(oldRow), unit->id);
        map[oldRow][oldCol].setIdleUnit(0);
        CellInsertObject(static_cast<int>(unit->Pos().cellX()), static_cast<int>(unit->Pos().cellY()), unit->id);
    }
    // Unit::Update does nothing for a carried unit, so its frames advance here.
    unit->WalkFrameStep(100);
}

void Tower::LeaveDust() {
    const ObjectPos& pos = Pos();
    const int32_t x = static_cast<int32_t>(pos.x()), y = static_cast<int32_t>(pos.y());
    // A new puff needs more than 16 pixels on one axis since the last: from trailX 100, x 116
    // leaves none and 117 does.
    if (std::abs(x - trailX) <= 16 && std::abs(y - trailY) <= 16) return;
    trailX = x;
    trailY = y;
    const uint32_t frameTime = static_cast<uint32_t>(g_objectTypes[TYPE_DUST_EFFECT].speed);
    EffectObject* dust = SpawnEffect(owner, TYPE_DUST_EFFECT, frameTime, static_cast<int>(pos.cellX()),
                                     static_cast<int>(pos.cellY()), static_cast<int>(pos.xOffset()),
                                     static_cast<int>(pos.yOffset()), 0);
    if (!dust) return;
    dust->effectRow = static_cast<uint16_t>(directionRow);
    dust->ShowEffectFrame();
    g_objectFlags[dust->id].setGroundOnly(true);
    dust->Pos().setMirrored(pos.mirrored());
}

void Tower::Update() {
    DropLostPassengers();
    switch (state) {
    case ACTION_IDLE:
        // Keeping both timers at the present makes the 300 ms to the first walking frame count
        // from the start of the walk.
        waitTime = animTime = g_now;
        return;
    case ACTION_WALK:
        WalkFrameStep(300);
        MoveStep();
        FaceMovementDirection();
        if (passenger1) PlacePassenger(passenger1, -60);
        if (passenger2) PlacePassenger(passenger2, 60);
        LeaveDust();
        return;
    default:
        Unit::Update();
        return;
    }
}

}  // namespace qvr
