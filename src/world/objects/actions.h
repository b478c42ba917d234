// The vocabulary shared by every object class: the action states an object
// is in, the message codes its HandleMessage takes, and the animation
// numbers of the type's animation table that the unit classes use.
#pragma once

#include <cstdint>

namespace qvr {

// GameObject::state. 20 and 26 are not used.
enum : uint16_t {
    ACTION_IDLE = 0,
    ACTION_WALK = 1,
    ACTION_WORK = 2,
    ACTION_START_BUILD = 3,
    ACTION_BUILD = 4,
    ACTION_HOLD = 5,
    ACTION_CHEER = 6,
    ACTION_DEPLOYED = 7,
    ACTION_DIE = 8,
    ACTION_BACK_TO_SITE = 9,
    ACTION_CHECK_REPAIR = 10,
    ACTION_END_WORK = 11,
    ACTION_CHOP = 12,
    ACTION_GO_TO_TREE = 13,
    ACTION_CARRIED = 14,
    ACTION_CLIMB = 15,
    ACTION_APPROACH = 16,
    ACTION_STRIKE = 17,
    ACTION_DIE_HARD = 18,
    ACTION_THROW = 19,
    ACTION_ENTER_DEPOSIT = 21,
    ACTION_UNLOAD = 22,
    ACTION_BOARD_TOWER = 23,
    ACTION_FOLLOW = 24,
    ACTION_RANGED_ATTACK = 25,
    ACTION_AFTER_THROW = 27,
    ACTION_PACK = 28,
    ACTION_DEPLOY = 29,
};

// HandleMessage codes. Orders that need a point read it from the order
// point (world/objects/orders.h), which the sender sets first.
enum : uint16_t {
    MSG_MOVE = 1,
    MSG_BUILD = 2,
    MSG_DIE = 3,
    MSG_CHOP = 4,
    MSG_ATTACK = 5,
    MSG_DEPOSIT = 10,
    MSG_CLIMB = 11,
    MSG_THROW_AT_POINT = 12,
    MSG_THROW_AT_TARGET = 13,
    MSG_BOARD_TOWER = 14,
    MSG_TAKE_PASSENGER = 15,
    MSG_APPROACH = 16,
    MSG_UNLOAD_TOWER = 18,
    MSG_STOP = 100,
    MSG_CHEER = 101,
    MSG_TRAIN = 1000,
    MSG_REPAIR = 1002,
    MSG_REPOSITION = 1003,
    MSG_ATTACK_OBJECT = 1004,
};

// Animation numbers (indices of ObjectType::animation) with a fixed use in
// the unit classes; each animation holds one row per direction.
enum : uint8_t {
    ANIM_WALK = 0,              // frame 0 standing, 1..count-1 walking
    ANIM_DIE_HARD = 6,          // dying, types with "DIE HARD(2)"
    ANIM_THROW_AT_TARGET = 7,
    ANIM_THROW_AT_POINT = 8,
    ANIM_CLIMB = 11,
    ANIM_DIE = 13,
    ANIM_IDLE = 14,             // the "STAY" idle animation
    ANIM_CHEER = 15,            // "JOY"
    ANIM_RIDE = 17,             // riding on a tower
};

}  // namespace qvr
