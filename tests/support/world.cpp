/*
 * Empties the global world tables, then fills them with ground and object types made in code.
 * ResetWorld has to come first: it zeroes the type table, and the builder sets only some fields of
 * an entry and leaves the others as they were.
 */
#include "world.h"

#include <cstring>

#include "world/fog.h"
#include "world/id_queue.h"
#include "world/map.h"
#include "world/objects.h"
#include "world/objects/actions.h"

namespace qvr {

void ResetWorld(int32_t width, int32_t height) {
    ClearWorldTables();
    std::memset(g_objectTypes, 0, sizeof g_objectTypes);
    std::memset(g_decorTypes, 0, sizeof g_decorTypes);
    std::memset(g_wallTypes, 0, sizeof g_wallTypes);
    std::memset(g_playAreas, 0, sizeof g_playAreas);
    g_playAreaCount = 0;
    g_mapWidth = width;
    g_mapHeight = height;
    g_fogEnabled = 1;
    g_deleteQueue.Clear();
}

void OpenGround(int col0, int row0, int col1, int row1) {
    for (int r = row0; r <= row1; ++r) {
        // The map is indexed row first, then column.
        for (int c = col0; c <= col1; ++c) map[r][c].setClearance(3);
    }
}

AnimRow* TypeBuilder::Block(ObjectType& type, int animation, int count) {
    // The builder owns the rows and the type only points at them, so a type must not be animated
    // once the builder is gone. When the vector grows it moves the pointers, not the rows.
    blocks.emplace_back(new AnimRow[kTestDirections]());
    AnimRow* rows = blocks.back().get();
    for (int r = 0; r < kTestDirections; ++r) {
        rows[r].count = static_cast<uint8_t>(count);
        // Animation 2, row 3, index 4 gives frame 2 * 32 + 3 * 6 + 4 = 86.
        for (int i = 0; i < count && i < kAnimRowFrames; ++i) rows[r].frames[i] = FrameOf(animation, r, i);
    }
    type.animation[animation] = rows;
    return rows;
}

ObjectType& TypeBuilder::Stats(uint32_t typeId, uint8_t aiType, int32_t speed, uint8_t directions) {
    ObjectType& type = g_objectTypes[typeId];
    type.ai_type = aiType;
    type.speed = speed;
    type.armor = 100;
    type.radius = 12;
    type.directions = directions;
    type.sounds = kNoIndex;
    return type;
}

void TypeBuilder::Unit(uint32_t typeId, uint8_t aiType, int32_t speed, uint16_t options) {
    ObjectType& type = Stats(typeId, aiType, speed, kTestDirections);
    type.view = 3;
    type.options = options;
    Block(type, ANIM_WALK, 6);
    Block(type, ANIM_DIE, 10);
    Block(type, ANIM_DIE_HARD, 8);
    Block(type, ANIM_IDLE, 4);
    Block(type, ANIM_CHEER, 3);
    Block(type, ANIM_THROW_AT_TARGET, 4);
    Block(type, ANIM_THROW_AT_POINT, 4);
}

// Speed, armor and radius are left alone, so they are zero after ResetWorld.
void TypeBuilder::Effect(uint32_t typeId, int frames) {
    ObjectType& type = g_objectTypes[typeId];
    type.ai_type = AI_PROJECTILE;
    type.directions = 1;
    type.sounds = kNoIndex;
    Block(type, 0, frames);
}

}  // namespace qvr
