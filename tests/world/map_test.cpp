/*
 * Checks the bit layout of a map cell and the operations that keep the global grid consistent:
 * object chains, footprints, walls, trees, gadgets, damage and ladder sites. Most tests set a few
 * cells by hand, call one operation and read the grid back. Placing and damaging are tested as a
 * pair, since damage has to free the cells that placement blocked. The grid is indexed by row,
 * then column, while several of the functions take the column first.
 */
#include <gtest/gtest.h>

#include "shell/random.h"
#include "world/map.h"
#include "world_fixture.h"

namespace qvr {
namespace {

using MapTest = WorldTest;

// Each field sits at its own bits and leaves every other bit alone.
TEST(MapCellTest, FieldsOccupyTheirBits) {
    struct Field {
        void (MapCell::*set)(uint32_t);
        uint32_t (MapCell::*get)() const;
        int shift, width;
    };
    const Field fields[] = {
        {&MapCell::setDecorFrame, &MapCell::decorFrame, 0, 4},
        {&MapCell::set_id_unit_1, &MapCell::id_unit_1, 4, 13},
        {&MapCell::setVariant, &MapCell::variant, 17, 3},
        {&MapCell::setIdleUnit, &MapCell::idleUnit, 25, 1},
        {&MapCell::setHeight, &MapCell::height, 26, 3},
        {&MapCell::setClearance, &MapCell::clearance, 29, 2},
        {&MapCell::setLayer, &MapCell::layer, 31, 2},
        {&MapCell::setTile, &MapCell::tile, 33, 12},
        {&MapCell::setFog, &MapCell::fog, 45, 5},
        {&MapCell::setFeature, &MapCell::feature, 50, 8},
        {&MapCell::setFeatureHitPoints, &MapCell::featureHitPoints, 58, 6},
    };
    // Each field is tested both ways: all ones into an empty cell, then zero into a full one. The
    // oversized value also proves that setters cut off surplus bits; fog, 5 bits wide at bit 45,
    // must read back 31 and leave bits 50 and up clear.
    for (const Field& f : fields) {
        const uint64_t mask = ((uint64_t{1} << f.width) - 1) << f.shift;
        MapCell cell{0};
        (cell.*f.set)(0xFFFFFFFF);
        EXPECT_EQ(cell.bits, mask) << "shift " << f.shift;
        EXPECT_EQ((cell.*f.get)(), (1u << f.width) - 1);
        cell.bits = ~uint64_t{0};
        (cell.*f.set)(0);
        EXPECT_EQ(cell.bits, ~mask);
    }
    // Bits 20-24 belong to no field; layer's low bit is bit 31.
    MapCell layer{uint64_t{1} << 32};
    EXPECT_EQ(layer.layer(), 2u);
}

TEST_F(MapTest, ChainIsOrderedByYOffsetNewestFirst) {
    const uint16_t a = 10, b = 11, c = 12;
    g_objectPos[a].setCell(5, 5, 0, 20);
    g_objectPos[b].setCell(5, 5, 0, 5);
    g_objectPos[c].setCell(5, 5, 0, 20);
    // Inserting a, b, c gives a, then b a (5 is before 20), then b c a: c ties with a at 20 and
    // goes in front of it. Id 0 ends the chain, so it can't be an object's id.
    for (uint16_t id : {a, b, c}) CellInsertObject(5, 5, id);
    EXPECT_EQ(map[5][5].id_unit_1(), b);
    EXPECT_EQ(g_cellNext[b], c);
    EXPECT_EQ(g_cellNext[c], a);
    EXPECT_EQ(g_cellNext[a], 0);

    CellRemoveObject(5, 5, 99);  // not in the chain
    EXPECT_EQ(map[5][5].id_unit_1(), b);
    CellRemoveObject(5, 5, b);
    EXPECT_EQ(map[5][5].id_unit_1(), c);
    // Removal also clears the removed object's own link, so it no longer points into the chain it
    // left.
    EXPECT_EQ(g_cellNext[b], 0);
    CellRemoveObject(5, 5, a);  // the tail
    EXPECT_EQ(g_cellNext[c], 0);
    EXPECT_TRUE(CellContainsObject(5, 5, c));
    EXPECT_FALSE(CellContainsObject(5, 5, a));

    // Appending puts the object at the tail, in call order.
    CellAppendObject(5, 5, 20);
    CellAppendObject(5, 5, 21);
    EXPECT_EQ(g_cellNext[c], 20);
    EXPECT_EQ(g_cellNext[20], 21);
}

TEST_F(MapTest, FootprintsOfOddAndEvenSizes) {
    // The results fit col - (size - 1) / 2 in integer division: 10 - 0, 10 - 1 and 10 - 1. An even
    // size therefore extends one cell further right or down than left or up.
    EXPECT_EQ(FootprintFirst(10, 2), 10);  // 2 x 2 around (10, 10): 10..11
    EXPECT_EQ(FootprintFirst(10, 4), 9);   // 4 wide: col - 1 .. col + 2
    EXPECT_EQ(FootprintFirst(10, 3), 9);   // 3 wide: centred
    EXPECT_TRUE(IsFootprintFree(10, 10, 2, 2, nullptr));
    map[11][11].setLayer(LAYER_BLOCKED);
    EXPECT_FALSE(IsFootprintFree(10, 10, 2, 2, nullptr));
    EXPECT_TRUE(IsFootprintFree(10, 10, 1, 1, nullptr));
    // The 3 x 3 footprint spans 9..11 both ways and now holds this unit and the blocked (11, 11).
    // The mask below leaves just the centre cell, so neither obstacle counts.
    map[9][9].set_id_unit_1(7);
    EXPECT_FALSE(IsFootprintFree(10, 10, 3, 3, nullptr));
    // Only the mask's 0 cells belong to the footprint.
    const uint8_t holes[9] = {1, 1, 1, 1, 0, 1, 1, 1, 1};
    EXPECT_TRUE(IsFootprintFree(10, 10, 3, 3, holes));
    // With no cell left to test, through a full mask or a zero height, the footprint counts as
    // free.
    const uint8_t none[4] = {1, 1, 1, 1};
    EXPECT_TRUE(IsFootprintFree(10, 10, 2, 2, none));
    EXPECT_TRUE(IsFootprintFree(10, 10, 5, 0, nullptr));
    // A footprint reaching past the grid's edge is not free.
    EXPECT_FALSE(IsFootprintFree(0, 0, 3, 3, nullptr));
    EXPECT_FALSE(IsFootprintFree(kMapColumns - 1, 5, 2, 2, nullptr));
}

TEST_F(MapTest, WallOuterAndInnerCells) {
    g_wallTypes[3].height = 10;  // low 3 bits: 2
    map[20][13].setLayer(LAYER_WALL_TOP);  // an earlier wall's top
    // Arguments are kind, row, column and variant. The variant field holds 3 bits, so 13 (binary
    // 1101) is stored as 5. The wall covers columns 10 to 13 in two rows: blocked outer cells at
    // both ends and a walkable top between them.
    PlaceWall(3, 20, 10, 13);
    EXPECT_EQ(map[20][10].feature(), 3u);
    EXPECT_EQ(map[20][10].variant(), 5u);
    for (int r : {20, 21}) {
        EXPECT_EQ(map[r][10].layer(), LAYER_BLOCKED);
        EXPECT_EQ(map[r][11].layer(), LAYER_WALL_TOP);
        EXPECT_EQ(map[r][12].layer(), LAYER_WALL_TOP);
        EXPECT_EQ(map[r][11].height(), 2u);
        EXPECT_EQ(map[r][12].height(), 2u);
    }
    EXPECT_EQ(map[20][13].layer(), LAYER_WALL_TOP);  // joins stay walkable
    EXPECT_EQ(map[21][13].layer(), LAYER_BLOCKED);
    EXPECT_EQ(map[20][14].layer(), LAYER_GROUND);
    // A kind past the wall table and a wall at the grid's edge write only
    // inside the grid.
    PlaceWall(100, kMapRows - 1, kMapColumns - 2, 1);
    EXPECT_EQ(map[kMapRows - 1][kMapColumns - 2].feature(), 100u);
    EXPECT_EQ(map[kMapRows - 1][kMapColumns - 1].height(), 0u);
}

TEST_F(MapTest, TreesAndTheirRefusals) {
    // The stored feature is 129 plus the decor kind: 1 gives 130, 3 gives 132, and gadget 22
    // further down gives 151. Hit points start at 63, the most their 6 bits can hold.
    EXPECT_TRUE(PlaceTree(1, 5, 5));
    EXPECT_EQ(map[5][5].feature(), 130u);
    EXPECT_EQ(map[5][5].featureHitPoints(), 63u);
    EXPECT_EQ(map[5][5].layer(), LAYER_BLOCKED);
    EXPECT_TRUE(PlaceTree(3, 5, 5));  // replaces decor 130
    EXPECT_EQ(map[5][5].feature(), 132u);
    // Feature 129 is refused, unlike 130 above, so not every decor feature can be replaced.
    map[6][6].setFeature(129);
    EXPECT_FALSE(PlaceTree(1, 6, 6));
    map[7][7].setFeature(4);  // a wall
    EXPECT_FALSE(PlaceTree(1, 7, 7));
    map[8][8].set_id_unit_1(12);
    EXPECT_FALSE(PlaceTree(1, 8, 8));
    EXPECT_FALSE(PlaceTree(kDecorTypeCount, 9, 9));  // no such decor
    EXPECT_FALSE(PlaceTree(1, -1, 9));
}

TEST_F(MapTest, DamageTakesHitPointsThenFreesTheCell) {
    PlaceTree(1, 5, 5);
    EXPECT_FALSE(DamageFeature(5, 5, 1));
    EXPECT_EQ(map[5][5].featureHitPoints(), 62u);
    EXPECT_TRUE(DamageFeature(5, 5, 62));
    EXPECT_EQ(map[5][5].feature(), 0u);
    EXPECT_EQ(map[5][5].featureHitPoints(), 0u);
    EXPECT_EQ(map[5][5].layer(), LAYER_GROUND);
    // A cell without a feature also returns true, so repeated hits on a cleared cell are harmless.
    EXPECT_TRUE(DamageFeature(5, 5, 10));  // nothing left
}

TEST_F(MapTest, CliffsAndWallsTakeNoDamage) {
    map[3][3].setFeature(205);  // a map-file cliff: 0 hit points
    map[3][3].setLayer(LAYER_BLOCKED);
    // True means there is nothing left to damage, not that the cell is free: the cliff and its
    // blocked layer both stay.
    EXPECT_TRUE(DamageFeature(3, 3, 10));
    EXPECT_EQ(map[3][3].feature(), 205u);
    EXPECT_EQ(map[3][3].layer(), LAYER_BLOCKED);
    PlaceWall(2, 10, 10, 1);
    EXPECT_TRUE(DamageFeature(10, 10, 10));
    EXPECT_EQ(map[10][10].feature(), 2u);
}

TEST_F(MapTest, RemovedGadgetFreesItsWholeFootprint) {
    // The mask runs row by row, so index 4 is row 1, column 1 of the footprint, which is
    // map[11][12].
    uint8_t mask[6] = {0, 0, 0, 0, 1, 0};  // 3 x 2, one hole
    g_decorTypes[22] = DecorType{nullptr, nullptr, nullptr, 3, 2, mask};
    map[11][12].setLayer(LAYER_BLOCKED);  // the hole: something else's obstacle
    map[11][12].set_id_unit_1(44);
    // PlaceGadget takes row then column, but DamageFeature below takes column then row, hence (10,
    // 12) here and (12, 10) there.
    ASSERT_TRUE(PlaceGadget(22, 10, 12));  // columns 11..13, rows 10..11
    EXPECT_EQ(map[10][12].feature(), 151u);
    for (int r = 10; r <= 11; ++r)
        for (int c = 11; c <= 13; ++c) EXPECT_EQ(map[r][c].layer(), LAYER_BLOCKED);
    EXPECT_TRUE(DamageFeature(12, 10, 63));
    for (int r = 10; r <= 11; ++r) {
        for (int c = 11; c <= 13; ++c) {
            // The hole was blocked before the gadget came, so freeing it along with the rest would
            // open a cell that something else occupies.
            const uint32_t expected = (r == 11 && c == 12) ? LAYER_BLOCKED : LAYER_GROUND;
            EXPECT_EQ(map[r][c].layer(), expected) << c << "," << r;
        }
    }
    // At the grid's corner only the cells inside are written.
    g_decorTypes[23] = DecorType{nullptr, nullptr, nullptr, 3, 3, nullptr};
    // Placement succeeds although the 3 x 3 footprint starts at row and column -1, where
    // IsFootprintFree would refuse it. A null mask means all nine cells belong to it.
    EXPECT_TRUE(PlaceGadget(23, 0, 0));
    EXPECT_EQ(map[1][1].layer(), LAYER_BLOCKED);
    EXPECT_TRUE(DamageFeature(0, 0, 63));
    EXPECT_EQ(map[1][1].layer(), LAYER_GROUND);
}

TEST_F(MapTest, LadderSiteNeedsTheWallTopOnItsSide) {
    map[9][10].setLayer(LAYER_WALL_TOP);
    map[9][11].setLayer(LAYER_WALL_TOP);
    // The site needs two adjacent wall-top cells in the row above: its own column and the next
    // one, which the third argument switches from right to left. The fourth argument looks at the
    // row below instead.
    EXPECT_TRUE(IsLadderSiteFree(10, 10, false, false));
    EXPECT_FALSE(IsLadderSiteFree(10, 10, true, false));  // (9, 9) is ground
    EXPECT_FALSE(IsLadderSiteFree(10, 10, false, true));  // turned: the row below
    map[11][10].setLayer(LAYER_WALL_TOP);
    map[11][9].setLayer(LAYER_WALL_TOP);
    EXPECT_TRUE(IsLadderSiteFree(10, 10, true, true));
    map[10][10].set_id_unit_1(3);
    EXPECT_FALSE(IsLadderSiteFree(10, 10, false, false));
    EXPECT_FALSE(IsLadderSiteFree(5, 0, false, false));  // no row above the grid
}

TEST(RandomSignTest, FollowsTheSharedGenerator) {
    Srand(300);
    uint32_t state = 300;
    // Both generators start from 300 and advance in step, so RandomSign must draw exactly once per
    // call. Remainders 0 to 500 give -1, which is 501 of 1000.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(RandomSign(), NextRandom(state) % 1000 < 501 ? -1 : 1);
}

}  // namespace
}  // namespace qvr
