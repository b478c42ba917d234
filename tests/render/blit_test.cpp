/*
 * Checks the sprite drawing calls against the back buffer and the list of dirty rectangles. Nearly
 * every test draws the same six-pixel sprite, whose single row holds one run of each sort, so each
 * rule shows up at a known column. The fixture fills the palette and the player colours with
 * values that name their own table and index, and the tests then compare pixels, recorded
 * rectangles or both.
 */
#include "render/blit.h"

#include <functional>
#include <vector>

#include "render/player_colours.h"
#include "render_fixture.h"
#include "shell/bitmap.h"

namespace qvr {
namespace {

// One frame of one row: a skip pixel, two palette pixels, two shadow
// pixels, two player-colour pixels (28 bytes).
const std::vector<uint8_t> kSixPixels = {
    1, 0, 8, 0, 1, 0, 0, 0,              // 1 frame, box 8 x 1, hot spot (0, 0)
    0, 0, 7, 0, 16, 0, 0, 0,             // frame 0: width 7, data at 16
    4, 0, 12, 0,                         // one row, bytes 4..11
    0x01, 0x42, 5, 6, 0x82, 0xC2, 1, 2,  // skip 1, palette 2, shadow 2, player 2
};

class Blit : public BackBufferTest {
protected:
    void SetUp() override {
        BackBufferTest::SetUp();
        // Palette entry i is 0x2000 + i and player colour i is 0x8000 + i, so a wrong pixel tells
        // which table and entry it came from.
        for (int i = 0; i < 256; ++i) palette.colours[i] = static_cast<uint16_t>(0x2000 + i);
        for (int i = 0; i < 256; ++i) g_playerColours[i] = static_cast<uint16_t>(0x8000 + i);
    }
    const Grp* sprite = reinterpret_cast<const Grp*>(kSixPixels.data());
    Palette palette;
};

TEST_F(Blit, SixPixelSpriteAndItsMirroredTwin) {
    g_viewX = 100;
    g_viewY = 50;
    // The view position is subtracted: (110, 70) seen from (100, 50) lands on (10, 20). The final
    // 2 is the player-colour row, eight entries each, so its colours start at 16.
    DrawSprite(110, 70, 0, sprite, &palette, 2);
    DrawSpriteMirrored(110, 71, 0, sprite, &palette, 2);
    std::vector<uint16_t> expected(pixels.size(), kBackground);
    auto put = [&](int x, int y, uint16_t v) { expected[y * kScreenWidth + x] = v; };
    // Halves all three channels at once: the shift moves each channel's low bit into its
    // neighbour, and the mask clears it. For example 0xFFFF becomes 0x7FFF, then 0x7BEF.
    const uint16_t half = (kBackground >> 1) & 0x7BEF;
    const uint16_t row[6] = {0x2005, 0x2006, half, half, 0x8000 + 16 + 1, 0x8000 + 16 + 2};
    for (int c = 1; c <= 6; ++c) {
        put(10 + c, 20, row[c - 1]);  // columns left to right from x = 10
        put(10 - c, 21, row[c - 1]);  // and right to left, reflected about x = 10
    }
    // Comparing the whole buffer also catches a stray write, and shows that column 0, the skipped
    // pixel, keeps the background.
    EXPECT_EQ(pixels, expected);
    // Left, top, right, bottom, with the last two exclusive. The width of 7 includes the skipped
    // column: 10 to 16 unmirrored, 10 - 6 = 4 to 10 mirrored.
    EXPECT_EQ(Recorded(), (std::vector<std::vector<int>>{{10, 20, 17, 21}, {4, 21, 11, 22}}));
}

TEST_F(Blit, PlayerColourRowsByOwner) {
    const uint8_t rows[kPlayerSlots] = {kStartColourRows[0], kStartColourRows[1], kStartColourRows[2],
                                        kStartColourRows[3], kStartColourRows[4], kStartColourRows[5],
                                        kStartColourRows[6], kStartColourRows[7], kStartColourRows[8]};
    struct Case {
        unsigned id;
        int row;
    } cases[] = {{5, 2}, {1805, 0}, {900, 1}, {7500, 0}, {8100, 0}, {65535, 0}};
    for (const Case& c : cases) {
        uint8_t k = ColourRowOfId(rows, c.id);
        EXPECT_EQ(k, c.row) << c.id;
        DrawSprite(10, 20, 0, sprite, &palette, k);
        // Column 5 of the sprite is its first player pixel, with value 1. For row 2 that is 0x8000
        // + 16 + 1 = 0x8011.
        EXPECT_EQ(at(15, 20), 0x8000 + 8 * c.row + 1) << c.id;
    }
    // Rows beyond the table's 32 wrap into it.
    DrawSprite(10, 20, 0, sprite, &palette, 34);
    // Row 34 acts as 34 - 32 = 2. Column 6 holds value 2, so the pixel is 0x8012.
    EXPECT_EQ(at(16, 20), 0x8000 + 8 * 2 + 2);
}

TEST_F(Blit, RgbFiveFiveFiveShadow) {
    g_is555 = 1;
    std::fill(pixels.begin(), pixels.end(), 0x7FFF);
    DrawSpriteShadow(10, 20, 0, sprite);
    // The shadow call darkens all six drawn pixels, whatever their run, and leaves the skipped one
    // out. In 555 the halving gives 0x7FFF -> 0x3DEF, and a second draw halves that again to
    // 0x1CE7.
    for (int x = 11; x <= 16; ++x) EXPECT_EQ(at(x, 20), 0x3DEF) << x;
    DrawSpriteShadow(10, 20, 0, sprite);
    EXPECT_EQ(at(11, 20), 0x1CE7);
}

using DrawCall = std::function<void(const Grp*, const Palette*, int frame)>;

// One drawing call with what is expected of it: whether a draw records a dirty rectangle, and
// whether a null palette must stop it. The two shadow kinds take no palette.
struct Kind {
    const char* name;
    DrawCall draw;
    bool marksDirty;
    bool needsPalette;
};

// Each entry fixes position, colour row and tint mask, leaving sprite, palette and frame to vary.
// The tinted entries capture `m` by value because they run after this function has returned.
std::vector<Kind> AllKinds() {
    const uint16_t m = 0x07E0;
    return {
        {"DrawSprite", [](const Grp* g, const Palette* p, int f) { DrawSprite(10, 20, f, g, p, 0); }, true, true},
        {"DrawSpriteMirrored", [](const Grp* g, const Palette* p, int f) { DrawSpriteMirrored(10, 20, f, g, p, 0); },
         true, true},
        {"DrawSpriteShadow", [](const Grp* g, const Palette*, int f) { DrawSpriteShadow(10, 20, f, g); }, true, false},
        {"DrawSpriteShadowMirrored", [](const Grp* g, const Palette*, int f) { DrawSpriteShadowMirrored(10, 20, f, g); },
         true, false},
        {"DrawSpriteTinted", [=](const Grp* g, const Palette* p, int f) { DrawSpriteTinted(10, 20, f, g, p, m, 0); },
         true, true},
        {"DrawSpriteTintedMirrored",
         [=](const Grp* g, const Palette* p, int f) { DrawSpriteTintedMirrored(10, 20, f, g, p, m, 0); }, true, true},
        {"DrawSpriteDithered", [](const Grp* g, const Palette* p, int f) { DrawSpriteDithered(10, 20, f, g, p, 0); },
         false, true},
        {"DrawSpriteDitheredMirrored",
         [](const Grp* g, const Palette* p, int f) { DrawSpriteDitheredMirrored(10, 20, f, g, p, 0); }, false, true},
        {"DrawSpriteLight", [](const Grp* g, const Palette* p, int f) { DrawSpriteLight(10, 20, f, g, p); }, true, true},
        {"DrawSpriteLightMirrored", [](const Grp* g, const Palette* p, int f) { DrawSpriteLightMirrored(10, 20, f, g, p); },
         true, true},
        {"DrawPlainSprite", [](const Grp* g, const Palette* p, int f) { DrawPlainSprite(10, 20, f, g, p); }, false, true},
        {"DrawPlainSpriteMirrored", [](const Grp* g, const Palette* p, int f) { DrawPlainSpriteMirrored(10, 20, f, g, p); },
         false, true},
    };
}

TEST_F(Blit, EveryKindRecordsOrNotAndSkipsWhatIsMissing) {
    palette.colours[5] = 0x000F;  // so that the light kind changes a pixel too
    for (const Kind& k : AllKinds()) {
        SCOPED_TRACE(k.name);
        // Pixels and rectangles start afresh for each kind, so one kind's drawing cannot hide or
        // fake another's.
        std::fill(pixels.begin(), pixels.end(), kBackground);
        dirty.Reset();
        k.draw(nullptr, &palette, 0);  // no sprite
        // The sprite has one frame, so 1 is the first index out of range.
        k.draw(sprite, &palette, 1);   // frame beyond the frame count
        k.draw(sprite, &palette, -1);
        if (k.needsPalette) k.draw(sprite, nullptr, 0);
        EXPECT_EQ(dirty.count, 0);
        EXPECT_EQ(pixels, std::vector<uint16_t>(pixels.size(), kBackground));

        k.draw(sprite, &palette, 0);
        EXPECT_EQ(dirty.count, k.marksDirty ? 1 : 0);
        // Without this, a call that never drew anything would pass all the checks above.
        EXPECT_NE(pixels, std::vector<uint16_t>(pixels.size(), kBackground));
    }
}

TEST_F(Blit, NothingDrawnWithoutATarget) {
    // With no pixels to draw on, the call must also record no rectangle.
    g_drawPixels = nullptr;
    DrawSprite(10, 20, 0, sprite, &palette, 0);
    EXPECT_EQ(dirty.count, 0);
}

}  // namespace
}  // namespace qvr
