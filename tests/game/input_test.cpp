/*
 * Drives the headless game one input step at a time by calling HandleInput directly, then checks
 * the globals, files and sound calls that follow. Key states, the cursor and the pending event
 * slot stay as set between steps, so a key counts as held until a test releases it, and a release
 * is noticed only by a later step. The simulation never has to tick here. Tests that install a
 * local sound system clear the global pointer before they end.
 */
#include "game_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "game/game_sound.h"
#include "script/tables.h"
#include "support/sound_calls.h"
#include "world/fog.h"
#include "world/units_file.h"

namespace qvr::test {

using Input_ = GameTest;

// The velocity grows by 8 a step while the cursor is at an edge and falls once it leaves.
TEST_P(Input_, EdgeScrollingSpeedsUpDecaysAndStaysInThePlayArea) {
    g_viewX = 320;
    g_input.mouseDX = g_input.mouseDY = 0;
    g_cursorX = 3;
    g_game.HandleInput();
    EXPECT_EQ(g_game.scrollVelocityX, -8);
    EXPECT_EQ(g_game.scrollDirection, 3u);
    g_game.HandleInput();
    EXPECT_EQ(g_game.scrollVelocityX, -16);
    // From -16, thirty steps of -8 reach -256; the other thirty show that the speed is capped
    // there, even with the view stopped at 0.
    for (int i = 0; i < 60; ++i) g_game.HandleInput();
    EXPECT_EQ(g_game.scrollVelocityX, -256);
    EXPECT_EQ(g_viewX, 0);  // never left of the play area
    g_cursorX = 400;
    g_game.HandleInput();
    EXPECT_EQ(g_game.scrollVelocityX, -224);
    // The right bound keeps the whole view inside: (99 * 32 / 32 - 25) * 32.
    g_game.scrollVelocityX = 0;
    // 5000 lies beyond the bound of 74 * 32 = 2368, so the position is clamped rather than
    // refused.
    g_game.SetViewPosition(5000, 0);
    EXPECT_EQ(g_viewX, (99 - 25) * 32);
    EXPECT_EQ(g_game.view.fullRedraw, 1);
    // The up push wins over the lower edge.
    g_cursorY = 599;
    Key(DIK_UP, true);
    g_game.HandleInput();
    // The view already stands at the top, so only the velocity can show which push won.
    EXPECT_EQ(g_game.scrollVelocityY, -8);
}

TEST_P(Input_, EscOpensTheMenuBackClosesItExitAsks) {
    Key(DIK_ESCAPE, true);
    g_game.HandleInput();
    EXPECT_EQ(g_game.menuOpen, 1);
    // Held Escape keeps it open and takes no keys.
    const uint32_t interval = g_tickInterval;
    // With the menu closed this key would shorten the tick interval, so an unchanged interval
    // shows that the open menu stops key handling.
    Key(DIK_ADD, true);
    g_game.HandleInput();
    EXPECT_EQ(g_game.menuOpen, 1);
    EXPECT_EQ(g_tickInterval, interval);
    Key(DIK_ADD, false);
    Key(DIK_ESCAPE, false);
    for (uint16_t command : {COMMAND_MENU_BACK, COMMAND_EXIT}) {
        // The menu is opened again in each pass because the command before has closed it.
        g_game.menuOpen = 1;
        *g_pendingEvent = UiEvent{};
        g_pendingEvent->kind = EVENT_COMMAND;
        g_pendingEvent->command = command;
        g_game.HandleInput();
        EXPECT_EQ(g_game.menuOpen, 0) << command;
    }
    // The queue is drained to its end and the flag is or-ed, so other window messages around
    // WM_CLOSE do not disturb the check.
    MSG msg;
    bool closing = false;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) closing |= msg.message == WM_CLOSE;
    EXPECT_TRUE(closing);
}

// The menu's Save (its button is disabled, so the command comes through
// the pending slot) writes the units file, never through a link planted at
// a name beside it, and closes the menu.
TEST_P(Input_, SaveWritesTheUnitsFileAndClosesTheMenu) {
    const std::string folder = data.path() + "/maps/map1", file = folder + "/units.dat";
    std::filesystem::create_directories(folder);
    const std::string victim = data.path() + "/victim";
    // The link dangles: writing through it would create the victim file, so that file's absence
    // later proves the link was not followed.
    ASSERT_EQ(symlink(victim.c_str(), (file + ".tmp").c_str()), 0);
    Spawn(Local(), 200, 200);
    g_game.menuOpen = 1;
    *g_pendingEvent = UiEvent{};
    g_pendingEvent->kind = EVENT_COMMAND;
    g_pendingEvent->command = COMMAND_SAVE;
    g_game.HandleInput();
    EXPECT_EQ(g_game.menuOpen, 0);
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    UnitsFileContents saved;
    ASSERT_TRUE(DecodeUnitsFile(bytes.data(), bytes.size(), &saved));
    ASSERT_EQ(saved.blocks.size(), 3u);  // slots 0, 1 and 8
    ASSERT_EQ(saved.blocks[0].objects.size(), 1u);
    // Spawn splits 200 into cell 6 and offset 8; the file holds the joined map pixel, 6 * 32 + 8.
    EXPECT_EQ(saved.blocks[0].objects[0].x, 200u);
    EXPECT_FALSE(std::filesystem::exists(victim));
    EXPECT_TRUE(std::filesystem::is_symlink(file + ".tmp"));
}

// Unlike the music keys, these act in every step while held: three steps of Page Up give volume 3.
TEST_P(Input_, HeldKeysVolumesAndTheSimulationSpeed) {
    SoundSystem sound(nullptr);
    g_soundSystem = &sound;
    sound.SetMusicVolume(0);
    Key(DIK_NEXT, true);
    g_game.HandleInput();
    EXPECT_EQ(sound.GetMusicVolume(), 0);  // never below 0
    Key(DIK_NEXT, false);
    Key(DIK_PRIOR, true);
    for (int i = 0; i < 3; ++i) g_game.HandleInput();
    EXPECT_EQ(sound.GetMusicVolume(), 3);
    Key(DIK_PRIOR, false);
    sound.SetEffectsVolume(0);
    Key(DIK_END, true);
    g_game.HandleInput();
    EXPECT_EQ(sound.GetEffectsVolume(), 0);
    Key(DIK_END, false);
    Key(DIK_ADD, true);
    // The fixture starts the interval at 25. Forty steps run into the floor of 0, where an
    // unsigned value would otherwise wrap, and the 150 below run into the ceiling of 100.
    for (int i = 0; i < 40; ++i) g_game.HandleInput();
    EXPECT_EQ(g_tickInterval, 0u);
    Key(DIK_ADD, false);
    Key(DIK_SUBTRACT, true);
    for (int i = 0; i < 150; ++i) g_game.HandleInput();
    EXPECT_EQ(g_tickInterval, 100u);
    // The sound system is a local, so the global must not outlive it.
    g_soundSystem = nullptr;
}

namespace {

// What the music keys ask of the sound system, in order.
class MusicKeysProbe : public SoundSystem {
public:
    MusicKeysProbe() : SoundSystem(nullptr) {}
    void SetMusicMode(uint8_t mode) override { asked.push_back("mode " + std::to_string(mode)); }
    HRESULT ResumeMusic() override {
        asked.push_back("resume");
        return 0;
    }
    HRESULT PauseMusic() override {
        asked.push_back("pause");
        return 0;
    }
    HRESULT PlaySoundAt(Sound* sound, int32_t x, int32_t y, int32_t) override {
        asked.push_back(SoundCall{sound, x, y, 0}.Name() + " at " + std::to_string(x) + "," + std::to_string(y));
        return 0;
    }
    std::vector<std::string> asked;
};

}  // namespace

// Insert asks for the battle music and Delete for the ambient music once
// per press, and set the battle flag the voices and the ambient sounds
// read; Backspace clicks, then resumes or pauses the music by turns. An
// Insert whose release was covered by a volume key is not a new press.
TEST_P(Input_, TheMusicKeysActOncePerPress) {
    MusicKeysProbe sound;
    g_soundSystem = &sound;
    g_soundEnabled = 1;
    auto* click = static_cast<SoundVariants*>(std::calloc(1, sizeof(SoundVariants)));
    g_sounds[g_soundCount] = new SilentSound("click.wav", 1, 0, 14, 40);
    // The set stores the sound's index in g_sounds, not a pointer, so the count may go up only
    // after the sound is in its place. The zeroed set makes this its first entry.
    click->sounds[click->count++] = g_soundCount++;
    g_soundSets[SOUND_SET_CLICK].slots[SOUND_SELECTION] = click;
    ConnectSoundHooks();
    g_insertLatch = g_deleteLatch = g_backLatch = 0;
    // With the toggle at 1 the first Backspace resumes and the second pauses.
    g_musicToggle = 1;
    g_battleMode = 0;
    // Keys go up after the last step without a further one, so an empty hold of one step must
    // follow for the latches to see the release.
    const auto hold = [](std::initializer_list<uint8_t> keys, int frames) {
        for (uint8_t key : keys) Key(key, true);
        for (int i = 0; i < frames; ++i) g_game.HandleInput();
        for (uint8_t key : keys) Key(key, false);
    };
    hold({DIK_INSERT}, 3);
    EXPECT_EQ(g_battleMode, 1);
    hold({}, 1);
    hold({DIK_DELETE}, 3);
    EXPECT_EQ(g_battleMode, 0);
    hold({}, 1);
    hold({DIK_BACK}, 2);
    hold({}, 1);
    hold({DIK_BACK}, 1);
    hold({}, 1);
    EXPECT_EQ(sound.asked, (std::vector<std::string>{"mode 1", "mode 0", "click.wav at 0,0", "resume",
                                                     "click.wav at 0,0", "pause"}));
    sound.asked.clear();
    // No empty step stands between these holds: the only step with Insert up has Page Up down, so
    // the latch stays set and the second Insert asks for nothing.
    hold({DIK_INSERT}, 1);
    hold({DIK_PRIOR}, 1);
    hold({DIK_INSERT}, 1);
    EXPECT_EQ(sound.asked, (std::vector<std::string>{"mode 1"}));
    g_soundEnabled = 0;
    g_soundSystem = nullptr;
    g_battleMode = 0;
    g_insertLatch = g_deleteLatch = g_backLatch = 0;
    g_musicToggle = 1;
}

// D reveals and H hides a rounded patch around the cursor's cell; at a map corner part of that
// patch falls outside the grid and must be skipped.
TEST_P(Input_, FogPaintingStaysOnTheGrid) {
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) map[r][c].setFog(FOG_UNEXPLORED);
    g_cursorX = g_cursorY = 0;
    Key(DIK_D, true);
    g_game.HandleInput();
    EXPECT_EQ(map[0][0].fog(), FOG_VISIBLE);
    EXPECT_EQ(map[3][2].fog(), FOG_VISIBLE);
    EXPECT_EQ(map[3][3].fog(), FOG_UNEXPLORED);  // a corner of the square
    EXPECT_EQ(map[4][0].fog(), FOG_UNEXPLORED);
    // The bottom-right corner of the grid.
    g_viewX = (kMapColumns - 25) * 32;
    g_viewY = (kMapRows - 14) * 32;
    // Pixel 799 is view column 24 and pixel 447 is view row 13, which with this view position
    // gives the last column and row.
    g_cursorX = 799;
    g_cursorY = 447;
    Key(DIK_D, false);
    Key(DIK_H, true);
    g_game.HandleInput();
    EXPECT_EQ(map[kMapRows - 1][kMapColumns - 1].fog(), FOG_UNEXPLORED);
}

// The turn reverses the tile pictures too: the first pixel moves to the last place, and a second
// turn brings it back. Two steps with Space held must turn only once, or the view would already be
// back.
TEST_P(Input_, SpaceTurnsTheViewOncePerPress) {
    const uint16_t before = g_game.tiles[0][0];
    g_game.tiles[0][0] = 0x1234;
    Key(DIK_SPACE, true);
    g_game.HandleInput();
    g_game.HandleInput();
    EXPECT_EQ(g_rotatedView, 1);
    EXPECT_EQ(g_game.tiles[0][kTilePixels - 1], 0x1234);
    Key(DIK_SPACE, false);
    // This step sees Space up; without it the next press would count as the same one.
    g_game.HandleInput();
    Key(DIK_SPACE, true);
    g_game.HandleInput();
    EXPECT_EQ(g_rotatedView, 0);
    EXPECT_EQ(g_game.tiles[0][0], 0x1234);
    // The tiles belong to the global game, so the marked pixel is put back for later tests.
    g_game.tiles[0][0] = before;
}

// One pixel format is enough, since these tests check no drawn colours.
INSTANTIATE_TEST_SUITE_P(Formats, Input_, testing::Values(false), FormatName);

}  // namespace qvr::test
