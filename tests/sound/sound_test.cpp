// The sound effects on the recording device: loading, instances, the pan
// and volume of a position, and the files the factory refuses.

#include "sound/sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/files.h"
#include "sound/effect_fixture.h"

namespace qvr::test {
namespace {

int32_t PanOf(Sound* s, int i = 0) {
    int32_t pan = 0;
    s->buffers[i]->GetPan(&pan);
    return pan;
}
int32_t VolumeOf(Sound* s, int i = 0) {
    int32_t volume = 0;
    s->buffers[i]->GetVolume(&volume);
    return volume;
}

// The mean level of each channel over a mix.
void ChannelLevels(const std::vector<int16_t>& mix, double* left, double* right) {
    *left = *right = 0;
    for (size_t i = 0; i + 1 < mix.size(); i += 2) {
        *left += std::abs(mix[i]);
        *right += std::abs(mix[i + 1]);
    }
    *left /= double(mix.size() / 2);
    *right /= double(mix.size() / 2);
}

using SoundTest = EffectTest;

// Inner 14, outer 40, the listener at (100, 100); (dx, dy) with y down.
// Each case follows another on the same instance, so a centred one after a
// panned one shows the pan is set afresh.
TEST_F(SoundTest, APositionGivesItsPanAndVolumeAndTheTurnedViewFlipsTheSide) {
    struct Case {
        int32_t dx, dy;
        bool played;
        int32_t pan, volumeBelowFull;
    };
    const Case cases[] = {
        {20, 0, true, 2220, -528},   {13, 13, true, 0, 0},     {14, 0, true, 0, 0},
        {-20, 0, true, -2220, -528}, {0, 20, true, 0, -552},   {39, 0, true, 9250, -2200},
        {20, -30, true, 2220, -1408}, {40, 0, false, 0, 0},    {0, -40, false, 0, 0},
    };
    system_->SetEffectsVolume(80);
    const int32_t full = system_->effectsAttenuation;
    Sound* sound = Make(2, 1, 100);
    ASSERT_TRUE(sound);
    ASSERT_TRUE(dynamic_cast<PannedSound*>(sound));
    g_listenerTileX = g_listenerTileY = 100;
    for (bool turned : {false, true}) {
        g_soundHost.viewTurned = turned ? +[] { return true; } : nullptr;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "turned " << turned << " (" << c.dx << ", " << c.dy << ")");
            EXPECT_EQ(sound->Play(100 + c.dx, 100 + c.dy, 0), c.played ? 0 : 1);
            EXPECT_EQ(sound->IsPlaying(0), c.played);
            if (c.played) {
                EXPECT_EQ(PanOf(sound), turned ? -c.pan : c.pan);
                EXPECT_EQ(VolumeOf(sound), full + c.volumeBelowFull);
            }
            sound->Stop(-1);
        }
    }
}

// A source right of the listener on screen is heard on the right.
TEST_F(SoundTest, ASourceIsHeardOnItsSideOfTheScreen) {
    Sound* sound = Make(5, 1, 100);
    ASSERT_TRUE(sound);
    g_listenerTileX = g_listenerTileY = 50;
    for (bool turned : {false, true}) {
        g_soundHost.viewTurned = turned ? +[] { return true; } : nullptr;
        ASSERT_EQ(sound->Play(50 + 30, 50, 0), 0);
        double left, right;
        ChannelLevels(recorded_.Mix(20), &left, &right);
        sound->Stop(-1);
        SCOPED_TRACE(turned ? "turned" : "not turned");
        EXPECT_GT(turned ? left : right, 1000);
        EXPECT_LT(turned ? right : left, 100);
    }
}

// Our device has no hardware 3D, so positioned sounds are panned; the thin
// kinds still go quiet beyond the outer distance (Sound3D) or play plainly
// (PositionalSound). The click and the acknowledgements are never
// positioned.
TEST_F(SoundTest, TheFlagsAndTheTypeChooseTheKindOfSound) {
    struct Case {
        uint8_t panned, hardware3D, positional;
        int32_t type;
        const char* kind;
        HRESULT farAway;
    };
    const Case cases[] = {
        {1, 0, 1, 5, "panned", 1},   {0, 0, 1, 5, "3d", 1},     {0, 1, 1, 5, "positional", 0},
        {0, 1, 0, 5, "3d", 1},       {1, 0, 1, 0, "plain", 0},  {1, 0, 1, 10, "plain", 0},
    };
    const uint8_t saved[] = {g_usePannedSound, g_hardware3D, g_usePositionalSound};
    for (const Case& c : cases) {
        g_usePannedSound = c.panned;
        g_hardware3D = c.hardware3D;
        g_usePositionalSound = c.positional;
        Sound* sound = Make(c.type, 1, 100);
        ASSERT_TRUE(sound);
        const char* kind = dynamic_cast<PannedSound*>(sound)       ? "panned"
                           : dynamic_cast<Sound3D*>(sound)         ? "3d"
                           : dynamic_cast<PositionalSound*>(sound) ? "positional"
                                                                   : "plain";
        SCOPED_TRACE(c.kind);
        EXPECT_STREQ(kind, c.kind);
        EXPECT_EQ(sound->Play(g_listenerTileX + 40, g_listenerTileY, 0), c.farAway);
        sound->Stop(-1);
        EXPECT_EQ(sound->Play(g_listenerTileX + 13, g_listenerTileY, 0), 0);
    }
    g_usePannedSound = saved[0];
    g_hardware3D = saved[1];
    g_usePositionalSound = saved[2];
}

TEST_F(SoundTest, TheDefaultDataEffectsHaveTheirLengthsAndMarks) {
    const std::string root = DataRoot();
    SetDataRoot(QVR_GAME_DIR);
    struct Case {
        const char* file;
        uint32_t durationMs, mark75Ms;
    };
    for (const Case& c : {Case{"data/sounds/ui/click.wav", 29, 21}, Case{"data/sounds/effects/chop.wav", 300, 225},
                          Case{"data/sounds/ambient/birds1.wav", 2200, 1650}}) {
        std::unique_ptr<Sound> sound(CreateSound(c.file, 3, 2, 14, 40));
        ASSERT_TRUE(sound) << c.file;
        EXPECT_EQ(sound->durationMs, c.durationMs) << c.file;
        EXPECT_EQ(sound->mark75Ms, c.mark75Ms) << c.file;
    }
    SetDataRoot(root);
}

// 200 s of 8-bit mono: its bytes times 1000 pass 32 bits.
TEST_F(SoundTest, ALongSoundsLengthDoesNotOverflow) {
    const std::string path = folder_ / "long.wav";
    WritePcmWave(path, WAVEFORMATEX{WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0},
                 std::vector<uint8_t>(22050 * 200, 128));
    std::unique_ptr<Sound> sound(CreateSound(path.c_str(), 1, 0, 14, 40));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->durationMs, 200000u);
    EXPECT_EQ(sound->mark75Ms, 150000u);
}

TEST_F(SoundTest, ACountBelowOneStillGivesOneInstance) {
    for (int32_t count : {0, -3}) {
        Sound* sound = Make(0, count, 100);
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->instanceCount, 1);
        EXPECT_EQ(sound->Play(0, 0, 0), 0);
        EXPECT_EQ(sound->Play(0, 0, 0), 1);
    }
}

// The instances share the samples: each plays them whole, and a fourth
// request while three play is refused.
TEST_F(SoundTest, ThreeInstancesPlayThreeTimesAndEachEndsOnItsOwn) {
    Sound* sound = Make(0, 3, 50, 14, 40, 3000);
    ASSERT_TRUE(sound);
    for (HRESULT expected : {0, 0, 0, 1}) EXPECT_EQ(sound->Play(0, 0, 0), expected);
    const std::vector<int16_t> mix = recorded_.Mix(40);
    EXPECT_NEAR(mix[200], 9000, 30);   // three copies of the level, unpanned
    EXPECT_EQ(sound->CountPlaying(false), 3);
    recorded_.Mix(20);
    EXPECT_EQ(sound->CountPlaying(false), 0);
    EXPECT_EQ(sound->startTicks[0], 0u);
    EXPECT_EQ(sound->Play(0, 0, 0), 0);
}

TEST_F(SoundTest, CountPlayingOlderThanCountsThoseStartedLongEnoughAgo) {
    Sound* sound = Make(8, 2, 1000);
    ASSERT_TRUE(sound);
    ASSERT_EQ(sound->Play(0, 0, 0), 0);
    Wait(800);
    ASSERT_EQ(sound->Play(0, 0, 0), 0);
    int32_t older = -1;
    EXPECT_EQ(sound->CountPlayingOlderThan(sound->mark75Ms, &older, false), 2);
    EXPECT_EQ(older, 1);
}

// Every refusal shows its box and gives no sound.
TEST_F(SoundTest, AFileOrTypeTheFactoryRefusesGivesItsBoxAndNull) {
    struct Case {
        const char* name;
        WAVEFORMATEX format;
        std::vector<uint8_t> data;
        int32_t type;
        bool write;
    };
    const std::vector<uint8_t> samples(2000, 0);
    const Case cases[] = {
        {"rate0.wav", {WAVE_FORMAT_PCM, 1, 22050, 0, 2, 16, 0}, samples, 2, true},
        {"24bit.wav", {WAVE_FORMAT_PCM, 1, 22050, 66150, 3, 24, 0}, samples, 2, true},
        {"align.wav", {WAVE_FORMAT_PCM, 2, 22050, 88200, 2, 16, 0}, samples, 0, true},
        {"adpcm.wav", {WAVE_FORMAT_ADPCM, 1, 22050, 44100, 2, 16, 0}, samples, 0, true},
        {"empty.wav", MonoPcm16(), {}, 0, true},
        {"missing.wav", MonoPcm16(), samples, 2, false},
    };
    for (const Case& c : cases) {
        const std::string path = folder_ / c.name;
        if (c.write) WritePcmWave(path, c.format, c.data);
        testing::internal::CaptureStderr();
        Sound* sound = CreateSound(path.c_str(), 3, c.type, 14, 40);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(sound, nullptr) << c.name;
        delete sound;
        EXPECT_NE(said.find("LoadWaveFile " + path + " fail..."), std::string::npos) << c.name << ": " << said;
    }
    for (int32_t type : {11, -1}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(CreateSound((folder_ / "any.wav").c_str(), 3, type, 14, 40), nullptr);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Wrong id in loading " + std::to_string(type) + "..."), std::string::npos) << said;
    }
}

// Without a device (the script tests, qvr-lisp): nothing is read, the
// parameters are kept, and every operation answers as if it had played.
TEST(SilentSoundTest, KeepsItsNameAndParametersAndReadsNoFile) {
    ASSERT_EQ(g_soundEnabled, 0);
    std::unique_ptr<Sound> sound(CreateSound("no/such/file.wav", 2, 5, 10, 30));
    ASSERT_TRUE(dynamic_cast<SilentSound*>(sound.get()));
    EXPECT_EQ(sound->fileName, "no/such/file.wav");
    EXPECT_EQ(sound->instanceCount, 2);
    EXPECT_EQ(sound->soundType, 5u);
    EXPECT_EQ(sound->innerDistance, 10.0f);
    EXPECT_EQ(sound->outerDistance, 30.0f);
    EXPECT_EQ(sound->Play(0, 0, 0), 0);
    EXPECT_EQ(sound->CountPlaying(false), 0);
    EXPECT_EQ(CreateSound("no/such/file.wav", 2, 11, 10, 30), nullptr);
}

}  // namespace
}  // namespace qvr::test
