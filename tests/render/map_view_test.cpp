#include "render/map_view.h"

#include <algorithm>
#include <iterator>

#include "map_view_fixture.h"
#include "render/pixel.h"
#include "render/terrain.h"
#include "shell/loaders.h"
#include "world/fog.h"
#include "world/objects/object_seams.h"

namespace qvr {
namespace {

constexpr uint16_t kHalfGround = HalfPixel<Rgb565>(kGround);
constexpr uint16_t kBarColour = 0xFFEF;  // 10 of 20 hit points

// Where a unit's health bar of size 1 puts its black frame and its fill.
void ExpectBar(const MapViewTest& t, int x, int y, bool shown, uint16_t background = kGround) {
    int left = x - 12, top = y - 15;
    EXPECT_EQ(t.At(left, top), shown ? 0 : background) << "bar frame at " << left << "," << top;
    EXPECT_EQ(t.At(left + 1, top + 1), shown ? kBarColour : background) << "bar fill";
}

using MapViewRules = MapViewTest;

TEST_F(MapViewRules, ObjectsMarkersAndBarsOnlyInVisibleCells) {
    struct Case {
        uint32_t fog;
        bool shown;
    };
    const Case cases[] = {{FOG_VISIBLE, true}, {5, true}, {20, false}, {FOG_EXPLORED, false}, {FOG_UNEXPLORED, false}};
    uint16_t id = 1;
    for (const Case& c : cases) {
        int col = 2 + 3 * id, x = col * 32 + 10, y = 5 * 32 + 20;
        map[5][col].setFog(c.fog);
        g_objectFlags[Place(id++, kUnitType, x, y, 3)].setSelected(true);
    }
    Draw();
    id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fog " << c.fog);
        int x = (2 + 3 * id++) * 32 + 10, y = 5 * 32 + 20;
        EXPECT_EQ(At(x, y), c.shown ? ObjectColour(3) : kGround);
        EXPECT_EQ(At(x + 1, y), c.shown ? PlayerColour(2, 0) : kGround);
        EXPECT_EQ(At(x, y + 1), c.shown ? MarkerColour(0) : kGround);
        ExpectBar(*this, x, y, c.shown);
    }
}

TEST_F(MapViewRules, OwnersColourRowsAndMarkerFrames) {
    DefineType(kUnitType, 2);
    const uint16_t ids[] = {7, 900 + 7, 1800 + 7, 7200 + 7};
    const int rows[] = {2, 1, 0, 0};
    const int markers[] = {1, 11, 11, 11};  // size - 1 for the local player, size + 9 for the rest
    for (int i = 0; i < 4; ++i) g_objectFlags[Place(ids[i], kUnitType, 100 + 40 * i, 100)].setSelected(true);
    Draw();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(At(101 + 40 * i, 100), PlayerColour(rows[i], 0)) << ids[i];
        EXPECT_EQ(At(100 + 40 * i, 101), MarkerColour(markers[i])) << ids[i];
    }
    // A type of size 0 has no marker (and no bar).
    DefineType(kUnitType, 0);
    Draw();
    EXPECT_EQ(At(100, 101), kGround);
    EXPECT_EQ(At(100, 100), ObjectColour(0));
}

TEST_F(MapViewRules, GroundOnlyObjectsAreOnlyShadowsEvenWhenSelected) {
    uint16_t id = Place(1, kUnitType, 100, 100, 4);
    g_objectFlags[id].setGroundOnly(true);
    g_objectFlags[id].setSelected(true);
    Place(2, kUnitType, 200, 100, 4, true);
    g_objectFlags[2].setGroundOnly(true);
    Draw();
    EXPECT_EQ(At(100, 100), kHalfGround);
    EXPECT_EQ(At(101, 100), kHalfGround);
    EXPECT_EQ(At(100, 101), kGround);  // no marker
    ExpectBar(*this, 100, 100, false);
    EXPECT_EQ(At(199, 100), kHalfGround);  // mirrored shadow
    EXPECT_EQ(At(201, 100), kGround);
}

TEST_F(MapViewRules, AirborneObjectsStandAtTheirHeightTranslucentOnesLighten) {
    Place(1, kFlyerType, 100, 100, 2);
    Place(2, kFlyerType, 200, 100, 15);
    g_objectFlags[2].setTranslucent(true);
    Place(3, kUnitType, 300, 100, 2);
    g_objectFlags[3].setTranslucent(true);  // only airborne types lighten
    Draw();
    EXPECT_EQ(At(100, 90), ObjectColour(2));
    EXPECT_EQ(At(100, 100), kGround);
    EXPECT_EQ(At(200, 90), LightenPixel<Rgb565>(kGround, ObjectColour(15)));
    EXPECT_EQ(At(201, 90), kGround);  // player colours do not lighten
    EXPECT_EQ(At(300, 100), ObjectColour(2));
}

TEST_F(MapViewRules, TreesHideInUnexploredCellsWallsDoNot) {
    std::vector<SpriteFrameImage> frames;
    for (int f = 0; f < 16; ++f)
        frames.push_back({0, 0, 2, 1, {SpritePixel(kRunPalette, uint8_t(f)), SpritePixel(kRunPalette, uint8_t(f + 100))}});
    std::vector<uint8_t> tree = EncodeGrp(2, 1, 0, 0, frames);
    g_decorTypes[1].grp = const_cast<Grp*>(Sprite(tree));
    g_decorTypes[1].palette = &objectPalette;
    g_wallTypes[2].top = Solid(128, 64, 0x0101);
    for (int col : {3, 10}) {
        map[4][col].setFeature(130);
        map[4][col].setDecorFrame(6);
    }
    map[4][10].setFog(FOG_UNEXPLORED);
    PlaceWall(2, 8, 12, 1);
    map[8][12].setFog(FOG_UNEXPLORED);
    Draw();
    EXPECT_EQ(At(3 * 32 + 15, 4 * 32 + 15), ObjectColour(6));
    EXPECT_EQ(At(3 * 32 + 16, 4 * 32 + 15), ObjectColour(106));
    EXPECT_EQ(At(10 * 32 + 15, 4 * 32 + 15), kGround);
    EXPECT_EQ(At(12 * 32 + 5, 8 * 32 + 5), 0x0101);
    // Turned, trees keep their frame and are mirrored.
    DrawTurned();
    EXPECT_EQ(At(800 - (3 * 32 + 15), 448 - (4 * 32 + 15)), ObjectColour(6));
    EXPECT_EQ(At(800 - (3 * 32 + 15) - 1, 448 - (4 * 32 + 15)), ObjectColour(106));
}

TEST_F(MapViewRules, FeaturesWithoutRecordsDrawNothingAndHideNothing) {
    // Kind 129 shows neither itself nor its occupants; kinds beyond the
    // wall and decor tables draw nothing; a cliff is the terrain's.
    const uint32_t kinds[] = {129, 100, 127, 195, 199, 205, 225};
    for (uint32_t i = 0; i < std::size(kinds); ++i) {
        int col = 2 + 3 * int(i);
        map[5][col].setFeature(kinds[i]);
        map[5][col].setVariant(1);
        PlaceOnLayer(uint16_t(1 + i), kUnitType, col * 32 + 10, 5 * 32 + 20, LAYER_WALL_TOP);
    }
    Draw();
    std::vector<uint16_t> screen = Screen();
    EXPECT_EQ(std::count(screen.begin(), screen.begin() + 448 * 800, kGround), 448 * 800);
    // The same occupants on kinds that do show them: a cliff and kind 225.
    for (uint32_t i = 0; i < std::size(kinds); ++i) g_objects[1 + i]->layer = LAYER_GROUND;
    Draw();
    for (uint32_t i = 0; i < std::size(kinds); ++i) {
        bool shown = kinds[i] > 129;
        EXPECT_EQ(At((2 + 3 * int(i)) * 32 + 10, 5 * 32 + 20), shown ? ObjectColour(0) : kGround) << kinds[i];
    }
}

TEST_F(MapViewRules, BrokenChainsEndTheWalk) {
    map[3][3].set_id_unit_1(8150);  // beyond the id tables
    Place(1, kUnitType, 5 * 32 + 4, 5 * 32 + 4, 2);
    g_cellNext[1] = 1;  // a chain that runs in a circle
    input.viewCursorX = 5 * 32;
    input.viewCursorY = 5 * 32;
    Draw();
    EXPECT_EQ(At(5 * 32 + 4, 5 * 32 + 4), ObjectColour(2));
}

TEST_F(MapViewRules, DepthOrder) {
    // One cell: chain order. One row: the right cell first. A cell: its
    // feature before its occupants.
    Place(1, kUnitType, 100, 100, 1);
    Place(2, kUnitType, 100, 100, 2);
    Place(3, kUnitType, 191, 100, 3);  // cell column 5: its player pixel falls on 192
    Place(4, kUnitType, 192, 100, 4);  // cell column 6, drawn first
    map[8][9].setFeature(131);
    g_decorTypes[2].grp = const_cast<Grp*>(Sprite(unitSprite));
    g_decorTypes[2].palette = &objectPalette;
    Place(5, kUnitType, 9 * 32 + 15, 8 * 32 + 15, 5);
    // Rows from the top down: a tall tree in row 10 reaches over a unit in
    // row 9.
    std::vector<uint8_t> tall = EncodeGrp(1, 21, 0, 20, {SpriteFrameImage{0, 0, 1, 1, {SpritePixel(kRunPalette, 77)}}});
    g_decorTypes[3].grp = const_cast<Grp*>(Sprite(tall));
    g_decorTypes[3].palette = &objectPalette;
    map[10][12].setFeature(132);
    Place(6, kUnitType, 12 * 32 + 15, 10 * 32 + 15 - 20, 6);
    Draw();
    EXPECT_EQ(At(100, 100), ObjectColour(2));
    EXPECT_EQ(At(192, 100), PlayerColour(2, 0));
    EXPECT_EQ(At(9 * 32 + 15, 8 * 32 + 15), ObjectColour(5));
    EXPECT_EQ(At(12 * 32 + 15, 10 * 32 - 5), ObjectColour(77));
    // Turned: the screen's rows from the top, within a row from the left.
    DrawTurned();
    EXPECT_EQ(At(700, 348), ObjectColour(2));
    EXPECT_EQ(At(608, 348), PlayerColour(2, 0));  // mirrored: player pixel to the left
}

TEST_F(MapViewRules, NearTheCursorTheLocalPlayersUnitsShowThroughAsACheckerboard) {
    // A unit covered by someone else's building; with left Alt also a
    // local building covered by someone else's unit.
    Place(5, kUnitType, 330, 330, 1);
    Place(1000, kBuildingType, 330, 330, 2);
    Place(6, kBuildingType, 400, 330, 3);
    Place(1001, kUnitType, 400, 330, 4);
    input.viewCursorX = 20;  // far away
    input.viewCursorY = 20;
    Draw();
    EXPECT_EQ(At(330, 330), ObjectColour(2));
    EXPECT_EQ(At(400, 330), ObjectColour(4));
    input.viewCursorX = 340;
    input.viewCursorY = 340;
    Draw();
    EXPECT_EQ(At(330, 330), ObjectColour(1));       // x + y even: written
    EXPECT_EQ(At(331, 330), PlayerColour(1, 0));    // odd: the building's stays
    EXPECT_EQ(At(400, 330), ObjectColour(4));
    Hold(DIK_LMENU);
    Draw();
    EXPECT_EQ(At(400, 330), ObjectColour(3));
}

// Palettes and sprites changed where they lie between two view frames (as
// when one is freed and another loaded at the same address) show in the
// next frame: in the units, their markers and their shadows, in both views.
TEST_F(MapViewRules, ColoursAndPixelsChangedInPlaceShowInTheNextFrame) {
    // Frame 3 of `sprite`: the fixture's two pixels, or what `first` says.
    auto frames = [](SpriteFrameImage first) {
        std::vector<SpriteFrameImage> f(4, SpriteFrameImage{1, 15, 2, 1, {SpritePixel(kRunPalette, 0), SpritePixel(kRunPlayer, 0)}});
        f[3] = first;
        return EncodeGrp(4, 16, 1, 15, f);
    };
    const SpriteFrameImage plain{1, 15, 2, 1, {SpritePixel(kRunPalette, 3), SpritePixel(kRunPlayer, 0)}};
    const SpriteFrameImage recoloured{1, 15, 2, 1, {SpritePixel(kRunPalette, 9), SpritePixel(kRunPlayer, 0)}};
    const SpriteFrameImage holed{1, 15, 2, 1, {SpritePixel(kRunSkip), SpritePixel(kRunPlayer, 0)}};
    struct Case {
        const char* what;
        uint16_t objectColour3, markerColour0;
        const SpriteFrameImage* frame3;
        // After the change: the unit's pixel, its marker, the shadow's first pixel.
        uint16_t unit, marker, shadow;
    };
    const Case cases[] = {
        {"unchanged", ObjectColour(3), MarkerColour(0), &plain, ObjectColour(3), MarkerColour(0), kHalfGround},
        {"object palette", 0x1234, MarkerColour(0), &plain, 0x1234, MarkerColour(0), kHalfGround},
        {"marker palette", ObjectColour(3), 0x2345, &plain, ObjectColour(3), 0x2345, kHalfGround},
        {"sprite bytes", ObjectColour(3), MarkerColour(0), &recoloured, ObjectColour(9), MarkerColour(0), kHalfGround},
        {"shadow's shape", ObjectColour(3), MarkerColour(0), &holed, kGround, MarkerColour(0), kGround},
    };
    std::vector<uint8_t> sprite = frames(plain);
    sprite.reserve(2 * sprite.size());
    const uint8_t* storage = sprite.data();
    g_objectTypes[kUnitType].grp = const_cast<Grp*>(Sprite(sprite));
    g_objectFlags[Place(1, kUnitType, 100, 100, 3)].setSelected(true);
    g_objectFlags[Place(2, kUnitType, 200, 100, 3)].setGroundOnly(true);
    for (bool turned : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (turned ? " turned" : ""));
            objectPalette.colours[3] = ObjectColour(3);
            markerPalette.colours[0] = MarkerColour(0);
            std::vector<uint8_t> bytes = frames(plain);
            sprite.assign(bytes.begin(), bytes.end());
            turned ? DrawTurned() : Draw();
            objectPalette.colours[3] = c.objectColour3;
            markerPalette.colours[0] = c.markerColour0;
            bytes = frames(*c.frame3);
            sprite.assign(bytes.begin(), bytes.end());
            ASSERT_EQ(sprite.data(), storage);
            turned ? DrawTurned() : Draw();
            // Turned, the hot spots mirrored about the view's centre.
            int unitX = turned ? 700 : 100, shadowX = turned ? 600 : 200, y = turned ? 348 : 100;
            EXPECT_EQ(At(unitX, y), c.unit);
            EXPECT_EQ(At(unitX, y + 1), c.marker);
            EXPECT_EQ(At(shadowX, y), c.shadow);
        }
    }
}

// A wall of kind 3, one cell high, each piece in its own colour; the
// crenels and the pieces at the foot 48 pixels high.
class Walls : public MapViewTest {
protected:
    enum : uint16_t { kTop = 0x0101, kCrenelL, kCrenelR, kLeft, kRight, kBackL, kBackR };
    void SetUp() override {
        MapViewTest::SetUp();
        WallType& w = g_wallTypes[3];
        w.height = 1;
        w.top = Solid(128, 64, kTop);
        w.crenel_left = Solid(64, 48, kCrenelL);
        w.crenel_right = Solid(64, 48, kCrenelR);
        w.left = Solid(64, 48, kLeft);
        w.right = Solid(64, 48, kRight);
        w.back_left = Solid(64, 48, kBackL);
        w.back_right = Solid(64, 48, kBackR);
        w.crenelLeftHeight = w.crenelRightHeight = w.leftHeight = w.rightHeight = 48;
        w.backLeftHeight = w.backRightHeight = 48;
    }
    // The five pieces' colours of the wall whose 128 x 64 box is at (px, py)
    // on the screen: crenel left and right, top, foot left and right.
    std::vector<uint16_t> Pieces(int px, int py) const {
        return {At(px + 10, py - 40), At(px + 74, py - 40), At(px + 10, py - 10), At(px + 10, py + 40),
                At(px + 74, py + 40)};
    }
};

TEST_F(Walls, PiecesByVariantInBothViews) {
    const uint16_t g = kGround;
    struct Case {
        uint32_t variant;
        std::vector<uint16_t> normal, turned;
    };
    const Case cases[] = {
        {1, {g, g, kTop, kLeft, kRight}, {kCrenelL, kCrenelR, kTop, kBackL, kBackR}},
        {2, {kCrenelL, kCrenelR, kTop, kBackL, kBackR}, {g, g, kTop, kLeft, kRight}},
        {3, {kCrenelL, kCrenelR, kTop, kLeft, kRight}, {kCrenelL, kCrenelR, kTop, kLeft, kRight}},
        {0, {g, g, g, g, g}, {g, g, g, g, g}},
        {5, {g, g, g, g, g}, {g, g, g, g, g}},
    };
    g_viewX = 32;
    g_viewY = 64;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant);
        PlaceWall(3, 8, 6, c.variant);
        Draw();
        EXPECT_EQ(Pieces(6 * 32 - 32, 8 * 32 - 64), c.normal);
        DrawTurned();
        EXPECT_EQ(Pieces(672 - 6 * 32 + 32, 384 - 8 * 32 + 64), c.turned);
    }
}

TEST_F(Walls, AJoiningWallHidesTheEndPiecesTowardsIt) {
    const uint16_t g = kGround;
    PlaceWall(3, 8, 6, 3);
    // The row above, two columns left: in the normal view no left crenel;
    // turned, no foot on the screen's right.
    PlaceWall(3, 7, 4, 0);
    Draw();
    EXPECT_EQ(Pieces(6 * 32, 8 * 32), (std::vector<uint16_t>{g, kCrenelR, kTop, kLeft, kRight}));
    DrawTurned();
    EXPECT_EQ(Pieces(672 - 6 * 32, 384 - 8 * 32), (std::vector<uint16_t>{kCrenelL, kCrenelR, kTop, kLeft, g}));
    // The row below, two columns right: no right foot; turned, no crenel
    // on the screen's left.
    map[7][4].setFeature(0);
    PlaceWall(3, 9, 8, 0);
    Draw();
    EXPECT_EQ(Pieces(6 * 32, 8 * 32), (std::vector<uint16_t>{kCrenelL, kCrenelR, kTop, kLeft, g}));
    DrawTurned();
    EXPECT_EQ(Pieces(672 - 6 * 32, 384 - 8 * 32), (std::vector<uint16_t>{g, kCrenelR, kTop, kLeft, kRight}));
}

TEST_F(Walls, CellsOutsideTheGridAreNoWall) {
    // The wall at column 0: the cell two columns to the left of its foot
    // lies outside the grid, whatever the cell at the end of the row above
    // holds.
    PlaceWall(3, 1, 0, 1);
    map[1][kMapColumns - 2].setFeature(3);
    PlaceWall(3, 0, 20, 2);  // row 0: the crenels look into row -1
    Draw();
    EXPECT_EQ(At(10, 32 + 40), kLeft);
    EXPECT_EQ(At(20 * 32 + 10, 5), kTop);
}

TEST_F(Walls, UnitsOnTheWallStandAtItsHeight) {
    PlaceWall(3, 6, 5, 1);
    int x = 6 * 32 + 10, y = 6 * 32 + 20;
    g_objectFlags[PlaceOnLayer(1, kUnitType, x, y, LAYER_WALL_TOP)].setSelected(true);
    // An effect over the wall stands at its own height; a ground-only
    // effect is left out.
    uint16_t smoke = Place(2, kUnitType, x + 40, y, 7);
    g_objectFlags[smoke].setEffect(true);
    g_objectPos[smoke].setHitPoints(20);
    uint16_t shadow = Place(3, kUnitType, x + 20, y, 8);
    g_objectFlags[shadow].setEffect(true);
    g_objectFlags[shadow].setGroundOnly(true);
    Draw();
    EXPECT_EQ(At(x, y - 32), ObjectColour(0));
    EXPECT_EQ(At(x, y - 31), MarkerColour(0));
    ExpectBar(*this, x, y - 32, true);
    EXPECT_EQ(At(x + 40, y - 20), ObjectColour(7));
    EXPECT_EQ(At(x + 20, y - 32), kTop);
    EXPECT_EQ(At(x + 20, y), kLeft);
    DrawTurned();
    EXPECT_EQ(At(800 - x, 448 - y - 32), ObjectColour(0));
    EXPECT_EQ(At(800 - x - 1, 448 - y - 32), PlayerColour(2, 0));
    EXPECT_EQ(At(800 - x, 448 - y - 31), MarkerColour(0));
    // Where the raised place (one row up) is not visible, nothing shows.
    map[5][6].setFog(FOG_EXPLORED);
    Draw();
    EXPECT_EQ(At(x, y - 32), kTop);
    ExpectBar(*this, x, y - 32, false, kTop);
}

TEST_F(MapViewRules, TheTurnedViewMapsFramesAndFacing) {
    uint16_t unitMap[] = {10, 11, 0xFFFF, 16};
    uint16_t buildingMap[] = {0, 1, 3, 2};
    struct Case {
        const char* what;
        uint32_t type;
        int frame;
        bool mirrored;
        bool groundOnly;
        int drawnFrame;
        bool drawnMirrored;
    };
    const Case cases[] = {
        {"unit facing east", kUnitType, 1, false, false, 11, true},
        {"unit facing west", kUnitType, 0, true, false, 10, false},
        {"frame beyond the map", kUnitType, 5, false, false, 5, true},
        {"map entry unset", kUnitType, 2, false, false, 2, true},
        {"map entry beyond the sprite's 16 frames", kUnitType, 3, false, false, 3, true},
        {"building with the same frame", kBuildingType, 1, false, false, 1, true},
        {"building with a frame of its own", kBuildingType, 2, false, false, 3, false},
        {"shadow keeps its facing", kUnitType, 1, false, true, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetWorld();
        g_fogEnabled = 0;
        g_objectTypes[kUnitType].mirrorFrameMap = unitMap;
        g_objectTypes[kUnitType].mirrorFrameCount = 4;
        g_objectTypes[kBuildingType].mirrorFrameMap = buildingMap;
        g_objectTypes[kBuildingType].mirrorFrameCount = 4;
        for (uint32_t t : {kUnitType, kBuildingType}) DefineType(t, 1);
        g_viewX = 64;
        g_viewY = 96;
        // The middle of the view stands still when the view turns.
        uint16_t id = Place(1, c.type, 64 + 400, 96 + 224, c.frame, c.mirrored);
        g_objectFlags[id].setGroundOnly(c.groundOnly);
        DrawTurned();
        int side = c.drawnMirrored ? -1 : 1;
        uint16_t hot = c.groundOnly ? kHalfGround : ObjectColour(c.drawnFrame);
        uint16_t beside = c.groundOnly ? kHalfGround : PlayerColour(2, 0);
        EXPECT_EQ(At(400, 224), hot);
        EXPECT_EQ(At(400 + side, 224), beside);
        EXPECT_EQ(At(400 - side, 224), kGround);
    }
    // No map at all: the frame itself.
    g_objectTypes[kUnitType].mirrorFrameMap = nullptr;
    g_objectPos[1].setFrame(6);
    g_objectFlags[1].setGroundOnly(false);
    g_objectFlags[1].setTypeId(kUnitType);
    DrawTurned();
    EXPECT_EQ(At(400, 224), ObjectColour(6));
}

TEST_F(MapViewRules, AFullPainterListDropsFeaturesWithTheirPlaces) {
    // Queue 3 fills up in row 0; a tree after that is left out with its
    // place, so the health bar queued behind it keeps its own lift.
    g_objectTypes[kUnitType + 1].size = 1;
    for (uint16_t i = 0; i < kDrawQueueCapacity; ++i) Place(uint16_t(1000 + i), kUnitType + 1, 20 * 32 + 5, 5);
    map[0][3].setFeature(130);
    int x = 2 * 32 + 16, y = 2 * 32 + 20;
    g_objectFlags[Place(5, kUnitType, x, y)].setSelected(true);
    input.viewCursorX = 700;  // not near the cursor either
    Draw();
    EXPECT_EQ(At(x, y), kGround);  // not drawn: the list was full
    EXPECT_EQ(At(x, y + 1), MarkerColour(0));
    ExpectBar(*this, x, y, true);
}

// The terrain cache: cleared when first used, rebuilt only when dirty or
// when the view moved, shaded by the view mask fixed to the map.
class MapViewTerrain : public MapViewTest {
protected:
    void SetUp() override {
        MapViewTest::SetUp();
        for (int x = 0; x < kViewWidth; ++x)
            for (int y = 0; y < kViewHeight; ++y) g_viewMask[x * kViewHeight + y] = uint8_t((x * 7 + y * 3) % 40);
    }
    void TearDown() override {
        std::fill(std::begin(g_viewMask), std::end(g_viewMask), uint8_t{31});
        MapViewTest::TearDown();
    }
    // Every view pixel against the ground, or the pixel of the unshaded
    // screen `plain` when given, shaded by the mask at (ox, oy).
    void ExpectShaded(int ox, int oy, const std::vector<uint16_t>* plain = nullptr) {
        for (int y = 0; y < kViewHeight; ++y) {
            for (int x = 0; x < kViewWidth; ++x) {
                uint32_t s = g_viewMask[((x + ox) % 800) * 448 + (y + oy) % 448];
                const uint32_t under = plain ? (*plain)[y * kScreenWidth + x] : kGround;
                ASSERT_EQ(At(x, y), g_colourShadeTable[under * 32u + std::min(s, 31u)]) << x << "," << y;
            }
        }
    }
};

TEST_F(MapViewTerrain, CacheClearedRebuiltWhenDirtyOrMoved) {
    Draw();
    EXPECT_EQ(At(5, 5), kGround);
    for (int y = 448; y < 600; ++y) ASSERT_EQ(At(400, y), 0) << y;
    std::fill(tiles.begin(), tiles.end(), uint16_t{0x0123});
    view.fullRedraw = 0;
    Draw();
    EXPECT_EQ(At(5, 5), kGround);
    view.terrainDirty = 1;
    Draw();
    EXPECT_EQ(At(5, 5), 0x0123);
    EXPECT_EQ(view.terrainDirty, 0);
    std::fill(tiles.begin(), tiles.end(), kGround);
    view.fullRedraw = 1;
    Draw();
    EXPECT_EQ(At(5, 5), kGround);
}

TEST_F(MapViewTerrain, ShadingFollowsTheMap) {
    view.shadingOn = 1;
    const int views[][2] = {{0, 0}, {800, 448}, {96, 64}};
    for (const auto& v : views) {
        SCOPED_TRACE(testing::Message() << v[0] << "," << v[1]);
        g_viewX = uint16_t(v[0]);
        g_viewY = uint16_t(v[1]);
        Draw();
        ExpectShaded(v[0] % 800, v[1] % 448);
    }
}

TEST_F(MapViewTerrain, TurnedShadingCountsFromThePlayAreasFarEdges) {
    view.shadingOn = 1;
    g_viewX = 96;
    g_viewY = 64;
    struct Case {
        uint16_t maxX, maxY;
        int ox, oy;
    };
    // The second play area ends before the view does: the offsets still
    // fall inside the mask.
    const Case cases[] = {{2000, 1500, 304, 92}, {0, 0, 704, 384}};
    for (const Case& c : cases) {
        g_playMaxX = c.maxX;
        g_playMaxY = c.maxY;
        DrawTurned();
        ExpectShaded(c.ox, c.oy);
    }
    g_playMaxX = g_playMaxY = 0;
}

// Tiles of every colour, the mask's levels above full brightness too: each
// pixel of the shaded view is its unshaded self through the table, in both
// formats and both views, at an offset that wraps the mask both ways.
TEST_F(MapViewTerrain, EveryColourShadedAsTheTableSays) {
    for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = uint16_t(i * 2654435761u >> 11);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 60; ++c) map[r][c].setTile(uint32_t(r * 60 + c) % kTilesInUse);
    g_viewX = 1224;
    g_viewY = 680;
    g_playMaxX = 1920;
    g_playMaxY = 1280;
    for (bool is555 : {false, true}) {
        g_is555 = is555;
        BuildShadeTables();
        for (bool turned : {false, true}) {
            SCOPED_TRACE(testing::Message() << (is555 ? "555" : "565") << (turned ? " turned" : ""));
            view.shadingOn = 0;
            view.fullRedraw = 1;
            turned ? DrawTurned() : Draw();
            std::vector<uint16_t> plain = Screen();
            int ox = turned ? (1920 - 1224 - 800 + 1600) % 800 : 1224 % 800;
            int oy = turned ? (1280 - 680 - 448 + 896) % 448 : 680 % 448;
            view.shadingOn = 1;
            turned ? DrawTurned() : Draw();
            ASSERT_NO_FATAL_FAILURE(ExpectShaded(ox, oy, &plain));
        }
    }
    g_is555 = 0;
    BuildShadeTables();
    g_playMaxX = g_playMaxY = 0;
}

// A view scrolled step by step shows, byte for byte, what a cache built
// afresh at each place shows: tiles of every colour, cliff pieces reaching
// over their cells' edges, the mask wrapping both ways, near the map's
// edges too, in both formats and both views. The fresh picture is drawn
// by a second view into a cache of its own.
TEST_F(MapViewTerrain, AScrolledViewShowsWhatAFreshCacheShows) {
    for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = uint16_t(i * 2654435761u >> 11);
    for (int r = 0; r < 80; ++r)
        for (int c = 0; c < 100; ++c) map[r][c].setTile(uint32_t(r * 100 + c) * 7u % kTilesInUse);
    for (int r = 0; r < 80; r += 3)
        for (int c = r % 4; c < 100; c += 5) map[r][c].setFeature(kCliffFirst + uint32_t(r + c) % 20);
    // Cliff piece f: 70 x 50 pixels of palette colours, hot spot inside.
    std::vector<SpriteFrameImage> pieces;
    for (int f = 0; f < 20; ++f) {
        SpriteFrameImage piece{0, 0, 70, 50, {}};
        for (int p = 0; p < 70 * 50; ++p)
            piece.pixels.push_back(p % 11 == 0 ? kClearPixel : SpritePixel(kRunPalette, uint8_t(f * 11 + p % 13)));
        pieces.push_back(piece);
    }
    std::vector<uint8_t> cliffs = EncodeGrp(70, 50, 35, 40, pieces);
    view.cliffSprite = Sprite(cliffs);
    view.cliffPalette = &objectPalette;
    view.shadingOn = 1;
    g_playMaxX = 3200;
    g_playMaxY = 2560;
    MapView fresh;
    fresh.tiles = view.tiles;
    fresh.cliffSprite = view.cliffSprite;
    fresh.cliffPalette = view.cliffPalette;
    std::vector<uint16_t> freshCache(cache.size());
    // The view's places in turn: whole cells, odd steps, steps of a view
    // and more, back to the map's top-left corner.
    const int places[][2] = {{640, 400}, {672, 400}, {672, 432}, {640, 432}, {633, 419}, {380, 520}, {1179, 520},
                             {1179, 73},  {1978, 73},  {1000, 1000}, {999, 999}, {1005, 990}, {24, 20},  {0, 0},
                             {16, 0},     {16, 448}, {2400, 2112}, {2399, 2110}, {2300, 2000}};
    for (bool is555 : {false, true}) {
        g_is555 = is555;
        BuildShadeTables();
        for (bool turned : {false, true}) {
            view.terrainDirty = 1;
            for (const auto& place : places) {
                SCOPED_TRACE(testing::Message() << (is555 ? "555" : "565") << (turned ? " turned " : " ") << place[0]
                                                << "," << place[1]);
                g_viewX = uint16_t(place[0]);
                g_viewY = uint16_t(place[1]);
                view.fullRedraw = 1;
                turned ? DrawTurned() : Draw();
                std::vector<uint16_t> scrolled = Screen();
                g_terrainBits = freshCache.data();
                fresh.terrainDirty = 1;
                turned ? DrawViewRotated(fresh, input) : DrawView(fresh, input);
                g_terrainBits = cache.data();
                std::vector<uint16_t> want = Screen();
                auto diff = std::mismatch(scrolled.begin(), scrolled.end(), want.begin());
                ASSERT_TRUE(diff.first == scrolled.end()) << "pixel " << (diff.first - scrolled.begin()) % kScreenWidth
                                                          << "," << (diff.first - scrolled.begin()) / kScreenWidth;
            }
        }
    }
    g_is555 = 0;
    BuildShadeTables();
    g_playMaxX = g_playMaxY = 0;
}

TEST_F(MapViewTerrain, TurningTwiceRestoresTheStoreAndTheView) {
    for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = uint16_t(i * 2654435761u >> 13);
    std::vector<uint16_t> store = tiles;
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 40; ++c) map[r][c].setTile(uint32_t(r * 40 + c));
    view.shadingOn = 1;
    g_fogEnabled = 1;
    for (int c = 10; c < 20; ++c) map[9][c].setFog(FOG_UNEXPLORED);
    Place(1, kUnitType, 300, 200, 3);
    PlaceWall(3, 4, 4, 3);
    g_wallTypes[3].height = 1;
    g_wallTypes[3].top = Solid(128, 64, 0x0101);
    g_viewX = 40;
    g_viewY = 24;
    Draw();
    std::vector<uint16_t> before = Screen();
    RotateTiles(tiles.data());
    view.terrainDirty = 1;
    DrawTurned();
    EXPECT_NE(Screen(), before);
    RotateTiles(tiles.data());
    view.terrainDirty = 1;
    Draw();
    EXPECT_EQ(tiles, store);
    EXPECT_EQ(Screen(), before);
}

TEST_F(MapViewRules, TheFogLastOverEverythingInBothFormatsAndViews) {
    g_fogEnabled = 1;
    map[5][5].setFog(FOG_EXPLORED);
    map[5][10].setFog(FOG_UNEXPLORED);
    // A unit in the visible cell to the left reaches with its player
    // pixel into the explored one.
    Place(1, kUnitType, 5 * 32 - 1, 5 * 32 + 16, 3);
    for (bool is555 : {false, true}) {
        SCOPED_TRACE(is555 ? "RGB555" : "RGB565");
        g_is555 = is555;
        BuildShadeTables();
        uint16_t half = is555 ? HalfPixel<Rgb555>(kGround) : HalfPixel<Rgb565>(kGround);
        uint16_t halfPlayer = is555 ? HalfPixel<Rgb555>(PlayerColour(2, 0)) : HalfPixel<Rgb565>(PlayerColour(2, 0));
        Draw();
        EXPECT_EQ(At(5 * 32 + 16, 5 * 32 + 16), half);
        EXPECT_EQ(At(10 * 32 + 16, 5 * 32 + 16), 0);
        EXPECT_EQ(At(5 * 32, 5 * 32 + 16), halfPlayer);
        // Turned, screen pixel (x, y) lies over map pixel (799 - x, 447 - y).
        DrawTurned();
        EXPECT_EQ(At(799 - (5 * 32 + 16), 447 - (5 * 32 + 16)), half);
        EXPECT_EQ(At(799 - (10 * 32 + 16), 447 - (5 * 32 + 16)), 0);
    }
    g_is555 = 0;
    BuildShadeTables();
}

TEST_F(MapViewRules, TheCellGridWhileGIsHeld) {
    Hold(DIK_G);
    Place(1, kUnitType, 64, 100, 3);
    Draw();
    EXPECT_EQ(At(32, 10), 0);
    EXPECT_EQ(At(10, 32), 0);
    EXPECT_EQ(At(64, 100), ObjectColour(3));  // sprites over the grid
    EXPECT_EQ(At(33, 10), kGround);
}

TEST_F(MapViewRules, SeamsAnswerForTheViewsSprites) {
    std::vector<uint8_t> cliffs = EncodeGrp(40, 30, 20, 25, {SpriteFrameImage{0, 0, 1, 1, {SpritePixel(1, 1)}}});
    view.cliffSprite = Sprite(cliffs);
    ConnectMapViewSeams(&view);
    ObjectSpriteView sprite;
    g_viewX = 64;
    g_rotatedView = 1;
    ASSERT_TRUE(g_worldHost.objectSpriteQuery(kUnitType, &sprite));
    EXPECT_EQ((std::vector<int>{sprite.viewX, sprite.box.hotX, sprite.box.hotY, sprite.box.width, sprite.box.height}),
              (std::vector<int>{64, 1, 15, 4, 16}));
    EXPECT_TRUE(sprite.rotated);
    EXPECT_FALSE(g_worldHost.objectSpriteQuery(kUnitType + 1, &sprite));
    EXPECT_FALSE(g_worldHost.objectSpriteQuery(600, &sprite));
    map[3][4].setFeature(207);
    CellFeature cell;
    ASSERT_TRUE(g_shellHost.cellFeatureQuery(4, 3, &cell));
    EXPECT_EQ(cell.feature, 207);
    ASSERT_NE(cell.cliffBox, nullptr);
    EXPECT_EQ(cell.cliffBox->height, 30);
    EXPECT_EQ(cell.decorBox, nullptr);
    EXPECT_FALSE(g_shellHost.cellFeatureQuery(-1, 3, &cell));
    ConnectMapViewSeams(nullptr);
    EXPECT_EQ(g_worldHost.objectSpriteQuery, nullptr);
    EXPECT_EQ(g_shellHost.cellFeatureQuery, nullptr);
}

}  // namespace
}  // namespace qvr
