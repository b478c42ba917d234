#include "platform/adpcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "makedata/audio.h"
#include "support/bytes.h"

namespace qvr {
namespace {


// A format record: 18 bytes, samples per block, the count, the pairs.
std::vector<uint8_t> Record(int channels, int blockAlign, const std::vector<std::array<int16_t, 2>>& pairs) {
    std::vector<uint8_t> r(kWaveFormatBytes + 4 + 4 * pairs.size());
    Put16(&r, 0, WAVE_FORMAT_ADPCM);
    Put16(&r, 2, channels);
    Put16(&r, 4, 22050);
    Put16(&r, 12, blockAlign);
    Put16(&r, 14, 4);
    Put16(&r, 16, int(4 + 4 * pairs.size()));
    Put16(&r, 18, 2 + (blockAlign - 7 * channels) * 2 / channels);
    Put16(&r, 20, int(pairs.size()));
    for (size_t i = 0; i < pairs.size(); ++i) {
        Put16(&r, 22 + 4 * i, pairs[i][0]);
        Put16(&r, 24 + 4 * i, pairs[i][1]);
    }
    return r;
}

AdpcmFormat Parse(const std::vector<uint8_t>& record) {
    AdpcmFormat f;
    std::string error;
    EXPECT_TRUE(ParseAdpcmFormat(record.data(), record.size(), &f, &error)) << error;
    return f;
}

// A mono block worked by hand. Predictor 1 (192, 64), step 16, sample1 -1,
// sample2 0; codes 0, 7, 8, 15:
//   0: (-1*192 + 0*64) >> 8 = -1 (an arithmetic shift; a division gives 0),
//      step 230*16 >> 8 = 14, held at 16
//   7: (-192 - 64) >> 8 = -1, + 7*16 = 111, step 614*16 >> 8 = 38
//   8: (111*192 - 64) >> 8 = 83, - 8*38 = -221, step 768*38 >> 8 = 114
//  15: (-221*192 + 111*64) >> 8 = -138, - 114 = -252
TEST(AdpcmDecode, MonoBlockFollowsThePredictionAndStepRules) {
    AdpcmFormat f = Parse(Record(1, 9, {{256, 0}, {192, 64}}));
    ASSERT_EQ(f.samplesPerBlock, 6);
    const uint8_t block[9] = {1, 16, 0, 0xFF, 0xFF, 0, 0, 0x07, 0x8F};
    int16_t out[6] = {};
    ASSERT_EQ(DecodeAdpcmBlock(f, block, sizeof block, out), 6);
    const int16_t want[6] = {0, -1, -1, 111, -221, -252};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], want[i]) << "sample " << i;
}

// Stereo: the high nibble is the left channel. Both run past 16 bits and
// are clamped.
TEST(AdpcmDecode, StereoInterleavesAndClamps) {
    AdpcmFormat f = Parse(Record(2, 15, {{256, 0}}));
    ASSERT_EQ(f.samplesPerBlock, 3);
    std::vector<uint8_t> block(15);
    Put16(&block, 2, 1000);    // left step
    Put16(&block, 4, 1000);    // right step
    Put16(&block, 6, 32000);   // left sample1
    Put16(&block, 8, -32000);  // right sample1
    Put16(&block, 10, 5);      // left sample2
    Put16(&block, 12, -5);     // right sample2
    block[14] = 0x78;
    int16_t out[6] = {};
    ASSERT_EQ(DecodeAdpcmBlock(f, block.data(), block.size(), out), 3);
    const int16_t want[6] = {5, -5, 32000, -32000, 32767, -32768};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], want[i]) << "sample " << i;
}

TEST(AdpcmDecode, RefusesAPredictorBeyondTheTableAndAShortBlock) {
    AdpcmFormat f = Parse(Record(1, 9, {{256, 0}, {192, 64}}));
    uint8_t block[9] = {2, 16, 0, 0, 0, 0, 0, 0, 0};
    int16_t out[6];
    EXPECT_EQ(DecodeAdpcmBlock(f, block, sizeof block, out), 0);
    block[0] = 1;
    EXPECT_EQ(DecodeAdpcmBlock(f, block, 6, out), 0);
    EXPECT_EQ(DecodeAdpcmBlock(f, block, 8, out), 4);  // a part block: the header and two codes
}

TEST(AdpcmFormatRecord, RefusesWhatCannotBeDecoded) {
    const std::vector<std::array<int16_t, 2>> pairs = {{256, 0}, {512, -256}};
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>*)> spoil;
    };
    const Case cases[] = {
        {"not MS-ADPCM", [](auto* r) { Put16(r, 0, WAVE_FORMAT_PCM); }},
        {"not MS-ADPCM", [](auto* r) { Put16(r, 0, 0x11); }},
        {"channels not 1 or 2", [](auto* r) { Put16(r, 2, 0); }},
        {"channels not 1 or 2", [](auto* r) { Put16(r, 2, 3); }},
        {"block smaller than its header", [](auto* r) { Put16(r, 12, 13); }},
        {"samples per block do not match the block", [](auto* r) { Put16(r, 18, 2037); }},
        {"samples per block do not match the block", [](auto* r) { Put16(r, 18, 2035); }},
        {"no coefficients", [](auto* r) { Put16(r, 20, 0); }},
        {"format record too short", [](auto* r) { Put16(r, 20, 3); }},  // more pairs than the extra bytes
        {"format record too short", [](auto* r) { Put16(r, 16, 40); }},  // more extra bytes than the record
        {"format record too short", [](auto* r) { r->resize(17); }},
        {"format record too short", [](auto* r) { Put16(r, 16, 2); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> r = Record(2, 2048, pairs);
        ASSERT_EQ(Parse(r).samplesPerBlock, 2036);
        c.spoil(&r);
        AdpcmFormat f;
        std::string error;
        EXPECT_FALSE(ParseAdpcmFormat(r.data(), r.size(), &f, &error)) << c.what;
        EXPECT_EQ(error, c.what);
    }
}

// The data set's encoder tracks the decoder's state: decoding its blocks
// must give its own reconstruction sample for sample. That stays near the
// tone, and each block's first two frames, stored whole in the header, are
// the tone's own.
std::vector<int16_t> DecodeAll(const std::vector<uint8_t>& blocks) {
    const std::vector<uint8_t> wav = makedata::MsAdpcmWav({0, 0}, makedata::kMusicRate);
    AdpcmFormat f = Parse(std::vector<uint8_t>(wav.begin() + 20, wav.begin() + 70));
    std::vector<int16_t> out(blocks.size() / f.blockAlign * f.samplesPerBlock * 2);
    for (size_t b = 0; b < blocks.size() / f.blockAlign; ++b)
        EXPECT_EQ(DecodeAdpcmBlock(f, blocks.data() + b * f.blockAlign, f.blockAlign,
                                   out.data() + b * f.samplesPerBlock * 2),
                  f.samplesPerBlock);
    return out;
}

TEST(AdpcmDecode, ExactAgainstTheDataSetEncoder) {
    const int frames = 3 * makedata::kAdpcmBlockFrames;
    std::vector<int16_t> tone(2 * frames);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / makedata::kMusicRate;
        tone[2 * i] = int16_t(std::lround(9000 * std::sin(2 * M_PI * 440 * t) + 3000 * std::sin(2 * M_PI * 7000 * t)));
        tone[2 * i + 1] = int16_t(std::lround(9000 * std::sin(2 * M_PI * 3100 * t + 1) * std::exp(-3 * t)));
    }
    std::vector<int16_t> reconstruction;
    const std::vector<int16_t> decoded = DecodeAll(makedata::EncodeMsAdpcm(tone, &reconstruction));
    ASSERT_EQ(decoded.size(), tone.size());
    EXPECT_EQ(decoded, reconstruction);
    int worst = 0;
    for (size_t i = 0; i < tone.size(); ++i) worst = std::max(worst, std::abs(decoded[i] - tone[i]));
    EXPECT_LT(worst, 1000);
    for (int b = 0; b < 3; ++b)
        for (int s = 0; s < 4; ++s) {
            const size_t at = size_t(b) * makedata::kAdpcmBlockFrames * 2 + s;
            EXPECT_EQ(decoded[at], tone[at]) << "block " << b << " header sample " << s;
        }
}

}  // namespace
}  // namespace qvr
