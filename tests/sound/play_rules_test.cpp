// The play rules, the voice channel and the per-frame update, on the
// recording device: mixing moves the sounds on (and ends them), the stepped
// tick ages them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/log.h"
#include "sound/effect_fixture.h"
#include "sound/music_stream.h"
#include "sound/sound_system.h"

namespace qvr::test {
namespace {

class PlayRulesTest : public EffectTest {
protected:
    // Plays each request through the rules; what each gave.
    std::vector<HRESULT> PlayEach(std::initializer_list<Sound*> requests) {
        std::vector<HRESULT> got;
        for (Sound* s : requests) got.push_back(system_->PlaySoundAt(s, 0, 0, 0));
        return got;
    }
    std::string LastLogLine() const { return g_log.Count() ? g_log.Line(g_log.Count() - 1) : ""; }
};

using Results = std::vector<HRESULT>;

TEST_F(PlayRulesTest, TheListOfTypeSixAdmitsOnePlayingSound) {
    Sound* s = Make(6, 3, 500);
    ASSERT_TRUE(s);
    EXPECT_EQ(PlayEach({s, s, s, s}), (Results{0, 1, 1, 1}));
    EXPECT_EQ(s->CountPlaying(false), 1);
}

// Types 2 to 6 share five playing instances, whatever their own lists hold.
TEST_F(PlayRulesTest, FourTypeTwoAndOneTypeFourPlayingRefuseTypeThree) {
    Sound* two = Make(2, 4, 500);
    Sound* four = Make(4, 1, 500);
    Sound* three = Make(3, 1, 500);
    ASSERT_TRUE(two && four && three);
    EXPECT_EQ(PlayEach({two, two, two, two}), (Results{0, 0, 0, 1}));  // list 2 holds 3
    ASSERT_EQ(two->Play(0, 0, 0), 0);                                    // the fourth, past the rules
    EXPECT_EQ(PlayEach({four, three}), (Results{0, 1}));
    four->Stop(-1);
    EXPECT_EQ(PlayEach({three}), (Results{0}));
}

TEST_F(PlayRulesTest, TypeEightWaitsUntilWhatPlaysIsPastThreeQuartersOfItsLength) {
    Sound* first = Make(8, 1, 1000);
    Sound* second = Make(8, 1, 1000);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->mark75Ms, 750u);
    EXPECT_EQ(PlayEach({first}), (Results{0}));
    Wait(750);
    EXPECT_EQ(PlayEach({second}), (Results{1}));
    Wait(1);
    EXPECT_EQ(PlayEach({second}), (Results{0}));
}

// While the last census counted sounds of other lists, one type-1 sound
// plays at a time; with nothing else, up to the list's three.
TEST_F(PlayRulesTest, TypeOnePlaysAloneWhileTheCensusSawOthersPlaying) {
    Sound* other = Make(0, 1, 5000);
    Sound* quiet = Make(1, 3, 5000);
    ASSERT_TRUE(other && quiet);
    EXPECT_EQ(PlayEach({other, quiet}), (Results{0, 0}));
    Wait(1001);
    system_->Update();
    ASSERT_EQ(system_->playingCensus, 2);
    EXPECT_EQ(PlayEach({quiet}), (Results{1}));
    other->Stop(-1);
    Wait(1001);
    system_->Update();
    ASSERT_EQ(system_->playingCensus, 1);
    EXPECT_EQ(PlayEach({quiet, quiet, quiet}), (Results{0, 0, 1}));
}

TEST_F(PlayRulesTest, AVoiceAskedThreeTimesInARowGivesWayToTheAlternative) {
    Sound* ack = Make(10, 1, 20);
    Sound* voice = Make(8, 1, 20);
    Sound* alternative = Make(8, 1, 20);
    ASSERT_TRUE(ack && voice && alternative);
    const Sound* expected[] = {voice, voice, alternative, voice};
    for (const Sound* e : expected) {
        EXPECT_EQ(system_->PlayVoice(ack, voice, 0, 0, 0, alternative), 0);
        EXPECT_EQ(system_->pendingVoice, e);
        if (e == alternative) {
            EXPECT_EQ(LastLogLine(), "play d:3");
        }
        recorded_.Mix(30);   // the acknowledgement ends
        system_->Update();   // the voice plays
        recorded_.Mix(30);
        Wait(100);
    }
    EXPECT_EQ(system_->voiceRepeatCount, 1u);
}

TEST_F(PlayRulesTest, APendingVoicePlaysOnceItsAcknowledgementHasEnded) {
    Sound* ack = Make(10, 1, 50);
    Sound* voice = Make(8, 1, 500);
    ASSERT_TRUE(ack && voice);
    EXPECT_EQ(system_->PlayVoice(ack, voice, 0, 0, 0, nullptr), 0);
    EXPECT_TRUE(ack->IsPlaying(0));
    system_->Update();
    EXPECT_FALSE(voice->IsPlaying(0));
    EXPECT_EQ(system_->pendingVoice, voice);
    recorded_.Mix(60);
    system_->Update();
    EXPECT_TRUE(voice->IsPlaying(0));
    EXPECT_EQ(system_->pendingVoice, nullptr);
}

// The voices' list still busy with a young voice when the acknowledgement
// ends: the pending voice is dropped, not kept for later.
TEST_F(PlayRulesTest, APendingVoiceIsDroppedWhenTheVoicesListIsBusy) {
    Sound* ack = Make(10, 1, 50);
    Sound* voice = Make(8, 1, 500);
    Sound* busy = Make(8, 1, 5000);
    ASSERT_TRUE(ack && voice && busy);
    ASSERT_EQ(system_->PlayVoice(ack, voice, 0, 0, 0, nullptr), 0);
    ASSERT_EQ(system_->PlaySoundAt(busy, 0, 0, 0), 0);
    recorded_.Mix(60);
    system_->Update();
    EXPECT_FALSE(voice->IsPlaying(0));
    EXPECT_EQ(system_->pendingVoice, nullptr);
    busy->Stop(-1);
    system_->Update();
    EXPECT_FALSE(voice->IsPlaying(0));
}

// An acknowledgement still playing: the voice is tried alone, at once.
TEST_F(PlayRulesTest, AVoiceWhoseAcknowledgementCannotPlayIsTriedAlone) {
    Sound* ack = Make(10, 1, 500);
    Sound* voice = Make(8, 1, 500);
    Sound* next = Make(8, 1, 500);
    ASSERT_TRUE(ack && voice && next);
    ASSERT_EQ(system_->PlayVoice(ack, voice, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(system_->PlayVoice(ack, next, 0, 0, 0, nullptr), 0);
    EXPECT_TRUE(next->IsPlaying(0));
    EXPECT_EQ(system_->pendingVoice, nullptr);
    EXPECT_EQ(system_->PlayVoice(ack, voice, 0, 0, 0, nullptr), 1);  // list 8 busy with a young voice
}

// A sound deleted while a list or the voice channel holds it is forgotten
// by them (the sanitizer run catches a count through a freed sound).
TEST_F(PlayRulesTest, ADeletedSoundLeavesTheListsAndTheVoiceChannel) {
    Sound* ack = Make(10, 1, 500);
    Sound* voice = Make(8, 1, 500);
    ASSERT_TRUE(ack && voice);
    ASSERT_EQ(system_->PlayVoice(ack, voice, 0, 0, 0, nullptr), 0);
    sounds_.clear();
    EXPECT_EQ(system_->pendingVoice, nullptr);
    EXPECT_EQ(system_->lastVoice, nullptr);
    EXPECT_EQ(system_->lists[10].Recount(false), 0);
    EXPECT_EQ(system_->Update(), 0);
}

TEST_F(PlayRulesTest, UpdatePutsTheListenerUnderTheMiddleOfTheView) {
    g_soundHost.viewPosition = [](int32_t* x, int32_t* y) {
        *x = 320 + 31;
        *y = 96;
    };
    system_->Update();
    EXPECT_EQ(g_listenerTileX, 22);
    EXPECT_EQ(g_listenerTileY, 10);
}

TEST_F(PlayRulesTest, UpdateAllowsATrackChangeThirtySecondsAfterTheTrackStarted) {
    system_->trackStartTick = GetTickCount();
    Wait(30000);
    system_->Update();
    EXPECT_EQ(system_->trackChangeAllowed, 0);
    Wait(1);
    system_->Update();
    EXPECT_EQ(system_->trackChangeAllowed, 1);
}

// A stream that loads in a given number of calls and records what it was
// asked.
class RecordedStream : public MusicStream {
public:
    HRESULT Open(const char* file, uint32_t bytesPerCall) override {
        files.push_back(file);
        sizes.push_back(bytesPerCall);
        if (openResult >= 0 && files.size() >= callsToLoad) loaded = 1;
        return openResult;
    }
    HRESULT Play(uint8_t) override {
        ++plays;
        return playResult;
    }
    HRESULT ApplyVolume() override {
        ++volumes;
        return 0;
    }
    std::vector<std::string> files;
    std::vector<uint32_t> sizes;
    size_t callsToLoad = 3;
    HRESULT openResult = 0, playResult = 0;
    int plays = 0, volumes = 0;
};

class UpdateTrackTest : public PlayRulesTest {
protected:
    void SetUp() override {
        PlayRulesTest::SetUp();
        system_->stream = &stream_;
        std::snprintf(system_->trackName, sizeof system_->trackName, "%s", "data/music/%s/b%d.wav");
        system_->trackOpenPending = 1;
        system_->battleTrack = 1;
        system_->trackChangeAllowed = 1;
    }
    void TearDown() override {
        system_->stream = nullptr;
        PlayRulesTest::TearDown();
    }
    RecordedStream stream_;
};

TEST_F(UpdateTrackTest, ATrackLoadsAPieceAPassAndStartsOnceWhollyLoaded) {
    EXPECT_EQ(system_->Update(), 0);
    EXPECT_EQ(system_->Update(), 0);
    EXPECT_EQ(stream_.plays, 0);
    Wait(10);
    EXPECT_EQ(system_->Update(), 0);
    EXPECT_EQ(stream_.plays, 1);
    EXPECT_EQ(stream_.files, std::vector<std::string>(3, "data/music/%s/b%d.wav"));
    EXPECT_EQ(stream_.sizes, std::vector<uint32_t>(3, 25600));
    EXPECT_EQ(system_->trackOpenPending, 0);
    EXPECT_EQ(system_->trackChangeAllowed, 0);
    EXPECT_EQ(system_->trackStartTick, GetTickCount());
    system_->Update();
    EXPECT_EQ(stream_.plays, 1);
}

// The box shows the path as it is, however it reads as a format.
TEST_F(UpdateTrackTest, ATrackThatWillNotLoadShowsItsPathOnce) {
    stream_.openResult = E_FAIL;
    testing::internal::CaptureStderr();
    EXPECT_EQ(system_->Update(), E_FAIL);
    EXPECT_EQ(system_->Update(), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("data/music/%s/b%d.wav"), said.rfind("data/music/%s/b%d.wav")) << said;
    EXPECT_NE(said.find("data/music/%s/b%d.wav"), std::string::npos) << said;
    EXPECT_EQ(stream_.files.size(), 1u);
}

TEST_F(UpdateTrackTest, ATrackThatWillNotPlayGivesTheFailure) {
    stream_.callsToLoad = 1;
    stream_.playResult = DSERR_INVALIDCALL;
    EXPECT_EQ(system_->Update(), DSERR_INVALIDCALL);
    EXPECT_EQ(system_->trackOpenPending, 0);
    EXPECT_EQ(system_->trackChangeAllowed, 1);
}

TEST_F(UpdateTrackTest, TheStreamTakesAChangedMusicVolumeOnce) {
    system_->trackOpenPending = 0;
    system_->Update();
    EXPECT_EQ(stream_.volumes, 0);
    system_->SetMusicVolume(40);
    system_->Update();
    system_->Update();
    EXPECT_EQ(stream_.volumes, 1);
}

}  // namespace
}  // namespace qvr::test
