// The world-map picker on small pictures of its own: a white map and a
// mask of flat regions, blue first met, then red, a one-pixel column, a
// green region under the strip and a fifth colour; and on the default data
// set, the return to the game at the chosen area.
#include "game/big_map.h"

#include <filesystem>

#include "game_fixture.h"
#include "shell/bitmap.h"
#include "support/front_end_data.h"
#include "world/map.h"

namespace qvr::test {

namespace {

constexpr uint32_t kBlue = 0x0000F8, kRed = 0xF80000, kCyan = 0x00F8F8, kGreen = 0x00F800, kYellow = 0xF8F800;

struct Box {
    int x1, y1, x2, y2;  // inclusive
    uint32_t rgb;
};
// In the order the scan meets them: tops 50, 100, 200, 300, 400.
const Box kRegions[] = {
    {100, 50, 199, 149, kBlue},  {300, 100, 399, 199, kRed},   {250, 200, 250, 299, kCyan},
    {650, 300, 699, 349, kGreen}, {450, 400, 460, 410, kYellow},
};

void DrainMessages() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

uint32_t MaskPixel(int x, int y) {
    for (const Box& b : kRegions)
        if (x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2) return b.rgb;
    return 0;
}
uint32_t WhitePixel(int, int) { return 0xFFFFFF; }
// The cursor strip: column c of every frame in its own grey, 0 (the key)
// nowhere.
uint32_t GreyColumnPixel(int x, int) { return uint32_t(8 * (x + 1)) * 0x010101u; }

class BigMapTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        WriteBmp(data / "maps/map1/map1.bmp", 800, 600, WhitePixel);
        WriteBmp(data / "maps/map1/map_mask1.bmp", 800, 600, MaskPixel);
        WriteBmp(data / "data/interface/meniu/back_mic.bmp", 131, 204, WhitePixel);
        for (int a = 0; a < 5; ++a) g_playAreas[a] = PlayArea{0, 0, 99, 79};
        g_playAreaCount = 5;
        g_bigMapMode = 1;
        g_game.bigMap.failed = 0;
    }
    void TearDown() override {
        g_game.bigMap.Release();
        g_game.bigMap.loaded = 0;
        g_game.bigMap.failed = 0;
        g_bigMapMode = 0;
        if (g_cursorSurface) g_cursorSurface->Release();
        g_cursorSurface = nullptr;
        GameTest::TearDown();
    }
    // One game frame with the cursor at (x, y), a left press edge when
    // `click`.
    static void FrameAt(int x, int y, bool click = false) {
        g_cursorX = x;
        g_cursorY = y;
        g_input.leftClicked = click;
        g_game.Frame();
        g_input.leftClicked = 0;
    }
    // "Back": the strip takes the focus, the press posts the command, the
    // next frame delivers it.
    static void PressBack() {
        FrameAt(685, 564);
        FrameAt(685, 564, true);
        FrameAt(685, 564);
    }
    static uint16_t Colour(uint32_t rgb) { return static_cast<uint16_t>(DDColorMatch(g_backSurface, (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16)); }
    static uint16_t White() { return Colour(0xFFFFFF); }
    static uint16_t Dark() { return g_is555 ? 0x6B5A : 0xD69A; }
    BigMap& Picker() { return g_game.bigMap; }
};

}  // namespace

TEST_P(BigMapTest, RegionsFollowTheOrderTheirColoursAreMetAndBackTakesTheSelectedArea) {
    FrameAt(50, 50);
    ASSERT_EQ(Picker().loaded, 1);
    const uint32_t expected[] = {kBlue, kRed, kCyan, kGreen, kYellow};
    for (int i = 0; i < 5; ++i) {
        const BigMapRegion& r = Picker().regions[i];
        EXPECT_EQ(r.colour, Colour(expected[i])) << i;
        EXPECT_EQ(r.minX, kRegions[i].x1) << i;
        EXPECT_EQ(r.minY, kRegions[i].y1) << i;
        EXPECT_EQ(r.maxX, kRegions[i].x2) << i;
        EXPECT_EQ(r.maxY, kRegions[i].y2) << i;
    }
    EXPECT_EQ(Picker().regions[5].colour, 0);
    EXPECT_EQ(Picker().selected, 0);  // the area the game is at
    // Red is hovered in one frame and clicked in the next.
    FrameAt(350, 150);
    EXPECT_EQ(Picker().hovered, 1);
    FrameAt(350, 150, true);
    EXPECT_EQ(Picker().selected, 1);
    const uint32_t redraws = g_miniMap->redrawCount, panelBlits = g_miniMap->panelBlitCount;
    PressBack();
    EXPECT_EQ(g_bigMapMode, 0);
    EXPECT_EQ(Picker().loaded, 0);
    EXPECT_EQ(Picker().window, nullptr);
    EXPECT_EQ(Picker().maskSurface, nullptr);
    EXPECT_EQ(g_game.playArea, 1);
    EXPECT_EQ(g_game.view.terrainDirty, 1);
    EXPECT_EQ(g_miniMap->redrawCount, redraws + 1);
    EXPECT_EQ(g_miniMap->panelBlitCount, panelBlits + 1);
}

// Clicks where no region of a play area is, or over the strip, select
// nothing; a region under the strip still darkens under the cursor.
TEST_P(BigMapTest, ClicksOffTheRegionsOrOverTheStripSelectNothing) {
    struct Case {
        const char* name;
        int x, y, areas;
        uint16_t hovered;
    } cases[] = {
        {"black", 50, 50, 5, kNoRegion},
        {"black inside a box", 260, 250, 5, kNoRegion},
        {"green under the strip", 675, 325, 5, 3},
        {"the fifth colour with four areas", 455, 405, 4, kNoRegion},
    };
    for (const Case& c : cases) {
        g_playAreaCount = c.areas;
        FrameAt(c.x, c.y);
        FrameAt(c.x, c.y, true);
        EXPECT_EQ(Picker().hovered, c.hovered) << c.name;
        EXPECT_EQ(Picker().selected, 0) << c.name;
        EXPECT_EQ(BackPixel(c.x, c.y + 20), c.hovered == kNoRegion ? White() : Dark()) << c.name;
        EXPECT_EQ(BackPixel(455, 405), White()) << c.name;  // never a region with four areas
    }
    EXPECT_EQ(g_bigMapMode, 1);
}

// Each frame darkens the selected and the hovered region over a fresh copy
// of the picture, and the changed tiles reach the screen.
TEST_P(BigMapTest, TheSelectedAndTheHoveredRegionAreDarkenedOnce) {
    FrameAt(250, 250);  // over the one-pixel column
    EXPECT_EQ(Picker().hovered, 2);
    EXPECT_EQ(BackPixel(150, 100), Dark());  // selected blue
    EXPECT_EQ(ScreenPixel(150, 100), Dark());
    EXPECT_EQ(BackPixel(250, 200), Dark());  // the column, top to bottom
    EXPECT_EQ(BackPixel(250, 299), Dark());
    EXPECT_EQ(BackPixel(249, 250), White());
    EXPECT_EQ(BackPixel(251, 250), White());
    EXPECT_EQ(BackPixel(350, 150), White());  // red: neither
    FrameAt(150, 100);                        // hovering the selected one
    EXPECT_EQ(BackPixel(150, 120), Dark());
    EXPECT_EQ(BackPixel(250, 250), White());
    EXPECT_EQ(ScreenPixel(250, 250), White());  // the column repaired
}

// Over a picture of many colours the darkened regions are the picture
// through the shade table at level 26, pixel for pixel, and the rest is
// the picture itself.
TEST_P(BigMapTest, DarkenedRegionsAreThePictureThroughTheShadeTable) {
    WriteBmp(data / "maps/map1/map1.bmp", 800, 600,
             [](int x, int y) { return uint32_t(x * 2654435761u ^ y * 40503u) & 0xFFFFFF; });
    FrameAt(350, 150);  // hovering red, blue selected
    ASSERT_EQ(Picker().hovered, 1);
    ASSERT_NE(Picker().pictureSurface, nullptr);
    Surface* picture = Picker().pictureSurface;
    for (int y = 40; y < 210; ++y) {
        for (int x = 90; x < 410; ++x) {
            const uint16_t plain = PixelAt(picture, x, y);
            const uint32_t mask = MaskPixel(x, y);
            const bool dark = mask == kBlue || mask == kRed;
            ASSERT_EQ(BackPixel(x, y), dark ? g_colourShadeTable[plain * 32u + 26] : plain) << x << "," << y;
        }
    }
}

TEST_P(BigMapTest, TheCursorIsCutAtTheLeftEdge) {
    WriteBmp(data / "cursor.bmp", 32, 352, GreyColumnPixel);
    g_cursorSurface = DDLoadBitmap(g_directDraw, "cursor.bmp", 0, 0);
    ASSERT_NE(g_cursorSurface, nullptr);
    DDSetColorKey(g_cursorSurface, 0);
    FrameAt(1, 5);
    // Hot spot (3, 1): column 2 of the arrow lands at x 0, its row 0 at y 4.
    EXPECT_EQ(BackPixel(0, 4), Colour(GreyColumnPixel(2, 0)));
    EXPECT_EQ(BackPixel(1, 4), Colour(GreyColumnPixel(3, 0)));
    EXPECT_EQ(BackPixel(0, 3), White());
    EXPECT_EQ(g_cursorDrawX, 0);
    EXPECT_EQ(g_cursorDrawY, 4);
}

// A missing or wrongly sized picture closes the program after its box and
// is not loaded again by the frames that run until the window closes.
TEST_P(BigMapTest, AMissingPictureClosesTheProgramOnce) {
    struct Case {
        const char* file;
        int width;
        const char* text;
    } cases[] = {
        {"maps/map1/map_mask1.bmp", 0, ": MASK_SURFACE failed\n"},
        {"maps/map1/map1.bmp", 0, ": MAIN_SURFACE failed\n"},
        {"maps/map1/map_mask1.bmp", 640, ": MASK_SURFACE failed\n"},
    };
    for (const Case& c : cases) {
        if (c.width) {
            WriteBmp(data / c.file, c.width, 480, MaskPixel);
        } else {
            std::filesystem::remove(data / c.file);
        }
        g_exitCode = EXIT_CODE_OK;
        Picker().failed = 0;
        testing::internal::CaptureStderr();
        FrameAt(50, 50);
        FrameAt(50, 50);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, c.text) << c.file;
        EXPECT_EQ(g_exitCode, EXIT_CODE_WORLD_MAP) << c.file;
        EXPECT_EQ(Picker().loaded, 0) << c.file;
        EXPECT_EQ(Picker().maskSurface, nullptr) << c.file;
        EXPECT_EQ(Picker().pictureSurface, nullptr) << c.file;
        WriteBmp(data / "maps/map1/map1.bmp", 800, 600, WhitePixel);
        WriteBmp(data / "maps/map1/map_mask1.bmp", 800, 600, MaskPixel);
        DrainMessages();
    }
}

// Every opening reads the mask again and starts with a fresh strip.
TEST_P(BigMapTest, EachOpeningLoadsThePicturesAgain) {
    FrameAt(50, 50);
    PressBack();
    ASSERT_EQ(g_bigMapMode, 0);
    WriteBmp(data / "maps/map1/map_mask1.bmp", 800, 600, [](int x, int y) { return MaskPixel(x, y) == kRed ? kGreen : 0u; });
    g_bigMapMode = 1;
    FrameAt(50, 50);
    ASSERT_EQ(Picker().loaded, 1);
    EXPECT_EQ(Picker().regions[0].colour, Colour(kGreen));
    EXPECT_EQ(Picker().regions[1].colour, 0);
    EXPECT_EQ(Picker().window->closed, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, BigMapTest, testing::Values(false, true), FormatName);

// On the default data set: region 3 is play area 3, and the game goes on
// there with the view centred on it and the terrain drawn anew.
TEST_P(BigMapTest, BackOnTheDefaultMapMovesTheViewToTheChosenArea) {
    StartDefaultGame();
    ASSERT_EQ(g_game.started, 1) << "exit code " << g_exitCode;
    g_now += 30;
    g_bigMapMode = 0;
    FrameAt(400, 200);  // the terrain cache drawn at area 0
    ASSERT_EQ(g_game.view.terrainDirty, 0);
    g_bigMapMode = 1;
    FrameAt(500, 400);
    FrameAt(500, 400, true);
    EXPECT_EQ(Picker().selected, 3);
    PressBack();
    EXPECT_EQ(g_game.playArea, 3);
    EXPECT_EQ(g_viewX >> 5, 107);
    EXPECT_EQ(g_viewY >> 5, 82);
    // The next frame's input step finds the view still, yet the terrain
    // cache is rebuilt at the new place.
    g_terrainBits[200 * g_backBufferPitchPixels + 400] = 0x1234;
    FrameAt(400, 200);
    EXPECT_EQ(g_game.view.terrainDirty, 0);
    EXPECT_NE(g_terrainBits[200 * g_backBufferPitchPixels + 400], 0x1234);
    EXPECT_EQ(g_game.view.visible.minX, VisibleCellsOfView(g_viewX, g_viewY).minX);
    ReleaseTypeSurfaces();
    ReleaseScriptPictures();
}

}  // namespace qvr::test
