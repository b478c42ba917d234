// The real program's sound, headless: --no-sound, and the --audio-out
// recording of the default data set's mix.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "support/front_end_data.h"
#include "e2e.h"

using namespace e2e;

namespace {

uint32_t Le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// The recording's samples (left, right interleaved); empty unless the file
// is a whole 22,050 Hz 16-bit stereo PCM WAV file.
std::vector<int16_t> RecordedSamples(const std::string& wav) {
    if (wav.size() < 44 || wav.compare(0, 4, "RIFF") || wav.compare(8, 8, "WAVEfmt ") || Le32(wav, 16) != 16 ||
        Le32(wav, 20) != (1u | 2u << 16) || Le32(wav, 24) != 22050 || Le32(wav, 28) != 88200 ||
        Le32(wav, 32) != (4u | 16u << 16) || wav.compare(36, 4, "data") || Le32(wav, 4) != wav.size() - 8 ||
        Le32(wav, 40) != wav.size() - 44)
        return {};
    std::vector<int16_t> samples((wav.size() - 44) / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint8_t(wav[44 + 2 * i]) | uint8_t(wav[45 + 2 * i]) << 8);
    return samples;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

struct SoundOutcome {
    std::string dir;
    int exitCode = -1;
    std::string err;
};

// qvr on the default data set, the lock in a folder of the test's own.
SoundOutcome RunOnTheDataSet(const std::string& name, std::vector<std::string> args) {
    SoundOutcome run;
    run.dir = MakeFolder(name);
    args.insert(args.begin(), {"--data", QVR_GAME_DIR});
    Child child = Start(run.dir, args, name);
    run.exitCode = Wait(child);
    run.err = ReadFile(child.stderrPath);
    return run;
}

}  // namespace

// Every pass moves the tick 10 ms, 220.5 frames; the pass that posts the
// close moves it once more before the sound system is released, so 50
// passes record 51 steps: 11,245.5 frames, the half frame never mixed.
TEST(SoundRun, TheRecordingHoldsTheFramesOfTheTicksTheProgramRan) {
    std::string dir = MakeFolder("audio_out_wav");
    std::string wav = dir + "/out.wav";
    SoundOutcome run = RunOnTheDataSet("audio_out_run", {"--log-stderr", "--audio-out", wav, "--passes", "50"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("Kervano 1.0"), std::string::npos) << run.err;
    std::vector<int16_t> samples = RecordedSamples(ReadFile(wav));
    EXPECT_EQ(samples.size(), 11245u * 2);
    EXPECT_EQ(LastLine(run.err), "PROGRAM STOPPED NORMAL") << run.err;
}

// The music plays from the first pass: the first 0.2 s are not silent.
TEST(SoundRun, TheMenuMusicIsHeardFromTheStart) {
    std::string dir = MakeFolder("menu_music_wav");
    std::string wav = dir + "/out.wav";
    SoundOutcome run = RunOnTheDataSet("menu_music_run", {"--audio-out", wav, "--passes", "20"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<int16_t> samples = RecordedSamples(ReadFile(wav));
    ASSERT_GE(samples.size(), 4410u * 2);
    int loudest = 0;
    for (size_t i = 0; i < 4410 * 2; ++i) loudest = std::max(loudest, std::abs(int(samples[i])));
    EXPECT_GT(loudest, 1000);
}

// Without sound the front end does not wait for the music: Space on
// "Campaign" enters the game at once (which, with the front end's pictures
// alone, finds no cursor strip and ends), and nothing is recorded.
TEST(SoundRun, NoSoundGivesTheSilentSystem) {
    std::string dir = MakeFolder("no_sound");
    qvr::test::WriteFrontEndData(dir);
    std::string wav = dir + "/out.wav";
    Child child = Start(dir,
                        {"--no-sound", "--audio-out", wav, "--log-stderr", "--input",
                         Script(dir, "pass 6 keydown SPACE\npass 9 keyup SPACE\n"), "--passes", "30"},
                        "no_sound");
    EXPECT_EQ(Wait(child), 34);
    std::string err = ReadFile(child.stderrPath);
    EXPECT_NE(err.find("DDLoadBitmap Cursor Failed!"), std::string::npos) << err;
    EXPECT_EQ(err.find("Kervano 1.0"), std::string::npos) << err;
    EXPECT_FALSE(Exists(wav));
}

// A recording that cannot be made is a device that does not start: both
// boxes, then the program closes in order with the sound exit code.
TEST(SoundRun, ADeviceThatFailsEndsWithTheSoundCode) {
    std::string dir = MakeFolder("bad_device_out");
    SoundOutcome run = RunOnTheDataSet("bad_device", {"--log-stderr", "--audio-out", dir + "/missing/out.wav", "--passes", "50"});
    EXPECT_EQ(run.exitCode, 7);
    size_t first = run.err.find("Kervano 1.0: Init Direct Sound failed...\n");
    size_t second = run.err.find("Kervano 1.0: Couldn't initialize Direct Sound... \n");
    EXPECT_NE(first, std::string::npos) << run.err;
    EXPECT_NE(second, std::string::npos) << run.err;
    EXPECT_LT(first, second);
    EXPECT_EQ(LastLine(run.err), "PROGRAM STOPPED NORMAL");
}
