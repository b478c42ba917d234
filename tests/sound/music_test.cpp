// The music on a recording device: time moves by mixing, and the two music
// events are handled as the main loop handles them, one poll a pass. The
// default data set's tracks play beside small MS-ADPCM files built here.

#include "sound/music_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "shell/globals.h"
#include "support/bytes.h"
#include "support/music.h"
#include "support/sound.h"
#include "support/stepped_clock.h"
#include "support/temp_folder.h"

namespace qvr {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kM1Pcm = 8054416;     // 197 segments of 40,720 and 32,576
constexpr uint32_t kSegment = 40720;
constexpr uint32_t kStepMs = 10;

// A MS-ADPCM WAV of `blocks` blocks of 2,048 bytes whose samples swing
// around 0, then `tail` bytes of one more, at `rate` with `channels`;
// `byteRate` 0 gives the true one.
Bytes AdpcmWav(uint16_t channels, uint32_t rate, uint32_t blocks, uint32_t tail = 0, uint32_t byteRate = 0) {
    const uint16_t align = 2048;
    const uint32_t frames = (align - 7u * channels) * 2 / channels + 2;
    Bytes fmt;
    Put16(fmt, WAVE_FORMAT_ADPCM), Put16(fmt, channels), Put32(fmt, rate);
    Put32(fmt, byteRate ? byteRate : uint32_t(uint64_t(rate) * align / frames));
    Put16(fmt, align), Put16(fmt, 4), Put16(fmt, 32), Put16(fmt, frames), Put16(fmt, 7);
    const int coefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    for (const auto& c : coefficients) Put16(fmt, uint16_t(c[0])), Put16(fmt, uint16_t(c[1]));
    Bytes block;
    for (int c = 0; c < channels; ++c) block.push_back(0);  // predictor 0
    for (int c = 0; c < channels; ++c) Put16(block, 64);    // delta
    for (int c = 0; c < 2 * channels; ++c) Put16(block, 0); // the first samples
    block.resize(align, 0x1F);                              // +1, -1, ...
    Bytes wav;
    const uint32_t dataBytes = blocks * align + tail;
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    Put32(wav, uint32_t(4 + 8 + fmt.size() + 8 + dataBytes));
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(wav, uint32_t(fmt.size()));
    wav.insert(wav.end(), fmt.begin(), fmt.end());
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    Put32(wav, dataBytes);
    for (uint32_t b = 0; b < blocks; ++b) wav.insert(wav.end(), block.begin(), block.end());
    wav.insert(wav.end(), block.begin(), block.begin() + tail);
    return wav;
}

// What the stream's refills must write: the track's PCM, decoded here
// through a conversion of our own.
Bytes DecodeTrack(const char* gamePath) { return test::DecodeWaveFile(ResolvePath(gamePath)); }

class MusicTest : public testing::Test {
protected:
    void SetUp() override {
        SetDataRoot(QVR_GAME_DIR);
        sound_ = std::make_unique<test::RecordedSoundSystem>();
        system = sound_->system;
        system->adpcmDriverId = test::FindMsAdpcmDriver();
        system->adpcmFound = 1;
        ASSERT_NE(system->adpcmDriverId, 0);
    }
    void TearDown() override {
        sound_.reset();
        g_gameState = 0;
    }

    MusicStream* Stream() { return system->stream; }

    int32_t Volume() {
        int32_t v = 1;
        Stream()->buffer->GetVolume(&v);
        return v;
    }

    // One main-loop pass: 10 ms of sound, one poll of the music events,
    // then the music part of the in-game update (the 30 s rule and the
    // piecewise loading of a new track, 25,600 bytes a pass).
    enum Event { kNoEvent, kSegmentPlayed, kTrackStopped };
    Event Pass(bool inGame = false) {
        sound_->Mix(kStepMs);
        AdvanceTickOnePass();
        Event event = kNoEvent;
        switch (WaitForMultipleObjects(2, g_musicEvents, false, 0)) {
        case WAIT_OBJECT_0:
            EXPECT_EQ(system->OnStreamNotify(), 0);
            event = kSegmentPlayed;
            break;
        case WAIT_OBJECT_0 + 1:
            EXPECT_EQ(system->OnTrackEnd(), 0);
            event = kTrackStopped;
            break;
        }
        if (inGame) UpdateMusic();
        return event;
    }
    void UpdateMusic() {
        if (GetTickCount() - system->trackStartTick > 30000) system->trackChangeAllowed = 1;
        if (!system->trackOpenPending) return;
        ASSERT_EQ(Stream()->Open(system->trackName, 25600), 0);
        ++loads;
        if (!Stream()->loaded) return;
        system->trackOpenPending = 0;
        ASSERT_EQ(Stream()->Play(0), 0);
        system->trackStartTick = GetTickCount();
    }
    // Passes until `count` segment events or the stop event.
    int Segments(int count, bool inGame = false) {
        int seen = 0;
        for (int pass = 0; seen < count && pass < 100 * count + 100; ++pass) {
            const Event e = Pass(inGame);
            if (e == kTrackStopped) break;
            seen += e == kSegmentPlayed;
        }
        return seen;
    }
    void PassesFor(uint32_t ms, bool inGame = false) {
        for (uint32_t t = 0; t < ms; t += kStepMs) Pass(inGame);
    }

    // The buffer's bytes as they stand.
    Bytes BufferBytes() {
        void *p1, *p2;
        uint32_t n1, n2;
        Stream()->buffer->Lock(0, Stream()->bufferBytes, &p1, &n1, &p2, &n2);
        Bytes b(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
        Stream()->buffer->Unlock(p1, n1, p2, n2);
        return b;
    }

    std::string WriteFixture(const char* name, const Bytes& wav) {
        const std::string path = folder_ / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
        return path;
    }

    // A stream of its own on `path`, read whole.
    MusicStream* OpenFixture(const std::string& path) {
        system->stream = new MusicStream;
        EXPECT_EQ(Stream()->Open(path.c_str(), 0), 0);
        return Stream();
    }

    SoundSystem* system = nullptr;
    int loads = 0;
    TempFolder folder_;
    std::unique_ptr<test::RecordedSoundSystem> sound_;

private:
    test::SteppedClock clock_{kStepMs, kTickOffset};
};

TEST_F(MusicTest, TheMenuTrackFadesOverItsLastSixteenSegmentsAndRestartsAtFullVolume) {
    ASSERT_EQ(system->StartMenuMusic(0), 0);
    EXPECT_EQ(Stream()->totalPcmBytes, kM1Pcm);
    EXPECT_EQ(Stream()->segmentBytes, kSegment);
    EXPECT_EQ(Stream()->bufferBytes, 20 * kSegment);
    system->SetMusicVolume(30);
    ASSERT_EQ(system->ResumeMusic(), 0);
    EXPECT_EQ(system->musicAttenuation, 0);  // the menu plays at level 100
    EXPECT_TRUE(system->IsMusicPlaying());

    std::vector<int32_t> volumes;   // after each segment event
    bool stopped = false;
    for (int pass = 0; pass < 6000 && !stopped; ++pass) {
        const Event e = Pass();
        if (e == kSegmentPlayed && Stream()->playing) volumes.push_back(Volume());
        stopped = e == kTrackStopped;
    }
    ASSERT_TRUE(stopped);
    ASSERT_EQ(volumes.size(), 196u);  // the 197th event stops the buffer
    for (size_t n = 1; n <= volumes.size(); ++n)
        EXPECT_EQ(volumes[n - 1], n < 181 ? 0 : -357 * int32_t(n - 180)) << "segment event " << n;

    // The stop event plays the track again from its beginning, at full volume.
    EXPECT_TRUE(system->IsMusicPlaying());
    EXPECT_EQ(Volume(), 0);
    EXPECT_EQ(Stream()->playedBytes, 0u);
    EXPECT_EQ(Stream()->fadeStep, 0);
    EXPECT_EQ(Segments(3), 3);
    EXPECT_EQ(Volume(), 0);
}

// Each refill writes the segment just heard with the track's next one, so
// the buffer always holds 20 consecutive segments of the decoded track.
TEST_F(MusicTest, RefillsKeepTwentyConsecutiveSegmentsOfTheTrackInTheBuffer) {
    const Bytes pcm = DecodeTrack(kMenuTrack);
    ASSERT_EQ(pcm.size(), kM1Pcm);
    ASSERT_EQ(system->StartMenuMusic(0), 0);
    ASSERT_EQ(system->ResumeMusic(), 0);
    for (int heard : {0, 7, 25, 177}) {
        const int more = heard - int(Stream()->playedBytes / kSegment);
        ASSERT_EQ(Segments(more), more);
        const Bytes buffer = BufferBytes();
        for (uint32_t k = uint32_t(heard); k < uint32_t(heard) + 20; ++k) {
            const uint32_t at = (k % 20) * kSegment, from = k * kSegment;
            const uint32_t bytes = std::min<uint32_t>(kSegment, kM1Pcm - from);
            EXPECT_EQ(std::memcmp(&buffer[at], &pcm[from], bytes), 0) << heard << " heard, segment " << k;
        }
    }
}

TEST_F(MusicTest, CampaignFadesTheMenuMusicOutAndThenEntersTheGame) {
    ASSERT_EQ(system->StartMenuMusic(0), 0);
    ASSERT_EQ(system->ResumeMusic(), 0);
    ASSERT_EQ(Segments(40), 40);
    system->SetMusicMode(MUSIC_MODE_START_GAME);
    EXPECT_EQ(Stream()->Stop(2), E_FAIL);  // a fade under way is not restarted

    int events = 0;
    Event e = kNoEvent;
    while (events < 30 && (e = Pass()) != kTrackStopped) events += e == kSegmentPlayed;
    EXPECT_EQ(e, kTrackStopped);
    EXPECT_EQ(events, 17);
    EXPECT_EQ(g_gameState, uint32_t(GAME_STATE_ENTER_GAME));
    EXPECT_FALSE(Stream()->opened);

    // Entering the game reads the first ambient track; only the music key plays it.
    ASSERT_EQ(system->StartAmbientMusic(0), 0);
    EXPECT_TRUE(Stream()->loaded);
    EXPECT_STREQ(system->trackName, kAmbientTracks[0]);
    PassesFor(500, true);
    EXPECT_FALSE(system->IsMusicPlaying());
    ASSERT_EQ(system->ResumeMusic(), 0);
    EXPECT_EQ(system->musicLevel, 88);
    EXPECT_EQ(Volume(), system->musicAttenuation);
}

// The game entered while the menu track was not playing (no fade to wait
// for): the stream still held the menu track, and must now hold the
// ambient one its name says.
TEST_F(MusicTest, EnteringTheGameWithoutTheFadeStillReadsTheAmbientTrack) {
    ASSERT_EQ(system->StartMenuMusic(0), 0);
    ASSERT_EQ(system->StartAmbientMusic(0), 0);
    EXPECT_TRUE(Stream()->loaded);
    EXPECT_NE(Stream()->totalPcmBytes, kM1Pcm);
    EXPECT_EQ(Stream()->totalPcmBytes, DecodeTrack(kAmbientTracks[0]).size());
}

// In the game a change of music waits until the track has played 30 s;
// the battle track is then loaded a piece a pass and played once.
TEST_F(MusicTest, BattleMusicIsTakenOnlyAfterThirtySecondsAndLoadsPieceByPiece) {
    ASSERT_EQ(system->StartMenuMusic(0), 0);
    ASSERT_EQ(system->StartAmbientMusic(0), 0);
    ASSERT_EQ(system->ResumeMusic(), 0);
    const uint32_t fadeStart = Stream()->fadeStart;

    PassesFor(10000, true);
    system->SetMusicMode(MUSIC_MODE_BATTLE);
    EXPECT_EQ(system->musicMode, MUSIC_MODE_AMBIENT);
    EXPECT_EQ(Stream()->fadeStart, fadeStart);

    PassesFor(21000, true);
    system->SetMusicMode(MUSIC_MODE_BATTLE);
    EXPECT_EQ(system->musicMode, MUSIC_MODE_BATTLE);
    EXPECT_EQ(Stream()->fadeStart, Stream()->playedBytes);
    EXPECT_EQ(Segments(30, true), 17);   // the 17th event stops the buffer
    ASSERT_FALSE(system->IsMusicPlaying());

    // The stop event chose the battle track; the passes load it.
    EXPECT_STREQ(system->trackName, kBattleTracks[0]);
    EXPECT_EQ(system->battleTrack, 1);
    EXPECT_EQ(system->musicMode, MUSIC_MODE_AMBIENT);
    for (int pass = 0; pass < 200 && system->trackOpenPending; ++pass) Pass(true);
    EXPECT_EQ(loads, 80);   // 2,025,472 bytes, 25,600 a pass
    EXPECT_TRUE(system->IsMusicPlaying());
    EXPECT_EQ(Segments(5, true), 5);

    // Battle asked for again while the battle track is in the stream: after
    // the fade the same track plays again from its start, nothing reloaded.
    PassesFor(31000, true);
    system->SetMusicMode(MUSIC_MODE_BATTLE);
    EXPECT_EQ(Segments(30, true), 17);
    EXPECT_FALSE(system->trackOpenPending);
    EXPECT_TRUE(system->IsMusicPlaying());
    EXPECT_EQ(Stream()->playedBytes, 0u);
    EXPECT_EQ(Segments(3, true), 3);
    EXPECT_EQ(loads, 80);
}

// A track shorter than the fade plays to its end unfaded, then stops; a
// last part block is converted at the end and heard too.
TEST_F(MusicTest, AShortTrackIsNeverFaded) {
    struct Case {
        uint32_t tail, pcmTail, events;
    } cases[] = {{0, 0, 10}, {1000, (2 + (1000 - 14)) * 4, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        delete system->stream;   // its stop, heard by no one
        for (HANDLE event : g_musicEvents) ResetEvent(event);
        const std::string path = WriteFixture("short.wav", AdpcmWav(2, 44100, 50, c.tail));
        MusicStream* stream = OpenFixture(path);
        EXPECT_EQ(stream->totalPcmBytes, 10 * kSegment + c.pcmTail);
        system->SetMusicVolume(60);
        ASSERT_EQ(stream->Play(0), 0);
        const Bytes pcm = DecodeTrack(path.c_str()), buffer = BufferBytes();
        ASSERT_EQ(pcm.size(), stream->totalPcmBytes);
        EXPECT_EQ(std::memcmp(buffer.data(), pcm.data(), pcm.size()), 0);
        std::vector<int32_t> volumes;
        Event e = kNoEvent;
        for (int pass = 0; pass < 1000 && (e = Pass()) != kTrackStopped; ++pass)
            if (e == kSegmentPlayed) volumes.push_back(Volume());
        EXPECT_EQ(e, kTrackStopped);
        EXPECT_EQ(volumes, std::vector<int32_t>(c.events, -3999));
        EXPECT_EQ(stream->fadeStep, 0);
    }
}

// A soft music level reaches silence during the fade: the steps go on to
// the end at the device's floor instead of stalling where it refused them.
TEST_F(MusicTest, AFadeAtASoftLevelEndsInSilence) {
    ASSERT_EQ(system->StartMenuMusic(0), 0);
    ASSERT_EQ(system->ResumeMusic(), 0);
    system->SetMusicVolume(40);   // -5999
    ASSERT_EQ(Stream()->ApplyVolume(), 0);
    ASSERT_EQ(Segments(2), 2);
    ASSERT_EQ(Stream()->Stop(2), 0);
    std::vector<int32_t> volumes;
    for (int n = 0; n < 16; ++n)
        if (Segments(1) == 1) volumes.push_back(Volume());
    ASSERT_EQ(volumes.size(), 16u);
    EXPECT_EQ(volumes[0], -5999 - 357);
    EXPECT_EQ(volumes[10], -5999 - 357 * 11);
    EXPECT_EQ(volumes[11], -10000);
    EXPECT_EQ(volumes[15], -10000);
}

// A source slower than four blocks a second still gets segments of one
// block; the spacing of a quarter second would give none.
TEST_F(MusicTest, ASlowSourceGetsSegmentsOfOneWholeBlock) {
    MusicStream* stream = OpenFixture(WriteFixture("slow.wav", AdpcmWav(1, 8000, 60)));
    EXPECT_EQ(stream->srcBlockBytes, 2048u);
    EXPECT_EQ(stream->segmentBytes, 4084u * 2);
    EXPECT_EQ(stream->fadeStart, (60u - 16) * stream->segmentBytes);
    ASSERT_EQ(stream->Play(0), 0);
    EXPECT_EQ(Segments(10), 10);
}

// Play refuses a stream without a whole track, and hears nothing of it.
TEST_F(MusicTest, NothingPlaysWithoutAWholeTrack) {
    ASSERT_EQ(system->StartMenuMusic(0), 0);
    struct Case {
        const char* name;
        const char* track;
        uint32_t pieces;
    } cases[] = {
        {"half loaded", kBattleTracks[0], 10},
        {"just opened", kBattleTracks[0], 1},
        {"missing file", "data\\music\\ambiental\\a9.wav", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream()->StopAndReset();
        std::snprintf(system->trackName, sizeof system->trackName, "%s", c.track);
        for (uint32_t i = 0; i < c.pieces; ++i) Stream()->Open(system->trackName, 25600);
        EXPECT_FALSE(Stream()->loaded);
        // The music key in the middle of the loading.
        EXPECT_LT(system->ResumeMusic(), 0);
        EXPECT_FALSE(system->IsMusicPlaying());
        uint32_t status = 0;
        if (Stream()->buffer) Stream()->buffer->GetStatus(&status);
        EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);
        const std::vector<int16_t> heard = sound_->Mix(300);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), 0), std::ptrdiff_t(heard.size()));
    }
}

// A segment event still set when the track was replaced finds a track
// being loaded: it converts nothing of its unread bytes.
TEST_F(MusicTest, ASegmentEventLeftFromTheLastTrackRefillsNothing) {
    ASSERT_EQ(system->StartMenuMusic(0), 0);
    ASSERT_EQ(system->ResumeMusic(), 0);
    ASSERT_EQ(Segments(30), 30);
    SetEvent(g_musicEvents[0]);   // a segment heard just before the change
    Stream()->StopAndReset();
    ASSERT_EQ(Stream()->Open(kBattleTracks[0], 25600), 0);
    const uint32_t played = Stream()->playedBytes, consumed = Stream()->consumedBytes;
    const Bytes before = BufferBytes();
    EXPECT_EQ(Pass(), kSegmentPlayed);
    EXPECT_EQ(Stream()->playedBytes, played);
    EXPECT_EQ(Stream()->consumedBytes, consumed);
    EXPECT_TRUE(BufferBytes() == before);
}

// Tracks that cannot be played are refused where they are found out, and
// a refused track never plays.
TEST_F(MusicTest, BadTracksAreRefused) {
    const Bytes good = AdpcmWav(2, 44100, 30);
    Bytes truncated(good.begin(), good.end() - 5000);
    Bytes pcm = good;
    Put16(&pcm, 20, WAVE_FORMAT_PCM);
    Bytes tinyBlocks = good;
    Put16(&tinyBlocks, 32, 12);   // below the two headers of a stereo block
    Bytes badPredictor = good;
    badPredictor[78 + 2048 * 3] = 9;   // the fourth block's left predictor
    struct Case {
        const char* name;
        const Bytes& wav;
        bool opens;
    } cases[] = {
        {"truncated", truncated, false},
        {"PCM", pcm, false},
        {"blocks below their header", tinyBlocks, false},
        {"a predictor beyond the table", badPredictor, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete system->stream;
        system->stream = new MusicStream;
        const std::string path = WriteFixture("bad.wav", c.wav);
        EXPECT_EQ(Stream()->Open(path.c_str(), 0) == 0, c.opens);
        EXPECT_LT(Stream()->Play(0), 0);
        EXPECT_FALSE(system->IsMusicPlaying());
    }
}

TEST_F(MusicTest, PlayReportsAVolumeTheBufferRefuses) {
    ASSERT_EQ(system->StartMenuMusic(0), 0);
    system->musicAttenuation = -20000;
    EXPECT_EQ(Stream()->Play(0), DSERR_INVALIDPARAM);
    EXPECT_FALSE(system->IsMusicPlaying());
    EXPECT_EQ(Segments(2), 0);
}

// The music key pauses; pressed again it plays the track from the start.
TEST_F(MusicTest, PauseThenResumeRestartsTheTrack) {
    ASSERT_EQ(system->StartMenuMusic(0), 0);
    ASSERT_EQ(system->StartAmbientMusic(0), 0);
    ASSERT_EQ(system->ResumeMusic(), 0);
    const Bytes start = BufferBytes();
    ASSERT_EQ(Segments(30, true), 30);
    EXPECT_EQ(system->PauseMusic(), 0);
    EXPECT_EQ(Pass(true), kTrackStopped);
    EXPECT_EQ(system->trackChangeAllowed, 1);
    EXPECT_FALSE(system->IsMusicPlaying());

    ASSERT_EQ(system->ResumeMusic(), 0);
    EXPECT_EQ(system->musicMode, MUSIC_MODE_AMBIENT);
    EXPECT_EQ(Stream()->playedBytes, 0u);
    uint32_t play = 1, write = 1;
    Stream()->buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 0u);
    EXPECT_TRUE(BufferBytes() == start);
}

}  // namespace
}  // namespace qvr
