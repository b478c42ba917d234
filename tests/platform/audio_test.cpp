// The sound device's buffers and mixer, on the recording device (mixed on
// demand, no output).
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/sync.h"

namespace qvr {
namespace {

// Derives the block align and byte rate, so the result agrees with itself: 22,050 Hz, stereo, 16
// bits gives 4 and 88,200. Formats meant to contradict themselves are written out by hand instead.
WAVEFORMATEX Pcm(uint32_t rate, uint16_t channels, uint16_t bits) {
    uint16_t align = uint16_t(channels * bits / 8);
    return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, align * rate, align, bits, 0};
}

// Volume, pan and notifications are refused on a buffer made without the matching flag, so the
// usual test buffer asks for all three.
constexpr uint32_t kAllControls = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLPOSITIONNOTIFY;

// The device mixes only when a test calls Mix, so cursors, events and samples can be checked to
// the exact frame.
class AudioDevice : public ::testing::Test {
protected:
    void SetUp() override { device = CreateRecordingSoundDevice(); }
    void TearDown() override { device->Release(); }

    // A buffer of 16-bit samples (interleaved when stereo) at `rate`.
    SoundBuffer* Buffer(const std::vector<int16_t>& samples, uint32_t rate = kMixRate,
                        uint16_t channels = 1) {
        WAVEFORMATEX f = Pcm(rate, channels, 16);
        // The size is in bytes, two for each sample, whatever the number of channels.
        DSBUFFERDESC desc{DSBCAPS_STATIC | kAllControls, uint32_t(samples.size() * 2), &f};
        SoundBuffer* b = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&desc, &b), DS_OK);
        Fill(b, samples);
        return b;
    }

    // Kept apart from Buffer and returning void because ASSERT_EQ leaves the function with a plain
    // return. It locks from offset 0, so a buffer at least this long gives one region.
    static void Fill(SoundBuffer* b, const std::vector<int16_t>& samples) {
        void *p1, *p2;
        uint32_t n1, n2;
        ASSERT_EQ(b->Lock(0, uint32_t(samples.size() * 2), &p1, &n1, &p2, &n2), DS_OK);
        std::memcpy(p1, samples.data(), n1);
        b->Unlock(p1, n1, p2, n2);
    }

    // The next `frames` mixed frames, interleaved left, right.
    std::vector<int16_t> Mix(uint32_t frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        MixSoundDevice(device, out.data(), frames);
        return out;
    }

    // Each sample is ten times its index, so a mixed value tells which frame was played.
    static std::vector<int16_t> Ramp(int count) {
        std::vector<int16_t> r(count);
        for (int i = 0; i < count; i++) r[i] = int16_t(i * 10);
        return r;
    }

    // The play cursor in bytes; for 16-bit mono, twice the frame number.
    static uint32_t Position(SoundBuffer* b) {
        uint32_t play = 0;
        b->GetCurrentPosition(&play, nullptr);
        return play;
    }

    static bool Playing(SoundBuffer* b) {
        uint32_t status = 0;
        b->GetStatus(&status);
        return status & DSBSTATUS_PLAYING;
    }

    DirectSound* device = nullptr;
};

// The gain is 10 to the power of volume / 2000: -600 gives 10^-0.3, about 0.501, and -2000 gives
// 0.1. The bottom of the scale, -10000, counts as silence.
TEST_F(AudioDevice, VolumeIsHundredthsOfADecibel) {
    struct Case {
        int32_t volume;
        double gain;
    } cases[] = {{0, 1.0}, {-600, 0.501}, {-2000, 0.1}, {-6000, 0.001}, {-10000, 0.0}};
    for (const Case& c : cases) {
        SoundBuffer* b = Buffer(std::vector<int16_t>(64, 20000));
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        b->Play(DSBPLAY_LOOPING);
        std::vector<int16_t> out = Mix(32);
        // Index 20 is the left sample of frame 10, and 21 the right one.
        EXPECT_NEAR(out[20] / 20000.0, c.gain, 0.001) << c.volume;
        EXPECT_EQ(out[20], out[21]) << "mono feeds both channels";
        b->Release();
    }
    // The formula alone would give a millionth here, so the exact zero shows that the gain is cut
    // off at the low end.
    EXPECT_EQ(VolumeGain(-12000), 0.0f);
}

TEST_F(AudioDevice, VolumeAndPanOutsideTheirScalesAreRefused) {
    SoundBuffer* b = Buffer(std::vector<int16_t>(8, 0));
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetPan(-10001), DSERR_INVALIDPARAM);
    // Starts at 1 so that the call must write to it. Reading 0 then shows that the refused values
    // changed nothing.
    int32_t v = 1;
    b->GetVolume(&v);
    EXPECT_EQ(v, 0);
}

// Pan uses the volume scale, but on one side only: a positive value lowers the left channel and a
// negative one the right, as 600 leaves the left at 0.501 and the right whole. The far ends
// silence a side.
TEST_F(AudioDevice, PanAttenuatesTheOtherSide) {
    struct Case {
        int32_t pan;
        double left, right;
    } cases[] = {{10000, 0, 1}, {-10000, 1, 0}, {600, 0.501, 1}, {-2000, 1, 0.1}, {0, 1, 1}};
    for (const Case& c : cases) {
        SoundBuffer* b = Buffer(std::vector<int16_t>(64, 20000));
        ASSERT_EQ(b->SetPan(c.pan), DS_OK);
        b->Play(DSBPLAY_LOOPING);
        std::vector<int16_t> out = Mix(16);
        EXPECT_NEAR(out[10] / 20000.0, c.left, 0.001) << c.pan;
        EXPECT_NEAR(out[11] / 20000.0, c.right, 0.001) << c.pan;
        b->Release();
    }
}

TEST_F(AudioDevice, ControlsTheBufferWasNotMadeWithAreRefused) {
    WAVEFORMATEX f = Pcm(kMixRate, 1, 16);
    DSBUFFERDESC desc{DSBCAPS_STATIC, 64, &f};
    SoundBuffer* b = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &b), DS_OK);
    EXPECT_EQ(b->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(b->SetPan(100), DSERR_CONTROLUNAVAIL);
    // A real event is passed, so the refusal is due to the missing control and not to the handle.
    Event* e = CreateEvent(nullptr, false, false, nullptr);
    DSBPOSITIONNOTIFY n{0, e};
    EXPECT_EQ(b->SetNotificationPositions(1, &n), DSERR_CONTROLUNAVAIL);
    CloseHandle(e);
}

// The formats written out by hand each break one rule: a tag other than PCM, a block align of 2
// where 16-bit stereo needs 4, and a byte rate of 22,050 where 44,100 is needed. A refused format
// must also leave the buffer pointer null.
TEST_F(AudioDevice, OnlyConsistentPcmMakesABuffer) {
    struct Case {
        const char* what;
        WAVEFORMATEX format;
        bool taken;
    } cases[] = {
        {"8-bit mono", Pcm(11025, 1, 8), true},
        {"16-bit stereo", Pcm(44100, 2, 16), true},
        {"24-bit", Pcm(22050, 1, 24), false},
        {"3 channels", Pcm(22050, 3, 16), false},
        {"no channels", Pcm(22050, 0, 16), false},
        {"rate 0", Pcm(0, 1, 16), false},
        {"not PCM", {2, 1, 22050, 44100, 2, 16, 0}, false},
        {"block align off", {1, 2, 22050, 88200, 2, 16, 0}, false},
        {"byte rate off", {1, 1, 22050, 22050, 2, 16, 0}, false},
    };
    for (const Case& c : cases) {
        DSBUFFERDESC desc{DSBCAPS_STATIC, 4096, &c.format};
        SoundBuffer* b = nullptr;
        HRESULT r = device->CreateSoundBuffer(&desc, &b);
        EXPECT_EQ(r == DS_OK, c.taken) << c.what;
        EXPECT_EQ(b != nullptr, c.taken) << c.what;
        if (b) b->Release();
    }
    WAVEFORMATEX f = Pcm(22050, 2, 16);
    // Three bytes cannot hold even one 4-byte stereo frame. The second description has a valid
    // size but no format.
    DSBUFFERDESC tooSmall{DSBCAPS_STATIC, 3, &f}, noFormat{DSBCAPS_STATIC, 64, nullptr};
    SoundBuffer* b = nullptr;
    EXPECT_EQ(device->CreateSoundBuffer(&tooSmall, &b), DSERR_INVALIDPARAM);
    EXPECT_EQ(device->CreateSoundBuffer(&noFormat, &b), DSERR_BADFORMAT);
}

TEST_F(AudioDevice, ThePrimaryBufferIsTheMixWithoutHardware3D) {
    DSCAPS caps{};
    ASSERT_EQ(device->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.maxHw3DAllBuffers, 0u);
    // A primary buffer is described with size 0 and no format, since its format is that of the
    // mix.
    DSBUFFERDESC desc{DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, nullptr};
    SoundBuffer* primary = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &primary), DS_OK);
    WAVEFORMATEX mix = Pcm(22050, 2, 16), other = Pcm(44100, 2, 16), got{};
    EXPECT_EQ(primary->SetFormat(&mix), DS_OK);
    // Asking for another rate is an error, and the format read back next is still that of the mix.
    EXPECT_EQ(primary->SetFormat(&other), DSERR_BADFORMAT);
    primary->GetFormat(&got);
    EXPECT_EQ(got.samplesPerSec, 22050u);
    EXPECT_EQ(got.channels, 2);
    EXPECT_EQ(got.bitsPerSample, 16);
    EXPECT_EQ(got.blockAlign, 4);
    EXPECT_EQ(got.avgBytesPerSec, 88200u);
    EXPECT_EQ(primary->Play(DSBPLAY_LOOPING), DS_OK);
    void *p1, *p2;
    uint32_t n1, n2;
    // The primary buffer can be neither locked nor duplicated, though it can be played.
    EXPECT_EQ(primary->Lock(0, 4, &p1, &n1, &p2, &n2), DSERR_INVALIDCALL);
    SoundBuffer* copy = nullptr;
    EXPECT_EQ(device->DuplicateSoundBuffer(primary, &copy), DSERR_INVALIDCALL);
    // With the primary buffer alone playing, the mix is silent: 4 frames, 8 zero samples.
    EXPECT_EQ(Mix(4), std::vector<int16_t>(8, 0));
}

TEST_F(AudioDevice, AOneShotBufferEndsStoppedAtItsStart) {
    Event* stopped = CreateEvent(nullptr, false, false, nullptr);
    SoundBuffer* b = Buffer(std::vector<int16_t>(100, 1000));
    // This offset stands for the stop itself, which includes a one-shot buffer running out.
    DSBPOSITIONNOTIFY n{DSBPN_OFFSETSTOP, stopped};
    b->SetNotificationPositions(1, &n);
    b->Play(0);
    std::vector<int16_t> out = Mix(150);
    // Frame 99 is the last of the buffer and frame 100 the first after it, so the end falls
    // neither early nor late.
    EXPECT_EQ(out[2 * 99], 1000);
    EXPECT_EQ(out[2 * 100], 0);
    EXPECT_FALSE(Playing(b));
    EXPECT_EQ(Position(b), 0u);
    // A timeout of 0 only polls. The successful wait also resets the event, so the second poll can
    // tell whether stopping an already stopped buffer signals again.
    EXPECT_EQ(WaitForMultipleObjects(1, &stopped, false, 0), WAIT_OBJECT_0);
    EXPECT_EQ(b->Stop(), DS_OK);
    EXPECT_EQ(WaitForMultipleObjects(1, &stopped, false, 0), WAIT_TIMEOUT);
    // Played again, it starts over from the beginning.
    b->Play(0);
    EXPECT_EQ(Mix(1)[0], 1000);
    CloseHandle(stopped);
}

TEST_F(AudioDevice, StopKeepsThePositionAndPlayResumesThere) {
    SoundBuffer* b = Buffer(Ramp(200));
    b->Play(DSBPLAY_LOOPING);
    Mix(30);
    b->Stop();
    // 30 frames of 2 bytes. The cursor must stay there through the silent mix that follows.
    EXPECT_EQ(Position(b), 60u);
    EXPECT_EQ(Mix(10), std::vector<int16_t>(20, 0));
    EXPECT_EQ(Position(b), 60u);
    b->Play(DSBPLAY_LOOPING);
    // Playing on from frame 30 gives the ramp's value 300; a restart would give 0.
    EXPECT_EQ(Mix(1)[0], 300);
    b->SetCurrentPosition(100);
    // Byte 100 is frame 50, whose sample is 500.
    EXPECT_EQ(Mix(1)[0], 500);
    // The buffer is 400 bytes long, so 399 is the last offset inside it and 400 is the first
    // refused.
    EXPECT_EQ(b->SetCurrentPosition(400), DSERR_INVALIDPARAM);
}

TEST_F(AudioDevice, DuplicatesShareSamplesButNotCursorStatusVolumeOrPan) {
    SoundBuffer* original = Buffer(Ramp(100));
    SoundBuffer* copy = nullptr;
    ASSERT_EQ(device->DuplicateSoundBuffer(original, &copy), DS_OK);
    // Samples written through the original are the copy's too.
    Fill(original, std::vector<int16_t>(100, 3000));
    // Silences the copy's left side only; the original's pan is read below to show that it is
    // still 0.
    copy->SetPan(10000);
    copy->Play(DSBPLAY_LOOPING);
    std::vector<int16_t> out = Mix(40);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 3000);
    EXPECT_FALSE(Playing(original));
    EXPECT_EQ(Position(original), 0u);
    EXPECT_EQ(Position(copy), 80u);
    int32_t pan = 1;
    original->GetPan(&pan);
    EXPECT_EQ(pan, 0);
    // Both together, each with its own volume; the samples outlive the
    // original.
    original->SetVolume(-2000);
    original->Play(DSBPLAY_LOOPING);
    out = Mix(1);
    EXPECT_EQ(out[0], 300);
    EXPECT_EQ(out[1], 3300);
    original->Release();
    // The copy still plays after the original is released, so the samples must live as long as any
    // buffer that shares them.
    EXPECT_EQ(Mix(1)[1], 3000);
}

TEST_F(AudioDevice, LockGivesTwoRegionsWhenItWraps) {
    SoundBuffer* b = Buffer(std::vector<int16_t>(50, 0));
    void *p1, *p2;
    uint32_t n1, n2;
    // The buffer is 100 bytes long, so 10 bytes from 96 split into 4 up to the end and 6 from the
    // start.
    ASSERT_EQ(b->Lock(96, 10, &p1, &n1, &p2, &n2), DS_OK);
    EXPECT_EQ(n1, 4u);
    EXPECT_EQ(n2, 6u);
    std::memset(p1, 0x11, n1);
    std::memset(p2, 0x22, n2);
    // The second region begins at the start of the buffer, so 96 bytes on from it lies the first.
    EXPECT_EQ(static_cast<uint8_t*>(p2) + 96, p1);
    b->Unlock(p1, n1, p2, n2);
    ASSERT_EQ(b->Lock(10, 20, &p1, &n1, &p2, &n2), DS_OK);
    EXPECT_EQ(n1, 20u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    b->Unlock(p1, n1, p2, n2);
    // Unlock must pair with a Lock; one more is refused, as is a second Lock before the Unlock.
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DSERR_INVALIDCALL) << "not locked";
    ASSERT_EQ(b->Lock(0, 2, &p1, &n1, &p2, &n2), DS_OK);
    EXPECT_EQ(b->Lock(0, 2, &p1, &n1, &p2, &n2), DSERR_INVALIDCALL) << "locked already";
    b->Unlock(p1, n1, p2, n2);
    // One byte more than the whole buffer, then an offset just past its end.
    EXPECT_EQ(b->Lock(0, 101, &p1, &n1, &p2, &n2), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(100, 1, &p1, &n1, &p2, &n2), DSERR_INVALIDPARAM);
    // This range wraps, and without pointers for the second region the caller could not reach the
    // wrapped bytes, so the call is refused.
    EXPECT_EQ(b->Lock(96, 10, &p1, &n1, nullptr, nullptr), DSERR_INVALIDPARAM);
    // The wrapped bytes play after the first ones.
    b->SetCurrentPosition(96);
    b->Play(DSBPLAY_LOOPING);
    // Byte 96 is frame 48: frames 48 and 49 hold the first fill, and the third frame comes from
    // the start of the buffer.
    std::vector<int16_t> out = Mix(3);
    EXPECT_EQ(uint16_t(out[0]), 0x1111);
    EXPECT_EQ(uint16_t(out[2]), 0x1111);
    EXPECT_EQ(uint16_t(out[4]), 0x2222);
}

TEST_F(AudioDevice, ALoopOfTwentySegmentsSignalsEachSegmentAndOneStop) {
    constexpr uint32_t kSegment = 1024;  // bytes: 512 mono frames
    Event* events[2] = {CreateEvent(nullptr, false, false, nullptr),
                        CreateEvent(nullptr, false, false, nullptr)};
    SoundBuffer* b = Buffer(std::vector<int16_t>(20 * kSegment / 2, 100));
    std::vector<DSBPOSITIONNOTIFY> positions;
    // Marks the last byte of each segment: 1023, 2047 and so on to 20479. All twenty share one
    // event, so the test counts signals and not which segment they came from.
    for (uint32_t k = 1; k <= 20; k++) positions.push_back({k * kSegment - 1, events[0]});
    positions.push_back({DSBPN_OFFSETSTOP, events[1]});
    ASSERT_EQ(b->SetNotificationPositions(uint32_t(positions.size()), positions.data()), DS_OK);
    b->Play(DSBPLAY_LOOPING);
    // The positions cannot be changed while the buffer plays.
    EXPECT_EQ(b->SetNotificationPositions(0, nullptr), DSERR_INVALIDCALL);
    int segments = 0, stops = 0;
    auto poll = [&] {
        // Takes signals until none is left. The event holds one signal at most, so two segment
        // ends between polls would count as one; mixing 128 frames at a time against segments of
        // 512 rules that out.
        for (uint32_t r; (r = WaitForMultipleObjects(2, events, false, 0)) != WAIT_TIMEOUT;)
            (r == WAIT_OBJECT_0 ? segments : stops)++;
    };
    // 2.5 laps, a callback's worth at a time.
    for (uint32_t frames = 0; frames < 50 * 512; frames += 128) {
        Mix(128);
        poll();
    }
    EXPECT_EQ(segments, 50);
    EXPECT_EQ(stops, 0);
    // 25,600 frames over a loop of 10,240 end half a lap in, at frame 5120 or byte 10,240. Passing
    // the loop's end has not counted as a stop.
    EXPECT_EQ(Position(b), 10 * kSegment);
    b->Stop();
    poll();
    // The buffer is stopped already, so this must not add a second stop signal.
    b->Stop();
    poll();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(segments, 50);
    CloseHandle(events[0]);
    CloseHandle(events[1]);
}

TEST_F(AudioDevice, OtherRatesAreResampledToTheMix) {
    // 11,025 Hz: every source frame twice, halfway between on the second.
    SoundBuffer* slow = Buffer({0, 1000, 2000, 3000}, 11025);
    slow->Play(0);
    std::vector<int16_t> out = Mix(4);
    // The even indices are the left channel. The value 500 between 0 and 1000 shows linear
    // interpolation rather than a repeated frame.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 500);
    EXPECT_EQ(out[4], 1000);
    EXPECT_EQ(out[6], 1500);
    slow->Release();
    // 44,100 Hz stereo: every other frame, the channels kept apart.
    SoundBuffer* fast = Buffer({1, -1, 2, -2, 3, -3, 4, -4, 5, -5}, 44100, 2);
    fast->Play(0);
    out = Mix(3);
    EXPECT_EQ(out, (std::vector<int16_t>{1, -1, 3, -3, 5, -5}));
    // After frames 0, 2 and 4 the next step falls at frame 6, past the five in the buffer, so the
    // one-shot play is over.
    EXPECT_FALSE(Playing(fast));
}

TEST_F(AudioDevice, EightBitSamplesAreCentredOn128) {
    WAVEFORMATEX f = Pcm(kMixRate, 1, 8);
    DSBUFFERDESC desc{DSBCAPS_STATIC, 3, &f};
    SoundBuffer* b = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &b), DS_OK);
    void *p1, *p2;
    uint32_t n1, n2;
    b->Lock(0, 3, &p1, &n1, &p2, &n2);
    // The bytes are 128, 255 and 0. Taking off 128 and multiplying by 256 gives 0, 127 * 256 =
    // 32512 and -32768, each on both channels.
    std::memcpy(p1, "\x80\xff\x00", 3);
    b->Unlock(p1, n1, p2, n2);
    b->Play(0);
    std::vector<int16_t> out = Mix(3);
    EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 32512, 32512, -32768, -32768}));
}

TEST_F(AudioDevice, TheSumIsClampedTo16Bits) {
    SoundBuffer* a = Buffer({30000, -30000});
    SoundBuffer* b = Buffer({30000, -30000});
    a->Play(0);
    b->Play(0);
    // 30000 + 30000 is 60000, held at 32767; wrapped to 16 bits it would turn into -5536, a loud
    // click. The negative pair is held at -32768 in the same way.
    EXPECT_EQ(Mix(2), (std::vector<int16_t>{32767, 32767, -32768, -32768}));
}

}  // namespace
}  // namespace qvr
