// The ambient sounds' three timed channels, the tiles they play at, and the
// interface click, on a stepped clock with a sound system that notes what
// it is asked to play.
#include "sound/ambient_sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/settings.h"
#include "shell/random.h"
#include "sound/sound_host.h"
#include "support/sound_calls.h"
#include "support/stepped_clock.h"

namespace qvr::test {
namespace {

constexpr uint32_t kStart = kTickOffset;
constexpr int32_t kMapWidth = 100, kMapHeight = 80;

// A generator state whose next Tick draws the jitter `jitter`: the second
// of two draws gives its size (mod 10,000) and its parity its sign.
uint32_t StateForJitter(int32_t jitter) {
    for (uint32_t state = 1; state < (1u << 24); ++state) {
        uint32_t s = state;
        NextRandom(s);
        const int v = NextRandom(s);
        if (((v & 1) ? v % 10000 : -(v % 10000)) == jitter) return state;
    }
    ADD_FAILURE() << "no state draws the jitter " << jitter;
    return 0;
}

// When each channel sounded, in ms since the first Tick.
struct Timeline {
    std::vector<uint32_t> a, b, c;
    std::vector<std::string> aSounds;
};

// Successive differences, the first from the first Tick.
std::vector<uint32_t> Waits(const std::vector<uint32_t>& times) {
    std::vector<uint32_t> waits;
    uint32_t last = 0;
    for (uint32_t t : times) {
        waits.push_back(t - last);
        last = t;
    }
    return waits;
}

class Ambient : public testing::Test {
protected:
    void SetUp() override {
        recorder = new SoundCallRecorder();
        g_soundSystem = recorder;
        slots = &slotTable;
        g_soundHost.mapSize = [](int32_t* w, int32_t* h) {
            *w = kMapWidth;
            *h = kMapHeight;
        };
        g_soundHost.slotSoundCount = [](int32_t set, int32_t slot) {
            auto it = slots->find({set, slot});
            return it == slots->end() ? 0 : static_cast<int32_t>(it->second.size());
        };
        g_soundHost.slotSound = [](int32_t set, int32_t slot, int32_t i) -> Sound* {
            auto it = slots->find({set, slot});
            if (it == slots->end() || i < 0 || i >= static_cast<int32_t>(it->second.size())) return nullptr;
            return it->second[size_t(i)].get();
        };
        // Set 3: channel A's peace (slot 0) and battle (6) sounds, B's (3)
        // and C's (9); set 4 slot 0: the click.
        Fill(3, 0, "peace", 2);
        Fill(3, 6, "battle", 2);
        Fill(3, 3, "wind", 2);
        Fill(3, 9, "work", 2);
        Fill(4, 0, "click", 3);
        g_listenerTileX = 50;
        g_listenerTileY = 40;
        g_battleMode = 0;
    }
    void TearDown() override {
        g_soundEnabled = 0;
        g_soundSystem = nullptr;
        delete recorder;
        g_soundHost = SoundHost{};
        g_battleMode = 0;
        g_listenerTileX = g_listenerTileY = 0;
        slots = nullptr;
    }

    void Fill(int32_t set, int32_t slot, const std::string& name, int n) {
        auto& sounds = slotTable[{set, slot}];
        sounds.clear();
        for (int i = 0; i < n; ++i) {
            sounds.push_back(std::make_unique<SilentSound>((name + "/" + std::to_string(i)).c_str(), 1, 0, 14, 40));
        }
    }
    void At(uint32_t ms) { SetSteppedTick(kStart + ms); }

    // Ticks `ambient` once per ms from the first Tick at 0 to `untilMs`,
    // every Tick drawing the jitter `jitter`; `after` runs after each Tick
    // with the timeline so far.
    template <class After>
    Timeline Run(AmbientSounds& ambient, uint32_t untilMs, int32_t jitter, After after) {
        const uint32_t state = StateForJitter(jitter);
        Timeline line;
        for (uint32_t ms = 0; ms <= untilMs; ++ms) {
            At(ms);
            g_soundRandSeed = state;
            recorder->calls.clear();
            EXPECT_EQ(ambient.Tick(), 0);
            for (const SoundCall& call : recorder->calls) {
                const std::string name = call.Name();
                const std::string kind = name.substr(0, name.find('/'));
                if (kind == "peace" || kind == "battle") {
                    line.a.push_back(ms);
                    line.aSounds.push_back(kind);
                } else if (kind == "wind") {
                    line.b.push_back(ms);
                } else if (kind == "work") {
                    line.c.push_back(ms);
                } else {
                    ADD_FAILURE() << "unexpected sound " << name;
                }
            }
            after(line);
        }
        return line;
    }
    Timeline Run(AmbientSounds& ambient, uint32_t untilMs, int32_t jitter) {
        return Run(ambient, untilMs, jitter, [](const Timeline&) {});
    }

    static inline std::map<std::pair<int32_t, int32_t>, std::vector<std::unique_ptr<Sound>>>* slots = nullptr;
    std::map<std::pair<int32_t, int32_t>, std::vector<std::unique_ptr<Sound>>> slotTable;
    SoundCallRecorder* recorder = nullptr;
    SteppedClock clock{1, kStart};
};

// Timers that were never started would make every channel due at once; the
// first Tick only starts them.
TEST_F(Ambient, TheFirstTickOnlyStartsTheTimers) {
    AmbientSounds ambient;
    At(0);
    EXPECT_EQ(ambient.Tick(), 0);
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_EQ(ambient.firstTick, 0);
    EXPECT_EQ(ambient.timerA, kStart);
    EXPECT_EQ(ambient.timerB, kStart);
    EXPECT_EQ(ambient.timerC, kStart);
    EXPECT_EQ(ambient.stepA, 0);
    // Later Ticks leave a timer alone until its channel sounds.
    At(15000);
    ambient.Tick();
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_EQ(ambient.timerA, kStart);
    EXPECT_EQ(ambient.timerB, kStart);
}

// Step 0's wait of every channel moves by the jitter, at its extremes by
// almost 10 s either way; the later steps' waits do not.
TEST_F(Ambient, TheJitterMovesOnlyTheFirstWaitOfACycle) {
    for (int32_t jitter : {-9998, 0, 9999}) {
        SCOPED_TRACE(jitter);
        AmbientSounds ambient;
        const Timeline line = Run(ambient, 90000 + uint32_t(jitter), jitter);
        ASSERT_GE(line.a.size(), 2u);
        ASSERT_GE(line.b.size(), 2u);
        ASSERT_GE(line.c.size(), 1u);
        EXPECT_EQ(line.a[0], uint32_t(26001 + jitter));
        EXPECT_EQ(line.a[1] - line.a[0], 4001u);
        EXPECT_EQ(line.b[0], uint32_t(50001 + jitter));
        EXPECT_EQ(line.b[1] - line.b[0], 5001u);
        EXPECT_EQ(line.c[0], uint32_t(80001 + jitter));
    }
}

// Channel A: 26, 4, 5 and 3 s in peace, 26 and 4 s in battle. Battle asked
// for at step 2 or 3 still waits that step's period, then wraps.
TEST_F(Ambient, ChannelACyclesInPeaceAndInBattle) {
    constexpr int32_t kJitter = -6000;
    constexpr uint32_t k0 = 26001 + kJitter;
    struct Case {
        const char* what;
        int battleAfter;  // A sounds before battle; -1 never
        std::vector<uint32_t> waits;
    };
    const Case cases[] = {
        {"peace", -1, {k0, 4001, 5001, 3001, k0, 4001, 5001, 3001}},
        {"battle from the start", 0, {k0, 4001, k0, 4001, k0, 4001, k0, 4001}},
        {"battle at step 2", 2, {k0, 4001, 5001, k0, 4001, k0, 4001, k0}},
        {"battle at step 3", 3, {k0, 4001, 5001, 3001, k0, 4001, k0, 4001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AmbientSounds ambient;
        g_battleMode = c.battleAfter == 0 ? 1 : 0;
        const Timeline line = Run(ambient, 130000, kJitter, [&](const Timeline& so_far) {
            if (int(so_far.a.size()) == c.battleAfter) g_battleMode = 1;
        });
        ASSERT_GE(line.a.size(), c.waits.size());
        std::vector<uint32_t> waits = Waits(line.a);
        waits.resize(c.waits.size());
        EXPECT_EQ(waits, c.waits);
        for (size_t i = 0; i < c.waits.size(); ++i) {
            const bool battle = c.battleAfter >= 0 && int(i) >= c.battleAfter;
            EXPECT_EQ(line.aSounds[i], battle ? "battle" : "peace") << "sound " << i;
        }
    }
}

// B alternates 50 s and 5 s, C 80 s and 2.5 s.
TEST_F(Ambient, ChannelsBAndCAlternate) {
    constexpr int32_t kJitter = 3001;  // positive jitters are odd
    AmbientSounds ambient;
    const Timeline line = Run(ambient, 175000, kJitter);
    std::vector<uint32_t> b = Waits(line.b), c = Waits(line.c);
    ASSERT_GE(b.size(), 4u);
    ASSERT_GE(c.size(), 4u);
    b.resize(4);
    c.resize(4);
    EXPECT_EQ(b, (std::vector<uint32_t>{53002, 5001, 53002, 5001}));
    EXPECT_EQ(c, (std::vector<uint32_t>{83002, 2501, 83002, 2501}));
}

// A battle track starting makes channel C sound 5 s later, whatever its
// step, without the jitter; then C is back to 80 s and 2.5 s.
TEST_F(Ambient, ShortenedChannelCSoundsFiveSecondsLater) {
    constexpr int32_t kJitter = -9998;  // would make a jittered 5 s wait wrap
    constexpr uint32_t k0 = 80001 + kJitter;
    for (int step : {0, 1}) {
        SCOPED_TRACE(step);
        AmbientSounds ambient;
        // At step 0 long before C's first sound; at step 1 a second after it.
        uint32_t shortened = 0;
        const Timeline line = Run(ambient, 170000, kJitter, [&](const Timeline& so_far) {
            const uint32_t now = GetTickCount() - kStart;
            const bool due = step == 0 ? now == 30000 : so_far.c.size() == 1 && now == so_far.c[0] + 1000;
            if (shortened || !due) return;
            EXPECT_EQ(ambient.stepC, step);
            ambient.ShortenChannelC();
            shortened = now;
            EXPECT_EQ(ambient.stepC, 2);
            EXPECT_EQ(ambient.timerC, GetTickCount());
        });
        ASSERT_NE(shortened, 0u);
        std::vector<uint32_t> after;
        for (uint32_t t : line.c)
            if (t > shortened) after.push_back(t - shortened);
        ASSERT_GE(after.size(), 3u);
        EXPECT_EQ(after[0], 5001u);
        EXPECT_EQ(after[1] - after[0], k0);
        EXPECT_EQ(after[2] - after[1], 2501u);
    }
}

// Sounds play within 14 tiles of the listener on each axis; near the map's
// edge they are clamped onto it (0 and the width and height included), so
// they cluster there. Each tile takes four draws.
TEST_F(Ambient, TilesAreNearTheListenerAndClampedToTheMap) {
    struct Case {
        int32_t x, y;
        int32_t minX, maxX, minY, maxY;  // what 200 tiles must reach
    };
    const Case cases[] = {
        {50, 40, 36, 64, 26, 54},
        {3, 40, 0, 17, 26, 54},
        {97, 40, 83, 100, 26, 54},
        {50, 1, 36, 64, 0, 15},
        {50, 78, 36, 64, 64, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        g_soundRandSeed = 500;
        int32_t lowX = 1000, highX = -1000, lowY = 1000, highY = -1000;
        for (int i = 0; i < 200; ++i) {
            int32_t x = -1, y = -1;
            uint32_t expectedState = g_soundRandSeed;
            for (int d = 0; d < 4; ++d) NextRandom(expectedState);
            RandomTileNear(c.x, c.y, 15, &x, &y);
            ASSERT_EQ(g_soundRandSeed, expectedState);
            lowX = std::min(lowX, x), highX = std::max(highX, x);
            lowY = std::min(lowY, y), highY = std::max(highY, y);
        }
        EXPECT_EQ(lowX, c.minX);
        EXPECT_EQ(highX, c.maxX);
        EXPECT_EQ(lowY, c.minY);
        EXPECT_EQ(highY, c.maxY);
    }
    // Without a map size the map is 0 x 0: every tile is (0, 0).
    g_soundHost.mapSize = nullptr;
    int32_t x = -1, y = -1;
    RandomTileNear(50, 40, 15, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

// A slot the script left empty plays nothing and draws nothing; the
// channel's timer and step move on all the same, and the other channels
// are not held up. Without any sound sets nothing plays at all.
TEST_F(Ambient, AnEmptySlotPlaysAndDrawsNothing) {
    slotTable.erase({3, 0});
    AmbientSounds ambient;
    At(0);
    ambient.Tick();
    const uint32_t state = StateForJitter(0);
    At(26001);
    g_soundRandSeed = state;
    ambient.Tick();
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_EQ(ambient.stepA, 1);
    EXPECT_EQ(ambient.timerA, kStart + 26001);
    uint32_t jitterOnly = state;
    NextRandom(jitterOnly);
    NextRandom(jitterOnly);
    EXPECT_EQ(g_soundRandSeed, jitterOnly);
    At(50001);
    g_soundRandSeed = state;
    ambient.Tick();
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].Name().rfind("wind/", 0), 0u);

    g_soundHost = SoundHost{};
    recorder->calls.clear();
    for (uint32_t ms = 50002; ms < 200000; ms += 7) {
        At(ms);
        ambient.Tick();
    }
    EXPECT_TRUE(recorder->calls.empty());
    g_soundEnabled = 1;
    ambient.PlayInterfaceSound();
    EXPECT_TRUE(recorder->calls.empty());
}

// The click is one of set 4's slot 0 sounds, at tile (0, 0), and only with
// a sound device; without one it draws nothing either.
TEST_F(Ambient, TheClickPlaysOnlyWithADevice) {
    g_soundRandSeed = 500;
    g_soundEnabled = 0;
    g_ambientSounds.PlayInterfaceSound();
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_EQ(g_soundRandSeed, 500u);

    g_soundEnabled = 1;
    for (int i = 0; i < 6; ++i) {
        uint32_t next = g_soundRandSeed;
        const int v = NextRandom(next);
        recorder->calls.clear();
        g_ambientSounds.PlayInterfaceSound();
        ASSERT_EQ(recorder->calls.size(), 1u);
        const SoundCall& call = recorder->calls[0];
        EXPECT_EQ(call.Name(), "click/" + std::to_string(v % 3));
        EXPECT_EQ(call.x, 0);
        EXPECT_EQ(call.y, 0);
        EXPECT_EQ(call.z, 0);
        EXPECT_EQ(g_soundRandSeed, next);
    }
    // With the sound system gone (the window's end) the click is harmless.
    g_soundSystem = nullptr;
    g_ambientSounds.PlayInterfaceSound();
    g_soundSystem = recorder;
}

}  // namespace
}  // namespace qvr::test
