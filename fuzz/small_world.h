// A small open map for the targets that place objects: no objects, no
// players, every cell of a 120 x 100 map walkable ground.
#pragma once

#include <cstring>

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

}  // namespace fuzz
