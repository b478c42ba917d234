/*
 * Checks the lookup tables that BuildShadeTables fills for the pixel format in g_is555. A channel
 * table is indexed by level * 32 + brightness and the colour table by pixel * 32 + brightness,
 * with brightness from 0 to 31. The fixture rebuilds them for every test, since their contents
 * depend on the format.
 */
#include "shell/screen.h"

#include <gtest/gtest.h>

namespace qvr {

class ShadeTables : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        g_is555 = GetParam();
        BuildShadeTables();
    }
    void TearDown() override { g_is555 = 0; }
};

TEST_P(ShadeTables, ChannelsAtFullBrightness) {
    bool is555 = GetParam();
    EXPECT_EQ(g_shadeRed[31 * 32 + 31], is555 ? 0x7C00 : 0xF800);
    EXPECT_EQ(g_shadeGreen[31 * 32 + 31], is555 ? 0x03E0 : 0x07E0);
    EXPECT_EQ(g_shadeBlue[31 * 32 + 31], 31);
}

TEST_P(ShadeTables, ChannelEntriesScaleAndAreSymmetric) {
    bool is555 = GetParam();
    for (int v = 0; v < 32; ++v) {
        EXPECT_EQ(g_shadeGreen[v * 32], 0) << v;
        EXPECT_EQ(g_shadeRed[v], 0) << v;
        for (int k = 0; k < 32; ++k) {
            // An entry comes from the product of level and brightness, so swapping the two changes
            // nothing.
            EXPECT_EQ(g_shadeRed[v * 32 + k], g_shadeRed[k * 32 + v]);
            EXPECT_EQ(g_shadeGreen[v * 32 + k], g_shadeGreen[k * 32 + v]);
        }
    }
    EXPECT_EQ(g_shadeBlue[31 * 32 + 15], 15);
    EXPECT_EQ(g_shadeRed[31 * 32 + 15], is555 ? 15 << 10 : 15 << 11);
    // Rounded down: 1 * 30 / 31 is 0.
    EXPECT_EQ(g_shadeBlue[1 * 32 + 30], 0);
}

TEST_P(ShadeTables, ColourTable) {
    bool is555 = GetParam();
    // Full brightness keeps the colour (565 drops the lowest green bit).
    EXPECT_EQ(g_colourShadeTable[0xFFFF * 32 + 31], is555 ? 0x7FFF : 0xFFDF);
    // Bit 0x20 is the lowest of green's six bits in RGB565, so 0x1234 becomes 0x1214.
    EXPECT_EQ(g_colourShadeTable[0x1234 * 32 + 31], is555 ? 0x1234 : 0x1234 & ~0x20);
    // Brightness 0 gives black for any of these colours, even 0x8000, whose one bit belongs to no
    // channel in RGB555.
    for (uint32_t c : {0u, 1u, 0x8000u, 0xFFFFu, 0x7BEFu}) EXPECT_EQ(g_colourShadeTable[c * 32], 0) << c;
    // Pure red at half brightness: 31 * 15 / 31 = 15.
    uint32_t red = is555 ? 0x7C00 : 0xF800;
    EXPECT_EQ(g_colourShadeTable[red * 32 + 15], is555 ? 15 << 10 : 15 << 11);
}

INSTANTIATE_TEST_SUITE_P(Formats, ShadeTables, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "RGB555" : "RGB565"; });

}  // namespace qvr
