// The --audio-out recording: the device DirectSoundCreate gives headless,
// the WAV file the per-pass mixing writes, and the device's presence.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "support/temp_folder.h"

namespace qvr {
namespace {

// Runs each test headless, recording into a file in its own temporary folder. The clock is stepped
// by hand, so the number of frames follows from the number of passes and not from real time.
class AudioOut : public testing::Test {
protected:
    void SetUp() override {
        g_settings = Settings();
        g_settings.headless = true;
        g_settings.audioOut = folder / "out.wav";
        SetSteppedTick(kTickOffset);
    }
    void TearDown() override {
        // Finishes a recording a test left open while the temporary folder still exists; the
        // folder is a member and goes only after this.
        FinishAudioOut();
        g_settings = Settings();
    }

    // A device as the sound system opens it: its primary buffer played.
    DirectSound* Open() {
        DirectSound* device = nullptr;
        EXPECT_EQ(DirectSoundCreate(nullptr, &device), DS_OK);
        if (!device) return nullptr;
        DSBUFFERDESC desc{DSBCAPS_PRIMARYBUFFER, 0, nullptr};
        SoundBuffer* primary = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&desc, &primary), DS_OK);
        // The result is stored rather than checked, because the output file is opened by this call
        // and one test expects it to fail although the device itself was created.
        played = primary->Play(DSBPLAY_LOOPING);
        primary->Release();
        return device;
    }

    // A looping mono tone of constant value at the mix rate.
    static SoundBuffer* Tone(DirectSound* device, int16_t value) {
        WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, kMixRate, kMixRate * 2, 2, 16, 0};
        // 2000 bytes are 1000 mono frames of 2 bytes, matching the 1000 samples copied below.
        DSBUFFERDESC desc{DSBCAPS_STATIC, 2000, &f};
        SoundBuffer* b = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&desc, &b), DS_OK);
        void *p1, *p2;
        uint32_t n1, n2;
        EXPECT_EQ(b->Lock(0, 2000, &p1, &n1, &p2, &n2), DS_OK);
        std::vector<int16_t> samples(1000, value);
        // The lock starts at 0 and covers the whole buffer, so it cannot wrap and the first region
        // holds everything.
        std::memcpy(p1, samples.data(), n1);
        b->Unlock(p1, n1, p2, n2);
        EXPECT_EQ(b->Play(DSBPLAY_LOOPING), DS_OK);
        return b;
    }

    // The tick moves first, since the recording step mixes the frames for the time that has
    // passed.
    static void Passes(int count) {
        for (int i = 0; i < count; ++i) {
            AdvanceTickOnePass();
            RecordAudioPass();
        }
    }

    TempFolder folder;
    // Starts as a failure, so a device that never reached Play is not taken for one that played.
    HRESULT played = E_FAIL;
};

// The header's fields, and the data's frames as (left, right).
struct Recorded {
    bool valid = false;
    uint32_t riffSize = 0, dataBytes = 0;
    std::vector<int16_t> samples;
};

// Reads the whole file back and compares the header with 16-bit stereo PCM at 22,050 Hz: 4 bytes a
// frame, 88,200 bytes a second. A file shorter than the header comes back as not valid, with no
// samples.
Recorded ReadRecording(const std::string& path) {
    Recorded r;
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 44 bytes are the 12 of the RIFF header, the 24 of the format chunk and the 8 that open the
    // data chunk.
    if (file.size() < 44) return r;
    const uint8_t* h = file.data();
    r.riffSize = LoadLe32(h + 4);
    r.dataBytes = LoadLe32(h + 40);
    // The RIFF size leaves out the first 8 bytes and the data size leaves out all 44. Both must
    // match the real length, so a header whose sizes were not filled in at the end is not valid.
    r.valid = std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WAVEfmt ", 8) == 0 &&
              LoadLe32(h + 16) == 16 && LoadLe16(h + 20) == WAVE_FORMAT_PCM && LoadLe16(h + 22) == 2 &&
              LoadLe32(h + 24) == 22050 && LoadLe32(h + 28) == 88200 && LoadLe16(h + 32) == 4 &&
              LoadLe16(h + 34) == 16 && std::memcmp(h + 36, "data", 4) == 0 &&
              r.riffSize == file.size() - 8 && r.dataBytes == file.size() - 44;
    for (size_t at = 44; at + 1 < file.size(); at += 2) r.samples.push_back(int16_t(LoadLe16(&file[at])));
    return r;
}

TEST_F(AudioOut, TheFileHoldsTheFramesTheTickAdvancedAndIsFinishedByTheRelease) {
    DirectSound* device = Open();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(played, DS_OK);
    Tone(device, 1000);
    // 10 ms is 220.5 frames: the half frame is carried, so 3 passes give
    // 661 frames, 4 give 882.
    Passes(3);
    device->Release();
    Recorded r = ReadRecording(folder / "out.wav");
    ASSERT_TRUE(r.valid);
    // 3 * 220.5 is 661.5, of which the whole 661 frames are written, at 4 bytes each.
    EXPECT_EQ(r.dataBytes, 661u * 4);
    ASSERT_EQ(r.samples.size(), 661u * 2);
    EXPECT_EQ(r.samples.front(), 1000);
    EXPECT_EQ(r.samples.back(), 1000);
    // A second run writes the file afresh.
    device = Open();
    Passes(4);
    device->Release();
    // 4 * 220.5 is exactly 882. Had the second run been appended to the first, the count would be
    // 1543.
    EXPECT_EQ(ReadRecording(folder / "out.wav").dataBytes, 882u * 4);
}

TEST_F(AudioOut, TheExitFinishesTheFileOfADeviceStillOpen) {
    DirectSound* device = Open();
    ASSERT_NE(device, nullptr);
    // 100 passes of 10 ms are one second, hence the 22050 frames expected below.
    Passes(100);
    FinishAudioOut();
    Recorded r = ReadRecording(folder / "out.wav");
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.dataBytes, 22050u * 4);
    // Mixing goes on without the file; the release writes nothing more.
    Passes(1);
    device->Release();
    EXPECT_EQ(ReadRecording(folder / "out.wav").dataBytes, 22050u * 4);
}

TEST_F(AudioOut, AFileThatCannotBeMadeFailsThePlayAndOneThatCannotBeWrittenIsSaid) {
    // The folder in this path is not created, so the file cannot be either.
    g_settings.audioOut = folder / "missing/out.wav";
    testing::internal::CaptureStderr();
    DirectSound* device = Open();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(played, DSERR_NODRIVER);
    EXPECT_NE(err.find("qvr: audio out " + folder / "missing/out.wav" + ": cannot create the file"),
              std::string::npos)
        << err;
    // The device exists even though its primary buffer did not play, so it still has to be
    // released.
    device->Release();
    // A full device takes the header into its buffer, then refuses the data.
    g_settings.audioOut = "/dev/full";
    testing::internal::CaptureStderr();
    device = Open();
    Tone(device, 5);
    // Ten seconds of sound, 882,000 bytes, are meant to outgrow the buffer so that the writes
    // reach the device.
    Passes(1000);
    device->Release();
    err = testing::internal::GetCapturedStderr();
    // Only the start of the message is compared, which leaves open at which step the failure is
    // noticed.
    EXPECT_NE(err.find("qvr: audio out /dev/full: cannot"), std::string::npos) << err;
}

TEST_F(AudioOut, OnlyTheDefaultOutputIsListedWhileRecording) {
    std::vector<std::string> names;
    // The default output comes with a null guid and is noted by name, any other as "identity". The
    // single name expected below thus also shows that its guid was null.
    auto visit = [](const DeviceGuid* guid, const char* name, const char*, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(guid ? "identity" : name);
        return true;
    };
    EXPECT_EQ(DirectSoundEnumerate(visit, &names), DS_OK);
    EXPECT_EQ(names, std::vector<std::string>{"Primary Sound Driver"});
}

TEST(WaveOutDevices, NoSoundAndHeadlessWithoutARecordingHaveNone) {
    struct Case {
        bool headless, noSound;
        const char* audioOut;
        uint32_t devices;
    };
    // No sound wins over a recording: the third case names a file and still has no device.
    const Case cases[] = {
        {true, false, "", 0},
        {true, false, "out.wav", 1},
        {true, true, "out.wav", 0},
        {false, true, "", 0},
    };
    for (const Case& c : cases) {
        g_settings = Settings();
        g_settings.headless = c.headless;
        g_settings.noSound = c.noSound;
        g_settings.audioOut = c.audioOut;
        EXPECT_EQ(waveOutGetNumDevs(), c.devices) << c.headless << c.noSound << c.audioOut;
    }
    // There is no fixture here to restore the global settings for the tests that follow.
    g_settings = Settings();
}

// With a display, the default output counts when it opens: SDL's disk
// driver opens, a driver that does not exist gives none.
TEST(WaveOutDevices, WithADisplayTheDefaultOutputMustOpen) {
    TempFolder folder;
    g_settings = Settings();
    UseSdlAudio();
    setenv("SDL_DISKAUDIOFILE", (folder / "disk.raw").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
    // The driver is changed between two calls in one process, so the count must come from trying
    // the output again and not from a remembered result.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(waveOutGetNumDevs(), 0u);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
}

}  // namespace
}  // namespace qvr
