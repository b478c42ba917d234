// The sound device over SDL's output: SDL's disk driver writes what the
// device's callback mixes into a file.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_output.h"
#include "platform/sync.h"
#include "support/temp_folder.h"

namespace qvr {
namespace {

// Sends SDL's output to a file in a temporary folder through environment variables, which are set
// before SDL audio is chosen and any device is opened. Mixing runs in real time here, so these
// tests use sleeps, timeouts and tolerances.
class AudioOutput : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        UseSdlAudio();
    }
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }

    // The default output with its primary buffer playing.
    DirectSound* Open() {
        DirectSound* device = nullptr;
        EXPECT_EQ(DirectSoundCreate(nullptr, &device), DS_OK);
        if (!device) return nullptr;
        DSBUFFERDESC desc{DSBCAPS_PRIMARYBUFFER, 0, nullptr};
        SoundBuffer* primary = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&desc, &primary), DS_OK);
        EXPECT_EQ(primary->Play(DSBPLAY_LOOPING), DS_OK);
        return device;
    }

    // A looping 1,000 Hz tone at 22,050 Hz, mono, half scale.
    static SoundBuffer* Tone(DirectSound* device, uint32_t extraFlags = 0) {
        WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
        // One second of samples holds exactly 1000 periods, so the tone loops without a jump at
        // the seam.
        std::vector<int16_t> samples(22050);
        for (size_t i = 0; i < samples.size(); i++)
            samples[i] = int16_t(16000 * std::sin(2 * M_PI * 1000.0 * double(i) / 22050));
        // The notification control is added only by the tests that need it, through the extra
        // flags.
        DSBUFFERDESC desc{DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME | extraFlags,
                          uint32_t(samples.size() * 2), &f};
        SoundBuffer* b = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&desc, &b), DS_OK);
        void *p1, *p2;
        uint32_t n1, n2;
        b->Lock(0, desc.bufferBytes, &p1, &n1, &p2, &n2);
        std::memcpy(p1, samples.data(), n1);
        b->Unlock(p1, n1, p2, n2);
        return b;
    }

    TempFolder folder;
    // Built from the folder, so it must stay declared after it: members are initialized in the
    // order of declaration.
    std::string file = folder / "out.raw";
};

// Notes for each device whether its guid was null, which marks the default output, along with its
// description. Returning true asks for the next device.
bool CollectOutput(const DeviceGuid* guid, const char* description, const char*, void* context) {
    auto* seen = static_cast<std::vector<std::pair<bool, std::string>>*>(context);
    seen->push_back({guid == nullptr, description});
    return true;
}

TEST_F(AudioOutput, TheDefaultOutputIsListedFirst) {
    std::vector<std::pair<bool, std::string>> seen;
    ASSERT_EQ(DirectSoundEnumerate(CollectOutput, &seen), DS_OK);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen[0].first);
    EXPECT_EQ(seen[0].second, "Primary Sound Driver");
    for (size_t i = 1; i < seen.size(); i++) EXPECT_FALSE(seen[i].first);
}

TEST_F(AudioOutput, AToneArrivesAtTheOutput) {
    DirectSound* device = Open();
    ASSERT_NE(device, nullptr);
    SoundBuffer* tone = Tone(device);
    tone->Play(DSBPLAY_LOOPING);
    // The callback mixes on its own, so the test has to let real time pass for the tone to reach
    // the file.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Released before the file is read, so that the output is closed and nothing more is written
    // to it.
    device->Release();

    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> mix(bytes.size() / 2);
    std::memcpy(mix.data(), bytes.data(), mix.size() * 2);
    // The output may begin with silence mixed before the tone started.
    size_t first = 0;
    while (first < mix.size() && mix[first] == 0) first++;
    // Rounding down to an even index keeps left and right paired: with the first sound at index 7,
    // six samples are cut and index 6 stays a left sample.
    mix.erase(mix.begin(), mix.begin() + long(first & ~size_t(1)));
    ASSERT_GT(mix.size(), 2 * 2205u) << "at least 0.1 s of the tone";
    // Both channels carry the tone: 2 crossings of zero a millisecond.
    int crossings = 0, peak = 0;
    size_t frames = mix.size() / 2;
    for (size_t i = 1; i < frames; i++) {
        EXPECT_EQ(mix[2 * i], mix[2 * i + 1]);
        // Compares the signs of neighbouring left samples. A 1,000 Hz tone changes sign twice a
        // period, so 8820 frames, or 400 ms, give about 800 crossings.
        if ((mix[2 * i - 2] < 0) != (mix[2 * i] < 0)) crossings++;
        peak = std::max(peak, std::abs(int(mix[2 * i])));
    }
    // 22.05 frames make a millisecond.
    double perMs = crossings / (frames / 22.05);
    EXPECT_NEAR(perMs, 2.0, 0.1);
    EXPECT_NEAR(peak, 16000, 200);
}

TEST_F(AudioOutput, ALostOutputStillSignalsItsNotifications) {
    DirectSound* device = Open();
    ASSERT_NE(device, nullptr);
    SoundBuffer* tone = Tone(device, DSBCAPS_CTRLPOSITIONNOTIFY);
    // An automatically reset event that starts unsignalled, so the wait below can succeed only
    // through the notification.
    HANDLE passed = CreateEvent(nullptr, false, false, nullptr);
    // The offset is in bytes: at 44,100 bytes a second, 22,049 is the last byte of the first half
    // second.
    DSBPOSITIONNOTIFY n{22050 - 1, passed};  // half a second in
    tone->SetNotificationPositions(1, &n);
    // The output is lost before the tone starts, so the play cursor has to move on without it.
    LoseSoundDevice(device);
    tone->Play(DSBPLAY_LOOPING);
    // The limit is well above the half second needed, and a notification that never comes fails
    // the test instead of hanging it.
    EXPECT_EQ(WaitForMultipleObjects(1, &passed, false, 3000), WAIT_OBJECT_0);
    uint32_t status = 0;
    tone->GetStatus(&status);
    EXPECT_TRUE(status & DSBSTATUS_PLAYING);
    device->Release();
    CloseHandle(passed);
}

// The main thread's calls against the callback's mixing: every call waits
// for the lock, and a Lock..Unlock stretch is never mixed half written.
TEST_F(AudioOutput, BufferCallsInterleaveWithTheCallback) {
    DirectSound* device = Open();
    ASSERT_NE(device, nullptr);
    SoundBuffer* tone = Tone(device, DSBCAPS_CTRLPOSITIONNOTIFY);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    for (int i = 0; std::chrono::steady_clock::now() < until; i++) {
        // Alternates between looping and one-shot play, so the buffer can also reach its end while
        // the other calls are made.
        tone->Play(i % 2 ? uint32_t(DSBPLAY_LOOPING) : 0u);
        void *p1, *p2;
        uint32_t n1, n2;
        // The buffer is 44,100 bytes long, so this lock wraps: 100 bytes at the end and 100 at the
        // start. Both regions exist for the two fills below.
        ASSERT_EQ(tone->Lock(44000, 200, &p1, &n1, &p2, &n2), DS_OK);
        std::memset(p1, 0, n1);
        std::memset(p2, 0, n2);
        tone->Unlock(p1, n1, p2, n2);
        // Runs from 0 down to -9999, which stays within the range of volumes that are accepted.
        tone->SetVolume(-(i % 10000));
        if (i % 3 == 0) tone->Stop();
        uint32_t play = 0;
        tone->GetCurrentPosition(&play, nullptr);
        // Whatever the order of the calls, the cursor must lie inside the buffer.
        ASSERT_LT(play, 44100u);
    }
    device->Release();
}

}  // namespace
}  // namespace qvr
