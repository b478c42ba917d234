// The map file, loaded by the game's own loader.
#include <cstring>

#include "data_set.h"
#include "makedata/layout.h"
#include "makedata/modules.h"
#include "makedata/terrain.h"
#include "world/map.h"
#include "world/map_file.h"

namespace qvr {
namespace {

class MapFile : public DataSetTest {
protected:
    void SetUp() override {
        DataSetTest::SetUp();
        std::memset(map, 0, sizeof map);
        ASSERT_TRUE(LoadMapFile("maps\\map1\\demo1.ktw"));
    }
};

TEST_F(MapFile, SizeAndPlayAreas) {
    EXPECT_EQ(g_mapWidth, 160);
    EXPECT_EQ(g_mapHeight, 120);
    for (int a = 0; a < 4; ++a) {
        const PlayArea& p = g_playAreas[a];
        EXPECT_GT(p.x2 - p.x1, 25) << a;
        EXPECT_GT(p.y2 - p.y1, 21) << a;
        // The animals are scattered 10 cells inside the area; the view's
        // centre must be ground there too.
        int ground = 0;
        for (int r = p.y1 + 10; r < p.y2 - 10; ++r)
            for (int c = p.x1 + 10; c < p.x2 - 10; ++c) ground += map[r][c].layer() == LAYER_GROUND;
        EXPECT_GT(ground, 200) << a;
    }
}

TEST_F(MapFile, CellsAreConsistent) {
    int cliffs = 0;
    for (int r = 0; r < g_mapHeight + 41; ++r)
        for (int c = 0; c < g_mapWidth + 41; ++c) {
            const MapCell& cell = map[r][c];
            ASSERT_LT(cell.tile(), 3456u) << c << "," << r;
            bool border = c == 0 || r == 0 || c >= g_mapWidth - 1 || r >= g_mapHeight - 1;
            if (border) {
                EXPECT_EQ(cell.layer(), LAYER_BLOCKED) << c << "," << r;
                EXPECT_EQ(cell.clearance(), 0u) << c << "," << r;
            } else if (cell.layer() == LAYER_GROUND) {
                EXPECT_EQ(cell.clearance(), 3u) << c << "," << r;
            }
            uint32_t f = cell.feature();
            // Trees and gadgets come from the units file, never the map.
            EXPECT_TRUE(f == 0 || (f >= 200 && f <= 219)) << c << "," << r;
            if (f >= 200) {
                EXPECT_EQ(cell.layer(), LAYER_BLOCKED);
                ++cliffs;
            }
        }
    EXPECT_GT(cliffs, 50);
}

// A plateau (the blocked ground inside the play area) is rock to the edges
// of its cells: no strip of the grass below shows inside its rim.
TEST_F(MapFile, PlateauCellsAreRockToTheirEdges) {
    using namespace makedata;
    const uint32_t allRock = TileIndex(kRock, kRock, kRock, kRock, 0) / kTileVariants;
    int plateau = 0;
    for (int r = 1; r < g_mapHeight - 1; ++r)
        for (int c = 1; c < g_mapWidth - 1; ++c) {
            const MapCell& cell = map[r][c];
            if (cell.layer() != LAYER_BLOCKED) continue;
            ++plateau;
            EXPECT_EQ(cell.tile() / kTileVariants, allRock) << c << "," << r << " feature " << cell.feature();
        }
    EXPECT_GT(plateau, 100);
}

TEST_F(MapFile, TerrainHasVariety) {
    int used[3456] = {};
    for (int r = 1; r < g_mapHeight - 1; ++r)
        for (int c = 1; c < g_mapWidth - 1; ++c) ++used[map[r][c].tile()];
    int distinct = 0;
    for (int n : used) distinct += n > 0;
    EXPECT_GT(distinct, 200);
}

TEST(MapFileImage, IsTheSameOnEveryRun) {
    EXPECT_EQ(makedata::MapFileImage(), makedata::MapFileImage());
    // The home base and the castle yard are walkable.
    const auto& L = makedata::Layout();
    EXPECT_EQ(L.Cell(L.homeBase.col, L.homeBase.row).layer, 0);
    EXPECT_EQ(L.Cell(L.enemyBase.col, L.enemyBase.row).layer, 0);
}

}  // namespace
}  // namespace qvr
