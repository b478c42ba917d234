// "maps/map1/units.dat" read back by the game's decoder: features first
// (trees, gadgets, the wall), then the players' objects, each class byte the
// ai_type of its type in the script; and placed by the game's loader on the
// default map.
#include <map>
#include <vector>

#include "data_set.h"
#include "makedata/layout.h"
#include "script/tables.h"
#include "shell/loaders.h"
#include "world/map_file.h"
#include "world/objects.h"
#include "world/objects/game_object.h"
#include "world/player.h"
#include "world/units_file.h"

namespace qvr {
namespace {

// A map feature in cell coordinates. Kind 1 is a wall segment, 130 to 139 are trees and 150 to 153
// gadgets; a kind above 129 finds its entry in the decor table at kind - 129, so 130 uses entry 1.
struct Feature {
    int kind, col, row, variant;
};
// An object with its position in pixels, 32 to a cell. `type` indexes the script's object types,
// and what `tail` holds depends on `cls`.
struct Object {
    int cls, type, frame, x, y, aggressive, tail;
};
struct UnitsFile {
    std::vector<Feature> features;
    int otherPlayers = 0;
    std::map<int, std::vector<Object>> players;  // by slot
    bool complete = false;                       // every byte read, none missing
};

// Flattens the decoder's result into plain ints for the tests. If the file can't be loaded or
// decoded, `complete` stays false, so a test that relies on the whole file asserts it first.
UnitsFile ReadUnitsFile() {
    size_t size = 0;
    uint8_t* data = LoadFileToMemory(GameFile("maps/map1/units.dat").c_str(), &size);
    UnitsFileContents contents;
    UnitsFile file;
    // The decoder is called only when there is data to decode.
    file.complete = data && DecodeUnitsFile(data, size, &contents);
    std::free(data);
    for (const UnitsFileFeature& f : contents.features) file.features.push_back({f.kind, f.col, f.row, f.variant});
    file.otherPlayers = contents.otherPlayers;
    for (const UnitsFileBlock& block : contents.blocks) {
        // Looking the slot up creates its entry even for a block without objects, and a second
        // block for the same slot would add to the first.
        std::vector<Object>& objects = file.players[block.slot];
        for (const UnitsFileObject& o : block.objects) {
            // Class 7 packs two values, `mirrored` in the low byte and `drift` above it: 1 and 3
            // give 1 | 768 = 769. Classes other than 1 and 7 keep their direction row here.
            int tail = o.aiClass == 1 ? o.mirrored : o.aiClass == 7 ? o.mirrored | o.drift << 8 : int(o.directionRow);
            objects.push_back({o.aiClass, o.type, int(o.frame), int(o.x), int(o.y), o.aggressive, tail});
        }
    }
    return file;
}

class UnitsFileTest : public DataSetTest {
protected:
    // The script's tables are filled once, before the first test of the suite; the units file is
    // read anew for each test, since each gets its own fixture object.
    static void SetUpTestSuite() { LoadMainScript(); }
    const UnitsFile file_ = ReadUnitsFile();
};

TEST_F(UnitsFileTest, FeaturesAreForestsGadgetsAndAWallWithAGap) {
    ASSERT_TRUE(file_.complete);
    int trees = 0, gadgets = 0;
    std::vector<int> wallColumns;
    for (const Feature& f : file_.features) {
        if (f.kind >= 130 && f.kind <= 139) ++trees;
        else if (f.kind >= 150 && f.kind <= 153) ++gadgets;
        else if (f.kind == 1) wallColumns.push_back(f.col);
        else ADD_FAILURE() << "feature kind " << f.kind;
        // The outermost ring of cells in the play area must stay free of features.
        EXPECT_TRUE(f.col >= 1 && f.row >= 1 && f.col < makedata::kPlayWidth - 1 && f.row < makedata::kPlayHeight - 1);
        if (f.kind > 129) {
            EXPECT_TRUE(+g_decorTypes[f.kind - 129].grp) << f.kind;
        }
    }
    EXPECT_GT(trees, 300);
    EXPECT_GE(gadgets, 40);
    ASSERT_GE(wallColumns.size(), 8u);
    // Segments two columns apart make one wall; somewhere they leave a gap.
    int gaps = 0;
    // Compares neighbours in file order, so the segments must be listed from left to right:
    // columns 10, 12, 14, 20 give one gap, from 14 to 20.
    for (size_t i = 1; i < wallColumns.size(); ++i) gaps += wallColumns[i] - wallColumns[i - 1] > 4;
    EXPECT_EQ(gaps, 1);
    EXPECT_NE(+g_wallTypes[1].top, nullptr);
}

TEST_F(UnitsFileTest, ClassBytesAreTheScriptsAiTypes) {
    ASSERT_TRUE(file_.complete);
    EXPECT_EQ(file_.otherPlayers, 1);
    for (int slot : {0, 1, 8}) ASSERT_TRUE(file_.players.count(slot)) << slot;
    for (const auto& [slot, objects] : file_.players)
        for (const Object& o : objects) {
            // The unary plus turns the table's field into a plain value, so the macro doesn't bind
            // a reference to the field itself.
            EXPECT_EQ(o.cls, +g_objectTypes[o.type].ai_type) << "type " << o.type;
            EXPECT_NE(+g_objectTypes[o.type].grp, nullptr) << o.type;
            EXPECT_TRUE(o.x < 32 * makedata::kPlayWidth && o.y < 32 * makedata::kPlayHeight);
            // Only for the other classes is the tail a direction row, which must lie below the
            // type's number of directions.
            if (o.cls != 1 && o.cls != 7) {
                EXPECT_LT(o.tail, +g_objectTypes[o.type].directions);
            }
        }
}

TEST_F(UnitsFileTest, TheLocalBaseHasEverythingAndTheEnemyIsAggressive) {
    const makedata::Area& area = makedata::Layout().areas[0];
    std::map<int, int> kinds;  // what the local player has, by role
    uint32_t price1 = 0, price2 = 0, price3 = 0;
    for (const Object& o : file_.players.at(0)) {
        const ObjectType& t = g_objectTypes[o.type];
        // Dividing by 32 turns pixels into cells, so x = 335 lies in column 10; the area's bounds
        // are inclusive.
        EXPECT_TRUE(o.x / 32 >= area.x1 && o.x / 32 <= area.x2 && o.y / 32 >= area.y1 && o.y / 32 <= area.y2) << o.type;
        price1 += t.price1, price2 += t.price2, price3 += t.price3;
        if (o.cls == AI_BUILDING && (t.options & OPTION_STAY)) ++kinds['d'];
        // The menu index is checked before it is used. The building counts when its first button
        // has command 1000 and a value naming a soldier type; the same building may also have
        // counted as 'd'.
        if (o.cls == AI_BUILDING && t.menu != kNoIndex && g_commandMenus[t.menu].buttons[0].command == 1000 &&
            g_objectTypes[g_commandMenus[t.menu].buttons[0].value].ai_type == AI_SOLDIER) {
            ++kinds['b'];
        }
        if (o.cls == AI_TOWER) ++kinds['t'];
        if (o.cls == AI_WORKER) ++kinds['w'];
        if (o.cls == AI_LADDER) ++kinds['l'];
        if (o.cls == AI_SOLDIER && t.weapon1 == 0) ++kinds['m'];
        if (o.cls == AI_SOLDIER && t.weapon1 != 0) ++kinds['r'];
    }
    // A role that was never counted is created here as 0, so it fails the check by its letter.
    for (char k : {'d', 'b', 't', 'w', 'l', 'm', 'r'}) EXPECT_GT(kinds[k], 0) << k;
    // The local player's stocks at the start pay for all of it.
    EXPECT_LE(price1, 50000u);
    EXPECT_LE(price2, 30000u);
    EXPECT_LE(price3, 10000u);
    int aggressiveSoldiers = 0;
    for (const Object& o : file_.players.at(1)) aggressiveSoldiers += o.aggressive == 1 && o.cls != AI_WORKER && o.cls != AI_BUILDING;
    EXPECT_GE(aggressiveSoldiers, 5);
}

TEST_F(UnitsFileTest, TheLadderStandsBelowTheWallTop) {
    // Points into file_, which lives as long as the test; with several ladders the last one is
    // used.
    const Object* ladder = nullptr;
    for (const Object& o : file_.players.at(0))
        if (o.cls == AI_LADDER) ladder = &o;
    ASSERT_NE(ladder, nullptr);
    int col = ladder->x / 32, row = ladder->y / 32;
    // The cell above and the one above-right must be wall top: the inner
    // columns of a segment in the wall's second row.
    auto wallTop = [&](int c, int r) {
        // A segment at column 10, row 5 has its top at columns 11 and 12 of rows 5 and 6, so a
        // ladder at column 11, row 7 passes both checks. The next segment, two columns on,
        // continues the top with 13 and 14.
        for (const Feature& f : file_.features)
            if (f.kind == 1 && (r == f.row || r == f.row + 1) && (c == f.col + 1 || c == f.col + 2)) return true;
        return false;
    };
    EXPECT_TRUE(wallTop(col, row - 1));
    EXPECT_TRUE(wallTop(col + 1, row - 1));
}

TEST_F(UnitsFileTest, EveryObjectIsPlacedOnTheDefaultMap) {
    // The map comes first, because the units are placed on it.
    ASSERT_TRUE(LoadMapFile("maps\\map1\\demo1.ktw"));
    ASSERT_EQ(LoadUnitsFile("maps\\map1\\units.dat"), UNITS_FILE_LOADED);
    size_t records = 0, placed = 0;
    for (const auto& [slot, objects] : file_.players) records += objects.size();
    // Empty entries of g_objects are null and don't count.
    for (GameObject* object : g_objects) placed += object != nullptr;
    // Nothing overlaps, so nothing is skipped.
    EXPECT_EQ(placed, records);
    ASSERT_NE(g_players[0], nullptr);
    ASSERT_NE(g_players[1], nullptr);
    // Objects and players are global, so they are removed before another test can meet them.
    DeleteAllObjects();
    DeletePlayers();
}

}  // namespace
}  // namespace qvr
