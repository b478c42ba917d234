// The periodic fog update written plainly, cell by cell, as the tests'
// reference for the game's own: every visible cell of the bounds explored,
// each own object's view refreshed, then the edge pass in place, row by row
// and left to right.
#pragma once

#include "script/tables.h"
#include "world/fog.h"
#include "world/map.h"
#include "world/objects.h"
#include "world/player.h"

namespace qvr::test {

inline void ReferenceUpdateFog(const Player& player, int minCol, int minRow, int maxCol, int maxRow) {
    if (!g_fogEnabled) return;
    minCol = minCol < 0 ? 0 : minCol;
    minRow = minRow < 0 ? 0 : minRow;
    maxCol = maxCol > kMapColumns - 1 ? kMapColumns - 1 : maxCol;
    maxRow = maxRow > kMapRows - 1 ? kMapRows - 1 : maxRow;
    if (minCol > maxCol || minRow > maxRow) return;
    for (int r = minRow; r <= maxRow; ++r)
        for (int c = minCol; c <= maxCol; ++c)
            if (map[r][c].fog() == FOG_VISIBLE) map[r][c].setFog(FOG_EXPLORED);
    for (uint32_t id = player.firstId; id < player.endId && id < kIdsPerPlayer; ++id) {
        const ObjectPos& p = g_objectPos[id];
        if (!p.onMap() || g_objectFlags[id].effect() || g_objects[id] == nullptr) continue;
        uint32_t view = g_objectTypes[g_objectFlags[id].typeId()].view;
        view = view > kMaxView ? kMaxView : view;
        const int col = p.cellX(), row = p.cellY();
        for (int dy = -15; dy <= 15; ++dy) {
            for (int dx = -15; dx <= 15; ++dx) {
                const uint8_t entry = g_viewMasks[view][dy + 15][dx + 15];
                if (entry == 0 || !InGrid(col + dx, row + dy)) continue;
                MapCell& cell = map[row + dy][col + dx];
                if (entry == 2)
                    cell.setFog(FOG_VISIBLE);
                else if (cell.fog() != FOG_VISIBLE)
                    cell.setFog(FOG_EXPLORED);
            }
        }
    }
    static constexpr int kSteps[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    for (int r = minRow; r <= maxRow; ++r) {
        for (int c = minCol; c <= maxCol; ++c) {
            if (map[r][c].fog() >= FOG_EXPLORED) continue;
            uint32_t mask = 0;
            for (int i = 0; i < 8; ++i) {
                const int nc = c + kSteps[i][0], nr = r + kSteps[i][1];
                if (InGrid(nc, nr) && map[nr][nc].fog() >= FOG_EXPLORED) mask |= 1u << i;
            }
            if (mask != 0) map[r][c].setFog(g_fogEdgeTable[mask]);
        }
    }
}

}  // namespace qvr::test
