// The minimap: tile colours, fog shading, the dots, the view's frame and the
// mouse, on the headless game of game_fixture.h (a 100 x 80 open map).
#include "game_fixture.h"

#include "shell/dirty.h"
#include "world/fog.h"
#include "world/map.h"
#include "world/objects/orders.h"

namespace qvr::test {

using MiniMap_ = GameTest;

namespace {

// A tile store whose first tiles are filled as given; the rest black.
std::vector<uint16_t> TileStore(std::initializer_list<std::vector<uint16_t>> tiles) {
    std::vector<uint16_t> store(size_t{kMiniMapTiles} * kTilePixels, 0);
    size_t t = 0;
    for (const std::vector<uint16_t>& pattern : tiles) {
        for (int i = 0; i < kTilePixels; ++i) store[t * kTilePixels + i] = pattern[i % pattern.size()];
        ++t;
    }
    return store;
}

void SetCell(int col, int row, uint32_t tile, uint32_t fog) {
    map[row][col].setTile(tile);
    map[row][col].setFog(fog);
}

void FogEverywhere(uint32_t fog) {
    for (int row = 0; row < 80; ++row) {
        for (int col = 0; col < 100; ++col) map[row][col].setFog(fog);
    }
}

}  // namespace

// Average colours in each format: plain, a half-white checker, black (which
// never becomes 0, the panel's transparent colour).
TEST_P(MiniMap_, TileColoursAreTheAverageAndItsHalfNeverZero) {
    const bool rgb555 = GetParam();
    const uint16_t red = rgb555 ? 0x7C00 : 0xF800;
    const uint16_t white = rgb555 ? 0x7FFF : 0xFFFF;
    const std::vector<uint16_t> store = TileStore({{red}, {white, 0}, {0}, {white}});
    g_miniMap->BuildTileColours(store.data());
    struct Case {
        int tile;
        uint16_t full, half;
    };
    const Case cases565[] = {{0, 0xF800, 0x7800}, {1, 0x7BEF, 0x39E7}, {2, 1, 1}, {3, 0xFFFF, 0x7BEF}};
    const Case cases555[] = {{0, 0x7C00, 0x3C00}, {1, 0x3DEF, 0x1CE7}, {2, 1, 1}, {3, 0x7FFF, 0x3DEF}};
    for (const Case& c : rgb555 ? cases555 : cases565) {
        EXPECT_EQ(g_miniMap->fullColour[c.tile], c.full) << c.tile;
        EXPECT_EQ(g_miniMap->halfColour[c.tile], c.half) << c.tile;
    }
}

// Visible cells show the full colour, explored ones the half, unexplored
// ones black (1).
TEST_P(MiniMap_, FogShadesTheTerrain) {
    const std::vector<uint16_t> store = TileStore({{0xFFFF}});
    g_miniMap->BuildTileColours(store.data());
    ASSERT_TRUE(g_miniMap->SetRegion(0, 0, 99, 79));
    const uint32_t levels[] = {FOG_VISIBLE, FOG_EXPLORED, FOG_UNEXPLORED};
    const uint16_t expected[] = {g_miniMap->fullColour[0], g_miniMap->halfColour[0], 1};
    for (int i = 0; i < 3; ++i) SetCell(10 + i, 5, 0, levels[i]);
    g_miniMap->RedrawTerrain();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g_miniMap->TerrainPixel(10 + i, 5), expected[i]) << levels[i];
}

// A region past the map's last cell (as BIG MAP's areas may be) writes no
// terrain pixel outside the map and shows the cells beyond it black.
TEST_P(MiniMap_, ARegionPastTheMapIsClippedAndShownBlack) {
    const std::vector<uint16_t> store = TileStore({{0xFFFF}});
    g_miniMap->BuildTileColours(store.data());
    FogEverywhere(FOG_VISIBLE);
    ASSERT_TRUE(g_miniMap->SetRegion(50, 40, 149, 119));
    g_miniMap->RedrawTerrain();
    g_miniMap->Reblit();
    EXPECT_EQ(g_miniMap->PicturePixel(0, 0), g_miniMap->fullColour[0]);
    EXPECT_EQ(g_miniMap->PicturePixel(149, 149), 1);  // column 148, row 118: off the map
    EXPECT_EQ(g_miniMap->PicturePixel(149, 0), 1);
    EXPECT_EQ(g_miniMap->PicturePixel(0, 149), 1);
    // Column 99 lies at picture column (99 - 50) * 150 / 99 = 74.
    EXPECT_EQ(g_miniMap->PicturePixel(74, 0), g_miniMap->fullColour[0]);
    EXPECT_EQ(g_miniMap->PicturePixel(76, 0), 1);
}

// A region without width or height is refused; the old one stays.
TEST_P(MiniMap_, AnEmptyRegionIsRefused) {
    ASSERT_TRUE(g_miniMap->SetRegion(0, 0, 79, 59));
    const int32_t refused[][4] = {{5, 5, 5, 20}, {5, 5, 20, 5}, {20, 5, 5, 20}, {0, 0, 0, 0}};
    for (const auto& r : refused) EXPECT_FALSE(g_miniMap->SetRegion(r[0], r[1], r[2], r[3]));
    EXPECT_EQ(g_miniMap->regionX2, 79);
    EXPECT_DOUBLE_EQ(g_miniMap->scaleX, 150.0 / 79);
    EXPECT_EQ(g_miniMap->viewFrameWidth, 47u);
    EXPECT_EQ(g_miniMap->viewFrameHeight, 35u);
}

// Own objects green, others red, buildings 4 x 4, units 2 x 2; nothing in
// fog, no effects; dots at the region's last column and row stay inside
// the picture.
TEST_P(MiniMap_, DotsForVisibleObjectsClippedToThePicture) {
    ASSERT_TRUE(g_miniMap->SetRegion(0, 0, 99, 79));
    FogEverywhere(FOG_VISIBLE);
    TypeBuilder::Stats(450, AI_SOLDIER, 16, 1);
    Spawn(Local(), 10 * 32, 10 * 32);                   // own unit
    Spawn(*g_players[1], 20 * 32, 10 * 32);             // enemy unit
    Spawn(*g_players[1], 30 * 32, 10 * 32);             // enemy unit in fog
    map[10][30].setFog(FOG_EXPLORED);
    Spawn(Local(), 98 * 32, 78 * 32, 450);              // own building near the corner
    Spawn(*g_players[1], 99 * 32, 79 * 32, 450);        // enemy building on the last cell
    g_miniMap->Reblit();
    auto at = [](int col, int row) {
        return std::pair<int, int>{int(col * 150.0 / 99), int(row * 150.0 / 79)};
    };
    auto [ox, oy] = at(10, 10);
    EXPECT_EQ(g_miniMap->PicturePixel(ox, oy), kMiniMapOwnDot);
    EXPECT_EQ(g_miniMap->PicturePixel(ox + 1, oy + 1), kMiniMapOwnDot);
    EXPECT_NE(g_miniMap->PicturePixel(ox + 2, oy), kMiniMapOwnDot);
    auto [ex, ey] = at(20, 10);
    EXPECT_EQ(g_miniMap->PicturePixel(ex + 1, ey + 1), kMiniMapOtherDot);
    auto [fx, fy] = at(30, 10);
    EXPECT_NE(g_miniMap->PicturePixel(fx, fy), kMiniMapOtherDot);
    auto [bx, by] = at(98, 78);  // (148, 148): its 4 x 4 dot is cut at 150
    EXPECT_EQ(g_miniMap->PicturePixel(bx, by), kMiniMapOwnDot);
    EXPECT_EQ(g_miniMap->PicturePixel(149, 149), kMiniMapOwnDot);
}

// The frame for area (0, 0, 79, 59) with the view at cell (54, 45): 47 x 35,
// drawn 4 px low, an even 46 wide, its bottom row at y + 35; moving it
// marks the whole old outline for repair.
TEST_P(MiniMap_, ViewFrameOutlineAndItsDirtyBoxes) {
    ASSERT_TRUE(g_miniMap->SetRegion(0, 0, 79, 59));
    g_viewX = 54 * 32 + 7;
    g_viewY = 45 * 32 + 3;
    g_miniMap->DrawViewFrame();
    const int x = 121, y = 536;
    EXPECT_EQ(BackPixel(x, y), 0xFFFF);
    EXPECT_EQ(BackPixel(x + 45, y), 0xFFFF);
    EXPECT_EQ(BackPixel(x + 46, y + 1), 0xFFFF);   // right column
    EXPECT_EQ(BackPixel(x, y + 34), 0xFFFF);       // left column's last row
    EXPECT_EQ(BackPixel(x + 46, y + 35), 0xFFFF);  // bottom row to x + 46
    EXPECT_NE(BackPixel(x + 47, y + 35), 0xFFFF);
    EXPECT_NE(BackPixel(x + 1, y + 1), 0xFFFF);
    EXPECT_EQ(g_miniMap->frameX, x);
    EXPECT_EQ(g_miniMap->frameY, y);
    // Moved: the old frame's last column and bottom row are to be repaired.
    ClearDirtyTiles();
    g_viewX = g_viewY = 0;
    g_miniMap->DrawViewFrame();
    EXPECT_EQ(g_dirtyTiles[(y + 35) / kTileSize][(x + 46) / kTileSize], 1);
    EXPECT_EQ(g_dirtyTiles[y / kTileSize][x / kTileSize], 1);
    EXPECT_EQ(BackPixel(x + 46, y + 1), g_miniMap->PicturePixel(x + 46 - 19, y + 1 - 418));
}

// Holding the left button on the bottom-right corner puts the view at
// (x2 - 25, y2 - 14) cells, its offsets kept, and the terrain cache is
// rebuilt.
TEST_P(MiniMap_, LeftDragMovesTheViewAndDirtiesTheTerrain) {
    ASSERT_TRUE(g_miniMap->SetRegion(0, 0, 99, 79));
    g_viewX = 3;
    g_viewY = 0;
    g_game.view.terrainDirty = 0;
    CursorAt(168, 567);
    g_input.mouseLeft = 0x80;
    EXPECT_EQ(g_miniMap->HandleMouse(), 0);
    EXPECT_EQ(g_viewX, (99 - 25) * 32);
    EXPECT_EQ(g_viewY >> 5, 79 - 14);
    EXPECT_EQ(g_game.view.terrainDirty, 1);
    EXPECT_EQ(g_miniMap->mouseOver, 1);
    // Off the picture (its edge itself is outside) nothing moves.
    g_game.view.terrainDirty = 0;
    CursorAt(19, 500);
    EXPECT_EQ(g_miniMap->HandleMouse(), 0);
    EXPECT_EQ(g_miniMap->mouseOver, 0);
    EXPECT_EQ(g_game.view.terrainDirty, 0);
}

// A right click at (94, 493) on area (0, 0, 79, 59) with the order point at
// (100, 70) sends the selection to (1252, 934): cell (39, 29), offsets kept.
TEST_P(MiniMap_, RightClickSendsTheSelection) {
    ASSERT_TRUE(g_miniMap->SetRegion(0, 0, 79, 59));
    Probe* unit = Spawn(Local(), 200, 200);
    AddToSelection(SelectionOf(Local()), unit->id);
    ASSERT_EQ(Selected(), 1u);
    map_destination_x = 100;
    map_destination_y = 70;
    CursorAt(94, 493);
    g_input.rightClicked = 1;
    g_game.HandleInput();
    g_input.rightClicked = 0;
    ASSERT_FALSE(unit->messages.empty());
    EXPECT_EQ(unit->messages.back().code, MSG_MOVE);
    EXPECT_EQ(unit->messages.back().x, 1252);
    EXPECT_EQ(unit->messages.back().y, 934);
}

// A surface that cannot be made or locked says which and closes the program
// with code 49; the minimap then draws and answers nothing.
TEST_P(MiniMap_, ASurfaceFailureClosesWithItsOwnCode) {
    struct Case {
        int locksBefore;  // -1: no lock fails, the map is empty
        const char* box;
    };
    const Case cases[] = {{-1, ": MiniMap could not create surfaces"},
                          {0, ": MiniMap could not create surfaces"},
                          {1, ": MiniMap ERROR !!!"},
                          {2, ": MiniMap aditional ERROR !!!"}};
    for (const Case& c : cases) {
        g_exitCode = EXIT_CODE_OK;
        testing::internal::CaptureStderr();
        FailLockForTest(c.locksBefore);
        MiniMap broken(c.locksBefore < 0 ? 0 : 100, 80, 150, 150, 19, 418);
        FailLockForTest(-1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.box), std::string::npos) << err;
        EXPECT_EQ(g_exitCode, EXIT_CODE_MINIMAP) << c.box;
        broken.RedrawTerrain();
        broken.Reblit();
        broken.BlitToPanel(1);
        broken.DrawViewFrame();
        CursorAt(94, 493);
        g_input.rightClicked = 1;
        broken.HandleMouse();
        g_input.rightClicked = 0;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, MiniMap_, testing::Values(false, true), FormatName);

}  // namespace qvr::test
