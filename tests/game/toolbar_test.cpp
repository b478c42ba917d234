#include "game_fixture.h"

#include "game/command_menu.h"
#include "game/toolbar.h"
#include "script/tables.h"
#include "shell/bitmap.h"
#include "shell/display.h"
#include "support/front_end_data.h"
#include "uikit/button.h"
#include "world/objects/building.h"

namespace qvr::test {

constexpr uint32_t kArcherType = 5, kWorkerType = 6;

// The game fixture with the default data set's panel loaded.
class Toolbar_ : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        for (uint32_t type : {kArcherType, kWorkerType}) TypeBuilder::Stats(type, AI_SOLDIER, 16, 1);
        g_objectTypes[kSoldierType].menu = 3;
    }
    static void InitPanel() {
        SetDataRoot(QVR_GAME_DIR);
        ASSERT_TRUE(g_toolbar.Init(""));
    }
    static uint16_t Id(const Probe* unit) { return unit->id; }
    static void Select(const Probe* unit) { ASSERT_TRUE(AddToSelection(ShownSelection(), unit->id)); }
    // One panel step with the cursor at (x, y) and a click of the button.
    static uint16_t ClickAt(int x, int y, bool left = true) {
        CursorAt(x, y);
        (left ? g_input.leftClicked : g_input.rightClicked) = 1;
        const uint16_t command = g_toolbar.Update();
        g_input.leftClicked = g_input.rightClicked = 0;
        return command;
    }
    static std::vector<uint16_t> Shown() {
        const Selection& sel = ShownSelection();
        return std::vector<uint16_t>(sel.list, sel.list + sel.count);
    }
};

TEST_P(Toolbar_, TheDefaultPanelAndItsRectangles) {
    InitPanel();
    EXPECT_EQ(g_toolbar.panelTop, 372u);
    EXPECT_EQ(g_toolbar.slotRects[5].left, 193);
    EXPECT_EQ(g_toolbar.slotRects[5].top, 503);
    // Slot 0's bar covers the rows 494 to 496.
    EXPECT_EQ(g_toolbar.slotBarRects[0].top, 494);
    EXPECT_EQ(g_toolbar.slotBarRects[0].bottom, 497);
    ASSERT_NE(g_toolbar.defensiveBox, nullptr);
    EXPECT_EQ(g_toolbar.bigMapButton->x, 120);
}

TEST_P(Toolbar_, ThePanelPictureIsThePanelAndItsBlackIsTheMap) {
    InitPanel();
    struct Case {
        int x, y;
        bool over;
    } cases[] = {{400, 371, false}, {400, 500, true}, {100, 380, false}, {799, 599, true}, {800, 600, true}};
    for (const Case& c : cases) {
        CursorAt(c.x, c.y);
        EXPECT_EQ(g_toolbar.IsMouseOverPanel(), c.over) << c.x << "," << c.y;
    }
    // The variant's own picture answers (the last variant ends the bitmap).
    g_toolbar.variant = 2;
    g_toolbar.SetMenu(0);
    CursorAt(800, 600);
    EXPECT_TRUE(g_toolbar.IsMouseOverPanel());
}

TEST_P(Toolbar_, WithoutInitOnlyTheRowsBelowTheViewArePanel) {
    CursorAt(400, 447);
    EXPECT_FALSE(g_toolbar.IsMouseOverPanel());
    CursorAt(400, 448);
    EXPECT_TRUE(g_toolbar.IsMouseOverPanel());
    Probe* a = Spawn(Local(), 200, 200);
    Select(a);
    g_toolbar.Draw();
    EXPECT_EQ(g_toolbar.Update(), 0);
    EXPECT_EQ(g_toolbar.variant, 1u);
}

// A panel bitmap the panel cannot be drawn from ends the program.
TEST_P(Toolbar_, AMissingOrMisshapenPanelEndsTheProgram) {
    struct Case {
        int width, height;
    } cases[] = {{0, 0}, {640, 684}, {800, 585}};
    for (const Case& c : cases) {
        g_exitCode = EXIT_CODE_OK;
        const std::string path = data.path() + "/data/interface/toolbar/toolbar.bmp";
        std::remove(path.c_str());
        if (c.width) WriteBmp(path, c.width, c.height, [](int, int) { return 0x808080u; });
        EXPECT_FALSE(g_toolbar.Init("")) << c.width << " x " << c.height;
        EXPECT_EQ(g_exitCode, EXIT_CODE_MISSING_BITMAP);
        EXPECT_EQ(g_toolbarSurface, nullptr);
        g_toolbar.Draw();
        g_toolbar.Update();
        g_toolbar.Release();
    }
    g_exitCode = EXIT_CODE_OK;
}

TEST_P(Toolbar_, BarRowsFollowTheHitPointsAndStayInTheStrip) {
    struct Case {
        uint32_t hp, armor;
        int32_t rows, row;
    } cases[] = {{40, 40, 400, 0}, {20, 40, 400, 200}, {0, 40, 400, 400}, {50, 40, 400, 0},
                 {45, 90, 300, 150}, {10, 0, 300, -1}, {150, 100, 100, 0}};
    for (const Case& c : cases) EXPECT_EQ(BarRow(c.hp, c.armor, c.rows), c.row) << c.hp << "/" << c.armor;
}

TEST_P(Toolbar_, TheStanceOfTheSelectionChoosesTheVariant) {
    InitPanel();
    Probe* defensive = Spawn(Local(), 200, 200);
    Probe* aggressive = Spawn(Local(), 260, 200);
    aggressive->aggressive = 1;
    Select(defensive);
    EXPECT_EQ(g_toolbar.variant, 1u);
    EXPECT_EQ(g_toolbar.menu, 3);
    EXPECT_EQ(g_toolbar.defensiveBox->frame, FRAME_PRESSED);
    EXPECT_EQ(g_toolbar.aggressiveBox->frame, FRAME_NORMAL);
    Select(aggressive);
    EXPECT_EQ(g_toolbar.variant, 1u);
    EXPECT_EQ(g_toolbar.stanceSummary, 2);
    EXPECT_EQ(g_toolbar.defensiveBox->frame, FRAME_NORMAL);
    EXPECT_EQ(g_toolbar.aggressiveBox->frame, FRAME_NORMAL);
    EXPECT_EQ(g_toolbar.menu, 0);
    // The aggressive box makes every selected object aggressive.
    ClickAt(630, 582);
    EXPECT_EQ(g_toolbar.variant, 2u);
    EXPECT_EQ(defensive->aggressive, 1);
    EXPECT_EQ(g_toolbar.aggressiveBox->frame, FRAME_PRESSED);
    // The box of the shown stance does not react; the other one does.
    ClickAt(630, 582);
    EXPECT_EQ(g_toolbar.variant, 2u);
    ClickAt(560, 582);
    EXPECT_EQ(g_toolbar.variant, 1u);
    EXPECT_EQ(aggressive->aggressive, 0);
    ClearSelection(ShownSelection());
    EXPECT_EQ(g_toolbar.variant, 0u);
    EXPECT_EQ(g_toolbar.menu, kNoMenu);
}

// Another player's object shown alone keeps its stance.
TEST_P(Toolbar_, TheStanceBoxesChangeOnlyTheControlledPlayersObjects) {
    InitPanel();
    Probe* other = Spawn(*g_players[1], 300, 300);
    Select(other);
    g_toolbar.SetMenu(1);
    ClickAt(630, 582);
    EXPECT_EQ(other->aggressive, 0);
}

TEST_P(Toolbar_, ManyObjectsShowOneSlotPerTypeWithItsCount) {
    InitPanel();
    std::vector<Probe*> soldiers;
    for (int i = 0; i < 5; ++i) soldiers.push_back(Spawn(Local(), 100 + 40 * i, 100));
    for (int i = 0; i < 4; ++i) Select(Spawn(Local(), 100 + 40 * i, 200, kArcherType));
    for (Probe* s : soldiers) Select(s);
    for (int i = 0; i < 3; ++i) Select(Spawn(Local(), 100 + 40 * i, 300, kWorkerType));
    EXPECT_EQ(g_toolbar.bucketCounts[0], 4);
    EXPECT_EQ(g_toolbar.bucketCounts[1], 5);
    EXPECT_EQ(g_toolbar.bucketCounts[2], 3);
    g_toolbar.Draw();
    // A left click on the second slot selects the five soldiers alone.
    ClickAt(193 + 58 + 20, 460);
    EXPECT_EQ(ShownSelection().count, 5u);
    for (Probe* s : soldiers) EXPECT_TRUE(g_objectFlags[s->id].selected());
}

TEST_P(Toolbar_, ASlotClickSelectsOneAndShiftPicksSeveral) {
    InitPanel();
    std::vector<Probe*> units;
    for (int i = 0; i < 4; ++i) {
        units.push_back(Spawn(Local(), 100 + 40 * i, 100));
        Select(units.back());
    }
    Key(DIK_LSHIFT, true);
    ClickAt(193 + 58 * 1 + 20, 460);
    ClickAt(193 + 58 * 3 + 20, 460);
    EXPECT_EQ(ShownSelection().count, 4u);
    Key(DIK_LSHIFT, false);
    g_toolbar.Update();
    EXPECT_EQ(Shown(), (std::vector<uint16_t>{units[1]->id, units[3]->id}));
    // Without Shift the slot's object alone.
    ClickAt(193 + 58 + 20, 460);
    EXPECT_EQ(Shown(), (std::vector<uint16_t>{units[3]->id}));
    // A slot's edge does not answer.
    Select(units[0]);
    ClickAt(193, 460);
    EXPECT_EQ(ShownSelection().count, 2u);
}

// A right click on a slot or the portrait centres the view on its object,
// and the terrain is redrawn there although the input step sets the view
// again.
TEST_P(Toolbar_, ARightClickOnASlotCentresTheViewAndRedrawsTheTerrain) {
    InitPanel();
    g_playAreas[0] = PlayArea{0, 0, 99, 79};
    g_game.playArea = 255;
    g_game.SetPlayArea(0);
    Probe* a = Spawn(Local(), 40 * 32, 30 * 32);
    Probe* b = Spawn(Local(), 50 * 32, 30 * 32);
    Select(a);
    Select(b);
    g_game.view.terrainDirty = 0;
    ClickAt(193 + 58 + 20, 460, false);
    EXPECT_EQ(g_viewX, (50 - 12) * 32);
    EXPECT_EQ(g_viewY, (30 - 7) * 32);
    g_game.SetViewPosition(g_viewX, g_viewY);
    EXPECT_EQ(g_game.view.terrainDirty, 1);
    // One object: a right click on its portrait.
    ClearSelection(ShownSelection());
    Select(a);
    g_game.view.terrainDirty = 0;
    ClickAt(250, 500, false);
    EXPECT_EQ(g_viewX, (40 - 12) * 32);
    EXPECT_EQ(g_game.view.terrainDirty, 1);
}

TEST_P(Toolbar_, ThePortraitShowsTwoFramesFor50MsEachThenTheLifeBar) {
    // Frame f of the portrait is filled with grey level 40 (f + 1).
    const std::string portrait = data.path() + "/portrait.bmp";
    WriteBmp(portrait, 132, 396, [](int, int y) {
        const uint32_t v = 40u * static_cast<uint32_t>(y / 132 + 1);
        return v << 16 | v << 8 | v;
    });
    g_objectTypes[kSoldierType].portrait = DDLoadBitmap(g_directDraw, "portrait.bmp", 0, 0);
    ASSERT_NE(g_objectTypes[kSoldierType].portrait, nullptr);
    const uint16_t frames[3] = {PixelAt(g_objectTypes[kSoldierType].portrait, 5, 5),
                                PixelAt(g_objectTypes[kSoldierType].portrait, 5, 137),
                                PixelAt(g_objectTypes[kSoldierType].portrait, 5, 269)};
    InitPanel();
    Select(Spawn(Local(), 200, 200));
    const uint32_t t0 = g_now;
    const struct {
        uint32_t after;
        int frame;
    } steps[] = {{0, 0}, {51, 0}, {102, 1}, {103, 2}};
    for (const auto& step : steps) {
        g_now = t0 + step.after;
        g_toolbar.Draw();
        EXPECT_EQ(BackPixel(200, 450), frames[step.frame]) << "+" << step.after << " ms";
    }
    g_objectTypes[kSoldierType].portrait->Release();
    g_objectTypes[kSoldierType].portrait = nullptr;
}

// A dying object leaves its slot; the last one clears the panel.
TEST_P(Toolbar_, RemovedObjectsLeaveTheirBucket) {
    InitPanel();
    Probe* a = Spawn(Local(), 100, 100);
    Probe* b = Spawn(Local(), 140, 100);
    Select(a);
    Select(b);
    RemoveFromSelection(ShownSelection(), a->id);
    EXPECT_EQ(g_toolbar.bucketCounts[0], 1);
    EXPECT_EQ(g_toolbar.buckets[0][0], b->id);
    RemoveFromSelection(ShownSelection(), b->id);
    EXPECT_EQ(g_toolbar.variant, 0u);
    EXPECT_EQ(g_toolbar.menu, kNoMenu);
}

TEST_P(Toolbar_, ThePanelButtons) {
    InitPanel();
    ClickAt(140, 585);
    EXPECT_EQ(g_bigMapMode, 1);
    EXPECT_EQ(g_toolbar.bigMapButton->checked, 1);
    // Once the big map is left the button is let go.
    g_bigMapMode = 0;
    g_toolbar.Update();
    EXPECT_EQ(g_toolbar.bigMapButton->checked, 0);
    ClickAt(90, 585);
    EXPECT_EQ(g_toolbar.spareButton->checked, 1);
    const uint32_t redraws = g_miniMap->redrawCount;
    ClickAt(40, 585);
    EXPECT_EQ(g_toolbar.miniMapButton->checked, 0);
    EXPECT_EQ(g_miniMap->redrawCount, redraws + 1);
}

// The panel draws over the map without its black and keeps the counts on
// the type slots.
TEST_P(Toolbar_, DrawingLeavesTheBlackGapsToTheMap) {
    InitPanel();
    BackPixelRef(100, 380) = 0x1234;
    BackPixelRef(400, 500) = 0x1234;
    g_toolbar.Draw();
    EXPECT_EQ(BackPixel(100, 380), 0x1234);
    EXPECT_NE(BackPixel(400, 500), 0x1234);
}

// A building shows its training queue: each queued unit's icon, the
// first with its progress bar.
TEST_P(Toolbar_, ABuildingShowsItsQueueWithTheFirstOnesProgress) {
    WriteBmp(data.path() + "/icon.bmp", 53, 53, [](int, int) { return 0x6080A0u; });
    g_icons[0].surface = DDLoadBitmap(g_directDraw, "icon.bmp", 0, 0);
    ASSERT_NE(g_icons[0].surface, nullptr);
    DDSetColorKey(g_icons[0].surface, 0);
    g_iconCount = 1;
    const uint16_t icon = PixelAt(g_icons[0].surface, 10, 10);
    ObjectType& barracks = TypeBuilder::Stats(TYPE_BUILDING_FIRST, AI_BUILDING, 0, 1);
    barracks.size_x = barracks.size_y = 2;
    barracks.icon = 5;  // past the icons: no icon of its own
    InitPanel();
    Building* building = new Building();
    building->SetType(TYPE_BUILDING_FIRST);
    ASSERT_NE(PlaceBuilding(&Local(), building, 30, 30, 0, false, 2), 0);
    for (int k = 0; k < 2; ++k) {
        Unit* unit = new Probe();
        unit->SetType(kSoldierType);
        building->queue[k] = unit;
    }
    building->queueCount = 2;
    building->queueProgress[0] = 50;
    ASSERT_TRUE(AddToSelection(ShownSelection(), building->id));
    const uint16_t empty = 0x0841;
    for (int x = 331; x < 500; ++x) BackPixelRef(x, 460) = empty;
    g_toolbar.Draw();
    EXPECT_EQ(BackPixel(331 + 20, 460), icon);
    EXPECT_EQ(BackPixel(389 + 20, 460), icon);
    EXPECT_NE(BackPixel(447 + 20, 460), icon);
    // Half trained: the bar's left half filled, its right half not.
    EXPECT_NE(BackPixel(335, 495), BackPixel(380, 495));
    ReleaseMenuIcons();
    g_iconCount = 0;
}

INSTANTIATE_TEST_SUITE_P(Formats, Toolbar_, testing::Values(false, true), FormatName);

}  // namespace qvr::test
