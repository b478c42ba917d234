// A scripted game on the default data set, frame by frame: the view
// scrolled every way, turned and turned back, the units sent about, and
// the fog updated on its 3-second timer. Every frame's back buffer, screen,
// minimap picture and fog levels are folded into one running hash, and the
// hash at each checkpoint must stay what the game drew when these figures
// were taken. A faster frame has to draw the same pictures and leave the
// same fog.
#include <cstdint>
#include <vector>

#include "game_fixture.h"
#include "game/minimap.h"
#include "platform/keys.h"
#include "script/tables.h"
#include "shell/screen.h"
#include "world/map.h"

namespace qvr::test {
namespace {

constexpr int kFrames = 360;     // 10.8 s at 30 ms a frame: three fog updates
constexpr int kCheckpoint = 60;  // frames between the hashes compared

// FNV-1a over 16-bit values.
struct Hash {
    uint64_t h = 14695981039346656037ull;
    void Add(uint32_t v) {
        h ^= v;
        h *= 1099511628211ull;
    }
    void Rows(const uint16_t* bits, int pitchPixels, int width, int height) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) Add(bits[y * pitchPixels + x]);
    }
};

// The push of frame n on the scroll keys: eight frames each way on each
// axis, diagonals too, with still frames between.
void Push(int n) {
    static const int8_t kPushes[][2] = {{1, 0}, {0, 0}, {0, 1}, {-1, 1}, {0, 0}, {-1, 0}, {0, -1}, {1, -1}};
    const int8_t* p = kPushes[(n / 8) % 8];
    g_input.joyX = 1000 * p[0];
    g_input.joyY = 1000 * p[1];
}

// Every unit of the local player sent toward a random point of the view.
void OrderUnits() {
    for (uint32_t id = 1; id < kIdsPerPlayer; ++id) {
        GameObject* unit = g_objects[id];
        if (!unit || unit->typeId >= TYPE_AIRBORNE_FIRST) continue;
        map_destination_x = static_cast<uint16_t>(g_viewX + 32 + Rand() % 736);
        map_destination_y = static_cast<uint16_t>(g_viewY + 32 + Rand() % 384);
        unit->Stop();
        unit->HandleMessage(MSG_MOVE, 0);
    }
}

// The game fixture's clean world, then the real game on the default data.
class ScriptedGame : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        StartDefaultGame();
        ASSERT_EQ(g_game.started, 1) << "exit code " << g_exitCode;
    }
    void TearDown() override {
        g_input.joyX = g_input.joyY = 0;
        ReleaseDefaultGamePictures();
        GameTest::TearDown();
    }
};

TEST_P(ScriptedGame, EveryFrameDrawsWhatItDrewBefore) {
    // The running hash after frames 60, 120, ... 360, per pixel format.
    const uint64_t kWant[2][kFrames / kCheckpoint] = {
        {0xb3c3f4abe2d35fa2, 0xd74b65ada2d2e512, 0x9d2a4e34bd084f85, 0x4b23db4526f8a5f2, 0x66c210f0437ade2d,
         0xe15966031870836e},
        {0x48b7f5a5aac5b462, 0x3acd738c620aa892, 0xa23b7800ac1b7a45, 0xa1f4c9ff86d10652, 0xd26ce68aa2a0f5cd,
         0x7a97ee0463f86c6e},
    };
    Hash hash;
    std::vector<uint64_t> got;
    for (int n = 0; n < kFrames; ++n) {
        if (n % 100 == 0) OrderUnits();
        Push(n);
        // Space, once, turns the view at frame 130 and back at 250.
        g_input.keys[DIK_SPACE] = n == 130 || n == 250 ? 0x80 : 0;
        g_now += 30;
        g_game.Frame();
        hash.Rows(g_backBufferBits, g_backBufferPitchPixels, kScreenWidth, kScreenHeight);
        hash.Rows(g_primaryBits, g_primaryPitch / 2, kScreenWidth, kScreenHeight);
        if (g_miniMap) hash.Rows(g_miniMap->miniBits, g_miniMap->miniPitchPixels, g_miniMap->width, g_miniMap->height);
        for (int r = 0; r < g_mapHeight; ++r)
            for (int c = 0; c < g_mapWidth; ++c) hash.Add(map[r][c].fog());
        hash.Add(g_viewX);
        hash.Add(g_viewY);
        if ((n + 1) % kCheckpoint == 0) got.push_back(hash.h);
    }
    const uint64_t* want = kWant[GetParam() ? 1 : 0];
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], want[i]) << "after frame " << (i + 1) * kCheckpoint << std::hex << ": 0x" << got[i];
}

INSTANTIATE_TEST_SUITE_P(Formats, ScriptedGame, testing::Values(false, true), FormatName);

}  // namespace
}  // namespace qvr::test
