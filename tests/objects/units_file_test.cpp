/*
 * Checks that a units file turns into map features, players and objects, and that the game state
 * turns back into the same bytes. Contents are built as plain structs, encoded, then loaded from
 * memory or from a temporary file, after which the tests look at the map, g_players and g_objects.
 * Loading adds to these globals, so a test that loads more than once calls Reset in between. Two
 * levels of strictness meet here: LoadUnitsFromMemory takes whatever is whole, while
 * DecodeUnitsFile reports damage and LoadUnitsFile refuses the file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <typeinfo>
#include <vector>

#include "battle_fixture.h"
#include "world/units_file.h"

namespace qvr {
namespace {

// Starts each test without players, since the loader makes them itself, and holds the sample
// contents that the tests share.
class UnitsFileTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // The slots are only emptied here, nothing is deleted, so that the players a load creates
        // are the ones the checks see.
        for (Player*& player : g_players) player = nullptr;
        g_playerCount = 0;
        // Gives wall kind 3 a second cell, which the tests find as LAYER_WALL_TOP in the column
        // next to the wall.
        g_wallTypes[3].height = 2;
        // Feature values 130, 149 and 150 stand for decor types 1, 20 and 21, an offset of 129.
        // Each gets a size of one cell so that it can be placed.
        for (uint32_t d : {1u, 20u, 21u}) g_decorTypes[d].size_x = g_decorTypes[d].size_y = 1;
    }
    void TearDown() override {
        // Objects go before the players they belong to, and both before the base fixture takes
        // down the rest.
        DeleteAllObjects();
        DeletePlayers();
        BattleTest::TearDown();
    }
    // Back to an empty map with no players.
    void Reset() {
        ClearObjects();
        DeletePlayers();
        std::memset(map, 0, sizeof map);
        OpenGround(0, 0, 110, 90);
    }

    static UnitsFileObject Object(uint8_t aiClass, uint16_t type, int col, int row, uint32_t direction = 0) {
        UnitsFileObject o{};
        o.aiClass = aiClass;
        o.type = type;
        // A frame that a moving unit does not keep: the load test expects the building to show 7,
        // but units to show the standing frame of their direction row.
        o.frame = 7;
        // Cells are turned into pixels just short of the centre, so column 20 becomes 655, and
        // dividing by 32 gives 20 again.
        o.x = static_cast<uint32_t>(col * 32 + 15);
        o.y = static_cast<uint32_t>(row * 32 + 15);
        o.aggressive = 1;
        o.directionRow = direction;
        return o;
    }

    // One record of every kind, for the local player, another player and
    // the nature player.
    static UnitsFileContents Everything() {
        UnitsFileContents c;
        // Each record is feature, column, row and variant, while the map is indexed by row first:
        // the wall at 10, 20 is read back as map[20][10].
        c.features = {{3, 10, 20, 2}, {149, 30, 30, 0}, {150, 32, 30, 0}, {130, 34, 30, 0}};
        c.otherPlayers = 1;
        UnitsFileBlock local{0, {Object(AI_BUILDING, kDepositType, 40, 40), Object(AI_UNIT, kWalkerType, 20, 50, 3),
                                 Object(AI_WORKER, kWorkerType, 21, 50), Object(AI_SOLDIER, kSoldierType, 22, 50, 2),
                                 Object(AI_TOWER, kTowerType, 23, 50), Object(AI_DEPLOYABLE_SOLDIER, kDeployType, 24, 50)}};
        local.objects[0].mirrored = 1;
        UnitsFileObject ladder = Object(AI_LADDER, kLadderType, 60, 40);
        ladder.drift = 1;
        UnitsFileBlock other{1, {ladder, Object(AI_SOLDIER, kArcherType, 61, 50, 4)}};
        UnitsFileBlock nature{8, {Object(AI_ANIMAL, kAnimalType, 70, 60, 1)}};
        // The blocks name slots 0, 1 and 8 and hold six, two and one objects, the nine that the
        // truncation test counts at the end.
        c.blocks = {local, other, nature};
        return c;
    }

    static std::vector<uint8_t> ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static size_t ObjectsOnMap() {
        size_t n = 0;
        for (GameObject* object : g_objects) n += object != nullptr;
        return n;
    }
};

TEST_F(UnitsFileTest, EveryRecordKindLoads) {
    const std::vector<uint8_t> bytes = EncodeUnitsFile(Everything());
    LoadUnitsFromMemory(bytes.data(), bytes.size());
    // The nature player in slot 8 exists but is not counted, so three players give a count of 2.
    EXPECT_EQ(g_playerCount, 2u);
    ASSERT_NE(g_players[1], nullptr);
    ASSERT_NE(g_players[8], nullptr);
    EXPECT_EQ(typeid(*g_players[1]), typeid(OtherPlayer));
    // Features: a wall with its variant, decor 20 as a tree, 21 a gadget.
    EXPECT_EQ(map[20][10].feature(), 3u);
    EXPECT_EQ(map[20][10].variant(), 2u);
    EXPECT_EQ(map[20][11].layer(), LAYER_WALL_TOP);
    EXPECT_EQ(map[30][30].feature(), 149u);
    EXPECT_EQ(map[30][32].feature(), 150u);
    // Objects, each of its class, at full strength, idle in its row.
    const uint16_t building = static_cast<uint16_t>(map[40][40].id_unit_1());
    ASSERT_NE(g_objects[building], nullptr);
    EXPECT_EQ(typeid(*g_objects[building]), typeid(Building));
    EXPECT_EQ(g_objects[building]->buildState, 2u);
    EXPECT_EQ(g_objectPos[building].hitPoints(), 100u);
    EXPECT_TRUE(g_objectPos[building].mirrored());
    EXPECT_EQ(g_objectPos[building].frame(), 7u);
    struct Expect {
        int col, row;
        const std::type_info* type;
        uint32_t direction;
    };
    // The class comes from the record's aiClass, and typeid compares the exact dynamic type, so a
    // Worker built as a plain Unit would fail. The static_cast to Unit below relies on this list
    // holding only unit classes; the building and the ladder are checked apart.
    for (const Expect& e : {Expect{20, 50, &typeid(Unit), 3}, Expect{21, 50, &typeid(Worker), 0},
                            Expect{22, 50, &typeid(Soldier), 2}, Expect{23, 50, &typeid(Tower), 0},
                            Expect{24, 50, &typeid(DeployableSoldier), 0}, Expect{61, 50, &typeid(Soldier), 4},
                            Expect{70, 60, &typeid(Animal), 1}}) {
        const uint16_t id = static_cast<uint16_t>(map[e.row][e.col].id_unit_1());
        ASSERT_NE(g_objects[id], nullptr) << e.col;
        const Unit& unit = *static_cast<Unit*>(g_objects[id]);
        EXPECT_EQ(typeid(unit), *e.type) << e.col;
        EXPECT_EQ(unit.directionRow, e.direction);
        EXPECT_EQ(g_objectPos[id].frame(), TypeBuilder::FrameOf(ANIM_WALK, static_cast<int>(e.direction), 0));
        EXPECT_EQ(unit.state, ACTION_IDLE);
        EXPECT_EQ(unit.aggressive, 1);
        EXPECT_EQ(unit.animTime, g_now);
    }
    const uint16_t ladder = static_cast<uint16_t>(map[40][60].id_unit_1());
    ASSERT_NE(g_objects[ladder], nullptr);
    EXPECT_EQ(static_cast<Ladder*>(g_objects[ladder])->driftRight, 1);
    // A player's objects take their ids from its own range, which starts at firstId, so a low id
    // here would mean the ladder went to the wrong player.
    EXPECT_GE(ladder, g_players[1]->firstId);
    const uint16_t animal = static_cast<uint16_t>(map[60][70].id_unit_1());
    EXPECT_GE(animal, g_players[8]->firstId);
}

TEST_F(UnitsFileTest, SaveReloadsTheSameAndSavingTwiceGivesTheSameBytes) {
    const std::vector<uint8_t> original = EncodeUnitsFile(Everything());
    LoadUnitsFromMemory(original.data(), original.size());
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/qvr_units_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string first = std::string(dir) + "/units.dat";
    ASSERT_TRUE(SaveUnitsFile(first.c_str()));
    const std::vector<uint8_t> saved = ReadFile(first);
    ASSERT_TRUE(SaveUnitsFile(first.c_str()));
    // The second save also replaces an existing file, and equal bytes show that saving does not
    // change the state it gathers.
    EXPECT_EQ(ReadFile(first), saved);
    UnitsFileContents before;
    ASSERT_TRUE(DecodeUnitsFile(saved.data(), saved.size(), &before));
    Reset();
    ASSERT_EQ(LoadUnitsFile(first.c_str()), UNITS_FILE_LOADED);
    // Gathers from the reloaded game, not from the decoded file, so a field that the loader drops
    // or the saver misses shows up as a difference in the bytes.
    UnitsFileContents after = GatherUnitsFile();
    EXPECT_EQ(EncodeUnitsFile(after), saved);
    ASSERT_EQ(after.blocks.size(), before.blocks.size());
    EXPECT_EQ(before.blocks.size(), 3u);  // slots 0, 1 and 8
    EXPECT_EQ(before.blocks[0].objects.size(), 6u);
    EXPECT_EQ(before.features.size(), 4u);
    std::remove(first.c_str());
    // A file that cannot be created leaves nothing behind and says so.
    const std::string nowhere = std::string(dir) + "/missing/units.dat";
    EXPECT_FALSE(SaveUnitsFile(nowhere.c_str()));
    // Saving goes through a file with .tmp added to the name, so that is the leftover to look for
    // when the folder does not exist.
    EXPECT_FALSE(std::ifstream(nowhere + ".tmp").good());
    rmdir(dir);
}

TEST_F(UnitsFileTest, MissingFileMakesEightPlayersAndNothingElse) {
    EXPECT_EQ(LoadUnitsFile("/tmp/qvr_no_such_dir/units.dat"), UNITS_FILE_MISSING);
    // Eight is again the count without the nature player, while the loop below expects every slot
    // to be filled.
    EXPECT_EQ(g_playerCount, 8u);
    for (int slot = 0; slot < kPlayerSlots; ++slot) EXPECT_NE(g_players[slot], nullptr) << slot;
    EXPECT_EQ(typeid(*g_players[0]), typeid(Player));
    EXPECT_EQ(ObjectsOnMap(), 0u);
}

// Records that do not fit the grid or the tables are skipped, the valid
// ones around them load.
TEST_F(UnitsFileTest, BadRecordsAreSkipped) {
    UnitsFileContents c;
    // In order: a column off the grid, a wall kind past the table, a variant of 9 that is stored
    // as 1, a decor past the table, and one good decor. Only the first, second and fourth are
    // dropped.
    c.features = {{3, 2000, 20, 2}, {100, 10, 10, 0}, {3, 12, 12, 9}, {199, 15, 15, 0}, {140, 16, 16, 0}};
    c.otherPlayers = 1;  // blocks for slots 0, 9 and 5 follow; slot 1 names none
    UnitsFileObject offGrid = Object(AI_UNIT, kWalkerType, 20, 20);
    // 40000 / 32 is column 1250, beyond the grid, so using it as an index would reach outside the
    // map.
    offGrid.x = 40000;
    // After the off-grid unit come a type number past the table, a direction row of 7, a soldier
    // record with a plain unit's type, a projectile, a building, a second building overlapping it
    // and a good unit. Nothing but the first building and the last unit may appear.
    UnitsFileBlock local{0,
                         {offGrid, Object(AI_UNIT, 600, 21, 20), Object(AI_UNIT, kWalkerType, 22, 20, 7),
                          Object(AI_SOLDIER, kWalkerType, 23, 20), Object(AI_PROJECTILE, kRockType, 24, 20),
                          Object(AI_BUILDING, kDepositType, 30, 30), Object(AI_BUILDING, kDepositType, 31, 31),
                          Object(AI_UNIT, kWalkerType, 25, 20)}};
    // Slot 9 lies past the last player and slot 5 has no player, because one other player fills
    // only slot 1. Objects in both blocks have no owner and are dropped.
    UnitsFileBlock stranger{9, {Object(AI_UNIT, kWalkerType, 26, 20)}};
    UnitsFileBlock absent{5, {Object(AI_UNIT, kWalkerType, 27, 20)}};
    c.blocks = {local, stranger, absent};
    const std::vector<uint8_t> bytes = EncodeUnitsFile(c);
    LoadUnitsFromMemory(bytes.data(), bytes.size());
    EXPECT_EQ(map[10][10].feature(), 0u);   // wall kind beyond the table
    EXPECT_EQ(map[12][12].feature(), 3u);   // variant beyond 7: its low three bits
    EXPECT_EQ(map[12][12].variant(), 1u);
    EXPECT_EQ(map[15][15].feature(), 0u);   // decor beyond the table
    EXPECT_EQ(map[16][16].feature(), 140u);
    EXPECT_EQ(ObjectsOnMap(), 2u);  // one building (the overlapping one is skipped) and the last unit
    EXPECT_NE(map[20][25].id_unit_1(), 0u);
    EXPECT_NE(map[30][30].id_unit_1(), 0u);
}

// A wall record keeps the low three bits of its variant byte, as placing
// stores them; the wall stands whatever the byte's high bits are.
TEST_F(UnitsFileTest, WallVariantKeepsItsLowThreeBits) {
    struct Case {
        uint8_t variant, stored;
    };
    // Only variant & 7 is kept: 8 is 1000 in binary and gives 0, 10 is 1010 and gives 2, and 255
    // gives 7.
    for (const Case& c : {Case{0, 0}, Case{7, 7}, Case{8, 0}, Case{10, 2}, Case{255, 7}}) {
        Reset();
        UnitsFileContents contents;
        contents.features = {{3, 10, 20, c.variant}};
        const std::vector<uint8_t> bytes = EncodeUnitsFile(contents);
        LoadUnitsFromMemory(bytes.data(), bytes.size());
        EXPECT_EQ(map[20][10].feature(), 3u) << int{c.variant};
        EXPECT_EQ(map[20][10].variant(), c.stored) << int{c.variant};
        EXPECT_EQ(map[20][11].layer(), LAYER_WALL_TOP) << int{c.variant};
    }
}

TEST_F(UnitsFileTest, TruncatedFilesLoadWhatIsWhole) {
    const std::vector<uint8_t> bytes = EncodeUnitsFile(Everything());
    size_t previous = 0;
    // Tries each length from an empty file to the whole one. Decoding may succeed only at full
    // length, yet loading keeps the whole records found so far, so the number of objects can never
    // fall as the data grows.
    for (size_t size = 0; size <= bytes.size(); ++size) {
        Reset();
        UnitsFileContents decoded;
        EXPECT_EQ(DecodeUnitsFile(bytes.data(), size, &decoded), size == bytes.size()) << size;
        LoadUnitsFromMemory(bytes.data(), size);
        const size_t objects = ObjectsOnMap();
        EXPECT_GE(objects, previous) << size;
        previous = objects;
        // The local player exists even when there are no bytes at all.
        EXPECT_GE(g_playerCount, 1u);
    }
    EXPECT_EQ(previous, 9u);
}

// Where the data ends, or that it goes on, is said in the refusal.
TEST_F(UnitsFileTest, DecodeSaysWhyAFileIsNotWhole) {
    std::vector<uint8_t> bytes = EncodeUnitsFile(Everything());
    // 22 bytes: the wall takes 6 because it carries a variant byte, and the other three features
    // take 5 each. Sizes below are counted from here, and one byte more is still not the whole
    // player count.
    const size_t features = 6 + 3 * 5 + 1;  // a wall, two trees and a gadget, the end byte
    struct Case {
        size_t size;
        const char* reason;
    };
    for (const Case& c : {Case{3, "it ends inside the map features"}, Case{features, "it ends before the player count"},
                          Case{features + 1, "it ends before the player count"},
                          Case{features + 3, "it ends inside a player block"},
                          Case{features + 6, "it ends inside an object record"},
                          Case{bytes.size() - 1, "it ends inside an object record"},
                          Case{bytes.size(), nullptr}}) {
        UnitsFileContents decoded;
        // Starts as a non-null text so that the last case proves a success sets it to null;
        // EXPECT_STREQ treats null as equal only to null.
        const char* reason = "unset";
        EXPECT_EQ(DecodeUnitsFile(bytes.data(), c.size, &decoded, &reason), c.reason == nullptr) << c.size;
        EXPECT_STREQ(reason, c.reason) << c.size;
    }
    // A single extra byte after complete data is enough for a refusal, although no record is
    // damaged.
    bytes.push_back(0);
    UnitsFileContents decoded;
    const char* reason = nullptr;
    EXPECT_FALSE(DecodeUnitsFile(bytes.data(), bytes.size(), &decoded, &reason));
    EXPECT_STREQ(reason, "bytes follow the last player block");
}

// At game start a damaged file is refused with a box naming it, and
// records that fit nothing are counted in the log.
TEST_F(UnitsFileTest, LoadingReportsARefusalAndTheSkippedRecords) {
    char dir[] = "/tmp/qvr_units_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/units.dat";
    UnitsFileContents c;
    c.features = {{3, 2000, 20, 2}, {140, 16, 16, 0}};
    UnitsFileObject offGrid = Object(AI_UNIT, kWalkerType, 20, 20);
    offGrid.x = 40000;
    // Five records in all: two features and three units. The wall in column 2000, the unit off the
    // grid and the unit for slot 5, which has no player, make up the three skipped.
    c.blocks = {{0, {offGrid, Object(AI_UNIT, kWalkerType, 25, 20)}}, {5, {Object(AI_UNIT, kWalkerType, 27, 20)}}};
    ASSERT_TRUE(WriteUnitsFile(path.c_str(), c));
    g_log.Clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadUnitsFile(path.c_str()), UNITS_FILE_LOADED);
    // Skipped records only reach the log. An empty stderr shows that no box came up for a file
    // that is whole.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(LogHas("Units file " + path + ": 3 of 5 records skipped\n"));
    std::vector<uint8_t> bytes = ReadFile(path);
    // Losing the last byte cuts into the final object record, which decides the reason named in
    // the box.
    bytes.pop_back();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    Reset();
    testing::internal::CaptureStderr();
    // Unlike loading from memory, loading by path refuses a cut file outright, and the caller can
    // tell this from a missing one by the result.
    EXPECT_EQ(LoadUnitsFile(path.c_str()), UNITS_FILE_REFUSED);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Qvr: The units file " + path + " is damaged: it ends inside an object record.\n");
    std::remove(path.c_str());
    rmdir(dir);
}

}  // namespace
}  // namespace qvr
