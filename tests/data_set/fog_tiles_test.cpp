// The fog edge shapes against the game's edge table.
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "data_set.h"
#include "makedata/modules.h"
#include "render/fog_overlay.h"
#include "shell/loaders.h"
#include "world/fog.h"
#include "world/map.h"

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

// The simplest mask of each edge value names only the cell's sides where
// the value is a side or a pair of sides: the edge value 1 (dark above and
// on the left, mask 65) must not be drawn as "dark above and below-left".
TEST(FogTiles, EachShapeStandsForItsSimplestMask) {
    const uint32_t expected[kFogShapes] = {65, 5, 80, 20, 1, 16, 64, 4, 8, 32, 2, 128, 136, 34};
    for (int s = 0; s < kFogShapes; ++s) EXPECT_EQ(makedata::FogShapeMask(s), expected[s]) << "shape " << s;
}

// Brightness 0..31 of map pixel (x, y) as the overlay draws it from the
// cell's fog level and the file's shapes.
int Brightness(int x, int y) {
    uint32_t level = map[y / 32][x / 32].fog();
    int i = (y % 32) * 32 + x % 32;
    if (level == FOG_VISIBLE) return 31;
    if (level == FOG_UNEXPLORED) return 0;
    if (level == FOG_EXPLORED || level == FOG_EXPLORED + 1) return 15;
    return level < 15 ? g_fogTilesPlus15[i * 16 + level - 1] : g_fogTilesMinus1[i * 16 + level - 17];
}

// What the player sees of the fog around units: explored discs with
// visible discs inside, smoothed by the game's own edge pass and drawn with
// the file's shapes, has no hard step anywhere, neither at cell borders nor
// inside a cell. A shape whose dark sides differ from its neighbours' shows
// a jump of half the brightness range there.
TEST(FogTiles, EdgesAroundSeenGroundHaveNoSteps) {
    LoadFogTables(GameFile("data/graphics/fogtiles.raw").c_str());
    struct Disc {
        float col, row, radius;
        uint32_t level;
    };
    const Disc layouts[][4] = {
        {{12, 10, 6.5f, FOG_EXPLORED}, {22, 14, 5, FOG_EXPLORED}, {12, 10, 3.5f, FOG_VISIBLE}, {24, 13, 2.2f, FOG_VISIBLE}},
        {{10, 12, 8, FOG_EXPLORED}, {25, 8, 4.3f, FOG_EXPLORED}, {14, 14, 4.6f, FOG_VISIBLE}, {8, 9, 2.5f, FOG_VISIBLE}},
        {{18, 11, 9.3f, FOG_EXPLORED}, {6, 6, 3.1f, FOG_EXPLORED}, {18, 11, 5.8f, FOG_VISIBLE}, {21, 9, 4.1f, FOG_VISIBLE}},
    };
    const int kCols = 34, kRows = 24;
    for (const auto& discs : layouts) {
        g_mapWidth = kCols, g_mapHeight = kRows;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                uint32_t level = FOG_UNEXPLORED;
                for (const Disc& d : discs)
                    if (std::hypot(c - d.col, r - d.row) < d.radius) level = std::min(level, d.level);
                map[r][c].setFog(level);
            }
        SmoothFogEdges({0, 0, kCols, kRows});
        // The pass leaves the outer ring of the range alone; look inside it.
        int worst = 0, worstX = 0, worstY = 0;
        for (int y = 32; y < (kRows - 2) * 32; ++y)
            for (int x = 32; x < (kCols - 2) * 32; ++x) {
                int b = Brightness(x, y);
                for (int jump : {std::abs(b - Brightness(x + 1, y)), std::abs(b - Brightness(x, y + 1))})
                    if (jump > worst) worst = jump, worstX = x, worstY = y;
            }
        EXPECT_LE(worst, 3) << "at map pixel " << worstX << ", " << worstY << " (cell level "
                            << map[worstY / 32][worstX / 32].fog() << ")";
    }
    std::memset(g_fogTilesPlus15, 0, sizeof g_fogTilesPlus15);
    std::memset(g_fogTilesMinus1, 0, sizeof g_fogTilesMinus1);
}

// Unexplored ground whose border runs diagonally across the cells (a
// staircase of cells) shows a straight diagonal edge: the brightness is the
// same all along every diagonal line, not stepped cell by cell.
TEST(FogTiles, DiagonalBorderRunsStraightAcrossTheCells) {
    LoadFogTables(GameFile("data/graphics/fogtiles.raw").c_str());
    const int kSide = 20;
    g_mapWidth = kSide, g_mapHeight = kSide;
    for (bool falling : {false, true}) {
        // Dark above the diagonal c + r = 20 (rising) or c - r = 0 (falling).
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                map[r][c].setFog((falling ? c - r > 0 : c + r < kSide) ? FOG_UNEXPLORED : FOG_EXPLORED);
        SmoothFogEdges({0, 0, kSide, kSide});
        int differing = 0;
        for (int y = 5 * 32; y < 14 * 32; ++y)
            for (int x = 5 * 32; x < 14 * 32; ++x) {
                int along = falling ? Brightness(x + 1, y + 1) : Brightness(x + 1, y - 1);
                differing += Brightness(x, y) != along;
            }
        EXPECT_EQ(differing, 0) << (falling ? "falling" : "rising");
    }
    std::memset(g_fogTilesPlus15, 0, sizeof g_fogTilesPlus15);
    std::memset(g_fogTilesMinus1, 0, sizeof g_fogTilesMinus1);
}

}  // namespace
}  // namespace qvr
