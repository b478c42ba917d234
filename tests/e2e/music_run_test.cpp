// A player's evening with the music, recorded headless (--audio-out, a 10 ms
// step): the menu music from the start, faded out once "Campaign" is taken
// with Space, the game entered when the fade has run, Backspace in the game
// starting the ambient track at the first game volume with a click, and
// Backspace a second later pausing it with a click heard alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "e2e.h"
#include "support/music.h"

using namespace e2e;

namespace {

constexpr double kFramesPerPass = 22050 * 0.010;
constexpr int kFirstBackspace = 450, kSecondBackspace = 550, kPasses = 600;

uint32_t Le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// One channel of a 16-bit PCM WAV file as the generator writes them (the
// "fmt " chunk first, then "data"); `stride` 2 and `channel` pick a
// side of a stereo file.
std::vector<double> Channel(const std::string& wav, int stride, int channel) {
    std::vector<double> out;
    if (wav.size() < 44 || Le32(wav, 40) > wav.size() - 44) return out;
    for (size_t at = 44 + 2 * size_t(channel); at + 1 < 44 + size_t(Le32(wav, 40)); at += 2 * size_t(stride))
        out.push_back(int16_t(uint8_t(wav[at]) | uint8_t(wav[at + 1]) << 8));
    return out;
}

double Rms(const std::vector<double>& s, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count && i < s.size(); ++i) sum += s[i] * s[i];
    return std::sqrt(sum / double(count));
}

// The first sample at or after `from` louder than `level`; s.size() if none.
size_t FirstLouder(const std::vector<double>& s, size_t from, double level) {
    while (from < s.size() && std::fabs(s[from]) <= level) ++from;
    return from;
}

// The last sample before `to` louder than `level`.
size_t LastLouder(const std::vector<double>& s, size_t to, double level) {
    while (to > 0 && std::fabs(s[to - 1]) <= level) --to;
    return to;
}

// The normalised correlation of s[from..] with `want`.
double Correlation(const std::vector<double>& s, size_t from, const std::vector<double>& want) {
    double sw = 0, ss = 0, ww = 0;
    for (size_t i = 0; i < want.size() && from + i < s.size(); ++i) {
        sw += s[from + i] * want[i];
        ss += s[from + i] * s[from + i];
        ww += want[i] * want[i];
    }
    return ss > 0 && ww > 0 ? sw / std::sqrt(ss * ww) : 0;
}

// The left channel of a stereo MS-ADPCM track of the data set, decoded.
std::vector<double> DecodedLeft(const std::string& gamePath) {
    const std::vector<uint8_t> pcm = qvr::test::DecodeWaveFile(std::string(QVR_GAME_DIR) + "/" + gamePath);
    std::vector<double> left;
    for (size_t at = 0; at + 3 < pcm.size(); at += 4) left.push_back(int16_t(pcm[at] | pcm[at + 1] << 8));
    return left;
}

}  // namespace

TEST(MusicRun, TheMenuMusicFadesIntoTheGameAndBackspacePlaysAndPausesTheAmbientMusic) {
    const std::string dir = MakeFolder("music_run"), wav = dir + "/out.wav";
    const std::string script = "pass 6 keydown SPACE\npass 9 keyup SPACE\n"
                               "pass " + std::to_string(kFirstBackspace) + " keydown BACK\n"
                               "pass " + std::to_string(kFirstBackspace + 3) + " keyup BACK\n"
                               "pass " + std::to_string(kSecondBackspace) + " keydown BACK\n"
                               "pass " + std::to_string(kSecondBackspace + 3) + " keyup BACK\n";
    Child child = Start(dir,
                        {"--data", QVR_GAME_DIR, "--log-stderr", "--audio-out", wav, "--input", Script(dir, script),
                         "--passes", std::to_string(kPasses)},
                        "music_run");
    ASSERT_EQ(Wait(child), 0) << ReadFile(child.stderrPath);
    const std::string err = ReadFile(child.stderrPath);
    EXPECT_EQ(err.find("Kervano 1.0"), std::string::npos) << err;
    const std::string recorded = ReadFile(wav);
    const std::vector<double> left = Channel(recorded, 2, 0), right = Channel(recorded, 2, 1);
    ASSERT_GE(left.size(), size_t(kPasses * kFramesPerPass));

    // The menu music from the first passes.
    EXPECT_GT(Rms(left, 0, 4410), 300);

    // The fade: the menu music ends about 392 passes after it began, its
    // last faded segment (5,090 frames at the mix's rate) at least 40 dB
    // under the first one.
    const size_t firstBack = size_t(kFirstBackspace * kFramesPerPass);
    const size_t musicEnd = LastLouder(left, firstBack - 1000, 0);
    EXPECT_NEAR(double(musicEnd) / kFramesPerPass, 392, 12);
    const size_t segment = 5090;
    const double firstFaded = Rms(left, musicEnd - 16 * segment, segment);
    const double lastFaded = Rms(left, musicEnd - segment, segment);
    EXPECT_GT(20 * std::log10(firstFaded / std::max(lastFaded, 1e-9)), 40) << firstFaded << " " << lastFaded;

    // Backspace in the game: the ambient track from its start, at the first
    // game volume (level 88: a gain of 0.2515), after a moment of silence.
    const size_t ambientStart = FirstLouder(left, musicEnd + 1, 0);
    EXPECT_NEAR(double(ambientStart) / kFramesPerPass, kFirstBackspace, 3);
    const std::vector<double> track = DecodedLeft("data/music/ambiental/a1.wav");
    ASSERT_FALSE(track.empty());
    const size_t skip = 2205, span = 17640;  // past the click, 0.8 s
    const double gain = Rms(left, ambientStart + skip, span) / Rms(track, 2 * skip, 2 * span);
    EXPECT_NEAR(gain, 0.2515, 0.02);

    // Backspace again a second later: the music stops at once and the
    // click is heard alone, the same on both channels.
    const std::vector<double> click = Channel(ReadFile(std::string(QVR_GAME_DIR) + "/data/sounds/ui/click.wav"), 1, 0);
    ASSERT_EQ(click.size(), 661u);
    const size_t secondBack = size_t(kSecondBackspace * kFramesPerPass);
    size_t best = 0;
    double bestCorrelation = 0;
    for (size_t at = secondBack - 1000; at < secondBack + 1500; ++at) {
        const double c = Correlation(left, at, click);
        if (c > bestCorrelation) bestCorrelation = c, best = at;
    }
    EXPECT_GE(bestCorrelation, 0.99);
    EXPECT_GE(Correlation(right, best, click), 0.99);
    EXPECT_EQ(FirstLouder(left, best + click.size(), 0), left.size()) << "silence after the click";
}
