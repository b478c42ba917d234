#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/random.h"
#include "support/fog_reference.h"
#include "world/fog.h"
#include "world/player.h"
#include "world_fixture.h"

namespace qvr {
namespace {

using FogTest = WorldTest;

int Mask(int view, int dx, int dy) { return g_viewMasks[view][dy + 15][dx + 15]; }

// The masks against their rule, counted a different way: the seen disc by
// rows, the ring as the cells that are not seen but touch the disc.
TEST(ViewMaskTest, SmallRadiiHaveTheirShapes) {
    // View 0: its own cell, and a ring of only the four diagonals.
    EXPECT_EQ(Mask(0, 0, 0), 2);
    EXPECT_EQ(Mask(0, 1, 1), 1);
    EXPECT_EQ(Mask(0, -1, 1), 1);
    EXPECT_EQ(Mask(0, 1, 0), 0);
    EXPECT_EQ(Mask(0, 0, -1), 0);
    // Views 1 and 2: full squares of 3 and 5; view 3: 7 x 7 less its corners.
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            const int cheb = std::max(std::abs(dx), std::abs(dy));
            EXPECT_EQ(Mask(1, dx, dy), cheb <= 1 ? 2 : cheb == 2 ? 1 : 0);
            EXPECT_EQ(Mask(2, dx, dy), cheb <= 2 ? 2 : cheb == 3 ? 1 : 0);
            const bool corner = std::abs(dx) == 3 && std::abs(dy) == 3;
            EXPECT_EQ(Mask(3, dx, dy) == 2, !corner);
        }
    }
    EXPECT_EQ(Mask(3, 3, 3), 1);
    EXPECT_EQ(Mask(3, 4, 3), 1);
    EXPECT_EQ(Mask(3, 4, 4), 0);
}

TEST(ViewMaskTest, EveryRadiusFollowsTheRule) {
    for (int v = 1; v <= kMaxView; ++v) {
        int ringCells = 0;
        for (int dy = -15; dy <= 15; ++dy) {
            // The seen run in a row: |dx| <= the largest d with d^2 < (v+1)^2 - dy^2.
            int half = -1;
            while ((half + 1) * (half + 1) + dy * dy < (v + 1) * (v + 1)) ++half;
            for (int dx = -15; dx <= 15; ++dx) {
                const bool seen = std::abs(dx) <= half;
                EXPECT_EQ(Mask(v, dx, dy) == 2, seen) << v << " " << dx << "," << dy;
                bool touches = false;
                for (int ny = dy - 1; ny <= dy + 1; ++ny)
                    for (int nx = dx - 1; nx <= dx + 1; ++nx)
                        touches |= std::abs(nx) <= 15 && std::abs(ny) <= 15 && Mask(v, nx, ny) == 2;
                EXPECT_EQ(Mask(v, dx, dy) == 1, !seen && touches) << v << " " << dx << "," << dy;
                ringCells += Mask(v, dx, dy) == 1;
            }
        }
        EXPECT_GT(ringCells, 0);
        // The widest seen offset is v, so the ring reaches v + 1 and no further.
        EXPECT_EQ(Mask(v, v, 0), 2);
        EXPECT_EQ(Mask(v, v + 1, 0), 1);
        if (v < 14) {
            EXPECT_EQ(Mask(v, v + 2, 0), 0);
        }
    }
}

TEST(FogEdgeTableTest, KnownMasks) {
    EXPECT_EQ(g_fogEdgeTable[0], 0);
    EXPECT_EQ(g_fogEdgeTable[4], 8);
    EXPECT_EQ(g_fogEdgeTable[1], 5);
    EXPECT_EQ(g_fogEdgeTable[255], 15);
    EXPECT_EQ(g_fogEdgeTable[128], 12);
    for (int m = 1; m < 256; ++m) EXPECT_NE(g_fogEdgeTable[m], 0) << m;
}

TEST_F(FogTest, PerObjectUpdates) {
    CoverMapWithFog();
    RevealFogAt(10, 10, 0);
    EXPECT_EQ(map[10][10].fog(), 0u);
    EXPECT_EQ(map[11][11].fog(), 0u);
    EXPECT_EQ(map[9][9].fog(), 0u);
    EXPECT_EQ(map[10][9].fog(), 31u);

    // Moving with view 2: the 5 x 5 square visible, the ring explored only
    // where it was unexplored.
    map[40][43].setFog(0);
    map[40][37].setFog(20);
    UpdateFogOnMoveAt(40, 40, 2);
    EXPECT_EQ(map[42][42].fog(), 0u);
    EXPECT_EQ(map[38][38].fog(), 0u);
    EXPECT_EQ(map[40][43].fog(), 0u);
    EXPECT_EQ(map[40][37].fog(), 20u);
    EXPECT_EQ(map[43][43].fog(), 15u);
    EXPECT_EQ(map[40][44].fog(), 31u);

    // The periodic refresh turns the ring explored unless visible.
    RefreshFogAt(40, 40, 2);
    EXPECT_EQ(map[40][37].fog(), 15u);
    EXPECT_EQ(map[40][43].fog(), 0u);

    // A view past the table is taken as 14.
    RevealFogAt(60, 60, 200);
    EXPECT_EQ(map[60][74].fog(), 0u);
    EXPECT_EQ(map[60][75].fog(), 0u);  // the ring
    EXPECT_EQ(map[60][76].fog(), 31u);

    // At the grid's corner nothing outside is touched (and nothing breaks).
    RevealFogAt(0, 0, 14);
    RevealFogAt(kMapColumns - 1, kMapRows - 1, 14);
    EXPECT_EQ(map[kMapRows - 1][kMapColumns - 1].fog(), 0u);

    g_fogEnabled = 0;
    RevealFogAt(80, 60, 3);
    EXPECT_EQ(map[60][80].fog(), 31u);
}

TEST_F(FogTest, UpdateFogTurnsUnseenCellsExploredAndShapesEdges) {
    g_objectTypes[7].view = 1;
    g_objectTypes[380].view = 3;
    Player local(0);
    CoverMapWithFog();
    map[5][50].setFog(0);  // seen earlier, nobody near now
    local.RegisterUnit(SomeObject(), 7, 20, 20, 0, 0, 0);
    local.ReserveSlot(7, 60, 60, 0, 0, 0);  // no object: no fog work
    local.RegisterEffect(SomeObject(), 380, 30, 30, 0, 0, 0);

    local.UpdateFog(0, 0, 99, 79);
    EXPECT_EQ(map[5][50].fog(), 15u);
    EXPECT_EQ(map[60][60].fog(), 31u);
    EXPECT_EQ(map[30][30].fog(), 31u);
    // The 3 x 3 square seen, its ring explored; the square's cells take edge
    // shapes row by row, a cell shaped earlier in the pass no longer
    // counting as explored.
    EXPECT_EQ(map[18][18].fog(), 15u);
    EXPECT_EQ(map[19][19].fog(), g_fogEdgeTable[1 | 2 | 32 | 64 | 128]);
    EXPECT_EQ(map[19][20].fog(), g_fogEdgeTable[1 | 2 | 128]);
    EXPECT_EQ(map[20][20].fog(), 0u);
}

// A scene for the periodic update: fog levels drawn at random over the
// map, then rounds of own units placed (each round adds to those before)
// and one update over the bounds after each round.
struct FogScene {
    const char* name;
    int units;                  // added per round
    int firstView, lastView;    // views drawn from this range; above 14 is taken as 14
    int minCol, minRow, maxCol, maxRow;  // the update's bounds
    int rounds;
    bool fogOn;
};

TEST_F(FogTest, PeriodicUpdateMatchesThePlainCellByCellUpdate) {
    const FogScene scenes[] = {
        {"crowded field", 400, 6, 6, 0, 0, 399, 399, 1, true},
        {"every view, three rounds", 60, 0, 15, 0, 0, 399, 399, 3, true},
        {"bounds inside the map", 80, 0, 9, 37, 21, 250, 333, 2, true},
        {"bounds past the grid", 40, 3, 14, -20, -9, kMapColumns + 5, kMapRows + 3, 2, true},
        {"at the grid's corners", 12, 10, 14, 0, 0, kMapColumns - 1, kMapRows - 1, 1, true},
        {"single column bounds", 20, 1, 5, 100, 0, 100, 399, 1, true},
        {"fog off", 30, 2, 8, 0, 0, 399, 399, 1, false},
    };
    for (int v = 0; v <= 15; ++v) g_objectTypes[20 + v].view = uint8_t(v == 15 ? 200 : v);
    g_objectTypes[380].view = 5;
    uint32_t seed = 300;
    std::vector<MapCell> before(size_t(kMapRows) * kMapColumns), updated(before.size());
    for (const FogScene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        ResetWorld(500, 500);
        for (int r = 0; r < kMapRows; ++r)
            for (int c = 0; c < kMapColumns; ++c) {
                // Mostly the three plain levels, some edge levels between.
                const int draw = NextRandom(seed) % 8;
                map[r][c].setFog(draw < 3 ? 0 : draw < 5 ? 15 : draw < 7 ? 31 : NextRandom(seed) % 32);
                map[r][c].setTile(uint32_t(c + r));  // other fields must stay as they are
            }
        g_fogEnabled = scene.fogOn;
        Player local(0);
        const bool corners = scene.maxCol >= kMapColumns - 1 && scene.maxRow >= kMapRows - 1;
        for (int round = 0; round < scene.rounds; ++round) {
            for (int i = 0; i < scene.units; ++i) {
                const int view = scene.firstView + NextRandom(seed) % (scene.lastView - scene.firstView + 1);
                int col = NextRandom(seed) % 420, row = NextRandom(seed) % 420;
                if (corners) {
                    col = i % 2 ? kMapColumns - 1 - NextRandom(seed) % 4 : NextRandom(seed) % 4;
                    row = i / 2 % 2 ? kMapRows - 1 - NextRandom(seed) % 4 : NextRandom(seed) % 4;
                }
                local.RegisterUnit(SomeObject(), uint32_t(20 + view), col, row, 0, 0, 0);
            }
            local.ReserveSlot(25, 200, 200, 0, 0, 0);
            local.RegisterEffect(SomeObject(), 380, 210, 210, 0, 0, 0);
            std::memcpy(before.data(), map, sizeof map);
            local.UpdateFog(scene.minCol, scene.minRow, scene.maxCol, scene.maxRow);
            std::memcpy(updated.data(), map, sizeof map);
            std::memcpy(map, before.data(), sizeof map);
            test::ReferenceUpdateFog(local, scene.minCol, scene.minRow, scene.maxCol, scene.maxRow);
            for (int r = 0; r < kMapRows; ++r) {
                const MapCell* got = &updated[size_t(r) * kMapColumns];
                const int c = int(std::mismatch(got, got + kMapColumns, map[r], [](MapCell a, MapCell b) {
                                      return a.bits == b.bits;
                                  }).first - got);
                if (c == kMapColumns) continue;
                ADD_FAILURE() << "round " << round << ": cell (" << c << ", " << r << ") has fog " << got[c].fog()
                              << ", not " << map[r][c].fog();
                break;
            }
        }
    }
}

TEST_F(FogTest, EdgeLevelsFromTheNeighbourMask) {
    map[10][13].setFog(15);
    map[3][3].setFog(31);
    ShapeFogEdges(0, 0, 19, 19);
    EXPECT_EQ(map[10][12].fog(), 8u);  // only the right (mask 4)
    EXPECT_EQ(map[4][3].fog(), 5u);    // only above (mask 1)
    EXPECT_EQ(map[2][3].fog(), g_fogEdgeTable[16]);
    EXPECT_EQ(map[15][5].fog(), 0u);   // mask 0
    EXPECT_EQ(map[10][13].fog(), 15u);
    EXPECT_EQ(FogNeighbourMask(3, 4, 31), 1u);
    EXPECT_EQ(FogNeighbourMask(0, 0, 0), 4u | 8u | 16u);  // outside counts as clear
}

TEST_F(FogTest, FogKeysAndGameStart) {
    CoverMapWithFog();
    EXPECT_EQ(map[0][5].fog(), 0u);  // row 0 and column 0 are left out
    EXPECT_EQ(map[1][1].fog(), 31u);
    EXPECT_EQ(map[79][99].fog(), 31u);
    EXPECT_EQ(map[80][99].fog(), 0u);
    TurnFogOff();
    EXPECT_EQ(g_fogEnabled, 0);
    EXPECT_EQ(map[1][1].fog(), 0u);
    TurnFogOn();
    EXPECT_EQ(g_fogEnabled, 1);
    EXPECT_EQ(map[0][0].fog(), 31u);
}

class FogTablesTest : public ::testing::Test {
protected:
    static std::string Write(const std::vector<uint8_t>& bytes) {
        const std::string path = ::testing::TempDir() + "qvr_fogtiles.raw";
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
};

TEST_F(FogTablesTest, BuildFromTheFile) {
    std::vector<uint8_t> bytes(kFogTilesFileBytes, 0);
    bytes[3 * 1024 + 7] = 31;   // shape 3, pixel 7
    bytes[5 * 1024 + 9] = 200;  // out of range: counts as 31
    LoadFogTables(Write(bytes).c_str());
    EXPECT_EQ(g_fogTilesPlus15[0], 15);
    EXPECT_EQ(g_fogTilesMinus1[0], 0);
    EXPECT_EQ(g_fogTilesPlus15[7 * 16 + 3], 31);
    EXPECT_EQ(g_fogTilesMinus1[7 * 16 + 3], 30);
    EXPECT_EQ(g_fogTilesPlus15[9 * 16 + 5], 31);
    EXPECT_EQ(g_fogTilesMinus1[9 * 16 + 5], 30);
    EXPECT_EQ(g_fogTilesPlus15[7 * 16 + 14], 0);  // entries 14 and 15 stay 0

    std::vector<uint8_t> bright(kFogTilesFileBytes, 31);
    LoadFogTables(Write(bright).c_str());
    EXPECT_EQ(g_fogTilesPlus15[1023 * 16 + 13], 31);
    EXPECT_EQ(g_fogTilesMinus1[1023 * 16 + 13], 30);

    // A short file: the missing bytes count as 0.
    LoadFogTables(Write(std::vector<uint8_t>(100, 31)).c_str());
    EXPECT_EQ(g_fogTilesPlus15[99 * 16], 31);
    EXPECT_EQ(g_fogTilesPlus15[100 * 16], 15);
    EXPECT_EQ(g_fogTilesMinus1[1023 * 16 + 13], 0);

    // A missing file leaves the tables as they are.
    LoadFogTables("/nonexistent/fogtiles.raw");
    EXPECT_EQ(g_fogTilesPlus15[99 * 16], 31);
}

}  // namespace
}  // namespace qvr
