#include "render/fog_overlay.h"

#include <algorithm>
#include <vector>

#include "support/fog_reference.h"
#include "support/world.h"
#include "world/fog.h"
#include "render/pixel.h"
#include "render_fixture.h"
#include "shell/random.h"

namespace qvr {
namespace {

class FogOverlay : public BackBufferTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        BackBufferTest::SetUp();
        ResetWorld();
        g_is555 = GetParam();
        BuildShadeTables();
        // Shape s at pixel i: a ramp over the cell, different per shape.
        for (int i = 0; i < 1024; ++i) {
            for (int s = 0; s < 14; ++s) {
                g_fogTilesPlus15[i * 16 + s] = uint8_t((i + 3 * s) % 32);
                g_fogTilesMinus1[i * 16 + s] = uint8_t((i / 32 + 5 * s) % 32);
            }
        }
    }
    bool Is555() const { return GetParam(); }
    uint16_t White() const { return Is555() ? 0x7FFF : 0xFFFF; }
    void Draw(bool turned) {
        if (turned)
            Is555() ? DrawFogRotated555() : DrawFogRotated565();
        else
            Is555() ? DrawFog555() : DrawFog565();
    }
    // Draws the fog over `picture` from each view, in both turns, and holds
    // every pixel of the play area against the rule for its map cell; the
    // rows below it stay as they were.
    template <size_t N>
    void ExpectEveryPixelByItsCell(const std::vector<uint16_t>& picture, const int (&views)[N][2]);
};

// The rule for one pixel p under fog level `level` at shape index i.
uint16_t Fogged(bool is555, uint16_t p, uint32_t level, int i) {
    if (level == 0) return p;
    if (level == 31) return 0;
    if (level == 15 || level == 16) return is555 ? HalfPixel<Rgb555>(p) : HalfPixel<Rgb565>(p);
    int b = level < 15 ? g_fogTilesPlus15[i * 16 + level - 1] : g_fogTilesMinus1[i * 16 + level - 17];
    int rs = is555 ? 10 : 11, gs = is555 ? 5 : 6;
    int gv = p >> gs & 31;
    int r = (p >> rs & 31) * b / 31, g = gv * b / 31, bl = (p & 31) * b / 31;
    // The RGB565 green entries keep the sixth green bit for any lit channel.
    return uint16_t(r << rs | g << gs | bl | (!is555 && gv && b ? 0x20 : 0));
}

template <size_t N>
void FogOverlay::ExpectEveryPixelByItsCell(const std::vector<uint16_t>& picture, const int (&views)[N][2]) {
    for (bool turned : {false, true}) {
        for (const auto& view : views) {
            SCOPED_TRACE(testing::Message() << "turned " << turned << " view " << view[0] << "," << view[1]);
            g_viewX = uint16_t(view[0]);
            g_viewY = uint16_t(view[1]);
            pixels = picture;
            Draw(turned);
            for (int py = 0; py < 448; ++py) {
                for (int px = 0; px < 800; ++px) {
                    int mx = turned ? view[0] + 799 - px : view[0] + px;
                    int my = turned ? view[1] + 447 - py : view[1] + py;
                    uint32_t level = map[my / 32][mx / 32].fog();
                    uint16_t want = Fogged(Is555(), picture[py * 800 + px], level, (my % 32) * 32 + mx % 32);
                    ASSERT_EQ(at(px, py), want) << px << "," << py << " level " << level;
                }
            }
            ASSERT_TRUE(std::equal(pixels.begin() + 448 * 800, pixels.end(), picture.begin() + 448 * 800));
        }
    }
}

// Random levels over the view's cells, every pixel against the rule, in both
// views and at whole and part-cell offsets.
TEST_P(FogOverlay, EveryPixelFollowsTheLevelOfItsMapCell) {
    uint32_t seed = 5;
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 60; ++c) map[r][c].setFog(uint32_t(NextRandom(seed) % 32));
    std::vector<uint16_t> picture(pixels.size());
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint16_t(NextRandom(seed) * 2 + (i & 1));
    const int views[][2] = {{0, 0}, {8, 0}, {64, 96}, {72, 104}};
    ExpectEveryPixelByItsCell(picture, views);
}

// Views at offsets that leave runs of every length modulo eight at both
// ends of a screen row and bands of many heights at the top and bottom,
// over random levels and random shapes: every pixel against the rule, in
// both views.
TEST_P(FogOverlay, RunsOfAnyLengthAtEitherEnd) {
    uint32_t seed = 11;
    for (int i = 0; i < 1024 * 16; ++i) {
        g_fogTilesPlus15[i] = uint8_t(NextRandom(seed) % 32);
        g_fogTilesMinus1[i] = uint8_t(NextRandom(seed) % 32);
    }
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 60; ++c) map[r][c].setFog(uint32_t(NextRandom(seed) % 32));
    std::vector<uint16_t> picture(pixels.size());
    for (uint16_t& p : picture) p = uint16_t(NextRandom(seed));
    const int views[][2] = {{1, 31}, {2, 5}, {13, 18}, {22, 62}, {36, 41}, {59, 77}};
    ExpectEveryPixelByItsCell(picture, views);
}

// Rows of cells holding stretches of 1 to 9 unexplored or explored cells
// side by side (and both explored levels), between visible and edge cells,
// at whole and part-cell offsets: every pixel against the rule, in both
// views.
TEST_P(FogOverlay, StretchesOfBlackAndHalvedCells) {
    const uint32_t kinds[] = {FOG_UNEXPLORED, FOG_EXPLORED, FOG_EXPLORED + 1, FOG_VISIBLE, 7, 20};
    uint32_t seed = 17;
    for (int r = 0; r < 40; ++r) {
        for (int c = 0; c < 60;) {
            uint32_t level = kinds[NextRandom(seed) % 6];
            for (int n = 1 + int(NextRandom(seed) % 9); n > 0 && c < 60; --n) {
                // Explored stretches mix both explored levels.
                bool mix = level == FOG_EXPLORED && NextRandom(seed) % 3 == 0;
                map[r][c++].setFog(mix ? FOG_EXPLORED + 1 : level);
            }
        }
    }
    std::vector<uint16_t> picture(pixels.size());
    for (uint16_t& p : picture) p = uint16_t(NextRandom(seed));
    const int views[][2] = {{0, 0}, {5, 3}, {31, 17}, {64, 40}, {100, 61}};
    ExpectEveryPixelByItsCell(picture, views);
}

TEST_P(FogOverlay, ExploredHalvesUnexploredBlackens) {
    std::fill(pixels.begin(), pixels.end(), White());
    map[0][0].setFog(15);
    map[0][1].setFog(31);
    g_viewX = 8;  // the first screen cell shows cell columns 8..31 of cell 0
    Draw(false);
    EXPECT_EQ(at(0, 0), Is555() ? 0x3DEF : 0x7BEF);
    EXPECT_EQ(at(23, 31), Is555() ? 0x3DEF : 0x7BEF);
    for (int y = 0; y < 33; ++y)
        for (int x = 24; x < 57; ++x) EXPECT_EQ(at(x, y), x < 56 && y < 32 ? 0 : White()) << x << "," << y;
}

TEST_P(FogOverlay, EdgeShapeAtFullBrightness) {
    std::fill(pixels.begin(), pixels.end(), White());
    g_fogTilesPlus15[0 * 16 + 4] = 31;   // level 5, pixel 0
    g_fogTilesMinus1[0 * 16 + 4] = 30;   // level 21, pixel 0
    map[0][0].setFog(5);
    map[0][1].setFog(21);
    Draw(false);
    EXPECT_EQ(at(0, 0), White());
    uint16_t darker = Is555() ? uint16_t(30 << 10 | 30 << 5 | 30) : uint16_t(30 << 11 | 30 << 6 | 0x20 | 30);
    EXPECT_EQ(at(32, 0), darker);
}

INSTANTIATE_TEST_SUITE_P(Formats, FogOverlay, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "RGB555" : "RGB565"; });

TEST(SmoothFogEdges, OuterAndInnerEdges) {
    ResetWorld();
    VisibleCells cells{0, 0, 20, 20};
    map[5][5].setFog(0);
    map[5][6].setFog(31);  // unexplored to the right: mask 4
    map[8][5].setFog(3);   // an old edge, reset to visible
    map[8][6].setFog(15);  // explored to the right
    map[12][12].setFog(22);  // an old outer edge alone, reset to explored
    SmoothFogEdges(cells);
    EXPECT_EQ(g_fogEdgeTable[4], 8);
    EXPECT_EQ(map[5][5].fog(), 24u);
    EXPECT_EQ(map[8][5].fog(), 8u);
    EXPECT_EQ(map[12][12].fog(), 15u);
    EXPECT_EQ(map[5][6].fog(), 31u);
}

// Random fog of every level, in view ranges inside the map, over its
// first and last rows and columns and beyond them: the smoothed levels are
// those of the plain passes, cell for cell.
TEST(SmoothFogEdges, EveryLevelAsThePlainPassesLeaveIt) {
    ResetWorld();
    const VisibleCells cases[] = {{0, 0, 28, 17},   {-3, -3, 28, 17},          {100, 50, 131, 67},
                                  {996, 780, 1024, 800}, {1000, 5, 1027, 30}, {3, 790, 34, 803}};
    uint32_t seed = 300;
    for (const VisibleCells& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minX << "," << c.minY << " .. " << c.maxX << "," << c.maxY);
        for (int r = 0; r < kMapRows; ++r)
            for (int col = 0; col < kMapColumns; ++col) map[r][col].setFog(uint32_t(NextRandom(seed) % 32));
        std::vector<MapCell> before(&map[0][0], &map[0][0] + kMapRows * kMapColumns);
        test::ReferenceSmoothFogEdges(c.minX, c.minY, c.maxX, c.maxY);
        std::vector<MapCell> want(&map[0][0], &map[0][0] + kMapRows * kMapColumns);
        std::copy(before.begin(), before.end(), &map[0][0]);
        SmoothFogEdges(c);
        for (int r = 0; r < kMapRows; ++r)
            for (int col = 0; col < kMapColumns; ++col)
                ASSERT_EQ(map[r][col].fog(), want[size_t(r) * kMapColumns + col].fog()) << col << "," << r;
    }
}

}  // namespace
}  // namespace qvr
