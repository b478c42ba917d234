// The fog-of-war edge shapes: 14 cells of 32 x 32 brightness bytes. Shape
// s stands for edge value s + 1 of the fog edge table; its dark sides are
// those of the simplest neighbour mask that the table maps to that value
// (the fewest neighbours, sides before corners). A pixel's byte grows with
// its distance from the dark, from 0 at the dark edge to 16 a cell away.
//
// The distance is measured along the cell's sides (|dx| + |dy|), so the
// darkness of a corner neighbour ends in a diagonal line, and a cell dark
// on two adjacent sides is dark over the triangle between them: along a
// staircase of cells the edge runs as one straight diagonal instead of
// following the cells' steps, and every shape meets its neighbours' shapes
// with the same value on both sides of a cell border.
#include <algorithm>
#include <bit>
#include <cmath>

#include "makedata/modules.h"
#include "world/fog.h"

namespace qvr::makedata {

// Neighbour bits of the edge table: 1 above, 2 above-right, 4 right,
// 8 below-right, 16 below, 32 below-left, 64 left, 128 above-left.
constexpr uint32_t kSides = 1 | 4 | 16 | 64;

// Distance of the cell point (x, y), 0..32 each, from the dark of one
// neighbour.
static float SideDistance(uint32_t bit, float x, float y) {
    switch (bit) {
    case 1: return y;
    case 4: return 32 - x;
    case 16: return 32 - y;
    default: return x;  // 64
    }
}

static float CornerDistance(uint32_t bit, float x, float y) {
    switch (bit) {
    case 2: return (32 - x) + y;
    case 8: return (32 - x) + (32 - y);
    case 32: return x + (32 - y);
    default: return x + y;  // 128
    }
}

uint32_t FogShapeMask(int shape) {
    uint32_t best = 0;
    auto simpler = [](uint32_t a, uint32_t b) {
        if (std::popcount(a) != std::popcount(b)) return std::popcount(a) < std::popcount(b);
        return std::popcount(a & ~kSides) < std::popcount(b & ~kSides);
    };
    for (uint32_t mask = 1; mask < 256; ++mask)
        if (g_fogEdgeTable[mask] == shape + 1 && (best == 0 || simpler(mask, best))) best = mask;
    return best;
}

// Distance of (x, y) from the dark of a mask. Two dark sides meeting at a
// corner darken the triangle between them; two opposite sides never make a
// shape (the table darkens such a cell whole).
static float DarkDistance(uint32_t mask, float x, float y) {
    float d = 64;
    float sides[2];
    int n = 0;
    for (uint32_t bit : {1u, 4u, 16u, 64u})
        if (mask & bit) {
            if (n < 2) sides[n] = SideDistance(bit, x, y);
            ++n;
        }
    if (n == 1) d = sides[0];
    if (n == 2) d = sides[0] + sides[1] - 32;
    for (uint32_t bit : {2u, 8u, 32u, 128u})
        if (mask & bit) d = std::min(d, CornerDistance(bit, x, y));
    return d;
}

std::vector<uint8_t> FogTiles() {
    std::vector<uint8_t> bytes;
    for (int s = 0; s < kFogShapes; ++s) {
        const uint32_t mask = FogShapeMask(s);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                float t = std::clamp(DarkDistance(mask, x + 0.5f, y + 0.5f) / 32.0f, 0.0f, 1.0f);
                t = t * t * (3 - 2 * t);  // soften both ends of the ramp
                bytes.push_back(static_cast<uint8_t>(std::lround(16 * t)));
            }
    }
    return bytes;
}

void WriteFogTiles(Output& out) { out.Write("data/graphics/fogtiles.raw", FogTiles()); }

}  // namespace qvr::makedata
