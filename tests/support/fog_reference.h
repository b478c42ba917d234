// The fog passes written plainly, cell by cell, as the tests' references
// for the game's own. The periodic update: every visible cell of the
// bounds explored, each own object's view refreshed, then the edge pass in
// place, row by row and left to right. The view's edge smoothing: old
// shapes back to visible or explored, then the outer edges, then the
// inner ones.
#pragma once

#include "script/tables.h"
#include "world/fog.h"
#include "world/map.h"
#include "world/objects.h"
#include "world/player.h"

namespace qvr::test {

// The mask of the neighbours of (col, row) at `minLevel` or above.
inline uint32_t ReferenceNeighbourMask(int col, int row, uint32_t minLevel) {
    static constexpr int kSteps[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    uint32_t mask = 0;
    for (int i = 0; i < 8; ++i) {
        const int nc = col + kSteps[i][0], nr = row + kSteps[i][1];
        if (InGrid(nc, nr) && map[nr][nc].fog() >= minLevel) mask |= 1u << i;
    }
    return mask;
}

// The inner-edge pass in place, row by row and left to right.
inline void ReferenceShapeEdges(int minCol, int minRow, int maxCol, int maxRow) {
    for (int r = minRow; r <= maxRow; ++r) {
        for (int c = minCol; c <= maxCol; ++c) {
            if (map[r][c].fog() >= FOG_EXPLORED) continue;
            const uint32_t mask = ReferenceNeighbourMask(c, r, FOG_EXPLORED);
            if (mask != 0) map[r][c].setFog(g_fogEdgeTable[mask]);
        }
    }
}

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
    ReferenceShapeEdges(minCol, minRow, maxCol, maxRow);
}

inline void ReferenceSmoothFogEdges(int minX, int minY, int maxX, int maxY) {
    const int c0 = minX + 1 < 0 ? 0 : minX + 1, c1 = maxX - 2 > kMapColumns - 1 ? kMapColumns - 1 : maxX - 2;
    const int r0 = minY + 1 < 0 ? 0 : minY + 1, r1 = maxY - 2 > kMapRows - 1 ? kMapRows - 1 : maxY - 2;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const uint32_t level = map[r][c].fog();
            if (level >= 1 && level <= 14) map[r][c].setFog(FOG_VISIBLE);
            if (level >= 17 && level <= 30) map[r][c].setFog(FOG_EXPLORED);
        }
    }
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            if (map[r][c].fog() >= FOG_UNEXPLORED) continue;
            const uint32_t mask = ReferenceNeighbourMask(c, r, FOG_UNEXPLORED);
            if (mask != 0) map[r][c].setFog((g_fogEdgeTable[mask] + 16u) % 32u);
        }
    }
    ReferenceShapeEdges(c0, r0, c1, r1);
}

}  // namespace qvr::test
