/*
 * Tests the tinted picture shown at the cursor while a building or ladder waits to be placed, and
 * the limits on moving the view. The BuildPreview fixture arms a pending placement through input
 * and a command button, fixes view and cursor, and paints the back buffer one colour so that
 * blended pixels can be computed. Tests then change the map, the button's type, the shift key or
 * the view's turn, draw, and read back both the pixels and g_placementAllowed. The SetViewPosition
 * table at the end needs no fixture; it sets the globals itself and clears them afterwards.
 */
#include "render/build_preview.h"

#include "map_view_fixture.h"
#include "render/pixel.h"
#include "script/tables.h"

namespace qvr {
namespace {

constexpr uint32_t kLadderType = 430;

class BuildPreview : public MapViewTest {
protected:
    void SetUp() override {
        MapViewTest::SetUp();
        DefineType(kLadderType, 1);
        ObjectType& b = g_objectTypes[kBuildingType];
        b.ai_type = AI_BUILDING;
        b.size_x = 3;
        b.size_y = 2;
        // The map turns frame 2 into 3, so a building in the turned view can be told apart from
        // one in the normal view by its frame alone.
        b.mirrorFrameMap = turnedFrames;
        b.mirrorFrameCount = 4;
        ObjectType& l = g_objectTypes[kLadderType];
        l.ai_type = AI_LADDER;
        l.size_x = l.size_y = 1;
        l.mirrorFrameMap = turnedFrames;
        l.mirrorFrameCount = 4;
        button.value = uint16_t(kBuildingType);
        input.pendingCommand = COMMAND_PLACE_BUILDING;
        input.pendingButton = &button;
        // The cursor over cell (5, 4) of the view at (64, 32).
        g_viewX = 64;
        g_viewY = 32;
        g_cursorX = input.viewCursorX = 100;
        g_cursorY = input.viewCursorY = 100;
        std::fill_n(g_backBufferBits, kScreenWidth * kScreenHeight, kGround);
    }
    void TearDown() override {
        g_cursorX = g_cursorY = 0;
        MapViewTest::TearDown();
    }
    // The tinted frame's two pixels at screen (x, y): the palette pixel on
    // the hot spot, the player colour beside it.
    void ExpectPreview(int x, int y, int frame, bool mirrored, uint16_t mask) {
        EXPECT_EQ(At(x, y), BlendPixel(ObjectColour(frame), kGround, mask));
        EXPECT_EQ(At(x + (mirrored ? -1 : 1), y), BlendPixel(PlayerColour(2, 0), kGround, mask));
        EXPECT_EQ(At(x + (mirrored ? 1 : -1), y), kGround);
    }

    // The object types hold a pointer to this array, so it is a member and not a local of SetUp.
    uint16_t turnedFrames[4] = {0, 1, 3, 2};
    CommandButton button{};
};

TEST_F(BuildPreview, GreenWhereTheBuildingFitsRedWhereNot) {
    // Starts at the opposite of the expected value, so the 1 below has to come from the drawing.
    g_placementAllowed = 0;
    Draw();  // the view draws the preview
    EXPECT_EQ(g_placementAllowed, 1);
    // Width 3 centres the picture on the cursor's cell (+15), height 2
    // puts it on the cell's last row (+31).
    ExpectPreview(160 + 15 - 64, 128 + 31 - 32, 2, false, 0x07E0);
    // The map is indexed by row first: this is column 6, row 5, one right of and one below the
    // cursor's cell (5, 4).
    map[5][6].setLayer(LAYER_BLOCKED);  // one footprint cell
    Draw();
    EXPECT_EQ(g_placementAllowed, 0);
    ExpectPreview(111, 127, 2, false, 0xF800);
    map[5][6].setLayer(LAYER_GROUND);
    // An even width has no middle cell, so the picture moves half a cell right, from +15 to +31:
    // screen x 127 instead of 111. The height is unchanged and so is y.
    g_objectTypes[kBuildingType].size_x = 2;
    std::fill_n(g_backBufferBits, kScreenWidth * kScreenHeight, kGround);
    DrawBuildPreview(view, input);
    ExpectPreview(160 + 31 - 64, 127, 2, false, 0x07E0);
}

TEST_F(BuildPreview, FramesAndMirroringInBothViews) {
    struct Case {
        const char* what;
        uint32_t type;
        bool turned, shift;
        int frame;
        bool mirrored;
    };
    // A turned view affects the two kinds differently. A building takes its frame from the map, 2
    // to 3, and is not mirrored by the turn. A ladder keeps frame 2 and is mirrored instead. Shift
    // flips the mirroring once more, so a ladder with both comes out unmirrored.
    const Case cases[] = {
        {"building", kBuildingType, false, false, 2, false},
        {"building, shift", kBuildingType, false, true, 2, true},
        {"building turned", kBuildingType, true, false, 3, false},
        {"building turned, shift", kBuildingType, true, true, 3, true},
        {"ladder", kLadderType, false, false, 2, false},
        {"ladder, shift", kLadderType, false, true, 2, true},
        {"ladder turned", kLadderType, true, false, 2, true},
        {"ladder turned, shift", kLadderType, true, true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill_n(g_backBufferBits, kScreenWidth * kScreenHeight, kGround);
        button.value = uint16_t(c.type);
        g_rotatedView = c.turned;
        g_input.keys[DIK_LSHIFT] = c.shift ? 0x80 : 0;
        DrawBuildPreview(view, input);
        // A height of 2 cells puts the hot spot at +31, a height of 1 at +15.
        int oy = c.type == kBuildingType ? 31 : 15;
        // Whether the place is allowed does not matter here; the tint only has to agree with the
        // flag the same call has set.
        ExpectPreview(160 + 15 - 64, 128 + oy - 32, c.frame, c.mirrored, g_placementAllowed ? 0x07E0 : 0xF800);
    }
}

TEST_F(BuildPreview, ALadderNeedsTheWallTopAboveOnItsSide) {
    button.value = uint16_t(kLadderType);
    // Row 3, column 5 is straight above the cursor's cell, and a wall top there is not enough.
    map[3][5].setLayer(LAYER_WALL_TOP);
    DrawBuildPreview(view, input);
    EXPECT_EQ(g_placementAllowed, 0);
    map[3][6].setLayer(LAYER_WALL_TOP);
    DrawBuildPreview(view, input);
    EXPECT_EQ(g_placementAllowed, 1);
    g_input.keys[DIK_LSHIFT] = 0x80;  // mirrored: the wall top to the left
    DrawBuildPreview(view, input);
    // Column 4 of row 3 has no wall top, and the one in column 6 no longer counts.
    EXPECT_EQ(g_placementAllowed, 0);
}

TEST_F(BuildPreview, NothingWithoutAPendingPlacement) {
    std::vector<uint16_t> before = Screen();
    struct Case {
        const char* what;
        uint16_t command;
        bool button;
        uint16_t value;
        int viewCursorY;
    };
    // Each row spoils one input of an otherwise valid placement. 448 is the first row below the
    // view.
    const Case cases[] = {
        {"another command", 1000, true, uint16_t(kBuildingType), 100},
        {"no button", COMMAND_PLACE_BUILDING, false, uint16_t(kBuildingType), 100},
        {"cursor over the panel", COMMAND_PLACE_BUILDING, true, uint16_t(kBuildingType), 448},
        {"type beyond the table", COMMAND_PLACE_BUILDING, true, 512, 100},
        {"type far beyond the table", COMMAND_PLACE_BUILDING, true, 60000, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag must be cleared even when nothing is drawn, or an earlier permission would
        // outlive its preview.
        g_placementAllowed = 1;
        input.pendingCommand = c.command;
        input.pendingButton = c.button ? &button : nullptr;
        button.value = c.value;
        input.viewCursorY = c.viewCursorY;
        DrawBuildPreview(view, input);
        EXPECT_EQ(g_placementAllowed, 0);
        EXPECT_EQ(Screen(), before);
    }
}

TEST(SetViewPosition, KeptInsideThePlayArea) {
    struct Case {
        const char* what;
        uint16_t minX, minY, maxX, maxY;
        int fromX, fromY, x, y;
        int toX, toY;
        bool moved;
    };
    // The far limits are whole cells: 2047 rounds down to 2016, less the view's 800 gives 1216;
    // 1000 rounds down to 992, less 448 gives 544. In an area smaller than the view the near limit
    // wins. Pushing against the left or top edge leaves the flags at 0, while pushing against the
    // right or bottom edge sets them although the view stays. -5000 has to be limited before it is
    // narrowed: as 16 bits it would be 60536 and end at the right edge.
    const Case cases[] = {
        {"where it stands", 64, 32, 2047, 1000, 100, 100, 100, 100, 100, 100, false},
        {"left of the area while at its edge", 64, 32, 2047, 1000, 64, 100, 10, 100, 64, 100, false},
        {"above the area while at its edge", 64, 32, 2047, 1000, 100, 32, 100, -50, 100, 32, false},
        {"right of the area while at its edge", 64, 32, 2047, 1000, 1216, 100, 5000, 100, 1216, 100, true},
        {"below the area while at its edge", 64, 32, 2047, 1000, 100, 544, 100, 900, 100, 544, true},
        {"inside", 64, 32, 2047, 1000, 100, 100, 300, 200, 300, 200, true},
        {"left of the area", 64, 32, 2047, 1000, 100, 100, -5000, 100, 64, 100, true},
        {"far beyond 16 bits", 64, 32, 2047, 1000, 100, 100, 70000, 100000, 1216, 544, true},
        {"an area smaller than the view", 64, 32, 500, 300, 100, 100, 300, 200, 64, 32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_playMinX = c.minX;
        g_playMinY = c.minY;
        g_playMaxX = c.maxX;
        g_playMaxY = c.maxY;
        g_viewX = uint16_t(c.fromX);
        g_viewY = uint16_t(c.fromY);
        MapView view;
        view.scrolledThisFrame = 0;
        SetViewPosition(view, c.x, c.y);
        EXPECT_EQ(g_viewX, c.toX);
        EXPECT_EQ(g_viewY, c.toY);
        EXPECT_EQ(view.fullRedraw, c.moved ? 1 : 0);
        EXPECT_EQ(view.scrolledThisFrame, c.moved ? 1 : 0);
    }
    // There is no fixture to restore these globals for the tests that follow.
    g_playMinX = g_playMinY = g_playMaxX = g_playMaxY = 0;
    g_viewX = g_viewY = 0;
}

}  // namespace
}  // namespace qvr
