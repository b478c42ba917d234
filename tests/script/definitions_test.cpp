// The game's definition functions filling the data tables.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "support/lisp_harness.h"
#include "script/definitions.h"
#include "script/resources.h"
#include "script/tables.h"
#include "shell/sprite.h"
#include "shell/sprite_writer.h"
#include "sound/sound.h"

namespace qvr::test {
namespace {

// The records are packed: fields are compared as copies, never bound to
// references.
template <typename T>
T F(T value) {
    return value;
}

// Bitmaps and palettes stand in as fake pointers with known sizes.
struct FakeBitmap {
    uint32_t width, height;
};
// Serves both as the list of bitmap files that exist and as the storage behind the fake surfaces.
// Entries of a std::map stay where they are when others are added, so an entry's address can stand
// for its surface throughout a test.
std::map<std::string, FakeBitmap> g_bitmaps;
// Surface and colour of each colour key request, in call order.
std::vector<std::pair<Surface*, uint32_t>> g_keys;
// One buffer answers for each palette file but the missing one, so g_released tells when a palette
// was let go but not which file it came from.
uint16_t g_paletteBytes[256];

// A name that is not in g_bitmaps gives null, which is how an absent file looks to the
// definitions.
Surface* FakeLoadBitmap(const char* file) {
    auto it = g_bitmaps.find(file);
    return it == g_bitmaps.end() ? nullptr : reinterpret_cast<Surface*>(&it->second);
}
void FakeColourKey(Surface* s, uint32_t rgb) { g_keys.emplace_back(s, rgb); }
void FakeSize(Surface* s, uint32_t* w, uint32_t* h) {
    *w = reinterpret_cast<FakeBitmap*>(s)->width;
    *h = reinterpret_cast<FakeBitmap*>(s)->height;
}
Palette* FakePalette(const char* file) {
    return std::string(file) == "missing.p24" ? nullptr : reinterpret_cast<Palette*>(g_paletteBytes);
}
// What the definitions let go, in order.
std::vector<const void*> g_released;
// The pointers belong to g_bitmaps and g_paletteBytes, so a release is noted and nothing is freed;
// the same pointer may then appear in g_released more than once.
void FakeReleaseBitmap(Surface* s) { g_released.push_back(s); }
void FakeReleasePalette(Palette* p) { g_released.push_back(p); }
// at() throws for a name that is not listed, so a misspelt file fails the test instead of adding
// an empty entry, as operator[] would.
const void* BitmapOf(const char* file) { return &g_bitmaps.at(file); }

// A valid sprite file of `frames` empty frames in a width x height box.
void WriteSprite(const std::string& name, uint16_t frames, uint16_t width, uint16_t height) {
    // The frames hold no pixels. What the tests need from the file is the frame count and the box,
    // which end up in frameCount, spriteWidth and spriteHeight.
    std::vector<SpriteFrameImage> images(frames);
    std::vector<uint8_t> bytes = EncodeGrp(width, height, 0, 0, images);
    WriteFile(ScriptFolder() + "/" + name, std::string(bytes.begin(), bytes.end()));
}

// Runs scripts against real sprite files in the script folder, while bitmaps and palettes come
// from the fakes above. The loaders are a global table, so SetUp saves it and TearDown puts it
// back for other tests in the program.
class Definitions : public testing::Test {
protected:
    void SetUp() override {
        g_bitmaps = {{"icon.bmp", {53, 212}}, {"wall_top.bmp", {64, 20}}, {"wall_left.bmp", {32, 45}}};
        // These lists are globals and outlive a test; entries from an earlier one would upset the
        // exact comparisons.
        g_keys.clear();
        g_released.clear();
        saved_ = g_scriptBitmapLoaders;
        g_scriptBitmapLoaders = {FakePalette, FakeLoadBitmap, FakeColourKey, FakeSize, FakeReleaseBitmap, FakeReleasePalette};
        WriteSprite("unit.spr", 40, 60, 70);
        WriteSprite("five.spr", 5, 10, 10);
        WriteSprite("three.spr", 3, 10, 10);
        WriteFile(ScriptFolder() + "/short.spr", "\x05\x00");
        // A whole header and frame table whose frame data lies past the end.
        WriteFile(ScriptFolder() + "/corrupt.spr", std::string("\x01\x00\x0a\x00\x0a\x00\x00\x00"
                                                               "\x00\x00\x0a\x00\xe8\x03\x00\x00", 16));
    }
    void TearDown() override {
        g_scriptBitmapLoaders = saved_;
        // The tables are globals too and may still point into g_bitmaps, whose entries the next
        // SetUp replaces.
        ClearGameTables();
    }
    // Leaves the deferred pass out unless asked for it. In the result, exit code -1 means that the
    // script got to its end and 1 that a fatal error stopped it; error then holds the text, and
    // out what was printed or shown in boxes.
    ScriptRun Run(const std::string& script, bool deferred = false) {
        RunOptions options;
        options.resolveDeferred = deferred;
        return RunScript(script, options);
    }
    ScriptBitmapLoaders saved_{};
};

// An id alone must give a complete record. 65535 stands for no menu and no sound set, because 0 is
// the number of the first one in each table.
TEST_F(Definitions, UnitDefaults) {
    ScriptRun run = Run("(define_unit (id 3))");
    ASSERT_EQ(run.exitCode, -1) << run.error;
    const ObjectType& t = g_objectTypes[3];
    EXPECT_EQ(F(t.terrain), nullptr);
    EXPECT_EQ(F(t.menu), 65535);
    EXPECT_EQ(F(t.sounds), 65535);
    EXPECT_EQ(F(t.ai_type), 255);
    EXPECT_EQ(F(t.options), 0);
    EXPECT_EQ(F(t.build_time), 10);
    EXPECT_EQ(F(t.damage), 5);
    EXPECT_EQ(F(t.portrait), nullptr);
    EXPECT_EQ(F(t.icon), 0);
    EXPECT_EQ(F(t.min_range), 1);
    EXPECT_EQ(F(t.max_range), 1);
    EXPECT_EQ(F(t.weapon1), 0);
    EXPECT_EQ(F(t.weapon2), 0);
    EXPECT_EQ(F(t.radius), 12);
}

// Units and buildings share one table, so define_building with id 4 meets the unit's record. The
// menu goes back from 2 to 65535, but build_time 50, damage 7 and radius 3 stay and do not return
// to a new unit's 10, 5 and 12.
TEST_F(Definitions, RedefinitionResetsOnlyTheDefaultedFields) {
    ScriptRun run = Run(
        "(define_unit (id 4) (name \"a\") (options 9) (build_time 50) (damage 7) (radius 3) (menu 2) (armor 30))"
        "(define_building (id 4) (icon 1))");
    ASSERT_EQ(run.exitCode, -1) << run.error;
    const ObjectType& t = g_objectTypes[4];
    EXPECT_STREQ(F(t.name), "a");
    EXPECT_EQ(F(t.options), 9);
    EXPECT_EQ(F(t.build_time), 50);
    EXPECT_EQ(F(t.damage), 7);
    EXPECT_EQ(F(t.radius), 3);
    EXPECT_EQ(F(t.armor), 30);
    EXPECT_EQ(F(t.menu), 65535);
    EXPECT_EQ(F(t.icon), 1);
    run = Run("(define_unit (id 4))");  // the tables were cleared: a fresh record
    EXPECT_EQ(F(g_objectTypes[4].name), nullptr);
}

// A number can be written as a literal, a bound symbol, an expression or, for some clauses, a
// string: n is 6, (+ n 1) gives 7, and "A" gives its character code, 65. The id clause refuses a
// string, as plain_not_number below shows.
TEST_F(Definitions, ClauseWays) {
    ScriptRun run = Run(
        "(perm-space) (setf n 6) (define_unit (id 5) (name \"x\") (min_range n) (max_range \"A\") (weapon1 (+ n 1))"
        " (gravitation 4) (ai_type 8) (speed 25) (price1 10) (price2 20) (price3 30) (view 7) (size 2) (directions 5)"
        " (sounds 3) (grp \"unit.spr\") (palette \"p.p24\") (portrait \"icon.bmp\"))");
    ASSERT_EQ(run.exitCode, -1) << run.error;
    const ObjectType& t = g_objectTypes[5];
    EXPECT_EQ(F(t.min_range), 6);
    EXPECT_EQ(F(t.max_range), 65);
    EXPECT_EQ(F(t.weapon1), 7);
    // gravitation has no field of its own here: it writes build_time, in place of the default 10.
    EXPECT_EQ(F(t.build_time), 4);
    EXPECT_EQ(F(t.ai_type), 8);
    EXPECT_EQ(F(t.speed), 25);
    EXPECT_EQ(F(t.price1 + t.price2 + t.price3), 60);
    EXPECT_EQ(F(t.view), 7);
    EXPECT_EQ(F(t.size), 2);
    EXPECT_EQ(F(t.directions), 5);
    EXPECT_EQ(F(t.sounds), 3);
    EXPECT_NE(F(t.grp), nullptr);
    // Taken from the box in the sprite file, which SetUp wrote as 60 by 70.
    EXPECT_EQ(F(t.spriteWidth), 60);
    EXPECT_EQ(F(t.spriteHeight), 70);
    EXPECT_EQ(F(t.palette), reinterpret_cast<Palette*>(g_paletteBytes));
    EXPECT_NE(F(t.portrait), nullptr);
}

// After the animation and row numbers come frames counted from 1, and (seq a b) stands for the run
// from a to b inclusive. They are stored counted from 0, so 1, 4 to 6 and 9 become 0, 3, 4, 5 and
// 8.
TEST_F(Definitions, AnimationRowsWithSeq) {
    ScriptRun run = Run("(define_unit (id 6) (directions 5) (animation 0 2 1 (seq 4 6) 9))");
    ASSERT_EQ(run.exitCode, -1) << run.error;
    const AnimRow& row = g_objectTypes[6].animation[0][2];
    ASSERT_EQ(F(row.count), 5);
    EXPECT_EQ(std::vector<int>(row.frames, row.frames + 5), (std::vector<int>{0, 3, 4, 5, 8}));
    EXPECT_EQ(F(g_objectTypes[6].animation[0][0].count), 0);  // the block starts zeroed
}

// With five directions row r is paired with row 4 - r, place by place. Stored frames 0 to 2 are
// row 0 and 12 to 14 row 4, so 0 maps to 12 and 14 to 2; row 2 is its own partner, which leaves
// frame 6 at 6. No sprite is given, so the map's length of 15 comes from the frames the rows name.
TEST_F(Definitions, UnitMirrorMapPairsOppositeRows) {
    ScriptRun run = Run(
        "(define_unit (id 7) (directions 5) (animation 1 0 1 2 3) (animation 1 1 4 5 6) (animation 1 2 7 8 9)"
        " (animation 1 3 10 11 12) (animation 1 4 13 14 15))");
    ASSERT_EQ(run.exitCode, -1) << run.error;
    const ObjectType& t = g_objectTypes[7];
    ASSERT_EQ(F(t.mirrorFrameCount), 15);
    EXPECT_EQ(F(t.mirrorFrameMap[0]), 12);
    EXPECT_EQ(F(t.mirrorFrameMap[6]), 6);
    EXPECT_EQ(F(t.mirrorFrameMap[14]), 2);
}

// A single row would be its own partner and map each frame to itself. With mirror_animation the
// order within the row is reversed instead: of ten frames, 0 maps to 9 and 9 to 0.
TEST_F(Definitions, MirrorAnimationReverses) {
    ScriptRun run = Run("(define_unit (id 8) (mirror_animation) (directions 1) (animation 0 0 (seq 1 10)))");
    ASSERT_EQ(run.exitCode, -1) << run.error;
    const ObjectType& t = g_objectTypes[8];
    ASSERT_EQ(F(t.mirrorFrameCount), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(F(t.mirrorFrameMap[i]), 9 - i);
}

// Row 0 has frames 0 to 2 and its partner, row 1, has frame 3 alone. Just the first place exists
// in both rows, so 0 and 3 swap.
TEST_F(Definitions, MirrorMapSkipsShorterMirrorRows) {
    ScriptRun run = Run("(define_unit (id 9) (directions 2) (animation 0 0 1 2 3) (animation 0 1 4))");
    ASSERT_EQ(run.exitCode, -1) << run.error;
    const ObjectType& t = g_objectTypes[9];
    EXPECT_EQ(F(t.mirrorFrameMap[0]), 3);
    EXPECT_EQ(F(t.mirrorFrameMap[1]), 1);  // no partner: itself
    EXPECT_EQ(F(t.mirrorFrameMap[3]), 0);
}

// The second definition must make room for row 7 and carry over what the one-row block held: row 0
// keeps its two frames, and row 7 gets frame 5, stored as 4.
TEST_F(Definitions, MoreDirectionsOnRedefinitionGetALargerBlock) {
    ScriptRun run = Run(
        "(define_unit (id 10) (directions 1) (animation 0 0 1 2))"
        "(define_unit (id 10) (directions 8) (animation 0 7 5))");
    ASSERT_EQ(run.exitCode, -1) << run.error;
    const AnimRow* block = g_objectTypes[10].animation[0];
    EXPECT_EQ(F(block[0].count), 2);
    EXPECT_EQ(F(block[7].count), 1);
    EXPECT_EQ(F(block[7].frames[0]), 4);
}

// Whoever reads a type's animations reads `directions` rows of every block:
// a later count, lower or higher, resizes the blocks made before it. (Read
// past a block, these rows are a fault the sanitizer build reports.)
TEST_F(Definitions, EveryAnimationBlockHoldsTheDirectionsOfItsType) {
    ScriptRun run = Run(
        "(define_unit (id 1) (directions 2) (animation 0 1 1 2) (animation 3 0 7))"
        "(define_unit (id 1) (directions 9))"
        "(define_unit (id 2) (directions 3) (animation 5 0 4) (animation 5 2 6) (directions 1))");
    ASSERT_EQ(run.exitCode, -1) << run.error;
    const ObjectType& grown = g_objectTypes[1];
    ASSERT_EQ(F(grown.directions), 9);
    std::vector<int> counts;
    // Nine counts for animation 0, then nine for animation 3. Row 1 of the first has two frames,
    // the 2 at index 1; row 0 of the second has one, the 1 at index 9. The rows added by growing
    // from 2 to 9 count 0.
    for (int a : {0, 3})
        for (int r = 0; r < 9; ++r) counts.push_back(F(grown.animation[a])[r].count);
    EXPECT_EQ(counts, (std::vector<int>{0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(F(F(grown.animation[0])[1].frames[1]), 1);
    const ObjectType& shrunk = g_objectTypes[2];
    ASSERT_EQ(F(shrunk.directions), 1);
    // Row 0 outlasts the cut from three rows to one.
    EXPECT_EQ(F(F(shrunk.animation[5])[0].count), 1);
    // Zero directions leave no rows to hold, so the block itself goes and the pointer becomes
    // null.
    run = Run("(define_unit (id 3) (directions 2) (animation 0 0 1) (directions 0))");
    ASSERT_EQ(run.exitCode, -1) << run.error;
    EXPECT_EQ(F(g_objectTypes[3].animation[0]), nullptr);
}

// A size clause after the terrain remakes the mask at the new size: the
// shared cells keep their bytes, the new ones lie outside the footprint. So
// whoever walks the mask by the size stays inside it.
TEST_F(Definitions, FootprintMasksFollowTheirSize) {
    ScriptRun run = Run(
        "(define_gadget (id 21) (size_x 2) (size_y 2) (terrain 1 0 0 0))"
        "(define_gadget (id 21) (size_x 3) (size_y 3))"
        "(define_gadget (id 22) (size_x 3) (size_y 1) (terrain 0 1 0) (size_x 1))"
        "(define_building (id 400) (size_x 2) (size_y 2) (terrain 0 1 1 0) (size_y 3) (size_x 1))");
    ASSERT_EQ(run.exitCode, -1) << run.error;
    const DecorType& grown = g_decorTypes[21];
    // Cells keep their column and row, not their index: the 2 by 2 mask 1 0 / 0 0 becomes 1 0 3 /
    // 0 0 3 / 3 3 3, where 3 marks a cell outside the footprint.
    EXPECT_EQ(std::vector<int>(grown.terrain, grown.terrain + 9), (std::vector<int>{1, 0, 3, 0, 0, 3, 3, 3, 3}));
    EXPECT_EQ(F(g_decorTypes[22].terrain)[0], 0);
    const ObjectType& b = g_objectTypes[400];
    ASSERT_EQ(F(b.size_x) * F(b.size_y), 3);
    // Starting from 0 1 / 1 0, size_y 3 adds the row 3 3, and size_x 1 then keeps the left column:
    // 0, 1, 3.
    EXPECT_EQ(std::vector<int>(b.terrain, b.terrain + 3), (std::vector<int>{0, 1, 3}));
}

// A redefinition lets go of the portrait, the sprite, the palette and the
// mask it replaces (a sprite left behind is a leak the sanitizer build
// reports at exit).
TEST_F(Definitions, ARedefinitionReleasesWhatItReplaces) {
    ScriptRun run = Run(
        "(define_unit (id 5) (portrait \"icon.bmp\") (grp \"unit.spr\") (palette \"p.p24\"))"
        "(define_unit (id 5) (grp \"five.spr\") (palette \"p.p24\"))"
        "(define_building (id 400) (size_x 1) (size_y 1) (terrain 0) (portrait \"icon.bmp\") (grp \"five.spr\"))"
        "(define_building (id 400) (portrait \"wall_top.bmp\") (grp \"three.spr\"))"
        "(define_gadget (id 21) (grp \"unit.spr\") (palette \"p.p24\") (grp \"five.spr\") (palette \"p.p24\"))"
        "(define_wall (id 2) (left \"wall_left.bmp\") (left \"wall_top.bmp\"))");
    ASSERT_EQ(run.exitCode, -1) << run.error;
    const void* palette = g_paletteBytes;
    // In script order: unit 5's portrait and its palette, building 400's first portrait, gadget
    // 21's first palette and the wall's first left picture. Unit 5 names no portrait the second
    // time, yet the old one goes, since a redefinition starts again from none. Sprites do not pass
    // through the fake loaders and so are absent here.
    EXPECT_EQ(g_released, (std::vector<const void*>{BitmapOf("icon.bmp"), palette, BitmapOf("icon.bmp"), palette,
                                                    BitmapOf("wall_left.bmp")}));
    EXPECT_EQ(F(g_objectTypes[5].grp)->frameCount, 5);
    // A mask is not inherited: the second definition gives none, so the record ends up with none.
    EXPECT_EQ(F(g_objectTypes[400].terrain), nullptr);
    EXPECT_EQ(F(g_objectTypes[400].portrait), BitmapOf("wall_top.bmp"));
    EXPECT_EQ(F(g_decorTypes[21].grp)->frameCount, 5);
}

// At a fatal error the program ends in the middle of the load; what the
// tables hold is released first, so that nothing is left over: here an
// error in the colour key of an icon whose bitmap has loaded.
TEST_F(Definitions, ReleasingTheTablesLetsGoOfEveryPicture) {
    RunOptions options;
    // Keeps the tables as the error left them when RunScript returns, so that the release below
    // has something to work on.
    options.keepTables = true;
    ScriptRun run = RunScript(
        "(define_unit (id 5) (portrait \"icon.bmp\") (palette \"p.p24\"))"
        "(define_gadget (id 21) (palette \"p.p24\")) (define_wall (id 2) (top \"wall_top.bmp\"))"
        "(perm-space) (load-icon i \"wall_left.bmp\" 0) (load-icon j \"icon.bmp\" zork)",
        options);
    ASSERT_EQ(run.exitCode, 1);
    ReleaseGameTables();
    const void* palette = g_paletteBytes;
    // The order goes by table: object types, decor types, wall types, icons. The last entry is
    // icon j, whose bitmap was already held when the unbound zork stopped the script. icon.bmp
    // appears twice because the fake gives the portrait and the icon the same address.
    EXPECT_EQ(g_released, (std::vector<const void*>{BitmapOf("icon.bmp"), palette, palette, BitmapOf("wall_top.bmp"),
                                                    BitmapOf("wall_left.bmp"), BitmapOf("icon.bmp")}));
    // Pointers and counts must be reset as well, because TearDown clears these tables once more
    // and nothing may be let go twice.
    EXPECT_EQ(F(g_objectTypes[5].portrait), nullptr);
    EXPECT_EQ(g_iconCount, 0);
}

// Two terrain values for a 3 by 2 footprint leave four cells, which are filled with 3. A
// building's frame map follows from its sprite: with five frames, 2 and 3 change places, while a
// three-frame sprite, which has no frame 3, maps each frame to itself.
TEST_F(Definitions, BuildingFootprintAndFrameMap) {
    ScriptRun run = Run(
        "(define_building (id 400) (size_x 3) (size_y 2) (terrain 0 1) (grp \"five.spr\") (smoke 380 -5 6 7))"
        "(define_building (id 401) (grp \"three.spr\"))");
    ASSERT_EQ(run.exitCode, -1) << run.error;
    const ObjectType& b = g_objectTypes[400];
    EXPECT_EQ(std::vector<int>(b.terrain, b.terrain + 6), (std::vector<int>{0, 1, 3, 3, 3, 3}));
    ASSERT_EQ(F(b.mirrorFrameCount), 5);
    EXPECT_EQ(std::vector<int>(b.mirrorFrameMap, b.mirrorFrameMap + 5), (std::vector<int>{0, 1, 3, 2, 4}));
    EXPECT_EQ(F(b.smokeType), 380);
    // The offset is signed, so -5 must come back as written.
    EXPECT_EQ(F(b.smokeX), -5);
    EXPECT_EQ(F(b.smokeHeight), 7);
    const ObjectType& small = g_objectTypes[401];
    EXPECT_EQ(std::vector<int>(small.mirrorFrameMap, small.mirrorFrameMap + 3), (std::vector<int>{0, 1, 2}));
}

// Trees and gadgets fill the same table, g_decorTypes, while walls have one of their own. A wall's
// leftHeight is read from the bitmap, 45 for wall_left.bmp, whereas height is the number given in
// the script.
TEST_F(Definitions, WallsTreesAndGadgets) {
    ScriptRun run = Run(
        "(define_wall (id 2) (name \"w\") (top \"wall_top.bmp\") (left \"wall_left.bmp\") (height 11) (type 1))"
        "(define_tree (id 3) (name \"oak\") (grp \"unit.spr\") (palette \"p.p24\"))"
        "(define_gadget (id 21) (size_x 2) (size_y 2) (terrain 1 0 0))");
    ASSERT_EQ(run.exitCode, -1) << run.error;
    const WallType& w = g_wallTypes[2];
    EXPECT_NE(F(w.top), nullptr);
    EXPECT_EQ(F(w.leftHeight), 45);
    EXPECT_EQ(F(w.height), 11);
    EXPECT_STREQ(F(w.name), "w");
    // One request for each of the wall's two pictures.
    ASSERT_EQ(g_keys.size(), 2u);
    EXPECT_EQ(g_keys[0].second, 0u);  // black
    EXPECT_NE(F(g_decorTypes[3].grp), nullptr);
    const DecorType& g = g_decorTypes[21];
    // Three values for four cells: the last is filled with 3.
    EXPECT_EQ(std::vector<int>(g.terrain, g.terrain + 4), (std::vector<int>{1, 0, 0, 3}));
}

// A picture that cannot be loaded does not end the script. One box shows the file name and a
// second the NULL text, each written to out as [caption:text] with the unit's name as caption.
// short.spr and corrupt.spr exist but are turned down in the same way as the missing file, and the
// clauses after them still count: armor becomes 4.
TEST_F(Definitions, FailedLoadsShowTwoBoxesAndGoOn) {
    ScriptRun run = Run(
        "(define_unit (id 11) (name \"archer\") (grp \"missing.spr\") (palette \"missing.p24\") (grp \"short.spr\") (grp \"corrupt.spr\") (armor 4))");
    EXPECT_EQ(run.exitCode, -1) << run.error;
    EXPECT_EQ(run.out,
              "[archer:missing.spr][archer:NULL GRP][archer:missing.p24][archer:NULL palette]"
              "[archer:short.spr][archer:NULL GRP][archer:corrupt.spr][archer:NULL GRP]");
    EXPECT_EQ(F(g_objectTypes[11].grp), nullptr);
    EXPECT_EQ(F(g_objectTypes[11].armor), 4);
}

// Until an id is given, clauses write to record 0. The script is told so in a box but goes on, and
// one box appears although two clauses come before the id; from (id 12) on, record 12 is filled.
TEST_F(Definitions, ClausesBeforeTheIdFillRecordZero) {
    ScriptRun run = Run("(define_unit (icon 2) (name \"early\") (id 12) (name \"late\"))");
    EXPECT_EQ(run.out, "[ERROR:You must declare first an ID]");
    EXPECT_STREQ(F(g_objectTypes[0].name), "early");
    EXPECT_EQ(F(g_objectTypes[0].icon), 2);
    EXPECT_STREQ(F(g_objectTypes[12].name), "late");
}

TEST_F(Definitions, MenuButtonPositionsAndSizes) {
    ScriptRun run = Run(
        "(perm-space) (load-icon ic \"icon.bmp\" 255)"
        "(define_menu m (button (command 100) (icon ic)) (button) (button) (button) (button) (button) (button)"
        " (button) (button) (button (state 3) (type 1)))");
    ASSERT_EQ(run.exitCode, -1) << run.error;
    const CommandMenu& m = g_commandMenus[0];
    ASSERT_EQ(F(m.buttonCount), 10u);
    EXPECT_EQ(F(m.buttons[0].x), 624u);
    EXPECT_EQ(F(m.buttons[0].y), 512u);
    // The icon's bitmap is 53 by 212, and the button takes its full width but a quarter of its
    // height: 212 / 4 = 53.
    EXPECT_EQ(F(m.buttons[0].width), 53u);
    EXPECT_EQ(F(m.buttons[0].height), 53u);
    // Buttons 1 and 8 are both empty clauses yet get different places, so the place follows from
    // the button's number in the menu. Number 9 gets none and keeps x at 0.
    EXPECT_EQ(F(m.buttons[1].x), 570u);
    EXPECT_EQ(F(m.buttons[1].y), 400u);
    EXPECT_EQ(F(m.buttons[8].x), 624u);
    EXPECT_EQ(F(m.buttons[8].y), 512u);
    EXPECT_EQ(F(m.buttons[9].x), 0u);
    EXPECT_EQ(F(m.buttons[9].state), 3);
    EXPECT_EQ(F(m.buttons[9].type), 1);
    EXPECT_EQ(g_iconCount, 1);
    EXPECT_STREQ(g_icons[0].fileName, "icon.bmp");
    ASSERT_EQ(g_keys.size(), 1u);
    // The last argument of load-icon is passed on as the colour key.
    EXPECT_EQ(g_keys[0].second, 255u);
}

TEST_F(Definitions, DeferredPassResolvesLaterDefinitionsAndKeptClauses) {
    // The menu and the projectile name symbols bound only later; the kept
    // clauses are read in tmp space and a perm collection runs in between.
    ScriptRun run = Run(
        "(define_menu m (button (command 1000) (upgrade soldier)) (button (command 5) (object 1)))"
        "(define_unit (id 351) (ai_type 9) (options 3) (info1 trail) (info2 (+ impact 1)))"
        "(perm-space) (setf soldier 8) (setf trail 380) (setf impact 381) (gc) (tmp-space)",
        true);
    ASSERT_EQ(run.exitCode, -1) << run.error;
    // soldier is still unbound when the menu is defined. Command 1000 takes a value, so its clause
    // is kept unevaluated and worked out in the deferred pass, by which time soldier is 8.
    EXPECT_EQ(F(g_commandMenus[0].buttons[0].value), 8);
    EXPECT_EQ(F(g_commandMenus[0].buttons[1].value), 0);  // not a command that needs a value
    // The results of this unit's info clauses land in size_x and size_y: trail gives 380, and (+
    // impact 1) gives 381 + 1 = 382.
    EXPECT_EQ(F(g_objectTypes[351].size_x), 380);
    EXPECT_EQ(F(g_objectTypes[351].size_y), 382);
    // A clause kept any longer would be a reference into script memory that no longer serves a
    // purpose.
    EXPECT_EQ(g_objectTypeInfo[351].info1, kNil);  // let go after the pass
    EXPECT_EQ(F(g_commandMenus[0].buttons[0].arg), kNil);
}

// Sounds and sound sets are numbered from 0 in the order they are made, and the symbol is bound to
// the number; so print shows 0 for peace, 1 for battle and 1 for s1. Its first line is what
// define_sound returned, the clause as written.
TEST_F(Definitions, SoundSetsAndSounds) {
    ScriptRun run = Run(
        "(perm-space) (load-sound s0 \"a.wav\") (load-sound s1 \"b.wav\" 5 2 10 20) (load-sound bad \"c.wav\" 11)"
        "(define_sound peace (selection s0 s1) (go) (die s1) (die s0 s0 s0 s0 s0 s0 s0 s0 s0 s0))"
        "(print (define_sound battle (work s1)) peace battle s1)");
    ASSERT_EQ(run.exitCode, -1) << run.error;
    EXPECT_EQ(run.out, "(work s1)\n0\n1\n1\n");
    EXPECT_EQ(g_soundCount, 3);
    ASSERT_NE(g_sounds[0], nullptr);
    EXPECT_EQ(g_sounds[0]->fileName, "a.wav");
    // s0 names just a file, so three instances and an outer distance of 40 are the defaults; s1
    // asks for type 5 and two instances.
    EXPECT_EQ(g_sounds[0]->instanceCount, 3);
    EXPECT_EQ(g_sounds[0]->outerDistance, 40.0f);
    EXPECT_EQ(g_sounds[1]->soundType, 5u);
    EXPECT_EQ(g_sounds[1]->instanceCount, 2);
    // Type 11 is refused without ending the script, but the number is used up: the entry is null
    // and g_soundCount is still 3.
    EXPECT_EQ(g_sounds[2], nullptr);
    const SoundSet& peace = g_soundSets[0];
    ASSERT_NE(peace.slots[SOUND_SELECTION], nullptr);
    EXPECT_EQ(peace.slots[SOUND_SELECTION]->count, 2);
    EXPECT_EQ(peace.slots[SOUND_SELECTION]->sounds[1], 1);
    // An empty clause makes a slot with no sounds, unlike SOUND_FIGHT below, which no clause
    // mentions and which stays null.
    EXPECT_EQ(peace.slots[SOUND_GO]->count, 0);
    EXPECT_EQ(peace.slots[SOUND_DIE]->count, 10);  // the later clause replaces the first
    EXPECT_EQ(peace.slots[SOUND_FIGHT], nullptr);
    EXPECT_EQ(g_soundSetCount, 2);
}

// message-box shows a box for each argument and returns the last one. system hands back a wait
// status, which holds the exit code in its second byte: 3 * 256 = 768. A random number below 1 can
// only be 0.
TEST_F(Definitions, UtilityFunctions) {
    ScriptRun run = Run("(print (message-box \"one\" \"two\") (system \"exit 3\") (readkey) (random 1))");
    EXPECT_EQ(run.out, "[INFO:one][INFO:two]\"two\"\n768\n-1\n0\n");
}

// One fatal script: name becomes part of the test's name, error must match in full, and boxes,
// where given, must match the start of the output.
struct BadClause {
    const char* name;
    const char* script;
    const char* error;
    const char* boxes = nullptr;  // boxes shown before the error
};

// The texts are compared to the letter, so a change of wording in the definitions needs the same
// change here. A bad clause in a tree or a gadget reports define_unit, and the text in a box can
// differ from that of the error. Range cases sit just past the limit where they can: id 512 for
// 0..511, frame 31 of 30, button 17 of 16.
const BadClause kBadClauses[] = {
    {"unit_keyword", "(define_unit (id 1) (name \"spear\") (colour 2))", "UNKNOWN operator in define_unit (unit spear)\n"},
    {"unit_keyword_unnamed", "(define_unit (id 1) (colour 2))", "UNKNOWN operator in define_unit (unit )\n"},
    {"building_keyword", "(define_building (id 400) (name \"hut\") (speed 2))", "UNKNOWN operator in define_building\n",
     "[hut:UNKNOWN operator in define_building\n]"},
    {"wall_keyword", "(define_wall (id 1) (grp \"x\"))", "UNKNOWN operator in define_wall\n"},
    {"tree_keyword", "(define_tree (id 1) (size_x 2))", "UNKNOWN operator in define_unit\n"},
    {"gadget_keyword", "(define_gadget (id 1) (speed 2))", "UNKNOWN operator in define_unit\n"},
    {"sound_keyword", "(define_sound s (walk 1))", "UNKNOWN operator in define_sound\n"},
    {"menu_keyword", "(define_menu m (knob))", "UNKNOWN operator in define_menu\n"},
    {"button_keyword", "(define_menu m (button (colour 1)))", "UNKNOWN operator in define_menu (button ...)\n"},
    {"sound_not_symbol", "(define_sound 5)", "sound-structure defined for symbols now..\n",
     "[:sound-structure defined for symbols now..\n]5\n"},
    {"sound_number", "(perm-space) (setf s 1) (define_sound s)", "Direct number referenced sounds-structure UNSUPPORTED !",
     "[:Direct number referenced sonds-structure UNSUPPORTED !]"},
    {"menu_number", "(perm-space) (setf m 1) (define_menu m)", "Direct number referenced menu-structure UNSUPPORTED !"},
    {"icon_not_symbol", "(load-icon \"x\" \"icon.bmp\" 0)", "load-icon defined for symbols now..\n"},
    {"icon_number", "(perm-space) (setf i 1) (load-icon i \"icon.bmp\" 0)", "Direct number referenced icons UNSUPPORTED !"},
    {"icon_file", "(load-icon i 5 0)", " is not a string\n"},
    {"load_sound_number", "(perm-space) (setf s 1) (load-sound s \"a.wav\")", "Direct number referenced soundss UNSUPPORTED !",
     "[:Direct number referenced sondss UNSUPPORTED !]"},
    {"plain_not_number", "(define_unit (id \"3\"))", " is not a number\n"},
    {"text_not_string", "(define_unit (id 1) (name name))", " is not a string\n"},
    // Indices and sizes outside the tables.
    {"unit_id", "(define_unit (id 512))", "define_unit : id 512 out of range (0..511)\n"},
    {"building_id", "(define_building (id -1))", "define_building : id -1 out of range (0..511)\n"},
    {"wall_id", "(define_wall (id 64))", "define_wall : id 64 out of range (0..63)\n"},
    {"decor_id", "(define_gadget (id 70))", "define_gadget : id 70 out of range (0..63)\n"},
    {"animation_number", "(define_unit (id 1) (directions 1) (animation 20 0 1))",
     "define_unit : animation 20 out of range (0..19)\n"},
    {"animation_row", "(define_unit (id 1) (directions 2) (animation 0 2 1))",
     "define_unit : animation row 2 out of range (0..1)\n"},
    {"animation_first", "(define_unit (id 1) (animation 0 0 1))", "define_unit : directions must come before animation\n"},
    {"animation_frames", "(define_unit (id 1) (directions 1) (animation 0 0 (seq 1 31)))",
     "define_unit : animation row holds at most 30 frames\n"},
    {"animation_frame_zero", "(define_unit (id 1) (directions 1) (animation 0 0 0))",
     "define_unit : animation frame 0 out of range (1..65535)\n"},
    {"menu_reference", "(define_unit (id 1) (menu 77))", "define_unit : menu 77 out of range (0..76)\n"},
    {"buttons", "(define_menu m (button) (button) (button) (button) (button) (button) (button) (button) (button)"
                " (button) (button) (button) (button) (button) (button) (button) (button))",
     "define_menu : a menu holds at most 16 buttons\n"},
    {"slot_sounds", "(define_sound s (go 1 1 1 1 1 1 1 1 1 1 1))", "define_sound : a slot holds at most 10 sounds\n"},
    {"deferred_without_clause", "(define_menu m (button (command 2000)))", " is not a number\n"},
    // Footprints the map grid cannot hold, directions a byte cannot count.
    {"building_footprint", "(define_building (id 400) (size_x 60000) (size_y 60000) (terrain 0))",
     "define_building : size_x 60000 out of range (0..1024)\n"},
    {"building_rows", "(define_building (id 400) (size_x 2) (size_y 801))", "define_building : size_y 801 out of range (0..800)\n"},
    {"building_negative", "(define_building (id 400) (size_x -1))", "define_building : size_x -1 out of range (0..1024)\n"},
    {"gadget_footprint", "(define_gadget (id 21) (size_x 9) (size_y 256))", "define_gadget : size_y 256 out of range (0..255)\n"},
    {"directions", "(define_unit (id 1) (directions 256))", "define_unit : directions 256 out of range (0..255)\n"},
    // A bad value in the middle of a mask (no mask is left unowned).
    {"terrain_value", "(define_gadget (id 21) (size_x 2) (size_y 2) (terrain 0 0 0 z))", " is not a number\n"},
    {"building_terrain_value", "(define_building (id 400) (size_x 2) (size_y 1) (terrain 0 zork))", " is not a number\n"},
};

// Definitions has no parameter of its own; WithParamInterface adds one, so these cases share its
// files and fakes with the plain tests.
class BadDefinition : public Definitions, public testing::WithParamInterface<BadClause> {};

TEST_P(BadDefinition, IsFatalWithItsText) {
    const BadClause& c = GetParam();
    // The deferred pass is on because deferred_without_clause gets through the definition itself
    // and fails when the absent value is worked out.
    ScriptRun run = Run(c.script, true);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.error, c.error);
    if (c.boxes) {
        // Just the start is compared, since other output may follow the boxes.
        EXPECT_EQ(run.out.substr(0, std::strlen(c.boxes)), c.boxes);
    }
}

// GoogleTest wants these names unique and made of letters, digits and underscores, which holds for
// new rows in the table too.
INSTANTIATE_TEST_SUITE_P(Script, BadDefinition, testing::ValuesIn(kBadClauses),
                         [](const testing::TestParamInfo<BadClause>& info) { return std::string(info.param.name); });

TEST_F(Definitions, ErrorTextIsCutToTheBox) {
    std::string name(400, 'n');
    ScriptRun run = Run("(define_unit (id 1) (name \"" + name + "\") (bogus))");
    EXPECT_EQ(run.exitCode, 1);
    // The text is cut to 299 characters. The words before the name take 38, so 261 of the 400
    // letters are left and the closing bracket and line end are lost.
    EXPECT_EQ(run.error, ("UNKNOWN operator in define_unit (unit " + name).substr(0, 299));
}

TEST_F(Definitions, TableFullIsFatal) {
    std::string script = "(perm-space)";
    // The <= defines one set more than the table holds: sets 0 to 63 fit, and s64 is the one that
    // fails.
    for (int i = 0; i <= kSoundSetCount; ++i) script += "(define_sound s" + std::to_string(i) + ")";
    ScriptRun run = Run(script);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.error, "define_sound : the table holds at most 64 entries\n");
}

}  // namespace
}  // namespace qvr::test
