#include "game_fixture.h"

#include <filesystem>
#include <fstream>

#include "shell/globals.h"
#include "support/front_end_data.h"
#include "support/map_image.h"
#include "support/sound_calls.h"
#include "world/fog.h"
#include "world/objects/animal.h"

namespace qvr::test {

using Start_ = GameTest;

namespace {

void DrainMessages() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// Tile (column, row) of the tile set shows the colour of its number.
uint32_t TilesetPixel(int x, int y) { return uint32_t((y / 32) * 2 + (x / 32) + 1) << 3; }

// A small whole map file: 100 x 80 cells, one play area over them.
void WriteMap(const std::string& path) {
    MapImage image(168, 134);
    image.SetAreas({{27, 13, 126, 92}});
    const std::vector<uint8_t> bytes = image.Compressed();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST_P(Start_, ASmallTilesetFillsOnlyItsTilesAndNoScriptEndsTheProgram) {
    WriteBmp(data.path() + "/data/graphics/cursor2.bmp", 32, 352, [](int, int) { return 0xFFFFFFu; });
    WriteBmp(data.path() + "/data/graphics/tileset/tileset.bmp", 64, 96, TilesetPixel);
    WriteBmp(data.path() + "/data/interface/toolbar/toolbar.bmp", 800, 684, [](int, int) { return 0x808080u; });
    WriteMap(data.path() + "/maps/map1/demo1.ktw");
    g_game.started = 0;
    g_game.tiles[2][0] = 0x7777;
    g_game.ResetForStart();
    g_game.StartGame();
    // Tiles 0, 1, 32, 33, 64 and 65 come from the bitmap; the rest are black.
    EXPECT_NE(g_game.tiles[0][0], 0);
    EXPECT_NE(g_game.tiles[33][31 * 32 + 31], 0);
    EXPECT_NE(g_game.tiles[0][0], g_game.tiles[65][0]);
    EXPECT_EQ(g_game.tiles[2][0], 0);
    EXPECT_EQ(g_game.tiles[3455][0], 0);
    // Without "data/script/main.def" the game does not start.
    EXPECT_EQ(g_exitCode, kExitScriptFailed);
    EXPECT_EQ(g_game.started, 0);
    EXPECT_EQ(g_cursorX, 400);
    EXPECT_EQ(g_cursorY, 220);
    g_game.Frame();  // nothing runs
    DrainMessages();
    if (g_cursorSurface) g_cursorSurface->Release();
    g_cursorSurface = nullptr;
}

TEST_P(Start_, AMissingCursorIsFatal) {
    g_game.started = 0;
    g_game.StartGame();
    EXPECT_EQ(g_exitCode, EXIT_CODE_MISSING_BITMAP);
    EXPECT_EQ(g_game.started, 0);
    DrainMessages();
}

TEST_P(Start_, PlayAreaCentresTheViewOnceAndBoundsTheScrolling) {
    g_playAreas[1] = PlayArea{40, 50, 70, 70};
    g_playAreaCount = 2;
    g_game.SetPlayArea(1);
    EXPECT_EQ(g_viewX >> 5, 43);
    EXPECT_EQ(g_viewY >> 5, 53);
    EXPECT_EQ(g_playMinX, 40 * 32);
    EXPECT_EQ(g_playMaxY, 70 * 32);
    g_viewX = 0;
    g_game.SetPlayArea(1);  // the same area changes nothing
    EXPECT_EQ(g_viewX, 0);
}

TEST_P(Start_, AnimalsStandOnGroundWellInsideTheirAreas) {
    ObjectType& deer = g_objectTypes[TYPE_START_ANIMAL];
    deer.ai_type = AI_ANIMAL;
    deer.directions = 5;
    deer.armor = 10;
    deer.sounds = kNoIndex;
    for (int a = 0; a < 4; ++a) g_playAreas[a] = PlayArea{0, 0, 99, 79};
    for (int c = 0; c < 100; ++c) map[30][c].setLayer(LAYER_BLOCKED);
    g_game.PlaceStartAnimals();
    int animals = 0;
    for (uint32_t id = 8 * 900; id < 8 * 900 + 899; ++id) {
        if (!g_objectPos[id].onMap()) continue;
        ++animals;
        const uint32_t col = g_objectPos[id].cellX(), row = g_objectPos[id].cellY();
        EXPECT_EQ(map[row][col].layer(), LAYER_GROUND);
        EXPECT_GE(col, 10u);
        EXPECT_LT(col, 89u);
        EXPECT_GE(row, 10u);
        EXPECT_LT(row, 69u);
    }
    EXPECT_EQ(animals, kAnimalsAtStart);
}

TEST_P(Start_, AnimalPlacementPassesOverUnusableAreas) {
    ObjectType& deer = g_objectTypes[TYPE_START_ANIMAL];
    deer.ai_type = AI_ANIMAL;
    deer.directions = 5;
    deer.sounds = kNoIndex;
    g_playAreas[0] = PlayArea{0, 0, 99, 79};
    for (int r = 0; r < 80; ++r)
        for (int c = 0; c < 100; ++c) map[r][c].setLayer(LAYER_BLOCKED);  // no ground at all
    g_playAreas[1] = PlayArea{0, 0, 15, 15};                              // too small
    g_playAreas[2] = PlayArea{10, 10, 10, 10};
    g_playAreas[3] = PlayArea{0, 0, 0, 0};
    g_game.PlaceStartAnimals();  // ends, placing nothing
    for (uint32_t id = 8 * 900; id < 8 * 900 + 899; ++id) EXPECT_FALSE(g_objectPos[id].onMap());
}

INSTANTIATE_TEST_SUITE_P(Formats, Start_, testing::Values(false), FormatName);

}  // namespace qvr::test

namespace qvr::test {

// The whole start on the default data set, in its order's visible results.
TEST_P(Start_, TheDefaultGameStarts) {
    StartDefaultGame();
    ASSERT_EQ(g_game.started, 1) << "exit code " << g_exitCode;
    EXPECT_EQ(g_exitCode, EXIT_CODE_OK);
    // The view centred on play area 0.
    const PlayArea& a = g_playAreas[0];
    EXPECT_EQ(g_viewX >> 5, ((a.x2 - a.x1) - 24) / 2 + a.x1);
    EXPECT_EQ(g_viewY >> 5, ((a.y2 - a.y1) - 14) / 2 + a.y1);
    // Fog: unexplored far from the player's units.
    EXPECT_EQ(map[g_mapHeight - 2][1].fog(), FOG_UNEXPLORED);
    // The local player, the nature player, and at least the thirty animals
    // placed at the start on ground cells.
    ASSERT_NE(g_players[0], nullptr);
    ASSERT_NE(g_players[kNaturePlayerSlot], nullptr);
    int animals = 0;
    for (uint32_t id = 8 * 900; id < 8 * 900 + 899; ++id) {
        if (!g_objectPos[id].onMap()) continue;
        ++animals;
        EXPECT_EQ(map[g_objectPos[id].cellY()][g_objectPos[id].cellX()].layer(), LAYER_GROUND);
    }
    EXPECT_GE(animals, kAnimalsAtStart);
    // A frame runs on it.
    g_now += 100;
    g_game.Frame();
    if (g_cursorSurface) g_cursorSurface->Release();
    g_cursorSurface = nullptr;
    ReleaseTypeSurfaces();
    ReleaseScriptPictures();
}

// The game's start connects the world to the selection: an object that dies
// leaves the shown selection, the last one taking its place.
TEST_P(Start_, ADyingObjectLeavesTheShownSelection) {
    StartDefaultGame();
    ASSERT_EQ(g_game.started, 1) << "exit code " << g_exitCode;
    std::vector<uint16_t> own;
    for (uint32_t id = Local().firstId; id < Local().endId && own.size() < 3; ++id) {
        if (g_objectPos[id].onMap() && !g_objectFlags[id].effect() && g_objects[id]) own.push_back(id);
    }
    ASSERT_EQ(own.size(), 3u) << "the units file gives the player fewer than three objects";
    for (uint16_t id : own) ASSERT_TRUE(AddToSelection(ShownSelection(), id));
    g_objects[own[0]]->HandleMessage(MSG_DIE, 0);
    const Selection& shown = ShownSelection();
    EXPECT_EQ(std::vector<uint16_t>(shown.list, shown.list + shown.count), (std::vector<uint16_t>{own[2], own[1]}));
    EXPECT_FALSE(g_objectFlags[own[0]].selected());
    EXPECT_TRUE(g_objectFlags[own[1]].selected());
    if (g_cursorSurface) g_cursorSurface->Release();
    g_cursorSurface = nullptr;
    ReleaseTypeSurfaces();
    ReleaseScriptPictures();
}

// The game's start tells the sound layer where the view is, whether it is
// turned, how large the map is and what the script's sound sets hold, and
// an object's sound reaches the sound system's PlaySoundAt at its cell.
TEST_P(Start_, TheGameStartConnectsTheSoundSystem) {
    auto* recorder = new SoundCallRecorder();
    g_soundSystem = recorder;
    StartDefaultGame();
    ASSERT_EQ(g_game.started, 1) << "exit code " << g_exitCode;
    ASSERT_TRUE(g_soundHost.viewPosition && g_soundHost.viewTurned && g_soundHost.mapSize &&
                g_soundHost.slotSoundCount && g_soundHost.slotSound && g_worldHost.playSoundAt);
    int32_t x = -1, y = -1;
    g_soundHost.viewPosition(&x, &y);
    EXPECT_EQ(x, g_viewX);
    EXPECT_EQ(y, g_viewY);
    EXPECT_NE(x, 0);
    g_rotatedView = 1;
    EXPECT_TRUE(g_soundHost.viewTurned());
    g_rotatedView = 0;
    EXPECT_FALSE(g_soundHost.viewTurned());
    g_soundHost.mapSize(&x, &y);
    EXPECT_EQ(x, g_mapWidth);
    EXPECT_EQ(y, g_mapHeight);
    // The ambient set: two birds in `selection`, nothing in `re-selection`;
    // sets, slots and entries outside the tables hold nothing.
    EXPECT_EQ(g_soundHost.slotSoundCount(SOUND_SET_AMBIENT, SOUND_SELECTION), 2);
    ASSERT_NE(g_soundHost.slotSound(SOUND_SET_AMBIENT, SOUND_SELECTION, 1), nullptr);
    EXPECT_EQ(g_soundHost.slotSound(SOUND_SET_AMBIENT, SOUND_SELECTION, 1)->fileName, "data/sounds/ambient/birds2.wav");
    EXPECT_EQ(g_soundHost.slotSoundCount(SOUND_SET_AMBIENT, SOUND_RESELECTION), 0);
    EXPECT_EQ(g_soundHost.slotSoundCount(SOUND_SET_CLICK, SOUND_SELECTION), 1);
    EXPECT_EQ(g_soundHost.slotSoundCount(kSoundSetCount, SOUND_SELECTION), 0);
    EXPECT_EQ(g_soundHost.slotSoundCount(SOUND_SET_AMBIENT, kSoundSlots), 0);
    EXPECT_EQ(g_soundHost.slotSoundCount(SOUND_SET_AMBIENT, -1), 0);
    EXPECT_EQ(g_soundHost.slotSound(SOUND_SET_AMBIENT, SOUND_SELECTION, 2), nullptr);
    EXPECT_EQ(g_soundHost.slotSound(SOUND_SET_AMBIENT, SOUND_SELECTION, -1), nullptr);
    EXPECT_EQ(g_soundHost.slotSound(SOUND_SET_AMBIENT, SOUND_RESELECTION, 0), nullptr);
    // A unit of the player dies: its type's `die` sound at its cell.
    uint16_t unit = 0;
    for (uint32_t id = Local().firstId; id < Local().endId && !unit; ++id) {
        const uint32_t kind = g_objects[id] ? g_objects[id]->Type().ai_type : 0;
        if (g_objectPos[id].onMap() && (kind == AI_SOLDIER || kind == AI_WORKER) &&
            g_soundSets[g_objects[id]->Type().sounds % kSoundSetCount].slots[SOUND_DIE])
            unit = static_cast<uint16_t>(id);
    }
    ASSERT_NE(unit, 0) << "the units file gives the player no unit with a death sound";
    recorder->calls.clear();
    g_objects[unit]->HandleMessage(MSG_DIE, 0);
    ASSERT_EQ(recorder->calls.size(), 1u);
    const SoundCall& call = recorder->calls[0];
    EXPECT_EQ(call.Name().rfind("data/sounds/effects/die", 0), 0u) << call.Name();
    EXPECT_EQ(call.x, int32_t(g_objectPos[unit].cellX()));
    EXPECT_EQ(call.y, int32_t(g_objectPos[unit].cellY()));
    EXPECT_EQ(call.z, 0);
    // Without a sound system the world's sound plays nowhere, harmlessly.
    g_soundSystem = nullptr;
    delete recorder;
    EXPECT_EQ(g_worldHost.playSoundAt(g_sounds[0], 1, 1, 0), 0);
    if (g_cursorSurface) g_cursorSurface->Release();
    g_cursorSurface = nullptr;
    ReleaseTypeSurfaces();
    ReleaseScriptPictures();
}

}  // namespace qvr::test
