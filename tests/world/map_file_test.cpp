/*
 * Builds map images in memory, compresses them and feeds them to the loader, then checks the
 * global grid, map size and play areas that it writes. A good image must fill those globals with
 * the border offset taken off. A bad one must leave the sampled globals as they were and print one
 * fixed error line. The loader returns only success or failure, so the tests set known values in
 * the globals first and compare them afterwards.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "support/map_image.h"
#include "world/map_file.h"
#include "world_fixture.h"

namespace qvr {
namespace {

class MapFileTest : public WorldTest {
protected:
    // Loads and returns what went to stderr (where headless boxes go).
    static std::string Load(const std::vector<uint8_t>& data, bool* loaded) {
        ::testing::internal::CaptureStderr();
        *loaded = LoadMapFromMemory(data.data(), data.size());
        return ::testing::internal::GetCapturedStderr();
    }
};

// Clearance, layer, tile and feature hold the given values, while the remaining bits stay 1. A
// loader that copied the whole 64-bit word would then show up as non-zero fog, unit id or hit
// points in the grid.
MapCell FileCell(uint32_t clearance, uint32_t layer, uint32_t tile, uint32_t feature) {
    MapCell c{~uint64_t{0}};  // every field the loader must not copy is set
    c.setClearance(clearance);
    c.setLayer(layer);
    c.setTile(tile);
    c.setFeature(feature);
    return c;
}

TEST_F(MapFileTest, GeometryAreasAndTheFeatureMerge) {
    MapImage image(168, 134);
    // Area corners are shifted by the 27 columns and 13 rows of the left and top border: 30 - 27 =
    // 3, 20 - 13 = 7, 90 - 27 = 63 and 60 - 13 = 47.
    image.SetAreas({{30, 20, 90, 60}, {27, 13, 60, 40}, {27, 13, 127, 92}, {40, 30, 80, 50}});
    image.SetCell(27, 13, FileCell(2, 1, 777, 205));
    image.SetCell(28, 13, FileCell(3, 3, 5, 0));
    image.SetCell(10, 20, FileCell(3, 3, 9, 210));  // left border
    image.SetCell(40, 5, FileCell(3, 3, 9, 210));   // top border
    // The last file cell lands at column 167 - 27 = 140 and row 133 - 13 = 120, beyond the 100 x
    // 80 playable size but still inside the grid.
    image.SetCell(167, 133, FileCell(1, 0, 4095, 0));
    // Grid fields the loader keeps.
    map[0][1].setFeature(140);
    map[0][1].set_id_unit_1(33);
    map[0][1].setFog(31);
    map[0][1].setHeight(5);
    map[0][0].setFeatureHitPoints(9);
    map[7][13].setFeature(0);

    bool loaded = false;
    const std::string box = Load(image.Compressed(), &loaded);
    ASSERT_TRUE(loaded) << box;
    EXPECT_EQ(box, "");
    EXPECT_EQ(g_mapWidth, 100);
    EXPECT_EQ(g_mapHeight, 80);
    EXPECT_EQ(g_playAreas[0].x1, 3);
    EXPECT_EQ(g_playAreas[0].y1, 7);
    EXPECT_EQ(g_playAreas[0].x2, 63);
    EXPECT_EQ(g_playAreas[0].y2, 47);
    EXPECT_EQ(g_playAreas[3].x2, 53);

    const MapCell origin = map[0][0];
    EXPECT_EQ(origin.clearance(), 2u);
    EXPECT_EQ(origin.layer(), 1u);
    EXPECT_EQ(origin.tile(), 777u);
    EXPECT_EQ(origin.feature(), 205u);
    EXPECT_EQ(origin.featureHitPoints(), 9u);
    EXPECT_EQ(origin.id_unit_1(), 0u);
    EXPECT_EQ(origin.fog(), 0u);

    const MapCell kept = map[0][1];
    EXPECT_EQ(kept.feature(), 140u);  // file feature 0 leaves it
    EXPECT_EQ(kept.id_unit_1(), 33u);
    EXPECT_EQ(kept.fog(), 31u);
    // Height is the exception among the preset fields: neither the grid's 5 nor the file's 7
    // survives the load.
    EXPECT_EQ(kept.height(), 0u);
    EXPECT_EQ(kept.layer(), 3u);

    // Nothing of the borders the loader drops lands in the grid.
    EXPECT_EQ(map[20][10].feature(), 0u);
    EXPECT_EQ(map[5][40].feature(), 0u);
    EXPECT_EQ(map[120][140].tile(), 4095u);  // the bottom-right border stays
}

TEST_F(MapFileTest, BadFilesLeaveTheMapAsItWas) {
    MapImage good(168, 134);
    good.SetAreas({{30, 20, 90, 60}});
    const std::vector<uint8_t> stream = good.Compressed();

    std::vector<uint8_t> truncated(stream.begin(), stream.begin() + stream.size() / 2);
    MapImage wide(2000, 60);
    wide.bytes.resize(kMapHeaderBytes);
    MapImage tooMany(1051, 813);  // each side in bounds, W x H over the limit
    tooMany.bytes.resize(kMapHeaderBytes);
    MapImage tooLong(168, 134);
    tooLong.bytes.resize(kMapFileMaxInflated + 1);
    MapImage areas(168, 134);
    areas.PutInt(kMapAreaCountOffset, 17);
    MapImage outside(168, 134);
    // The second area starts at column 20, left of the 27-column border. One bad area rejects the
    // file even though the first is valid.
    outside.SetAreas({{30, 20, 90, 60}, {20, 20, 90, 60}});
    MapImage small(168, 134);
    // This area is 54 - 30 = 24 columns wide, which is refused; LoadsFromAFile gets 29 accepted.
    small.SetAreas({{30, 20, 54, 60}});
    MapImage huge(168, 134);
    // The width of this area does not fit in 32 bits: a wrapping subtraction would give -1.
    huge.SetAreas({{INT32_MIN, 20, INT32_MAX, 60}});
    MapImage shortCells(168, 134);
    shortCells.bytes.resize(shortCells.bytes.size() - 8);

    // The empty entry passes size 0, and its data pointer may be null.
    const std::vector<std::vector<uint8_t>> bad = {
        {'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'},
        truncated,
        {},
        wide.Compressed(),
        tooMany.Compressed(),
        tooLong.Compressed(),
        areas.Compressed(),
        outside.Compressed(),
        small.Compressed(),
        huge.Compressed(),
        shortCells.Compressed(),
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        // Every case starts from fresh state, so the markers set below can't be left over from the
        // case before.
        ResetWorld();
        map[0][0].setTile(42);
        g_playAreas[0] = {1, 2, 3, 4};
        bool loaded = true;
        EXPECT_EQ(Load(bad[i], &loaded), "QvrEditor: File corrupted!\n") << "case " << i;
        EXPECT_FALSE(loaded) << "case " << i;
        EXPECT_EQ(g_mapWidth, 100) << "case " << i;
        EXPECT_EQ(g_mapHeight, 80) << "case " << i;
        EXPECT_EQ(g_playAreas[0].x1, 1) << "case " << i;
        // Compares the whole cell: the tile field starts at bit 33, so a change to any other field
        // fails here too.
        EXPECT_EQ(map[0][0].bits, MapCell{}.bits | (uint64_t{42} << 33)) << "case " << i;
    }
}

TEST_F(MapFileTest, MissingFileShowsTheBox) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadMapFile("/nonexistent/maps/map1/demo1.ktw"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "QvrEditor: File corrupted!\n");
    EXPECT_EQ(g_mapWidth, 100);
}

TEST_F(MapFileTest, LoadsFromAFile) {
    // The borders take 68 columns and 54 rows in total, which leaves a 30 x 20 map, a size that
    // differs from the 100 x 80 in the other tests.
    MapImage image(68 + 30, 54 + 20);
    image.SetAreas({{27, 13, 27 + 29, 13 + 19}});
    const std::vector<uint8_t> stream = image.Compressed();
    const std::string path = ::testing::TempDir() + "qvr_map_test.ktw";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(stream.data(), 1, stream.size(), f);
    // Closing flushes the buffered bytes, so the loader reads the complete stream.
    std::fclose(f);
    EXPECT_TRUE(LoadMapFile(path.c_str()));
    EXPECT_EQ(g_mapWidth, 30);
    EXPECT_EQ(g_mapHeight, 20);
    EXPECT_EQ(g_playAreas[0].x2, 29);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace qvr
