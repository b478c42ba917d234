/*
 * Checks, in both pixel formats, that a 256 by 1 bitmap becomes the colour table, that colour rows
 * start at the right entry, and that a failed load leaves the table as it was.
 */
#include "render/player_colours.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/bitmaps.h"
#include "platform/bmp.h"

namespace qvr {
namespace {

class PlayerColours : public test::DisplayTest {};

// Three different ramps, so a swapped channel or shifted column shows.
uint32_t Colour(int x, int y) { return y == 0 ? uint32_t(x) << 16 | uint32_t(x * 5 & 0xFF) << 8 | uint32_t(255 - x) : 0; }

TEST_P(PlayerColours, TableIsThePaletteImageAndKeptWhenItIsMissing) {
    std::string path = test::WriteFile("id.bmp", test::MakeBmp(test::BmpLayout{256, 1, 24, false, false, {}}, Colour));
    LoadPlayerColours(path.c_str());
    for (int i = 0; i < 256; ++i) ASSERT_EQ(g_playerColours[i], RgbToPixel(Colour(i, 0), Is555())) << i;
    // Rows are eight entries long and wrap: 33 counts as 1, entry 8.
    EXPECT_EQ(PlayerColourRow(2), g_playerColours + 16);
    EXPECT_EQ(PlayerColourRow(33), g_playerColours + 8);

    uint16_t before[256];
    std::copy(g_playerColours, g_playerColours + 256, before);
    LoadPlayerColours(test::TempPath("no_such_id.bmp").c_str());
    EXPECT_TRUE(std::equal(before, before + 256, g_playerColours));
}

INSTANTIATE_TEST_SUITE_P(Formats, PlayerColours, testing::Values(false, true), test::FormatName);

}  // namespace
}  // namespace qvr
