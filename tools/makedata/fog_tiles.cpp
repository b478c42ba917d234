// The fog-of-war edge shapes: 14 cells of 32 x 32 brightness bytes. Shape
// s stands for edge value s + 1 of the fog edge table; its dark sides are
// the neighbours of the smallest neighbour mask that the table maps to that
// value. A pixel's byte grows with its distance from the dark neighbours,
// from 0 at their edge to 16 on the far side of the cell, so a shape joins
// the dark cell beside it and the open cells along it without a seam.
#include <algorithm>
#include <bit>
#include <cmath>

#include "makedata/modules.h"
#include "world/fog.h"

namespace qvr::makedata {

// Neighbour bits of the edge table: 1 above, 2 above-right, 4 right,
// 8 below-right, 16 below, 32 below-left, 64 left, 128 above-left.
static float DistanceToNeighbour(int bit, float x, float y) {
    switch (bit) {
    case 1: return y;
    case 4: return 32 - x;
    case 16: return 32 - y;
    case 64: return x;
    case 2: return std::hypot(32 - x, y);
    case 8: return std::hypot(32 - x, 32 - y);
    case 32: return std::hypot(x, 32 - y);
    default: return std::hypot(x, y);
    }
}

uint32_t FogShapeMask(int shape) {
    uint32_t best = 0;
    for (uint32_t mask = 1; mask < 256; ++mask)
        if (g_fogEdgeTable[mask] == shape + 1 && (best == 0 || std::popcount(mask) < std::popcount(best))) best = mask;
    return best;
}

std::vector<uint8_t> FogTiles() {
    std::vector<uint8_t> bytes;
    for (int s = 0; s < kFogShapes; ++s) {
        const uint32_t mask = FogShapeMask(s);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                float d = 64;
                for (int bit = 1; bit < 256; bit <<= 1)
                    if (mask & bit) d = std::min(d, DistanceToNeighbour(bit, x + 0.5f, y + 0.5f));
                float t = std::clamp((d - 0.5f) / 31.0f, 0.0f, 1.0f);
                t = t * t * (3 - 2 * t);  // soften both ends of the ramp
                bytes.push_back(static_cast<uint8_t>(std::lround(16 * t)));
            }
    }
    return bytes;
}

void WriteFogTiles(Output& out) { out.Write("data/graphics/fogtiles.raw", FogTiles()); }

}  // namespace qvr::makedata
