#include "game_fixture.h"

#include "shell/dirty.h"
#include "shell/font.h"
#include "world/fog.h"

namespace qvr::test {

using Frame_ = GameTest;

TEST_P(Frame_, AtMostOneTickPerFrameStrictlyAfterTheInterval) {
    Probe* unit = Spawn(Local(), 200, 200);
    const uint32_t t0 = g_now;
    g_now = t0 + 25;
    g_game.Frame();
    EXPECT_EQ(unit->updates, 0);
    g_now = t0 + 26;
    g_game.Frame();
    EXPECT_EQ(unit->updates, 1);
    g_now += 10000;  // a long pause: still one tick
    g_game.Frame();
    EXPECT_EQ(unit->updates, 2);
    // Interval 0 ticks in every frame with a new tick count.
    g_tickInterval = 0;
    g_game.Frame();
    EXPECT_EQ(unit->updates, 2);
    ++g_now;
    g_game.Frame();
    EXPECT_EQ(unit->updates, 3);
}

TEST_P(Frame_, PHoldsTheSimulationAndTheTimers) {
    Probe* unit = Spawn(Local(), 200, 200);
    Key(DIK_P, true);
    g_now += 5000;
    g_game.Frame();
    EXPECT_EQ(unit->updates, 0);
    EXPECT_EQ(g_miniMap->redrawCount, 0u);
    Key(DIK_P, false);
    g_game.Frame();
    EXPECT_EQ(unit->updates, 1);
    EXPECT_EQ(g_miniMap->redrawCount, 1u);  // fog after 3000 ms
    EXPECT_EQ(g_miniMap->panelBlitCount, 1u);
}

TEST_P(Frame_, FogEvery3000AndMinimapEvery1000Ms) {
    g_game.lastFogTime = g_lastMiniMapTime = g_now;
    uint32_t reblits = 0;
    for (int i = 0; i < 35; ++i) {
        g_now += 100;
        g_game.Frame();
    }
    reblits = g_miniMap->reblitCount;
    EXPECT_EQ(g_miniMap->redrawCount, 1u);  // at 3100 ms
    EXPECT_EQ(reblits, 2u);                 // at 1100 and 2200; 3100 was the fog's
}

TEST_P(Frame_, VHoldsThePresentAndTheDirtyTilesAccumulate) {
    Key(DIK_V, true);
    g_game.Frame();
    int flagged = 0;
    for (auto& row : g_dirtyTiles)
        for (uint8_t flag : row) flagged += flag != 0;
    EXPECT_GT(flagged, 0);
    Key(DIK_V, false);
    g_game.Frame();
    // After a present only the boxes marked for the next one are left.
    EXPECT_EQ(g_dirtyTiles[0][0], 0);
}

// The frame-rate and population texts reach the screen whole however wide
// their numbers are, and their boxes are refreshed after Tab is let go.
TEST_P(Frame_, TheTabReadoutsFitTheirBoxes) {
    const uint32_t slot = g_font.selected;
    const uint32_t oldHeight = g_font.cellHeight[slot];
    uint16_t oldWidths[BitmapFont::kGlyphs];
    for (int g = 0; g < BitmapFont::kGlyphs; ++g) {
        oldWidths[g] = g_font.glyphWidths[g][slot];
        g_font.glyphWidths[g][slot] = 20;
    }
    g_font.cellHeight[slot] = 16;
    const uint16_t population = g_objectCount;
    g_framesPerSecond = 12345;
    g_objectCount = 12345;
    Key(DIK_V, true);  // no present: the frame's dirty tiles stay to be seen
    for (bool tab : {true, false}) {
        Key(DIK_TAB, tab);
        ClearDirtyTiles();
        g_game.Frame();
        // "F.P.S : 12345" from x 5 and "population : 12345" from x 200, 20
        // pixels a glyph: their last glyphs end at x 264 and x 559.
        EXPECT_TRUE(g_dirtyTiles[410 / 16][264 / 16]) << "tab " << tab;
        EXPECT_TRUE(g_dirtyTiles[425 / 16][264 / 16]) << "tab " << tab;
        EXPECT_TRUE(g_dirtyTiles[574 / 16][559 / 16]) << "tab " << tab;
    }
    Key(DIK_V, false);
    Key(DIK_TAB, false);
    g_objectCount = population;
    for (int g = 0; g < BitmapFont::kGlyphs; ++g) g_font.glyphWidths[g][slot] = oldWidths[g];
    g_font.cellHeight[slot] = oldHeight;
}

TEST_P(Frame_, EmptyPlayerSlotsArePassedOver) {
    delete g_players[1];
    g_players[1] = nullptr;
    g_now += 100;
    g_game.Frame();
    g_game.currentPlayer = 1;
    Key(DIK_NUMPAD1, true);
    g_game.HandleInput();
    g_now += 4000;
    g_game.Frame();
    SUCCEED();
}

TEST_P(Frame_, ShutdownForgetsTheMinimapAndTheMenuWindow) {
    EXPECT_EXIT(
        {
            g_game.Shutdown();
            std::exit(g_miniMap == nullptr && g_game.menuWindow == nullptr && !g_game.started ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Formats, Frame_, testing::Values(false, true), FormatName);

}  // namespace qvr::test
