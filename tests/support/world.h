// The world as the tests and the benchmarks start it: a clean grid and
// tables, ground to walk on, and object types set up in code.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "script/tables.h"
#include "world/map.h"

namespace qvr {

// No objects, no types, no play areas; a map of `width` x `height` cells,
// fog on, the delete queue empty.
void ResetWorld(int32_t width = 100, int32_t height = 80);

// Walkable ground of clearance 3 over the inclusive cell box.
void OpenGround(int col0, int row0, int col1, int row1);

constexpr int kTestDirections = 5;

// Object types with animation blocks of one row per direction; frame numbers
// are animation * 32 + direction * 6 + index, so every frame tells where it
// came from. The blocks live as long as the builder.
struct TypeBuilder {
    std::vector<std::unique_ptr<AnimRow[]>> blocks;

    // Animation `animation` of `type`: kTestDirections rows of `count` frames.
    AnimRow* Block(ObjectType& type, int animation, int count);
    static uint16_t FrameOf(int animation, int row, int index) {
        return static_cast<uint16_t>(animation * 32 + row * 6 + index);
    }
    // The numbers every moving type of the tests shares, without animations.
    static ObjectType& Stats(uint32_t typeId, uint8_t aiType, int32_t speed, uint8_t directions);
    // A unit type that sees 3 cells, with walking, dying, idle, cheering and
    // throwing animations.
    void Unit(uint32_t typeId, uint8_t aiType, int32_t speed, uint16_t options);
    // A projectile or effect of one direction and `frames` frames.
    void Effect(uint32_t typeId, int frames);
};

}  // namespace qvr
