// The fog edge shapes against the game's edge table.
#include <bit>
#include <cstdlib>

#include "data_set.h"
#include "makedata/modules.h"
#include "shell/loaders.h"
#include "world/fog.h"

namespace qvr {
namespace {

TEST(FogTiles, FileHoldsFourteenShapesOfTheEdgeTable) {
    size_t size = 0;
    uint8_t* data = LoadFileToMemory(GameFile("data/graphics/fogtiles.raw").c_str(), &size);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(size, static_cast<size_t>(kFogTilesFileBytes));
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), makedata::FogTiles());
    std::free(data);
}

// Each shape is dark (0) right at the neighbours its mask names and open
// (16) on the far side, so it joins the cells around it.
TEST(FogTiles, DarkOnTheSidesTheEdgeCodeNames) {
    std::vector<uint8_t> tiles = makedata::FogTiles();
    auto at = [&](int s, int x, int y) { return tiles[s * 1024 + y * 32 + x]; };
    struct Side {
        uint32_t bit;
        int x, y;       // a pixel touching that neighbour
        int fx, fy;     // the pixel farthest from it
    };
    const Side sides[] = {{1, 16, 0, 16, 31}, {4, 31, 16, 0, 16}, {16, 16, 31, 16, 0}, {64, 0, 16, 31, 16},
                          {2, 31, 0, 0, 31},  {8, 31, 31, 0, 0},  {32, 0, 31, 31, 0},  {128, 0, 0, 31, 31}};
    for (int s = 0; s < kFogShapes; ++s) {
        uint32_t mask = makedata::FogShapeMask(s);
        ASSERT_EQ(g_fogEdgeTable[mask], s + 1);
        for (const Side& side : sides) {
            if (!(mask & side.bit)) continue;
            EXPECT_EQ(at(s, side.x, side.y), 0) << "shape " << s;
            if (std::popcount(mask) == 1) {
                EXPECT_EQ(at(s, side.fx, side.fy), 16) << "shape " << s;
            }
        }
        for (int p = 0; p < 1024; ++p) ASSERT_LE(tiles[s * 1024 + p], 16);
    }
    // Along a straight edge, shape "dark above" (mask 1) continues across
    // the cell's left and right sides unchanged.
    int above = g_fogEdgeTable[1] - 1;
    for (int y = 0; y < 32; ++y) EXPECT_EQ(at(above, 0, y), at(above, 31, y));
}

}  // namespace
}  // namespace qvr
