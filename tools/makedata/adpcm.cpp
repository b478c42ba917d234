// WAV writers and the MS-ADPCM encoder. The encoder predicts exactly as a
// decoder does, (sample1 * coef1 + sample2 * coef2) >> 8 with an arithmetic
// shift, and tracks the decoder's state, so what it chooses is what plays.
#include <algorithm>
#include <cmath>
#include <limits>

#include "makedata/audio.h"
#include "makedata/output.h"

namespace qvr::makedata {
namespace {

// Limits a value to the 16-bit range before narrowing, so that a loud sample saturates instead of
// changing sign.
int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// What a decoder remembers for one channel between samples: the predictor pair, the step size, and
// the last two decoded samples with sample1 the newer.
struct ChannelState {
    int coef1, coef2;
    int delta;
    int sample1, sample2;
};

// One sample through the decoder's rule; returns the nibble (0..15).
int EncodeSample(ChannelState& s, int sample, int* decoded) {
    // The coefficients are fixed-point with 256 as one: the pair 256, 0 would simply repeat
    // sample1.
    int predicted = (s.sample1 * s.coef1 + s.sample2 * s.coef2) >> 8;
    int error = sample - predicted;
    // The error is rounded to whole steps and held to a signed nibble. With a step of 16, an error
    // of 100 gives 6 and decodes as 96 above the prediction; an error of 200 is held at 7 and
    // reaches only 112.
    int nibble = std::clamp(static_cast<int>(std::lround(static_cast<double>(error) / s.delta)), -8, 7);
    int value = Clamp16(predicted + nibble * s.delta);
    *decoded = value;
    // The history takes the decoded value, not the input, because a decoder has nothing else to
    // predict from. sample2 must be set before sample1 is overwritten.
    s.sample2 = s.sample1;
    s.sample1 = value;
    // The table is indexed by the unsigned nibble, so -1 looks up entry 15. The floor of 16 keeps
    // the step from shrinking to 0, which would break the division above.
    s.delta = std::max(16, (kAdpcmAdaptation[nibble & 15] * s.delta) >> 8);
    return nibble & 15;
}

// The predictor and first step size that code the start of `samples`
// (frames 2.. of a block, after the two header samples) with the least
// error; the start decides, as the step size adapts within a few samples.
ChannelState BestStart(const int16_t* samples, int stride, int count) {
    ChannelState best{};
    double bestError = std::numeric_limits<double>::max();
    for (int p = 0; p < 7; ++p)
        for (int startDelta : {16, 64, 256, 1024}) {
            // The second frame is the newer sample and so goes into sample1; the first goes into
            // sample2.
            ChannelState s{kAdpcmCoefficients[p][0], kAdpcmCoefficients[p][1], startDelta, samples[stride], samples[0]};
            // The trial run changes its state, so it works on a copy and s stays the untouched
            // start that may be returned.
            ChannelState trial = s;
            double error = 0;
            // A candidate is dropped as soon as its squared error reaches the best so far, as the
            // sum can only grow.
            for (int i = 2; i < std::min(count, 400) && error < bestError; ++i) {
                int decoded = 0, want = samples[i * stride];
                EncodeSample(trial, want, &decoded);
                error += static_cast<double>(want - decoded) * (want - decoded);
            }
            if (error < bestError) bestError = error, best = s;
        }
    return best;
}

// The block header stores the predictor's number while the state holds only its coefficients, so
// the pair is looked up again. States from BestStart are built from this table and so find a
// match.
int PredictorIndex(const ChannelState& s) {
    for (int p = 0; p < 7; ++p)
        if (kAdpcmCoefficients[p][0] == s.coef1 && kAdpcmCoefficients[p][1] == s.coef2) return p;
    return 0;
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}
void PutRiffHeader(std::vector<uint8_t>& out) {
    PutTag(out, "RIFF");
    PutLe(out, 0, 4);  // the size, filled in at the end
    PutTag(out, "WAVE");
}
// Must run after the last byte is appended. The RIFF size leaves out the tag and the size field
// itself, hence the 8, and goes into bytes 4 to 7 with the lowest byte first.
void FinishRiff(std::vector<uint8_t>& out) {
    uint32_t size = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(size >> (8 * i));
}

}  // namespace

// Writes mono 16-bit samples, so a frame is 2 bytes and the byte rate is twice the sample rate:
// 22050 gives 44100.
std::vector<uint8_t> PcmWav(const std::vector<float>& samples, int rate) {
    std::vector<uint8_t> out;
    PutRiffHeader(out);
    PutTag(out, "fmt ");
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);
    PutLe(out, static_cast<uint32_t>(rate), 4);
    PutLe(out, static_cast<uint32_t>(rate * 2), 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    PutTag(out, "data");
    PutLe(out, static_cast<uint32_t>(samples.size() * 2), 4);
    // Full scale is 32767 both ways, so -1.0 becomes -32767. Input beyond that is clamped: 1.5
    // scales to about 49151 and is stored as 32767.
    for (float s : samples) PutLe(out, static_cast<uint16_t>(Clamp16(static_cast<int>(std::lround(s * 32767)))), 2);
    FinishRiff(out);
    return out;
}

// Takes stereo samples, left first, and returns whole blocks without any WAV header. The last
// block is filled up with silence, so the decoded output can be longer than the input; empty input
// gives no blocks.
std::vector<uint8_t> EncodeMsAdpcm(const std::vector<int16_t>& interleaved, std::vector<int16_t>* decoded) {
    const size_t frames = interleaved.size() / 2;
    const size_t blocks = (frames + kAdpcmBlockFrames - 1) / kAdpcmBlockFrames;
    std::vector<int16_t> padded(interleaved);
    padded.resize(blocks * kAdpcmBlockFrames * 2, 0);
    std::vector<uint8_t> out;
    out.reserve(blocks * kAdpcmBlockBytes);
    if (decoded) decoded->assign(padded.size(), 0);
    for (size_t b = 0; b < blocks; ++b) {
        const int16_t* block = padded.data() + b * kAdpcmBlockFrames * 2;
        ChannelState ch[2] = {BestStart(block, 2, kAdpcmBlockFrames), BestStart(block + 1, 2, kAdpcmBlockFrames)};
        // The header holds each field for both channels before the next field, 14 bytes in all. It
        // must be written before the loop below, which moves the states on.
        for (const ChannelState& s : ch) out.push_back(static_cast<uint8_t>(PredictorIndex(s)));
        for (const ChannelState& s : ch) PutLe(out, static_cast<uint16_t>(s.delta), 2);
        for (const ChannelState& s : ch) PutLe(out, static_cast<uint16_t>(s.sample1), 2);
        for (const ChannelState& s : ch) PutLe(out, static_cast<uint16_t>(s.sample2), 2);
        int16_t* played = decoded ? decoded->data() + b * kAdpcmBlockFrames * 2 : nullptr;
        // The first two frames travel uncompressed in the header, so they play back exactly: four
        // values for two channels.
        if (played) std::copy(block, block + 4, played);
        for (int i = 2; i < kAdpcmBlockFrames; ++i) {
            int left = 0, right = 0;
            int high = EncodeSample(ch[0], block[2 * i], &left);
            int low = EncodeSample(ch[1], block[2 * i + 1], &right);
            // One byte carries one stereo frame, with the left channel in the high nibble.
            out.push_back(static_cast<uint8_t>(high << 4 | low));
            if (played) played[2 * i] = static_cast<int16_t>(left), played[2 * i + 1] = static_cast<int16_t>(right);
        }
    }
    return out;
}

std::vector<uint8_t> MsAdpcmWav(const std::vector<int16_t>& interleaved, int rate) {
    std::vector<uint8_t> data = EncodeMsAdpcm(interleaved);
    const uint32_t blocks = static_cast<uint32_t>(data.size() / kAdpcmBlockBytes);
    std::vector<uint8_t> out;
    PutRiffHeader(out);
    PutTag(out, "fmt ");
    // The format chunk is 16 basic bytes, 2 for the length of the extra part, and the extra 32:
    // two counts of 2 bytes and seven pairs of 4.
    PutLe(out, 50, 4);
    PutLe(out, 2, 2);  // MS-ADPCM
    PutLe(out, 2, 2);
    PutLe(out, static_cast<uint32_t>(rate), 4);
    // Multiplying in 64 bits before dividing avoids overflow and rounds only once.
    PutLe(out, static_cast<uint32_t>(static_cast<uint64_t>(rate) * kAdpcmBlockBytes / kAdpcmBlockFrames), 4);
    PutLe(out, kAdpcmBlockBytes, 2);
    PutLe(out, 4, 2);
    PutLe(out, 32, 2);  // extra bytes: samples per block, the count and the pairs
    PutLe(out, kAdpcmBlockFrames, 2);
    PutLe(out, 7, 2);
    for (const auto& c : kAdpcmCoefficients) {
        PutLe(out, static_cast<uint16_t>(c[0]), 2);
        PutLe(out, static_cast<uint16_t>(c[1]), 2);
    }
    PutTag(out, "fact");
    PutLe(out, 4, 4);
    // The count is in frames, not single samples, and includes the silence that fills the last
    // block.
    PutLe(out, blocks * kAdpcmBlockFrames, 4);
    PutTag(out, "data");
    PutLe(out, static_cast<uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    FinishRiff(out);
    return out;
}

}  // namespace qvr::makedata
