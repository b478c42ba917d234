// The sounds: every file the script loads is 16-bit mono PCM at 22,050 Hz;
// the music is stereo MS-ADPCM in blocks of 2,048 bytes, decoded here by
// the format's own rules (and compared with sox's decoding when sox is
// installed).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data_set.h"
#include "makedata/audio.h"
#include "script/tables.h"
#include "shell/loaders.h"
#include "sound/sound.h"

namespace qvr {
namespace {

using makedata::kAdpcmAdaptation;
using makedata::kAdpcmBlockBytes;
using makedata::kAdpcmBlockFrames;
using makedata::kAdpcmCoefficients;

// A file that can't be loaded comes back as an empty vector; FindChunk then finds nothing in it,
// and the tests' checks on the chunk size fail.
std::vector<uint8_t> ReadFile(const std::string& path) {
    size_t size = 0;
    uint8_t* data = LoadFileToMemory(path.c_str(), &size);
    std::vector<uint8_t> bytes(data, data + (data ? size : 0));
    std::free(data);
    return bytes;
}

// Little-endian: the bytes 22 56 in hex read as 0x5622, which is 22,050. Nothing here checks
// bounds, so callers first make sure of the file length or the chunk size.
uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// The chunks of a RIFF WAVE file by id: offset of the chunk's data and size.
struct Chunk {
    size_t at = 0;
    uint32_t size = 0;
};
// Walks the chunk headers (four bytes of id, four of size) from offset 12, just past the RIFF
// header. A chunk that is absent, or whose data would run past the end of the file, gives offset 0
// and size 0.
Chunk FindChunk(const std::vector<uint8_t>& b, const char* id) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(&b[8], "WAVE", 4) != 0) return {};
    // Chunk data is padded to an even length and the size leaves the padding out: a chunk of 5
    // bytes moves on by 8 + 5 + 1 = 14.
    for (size_t at = 12; at + 8 <= b.size(); at += 8 + U32(b, at + 4) + (U32(b, at + 4) & 1))
        if (std::memcmp(&b[at], id, 4) == 0 && at + 8 + U32(b, at + 4) <= b.size()) return {at + 8, U32(b, at + 4)};
    return {};
}

// One block of stereo MS-ADPCM: the header's predictors, steps and two
// samples per channel, then a byte per frame (left nibble high).
void DecodeBlock(const uint8_t* p, std::vector<int16_t>& out) {
    // Everything is set from the block's own header, so blocks decode independently. s1 is the
    // newer sample of a channel and s2 the one before it, which is why s2 is output first.
    int coef1[2], coef2[2], delta[2], s1[2], s2[2];
    for (int c = 0; c < 2; ++c) {
        coef1[c] = kAdpcmCoefficients[p[c]][0], coef2[c] = kAdpcmCoefficients[p[c]][1];
        delta[c] = static_cast<int16_t>(p[2 + 2 * c] | p[3 + 2 * c] << 8);
        s1[c] = static_cast<int16_t>(p[6 + 2 * c] | p[7 + 2 * c] << 8);
        s2[c] = static_cast<int16_t>(p[10 + 2 * c] | p[11 + 2 * c] << 8);
    }
    for (int c = 0; c < 2; ++c) out.push_back(static_cast<int16_t>(s2[c]));
    for (int c = 0; c < 2; ++c) out.push_back(static_cast<int16_t>(s1[c]));
    for (int i = 14; i < kAdpcmBlockBytes; ++i)
        for (int c = 0; c < 2; ++c) {
            int nibble = c == 0 ? p[i] >> 4 : p[i] & 15;
            // The coefficients are fixed point with 256 as one. With 512 and -256, samples s1 =
            // 100 and s2 = 90 predict (51200 - 23040) >> 8 = 110, a straight line carried on. The
            // shift rounds negative sums down, where a division by 256 would round towards zero.
            int predicted = (s1[c] * coef1[c] + s2[c] * coef2[c]) >> 8;  // an arithmetic shift
            // The nibble is a signed count of steps from -8 to 7: with a prediction of 110 and a
            // step of 16, nibble 13 means -3 and gives 62.
            int value = std::clamp(predicted + (nibble >= 8 ? nibble - 16 : nibble) * delta[c], -32768, 32767);
            out.push_back(static_cast<int16_t>(value));
            // The history keeps the clamped value, the one that was output, and s2 must take the
            // old s1 before s1 is overwritten.
            s2[c] = s1[c], s1[c] = value;
            // The step changes only after it has been used, and the table is indexed by the
            // unsigned nibble. The floor of 16 keeps it from shrinking away: a factor of 230 on a
            // step of 16 gives 14, which is raised to 16.
            delta[c] = std::max(16, (kAdpcmAdaptation[nibble] * delta[c]) >> 8);
        }
}

std::vector<int16_t> DecodeAll(const uint8_t* data, size_t bytes) {
    std::vector<int16_t> pcm;
    for (size_t at = 0; at + kAdpcmBlockBytes <= bytes; at += kAdpcmBlockBytes) DecodeBlock(data + at, pcm);
    return pcm;
}

TEST(Sounds, EveryLoadedSoundIsMonoPcmAt22050) {
    LoadMainScript();
    ASSERT_GT(g_soundCount, 20);
    for (int i = 0; i < g_soundCount; ++i) {
        ASSERT_NE(g_sounds[i], nullptr) << i;
        std::vector<uint8_t> wav = ReadFile(GameFile(g_sounds[i]->fileName));
        Chunk fmt = FindChunk(wav, "fmt "), data = FindChunk(wav, "data");
        // 16 bytes of format data cover the last field read below, two bytes at offset 14.
        ASSERT_TRUE(fmt.size >= 16 && data.size > 0) << g_sounds[i]->fileName;
        EXPECT_EQ(U16(wav, fmt.at), 1u);
        EXPECT_EQ(U16(wav, fmt.at + 2), 1u);
        EXPECT_EQ(U32(wav, fmt.at + 4), 22050u);
        EXPECT_EQ(U16(wav, fmt.at + 14), 16u);
        EXPECT_LT(data.size, 22050u * 2 * 5) << "at most five seconds";
    }
}

TEST(Sounds, EncoderAndDecoderAgree) {
    // A chord sliding in pitch, louder in the left channel.
    std::vector<int16_t> pcm;
    // The 100 frames past three full blocks make the encoder fill out a fourth, so the decoded
    // sound is longer than the input and only the input's length is compared.
    for (int n = 0; n < 3 * kAdpcmBlockFrames + 100; ++n) {
        double t = n / 44100.0, v = std::sin(2 * M_PI * (220 + 200 * t) * t) + 0.5 * std::sin(2 * M_PI * 331 * t);
        pcm.push_back(static_cast<int16_t>(v * 16000));
        pcm.push_back(static_cast<int16_t>(v * 6000));
    }
    std::vector<uint8_t> blocks = makedata::EncodeMsAdpcm(pcm);
    ASSERT_EQ(blocks.size(), 4u * kAdpcmBlockBytes);
    std::vector<int16_t> decoded = DecodeAll(blocks.data(), blocks.size());
    ASSERT_GE(decoded.size(), pcm.size());
    double signal = 0, noise = 0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        signal += static_cast<double>(pcm[i]) * pcm[i];
        noise += (static_cast<double>(pcm[i]) - decoded[i]) * (static_cast<double>(pcm[i]) - decoded[i]);
    }
    // 25 dB means that the error carries less than about 1/316 of the signal's energy.
    EXPECT_GT(10 * std::log10(signal / noise), 25.0) << "dB";
    // The header samples of each block are stored exactly.
    for (int b = 0; b < 3; ++b)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(decoded[b * kAdpcmBlockFrames * 2 + k], pcm[b * kAdpcmBlockFrames * 2 + k]);
}

class Music : public ::testing::TestWithParam<const char*> {};

TEST_P(Music, IsStereoMsAdpcmAndARealTune) {
    std::vector<uint8_t> wav = ReadFile(GameFile(GetParam()));
    Chunk fmt = FindChunk(wav, "fmt "), data = FindChunk(wav, "data");
    // The seven coefficient pairs start at offset 22 and take 4 bytes each: 22 + 28 = 50.
    ASSERT_GE(fmt.size, 50u);
    EXPECT_EQ(U16(wav, fmt.at), 2u);
    EXPECT_EQ(U16(wav, fmt.at + 2), 2u);
    EXPECT_EQ(U32(wav, fmt.at + 4), 44100u);
    EXPECT_EQ(U16(wav, fmt.at + 12), 2048u);
    EXPECT_EQ(U16(wav, fmt.at + 14), 4u);
    EXPECT_EQ(U16(wav, fmt.at + 16), 32u);
    // Frames per block: 2 from the header and one for each of the 2048 - 14 = 2034 bytes after it.
    EXPECT_EQ(U16(wav, fmt.at + 18), 2036u);
    EXPECT_EQ(U16(wav, fmt.at + 20), 7u);
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(static_cast<int16_t>(U16(wav, fmt.at + 22 + 4 * k)), kAdpcmCoefficients[k][0]);
        EXPECT_EQ(static_cast<int16_t>(U16(wav, fmt.at + 24 + 4 * k)), kAdpcmCoefficients[k][1]);
    }
    ASSERT_EQ(data.size % kAdpcmBlockBytes, 0u);
    std::vector<int16_t> pcm = DecodeAll(&wav[data.at], data.size);
    // A segment of the music stream is five blocks: 10,180 frames.
    const size_t frames = pcm.size() / 2;
    EXPECT_GE(frames, 17u * 10180);
    EXPECT_GE(frames, 30u * 44100) << "at least half a minute";
    EXPECT_LE(frames, 60u * 44100);
    // Sound in every second, and no long stretches pinned at full scale.
    for (size_t s = 0; s + 44100 <= frames - 44100; s += 44100) {
        double energy = 0;
        // Mean absolute level of the left channel alone; the loop stops before the last second, so
        // a quiet ending is allowed.
        for (size_t i = 0; i < 44100; ++i) energy += std::fabs(pcm[2 * (s + i)]);
        EXPECT_GT(energy / 44100, 300.0) << "second " << s / 44100;
    }
    int pinned = 0;
    for (int16_t v : pcm) pinned += v == 32767 || v == -32768;
    EXPECT_LT(pinned, 100);

    if (std::system("command -v sox > /dev/null 2>&1") != 0) return;  // sox's decoding is compared where sox exists
    std::string track = GetParam();
    std::string raw = std::string(::testing::TempDir()) + "/" + track.substr(track.rfind('/') + 1) + ".raw";
    std::string cmd = "sox '" + GameFile(GetParam()) + "' -t raw -e signed -b 16 '" + raw + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<uint8_t> theirs = ReadFile(raw);
    // The comparison below reads as many bytes as sox wrote, so the lengths must match first.
    ASSERT_EQ(theirs.size(), pcm.size() * 2);
    EXPECT_EQ(std::memcmp(theirs.data(), pcm.data(), theirs.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Tracks, Music,
                         ::testing::Values("data/music/menu/m1.wav", "data/music/ambiental/a1.wav", "data/music/battle/b1.wav"));

}  // namespace
}  // namespace qvr
