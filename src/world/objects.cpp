/*
 * Holds the per-id tables and zeroes them together with the map grid, so no cell or chain link
 * keeps an id whose entries are gone.
 */
#include "world/objects.h"

#include <cstring>

#include "world/map.h"

namespace qvr {

GameObject* g_objects[kMaxObjects];
ObjectPos g_objectPos[kMaxObjects];
ObjectFlags g_objectFlags[kMaxObjects];
uint16_t g_cellNext[kMaxObjects];

void ClearWorldTables() {
    std::memset(map, 0, sizeof map);
    std::memset(g_objects, 0, sizeof g_objects);
    std::memset(g_objectPos, 0, sizeof g_objectPos);
    std::memset(g_objectFlags, 0, sizeof g_objectFlags);
    std::memset(g_cellNext, 0, sizeof g_cellNext);
}

}  // namespace qvr
