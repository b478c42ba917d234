// The generated bitmaps, decoded by the platform's BMP decoder.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "data_set.h"
#include "makedata/terrain.h"
#include "shell/loaders.h"

namespace qvr {
namespace {

// Decodes generated bitmaps into 32-bit pixels and checks sizes, visible colours, matching edges
// and region order against fixed expectations. Vanishes, which asks whether a colour turns into
// 16-bit pixel 0, serves both the table-driven size test and the toolbar test. The mask test at
// the end skips the decoder and reads the file's bytes itself. Each test loads its own files by
// full path through GameFile, so the tests share no changing state and can run in any order.
struct Expected {
    const char* name;
    int width, height;
    bool opaque;  // every pixel must stay visible in 16 bits
};

// Where the last field is false, pixel 0 is accepted as a see-through spot. A colour other than 0
// must survive the conversion in every one of these files, whatever the field says.
const Expected kBitmaps[] = {
    {"data/graphics/tileset/tileset.bmp", 1024, 3456, true},
    {"data/graphics/cursor.bmp", 32, 32, false},
    {"data/graphics/cursor2.bmp", 32, 352, false},
    {"data/interface/font/font0.bmp", 10, 8 * 208, false},
    {"data/interface/font/font2.bmp", 20, 16 * 208, false},
    {"data/interface/toolbar/toolbar.bmp", 800, 684, false},
    {"data/interface/toolbar/life53.bmp", 53, 303, true},
    {"data/interface/toolbar/life120.bmp", 120, 404, true},
    {"data/interface/toolbar/defensiv.bmp", 33, 108, false},
    {"data/interface/toolbar/agresiv.bmp", 33, 108, false},
    {"data/interface/toolbar/buton_1_3.bmp", 50, 66, false},
    {"data/interface/toolbar/buton_2_3.bmp", 50, 66, false},
    {"data/interface/toolbar/buton_3_3.bmp", 50, 66, false},
    {"data/interface/fundal.bmp", 1600, 600, true},
    {"data/interface/meniu/campaign.bmp", 340, 204, false},
    {"data/interface/meniu/multiplayer.bmp", 340, 204, false},
    {"data/interface/meniu/tutorial.bmp", 340, 204, false},
    {"data/interface/meniu/options.bmp", 340, 204, false},
    {"data/interface/meniu/quit.bmp", 340, 204, false},
    {"data/interface/meniu/master.bmp", 222, 204, false},
    {"data/interface/meniu/client.bmp", 193, 204, false},
    {"data/interface/meniu/back.bmp", 154, 204, false},
    {"data/interface/meniu/back_mic.bmp", 131, 204, false},
    {"data/interface/meniu/start.bmp", 131, 204, false},
    {"data/interface/meniu/placa.bmp", 482, 227, false},
    {"data/interface/meniu/kervano.bmp", 464, 150, false},
    {"data/interface/exit.bmp", 200, 80, false},
    {"data/interface/slide_bar2.bmp", 20, 20, false},
    {"data/interface/slide_point.bmp", 20, 20, false},
    {"maps/map1/map1.bmp", 800, 600, true},
    {"maps/map1/map_mask1.bmp", 800, 600, true},
};

// RgbToPixel is asked with both values of its flag, and one zero result is enough: a colour passes
// only if it stays visible either way.
bool Vanishes(uint32_t rgb) { return RgbToPixel(rgb, false) == 0 || RgbToPixel(rgb, true) == 0; }

TEST(Bitmaps, SizesAndVisibleColours) {
    for (const Expected& e : kBitmaps) {
        DecodedImage img = LoadGameBmp(e.name);
        EXPECT_EQ(img.width, e.width) << e.name;
        EXPECT_EQ(img.height, e.height) << e.name;
        // Counts two kinds of bad pixel: a colour that would be lost, and a plain 0 in an opaque
        // picture. The count gives one failure per file instead of one per pixel, and the tileset
        // alone has 1024 * 3456 pixels.
        int vanishing = 0;
        for (uint32_t p : img.pixels)
            if (p != 0 && Vanishes(p)) ++vanishing;
            else if (p == 0 && e.opaque) ++vanishing;
        EXPECT_EQ(vanishing, 0) << e.name;
    }
}

// The bar along the screen's bottom (rows 76 to 227 of each panel variant)
// has no pixel that turns black in 16 bits: black is where the map shows
// through the panel and clicks reach it.
TEST(Bitmaps, ThePanelBarHasNoBlackPixel) {
    DecodedImage sheet = LoadGameBmp("data/interface/toolbar/toolbar.bmp");
    // Must hold before the division below, or the second and third variants would be read from the
    // wrong rows. For the expected height, 684 / 3 gives 228 rows each.
    ASSERT_EQ(sheet.height % 3, 0);
    const int rows = sheet.height / 3;
    for (int v = 0; v < 3; ++v) {
        int black = 0;
        // The sheet stacks the variants, so row 76 of variant 1 is sheet row 228 + 76 = 304. Each
        // true result of Vanishes adds 1.
        for (int y = 76; y < rows; ++y)
            for (int x = 0; x < sheet.width; ++x) black += Vanishes(sheet.pixels[(v * rows + y) * sheet.width + x]);
        EXPECT_EQ(black, 0) << "variant " << v;
    }
}

// The plateaus' rock: every variant of the all-rock tile meets every other
// on its edges pixel for pixel, and inside no two variants are alike, so
// a plateau top shows no repeating pattern.
TEST(Bitmaps, RockTilesJoinAtTheirEdgesAndDifferInside) {
    using namespace makedata;
    DecodedImage sheet = LoadGameBmp("data/graphics/tileset/tileset.bmp");
    ASSERT_EQ(sheet.width, kTilesetColumns * kTileSize);
    // Tiles are numbered left to right, then down: tile kTilesetColumns + 1 is the second tile of
    // the second row. The division must come before the multiplication by kTileSize, since it
    // drops the column part.
    auto pixel = [&](int tile, int x, int y) {
        return sheet.pixels[(tile / kTilesetColumns * kTileSize + y) * sheet.width + tile % kTilesetColumns * kTileSize + x];
    };
    std::vector<std::vector<uint32_t>> insides;
    for (int v = 0; v < kTileVariants; ++v) {
        // Comparing each variant with variant 0 is enough to prove that all pairs match, because
        // equal edges carry over from one to the next.
        int tile = TileIndex(kRock, kRock, kRock, kRock, v), first = TileIndex(kRock, kRock, kRock, kRock, 0);
        for (int k = 0; k < kTileSize; ++k)
            for (auto [x, y] : {std::pair{k, 0}, std::pair{k, kTileSize - 1}, std::pair{0, k}, std::pair{kTileSize - 1, k}})
                ASSERT_EQ(pixel(tile, x, y), pixel(first, x, y)) << "variant " << v << " at " << x << "," << y;
        std::vector<uint32_t> inside;
        // Takes the 12 by 12 block from 10 to 21, well away from the shared edges, so variants
        // that differ only near the rim still count as alike.
        for (int y = 10; y < 22; ++y)
            for (int x = 10; x < 22; ++x) inside.push_back(pixel(tile, x, y));
        insides.push_back(inside);
    }
    // std::unique drops only neighbouring duplicates, so equal blocks must first be sorted next to
    // each other. The number left equals kTileVariants only if no two were alike.
    std::sort(insides.begin(), insides.end());
    EXPECT_EQ(std::unique(insides.begin(), insides.end()) - insides.begin(), kTileVariants);
}

TEST(Bitmaps, PlayerColoursAndFonts) {
    DecodedImage ids = LoadGameBmp("data/graphics/id.bmp");
    // The 32 groups of 8 shades lie side by side in the first pixel row, so the last index read is
    // 31 * 8 + 7 = 255.
    ASSERT_GE(ids.width, 256);
    // The mask keeps the green byte in place, which is enough to compare two shades without
    // shifting.
    for (int row = 0; row < 32; ++row)  // each row's shades grow lighter
        EXPECT_LT(ids.pixels[row * 8] & 0xFF00, ids.pixels[row * 8 + 7] & 0xFF00) << row;
    for (const char* name : {"data/interface/font/font0.bmp", "data/interface/font/font2.bmp"}) {
        DecodedImage f = LoadGameBmp(name);
        int inked = 0;
        for (int y = 0; y < f.height; ++y) {
            EXPECT_EQ(f.pixels[y * f.width], 0u) << name << " column 0, row " << y;
            for (int x = 0; x < f.width; ++x) {
                uint32_t p = f.pixels[y * f.width + x];
                if (p == 0) continue;
                ++inked;
                // Stricter than Vanishes: each channel must reach 8, so a pure blue fails here
                // even though it would stay visible.
                EXPECT_TRUE((p >> 16 & 255) >= 8 && (p >> 8 & 255) >= 8 && (p & 255) >= 8) << name;
            }
        }
        // Keeps an empty sheet from passing, since the checks above accept a font with no ink at
        // all.
        EXPECT_GT(inked, 1000) << name;
    }
}

TEST(Bitmaps, WorldMaskRegionsInAreaOrder) {
    DecodedImage mask = LoadGameBmp("maps/map1/map_mask1.bmp");
    std::vector<uint16_t> seen;
    // Colours are listed in the order they are first met, row by row from the top, and 0 is left
    // out because it marks no region. The corner pixels below then tell which region came first.
    for (uint32_t p : mask.pixels) {
        uint16_t c = RgbToPixel(p, false);
        if (c != 0 && std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    }
    ASSERT_EQ(seen.size(), 4u);
    // Area 0 is the top left quarter, area 1 the top right, then the bottom.
    EXPECT_EQ(seen[0], RgbToPixel(mask.pixels[0], false));
    EXPECT_EQ(seen[1], RgbToPixel(mask.pixels[799], false));
    EXPECT_EQ(seen[2], RgbToPixel(mask.pixels[599 * 800], false));
    EXPECT_EQ(seen[3], RgbToPixel(mask.pixels[599 * 800 + 799], false));
    for (uint16_t c : seen) EXPECT_EQ(std::count(seen.begin(), seen.end(), c), 1);
}

TEST(Bitmaps, ViewMaskTilesWithGentleLight) {
    size_t size = 0;
    uint8_t* data = LoadFileToMemory(GameFile("data/graphics/mask.bmp").c_str(), &size);
    ASSERT_NE(data, nullptr);
    // The pixels start at byte 86, one byte each, with no padding between the 800-byte rows. The
    // exact size keeps every index below inside the buffer.
    ASSERT_EQ(size, 86u + 800 * 448);
    // Starts at the highest level allowed, so the first darker pixel lowers it.
    int minLevel = 8, maxStep = 0;
    for (int y = 0; y < 448; ++y)
        for (int x = 0; x < 800; ++x) {
            int v = data[86 + y * 800 + x];
            ASSERT_LE(v, 8);
            minLevel = std::min(minLevel, v);
            // Wrapping right and down lands on a neighbour of similar light.
            maxStep = std::max(maxStep, std::abs(v - data[86 + y * 800 + (x + 1) % 800]));
            maxStep = std::max(maxStep, std::abs(v - data[86 + (y + 1) % 448 * 800 + x]));
        }
    // The loader hands the buffer over to the caller, who releases it with free.
    std::free(data);
    EXPECT_GE(minLevel, 4);
    EXPECT_LE(maxStep, 1);
}

}  // namespace
}  // namespace qvr
