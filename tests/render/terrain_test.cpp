/*
 * Draws the terrain into a cache bitmap and compares it with a made-up map whose tiles have
 * computable pixels. The fixture fills the tile store and the map and aims both the terrain and
 * the drawing globals at the cache; the tests then set a view, ask for its visible cells and pass
 * these to the plain or the turned drawing call. Cliff pieces, cells without a picture and the
 * range of visible cells are checked as well.
 */
#include "render/terrain.h"

#include <vector>

#include "support/world.h"
#include "shell/sprite_writer.h"
#include "render_fixture.h"
#include "shell/bitmap.h"

namespace qvr {
namespace {

// Pixel (u, v) of tile t, distinct enough to tell tiles and places apart.
uint16_t TilePixel(int t, int u, int v) { return static_cast<uint16_t>(t * 7 + u * 31 + v * 1021 + 1); }
// Neighbours differ by 13 across and 17 down before the modulo, so a picture drawn a cell off does
// not match.
uint32_t TileOfCell(int col, int row) { return (col * 13 + row * 17) % kTilesInUse; }

class Terrain : public BackBufferTest {
protected:
    void SetUp() override {
        BackBufferTest::SetUp();
        ResetWorld();
        g_mapWidth = 200;
        g_mapHeight = 100;
        for (int t = 0; t < kTileStoreTiles; ++t)
            for (int i = 0; i < kTilePixels; ++i) tiles[t * kTilePixels + i] = TilePixel(t, i % 32, i / 32);
        for (int r = 0; r < kMapRows; ++r)
            for (int c = 0; c < kMapColumns; ++c) map[r][c].setTile(TileOfCell(c, r));
        g_terrainBits = cache.data();
        // Cliff pieces go through the general drawing pointer, which the base SetUp aimed at the
        // back buffer, so this must come after it.
        g_drawPixels = cache.data();
    }
    void TearDown() override {
        g_terrainBits = nullptr;
        BackBufferTest::TearDown();
    }
    uint16_t Cache(int x, int y) const { return cache[y * kScreenWidth + x]; }

    std::vector<uint16_t> tiles = std::vector<uint16_t>(size_t(kTileStoreTiles) * kTilePixels);
    std::vector<uint16_t> cache = std::vector<uint16_t>(kScreenWidth * kScreenHeight, kBackground);
};

// Every cache pixel against the map pixel it shows, in both views, for
// whole and part-tile offsets; the turned view reads a turned store.
TEST_F(Terrain, EveryPixelShowsItsMapPixel) {
    const int views[][2] = {{64, 96}, {70, 96}, {64, 100}, {70, 101}, {0, 0}, {31, 1}};
    for (bool turned : {false, true}) {
        // Turned once, before the loop over the views; a second turn in there would undo the
        // first.
        if (turned) RotateTiles(tiles.data());
        for (const auto& view : views) {
            SCOPED_TRACE(testing::Message() << "turned " << turned << " view " << view[0] << "," << view[1]);
            g_viewX = uint16_t(view[0]);
            g_viewY = uint16_t(view[1]);
            VisibleCells cells = VisibleCellsOfView(g_viewX, g_viewY);
            if (turned)
                DrawTerrainRotated(tiles.data(), cells, nullptr, nullptr);
            else
                DrawTerrain(tiles.data(), cells, nullptr, nullptr);
            for (int py = 0; py < 448; ++py) {
                for (int px = 0; px < 800; ++px) {
                    // The turned view is rotated by half a circle: screen pixel (0, 0) shows the
                    // map pixel 799 to the right and 447 below the view's corner.
                    int mx = turned ? view[0] + 799 - px : view[0] + px;
                    int my = turned ? view[1] + 447 - py : view[1] + py;
                    uint16_t want = TilePixel(int(TileOfCell(mx / 32, my / 32)), mx % 32, my % 32);
                    ASSERT_EQ(Cache(px, py), want) << px << "," << py;
                }
            }
            // The view is 448 rows high, so the row below it must keep the background.
            for (int px = 0; px < 800; ++px) ASSERT_EQ(Cache(px, 448), kBackground);
        }
    }
    // Turned twice, the store is as it was.
    RotateTiles(tiles.data());
    for (int t = 0; t < kTileStoreTiles; ++t)
        for (int i = 0; i < kTilePixels; ++i) ASSERT_EQ(tiles[t * kTilePixels + i], TilePixel(t, i % 32, i / 32));
}

TEST_F(Terrain, TilesWithoutPicturesAndCellsOutsideTheGridAreBlack) {
    // Tile numbers count from 0, so kTilesInUse is the first one without a picture.
    map[3][2].setTile(kTilesInUse);
    map[3][3].setTile(4095);
    DrawTerrain(tiles.data(), VisibleCellsOfView(0, 0), nullptr, nullptr);
    EXPECT_EQ(Cache(64, 96), 0);
    EXPECT_EQ(Cache(127, 127), 0);
    EXPECT_EQ(Cache(128, 96), TilePixel(int(TileOfCell(4, 3)), 0, 0));
    // The view reaching past the grid's last column.
    g_viewX = kMapColumns * 32 - 400;
    // The view starts 400 pixels before the grid's right edge: x 399 is the last pixel of the last
    // column, and black begins at 400.
    DrawTerrain(tiles.data(), VisibleCellsOfView(g_viewX, 0), nullptr, nullptr);
    EXPECT_EQ(Cache(399, 0), TilePixel(int(TileOfCell(kMapColumns - 1, 0)), 31, 0));
    EXPECT_EQ(Cache(400, 0), 0);
    EXPECT_EQ(Cache(799, 447), 0);
}

TEST_F(Terrain, CliffPiecesInBothViews) {
    // One-pixel frames, frame f in palette colour f; more than the twenty
    // cliff kinds, so a kind beyond 219 would find a frame.
    std::vector<SpriteFrameImage> frames;
    for (int f = 0; f < 30; ++f) frames.push_back(SpriteFrameImage{0, 0, 1, 1, {SpritePixel(1, uint8_t(f))}});
    std::vector<uint8_t> bytes = EncodeGrp(1, 1, 0, 0, frames);
    const Grp* cliffs = reinterpret_cast<const Grp*>(bytes.data());
    Palette palette;
    for (int i = 0; i < 256; ++i) palette.colours[i] = uint16_t(0xA000 + i);
    map[4][3].setFeature(205);
    map[6][8].setFeature(225);  // not a cliff
    VisibleCells cells = VisibleCellsOfView(0, 0);
    DrawTerrain(tiles.data(), cells, cliffs, &palette);
    // Features from 200 on are cliffs: 205 is piece 5, so frame 5 and colour 0xA005 appear, one
    // pixel up and left of the cell's middle.
    EXPECT_EQ(Cache(3 * 32 + 15, 4 * 32 + 15), 0xA005);
    EXPECT_EQ(Cache(8 * 32 + 15, 6 * 32 + 15), TilePixel(int(TileOfCell(8, 6)), 15, 15));
    DrawTerrainRotated(tiles.data(), cells, cliffs, &palette);
    // The position is mirrored to (689, 305), and the turned view swaps piece 5 for frame 8.
    EXPECT_EQ(Cache(800 - (3 * 32 + 15), 448 - (4 * 32 + 15)), 0xA008);
    // Missing sprites or palettes draw no pieces.
    DrawTerrain(tiles.data(), cells, nullptr, &palette);
    DrawTerrain(tiles.data(), cells, cliffs, nullptr);
    EXPECT_EQ(Cache(3 * 32 + 15, 4 * 32 + 15), TilePixel(int(TileOfCell(3, 4)), 15, 15));
}

TEST(VisibleCells, ReachThreeCellsBeyondTheViewWithinTheMap) {
    g_mapWidth = 40;
    g_mapHeight = 30;
    VisibleCells a = VisibleCellsOfView(64, 32);
    // The view covers 25 by 14 cells from cell (2, 1). Three more on each side give -1 to 30 and
    // -2 to 18, and the negative ends are cut to 0.
    EXPECT_EQ((std::vector<int>{a.minX, a.minY, a.maxX, a.maxY}), (std::vector<int>{0, 0, 30, 18}));
    VisibleCells b = VisibleCellsOfView(640, 320);
    // From cell (20, 10) the right end would be 20 + 25 + 3 = 48, which is cut to the map's width
    // of 40.
    EXPECT_EQ((std::vector<int>{b.minX, b.minY, b.maxX, b.maxY}), (std::vector<int>{17, 7, 40, 27}));
}

}  // namespace
}  // namespace qvr
