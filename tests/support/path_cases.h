// Maps and queries the path tests and the path benchmarks share: a
// full-size map blocked at random, and the searches that cost most on it (a
// goal cut off behind more obstacles than the border trace records, a goal
// in a ring, in a cup, behind a long wall).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "shell/random.h"
#include "world/map.h"

namespace qvr {

struct PathQuery {
    int sx, sy, gx, gy;
};

inline void SetPathGround(int c, int r) {
    map[r][c].setLayer(LAYER_GROUND);
    map[r][c].setClearance(3);
}
inline void BlockPathCell(int c, int r) { map[r][c].setLayer(LAYER_BLOCKED); }

// The whole grid ground of clearance 3, `percent` of its cells blocked at
// random; the playable map the grid less its borders.
inline void FillRandomPathMap(uint32_t seed, int percent) {
    std::memset(map, 0, sizeof map);
    g_mapWidth = kMapColumns - 41;
    g_mapHeight = kMapRows - 41;
    for (int r = 0; r < kMapRows; ++r)
        for (int c = 0; c < kMapColumns; ++c) {
            SetPathGround(c, r);
            if (NextRandom(seed) % 100 < percent) BlockPathCell(c, r);
        }
}

enum WorstCase { kCutOff, kRing, kCup, kLongWall };

// Lays the case on open ground in a box at the map's centre and returns its
// queries: starts on the box's left, goals on the structure's far side or
// inside it.
inline std::vector<PathQuery> LayWorstCase(WorstCase which) {
    const int w = std::min(360, g_mapWidth - 4), h = std::min(300, g_mapHeight - 4);
    const int x0 = (g_mapWidth - w) / 2, y0 = (g_mapHeight - h) / 2;
    for (int r = y0; r < y0 + h; ++r)
        for (int c = x0; c < x0 + w; ++c) SetPathGround(c, r);
    const int cx = x0 + w * 3 / 4, cy = y0 + h / 2;  // the structure's centre
    const int size = h / 3;
    std::vector<PathQuery> out;
    for (int i = 0; i < 8; ++i) {
        const int sx = x0 + 5 + 3 * i, sy = cy - 20 + 5 * i;
        out.push_back({sx, sy, cx - 4 + i, cy + 3 - i});
    }
    switch (which) {
        case kCutOff:
            // A closed ring round the goals and, across every start's row,
            // more short walls than the trace records.
            for (int k = 0; k < 55; ++k)
                for (int r = cy - 25; r <= cy + 25; r += 2) BlockPathCell(x0 + 40 + 3 * k, r);
            [[fallthrough]];
        case kRing:
            for (int i = -size / 2; i <= size / 2; ++i) {
                BlockPathCell(cx + i, cy - size / 2);
                BlockPathCell(cx + i, cy + size / 2);
                BlockPathCell(cx - size / 2, cy + i);
                BlockPathCell(cx + size / 2, cy + i);
            }
            break;
        case kCup:
            // Open to the right, away from the starts.
            for (int i = -size / 2; i <= size / 2; ++i) {
                BlockPathCell(cx + i, cy - size / 2);
                BlockPathCell(cx + i, cy + size / 2);
                BlockPathCell(cx - size / 2, cy + i);
            }
            break;
        case kLongWall:
            // Across the box but for a gap at its bottom; goals behind it.
            for (int r = y0; r < y0 + h - 3; ++r) BlockPathCell(cx - size / 2, r);
            break;
    }
    return out;
}

}  // namespace qvr
