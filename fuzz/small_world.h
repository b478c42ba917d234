// A small open map for the targets that place objects: no objects, no
// players, every cell of a 120 x 100 map walkable ground.
#pragma once

#include <cstring>

#include "script/tables.h"
#include "world/map.h"
#include "world/objects.h"
#include "world/player.h"

namespace fuzz {

inline void ResetSmallWorld() {
    qvr::DeleteAllObjects();
    qvr::DeletePlayers();
    std::memset(qvr::map, 0, sizeof qvr::map);
    std::memset(qvr::g_objectPos, 0, sizeof qvr::g_objectPos);
    std::memset(qvr::g_objectFlags, 0, sizeof qvr::g_objectFlags);
    std::memset(qvr::g_cellNext, 0, sizeof qvr::g_cellNext);
    qvr::g_mapWidth = 120;
    qvr::g_mapHeight = 100;
    for (int r = 0; r < 110; ++r) {
        for (int c = 0; c < 130; ++c) qvr::map[r][c].setClearance(3);
    }
}

// Object types 1..13 with ai_type 1..13 (9 the projectiles), each with
// every animation three frames long; buildings `size` x `size` cells.
inline void DefineSmallWorldTypes(uint8_t size) {
    static qvr::AnimRow rows[5];
    for (auto& row : rows) {
        row.count = 3;
        for (uint16_t i = 0; i < 3; ++i) row.frames[i] = i;
    }
    for (uint32_t t = 1; t <= 13; ++t) {
        qvr::ObjectType& type = qvr::g_objectTypes[t];
        type.ai_type = static_cast<uint8_t>(t);
        type.directions = 5;
        type.armor = 100;
        type.speed = 16;
        type.radius = 12;
        type.sounds = qvr::kNoIndex;
        if (size) type.size_x = type.size_y = size;
        for (int a = 0; a < qvr::kAnimationCount; ++a) type.animation[a] = rows;
    }
}

}  // namespace fuzz
