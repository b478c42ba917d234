#include "platform/adpcm.h"

#include <algorithm>
#include <climits>

namespace qvr {
namespace {

constexpr int kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

bool Refuse(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

// One channel's decoder state. The sums are 64-bit: the file's
// coefficients and step size are arbitrary 16-bit values, and the step size
// may grow past 32 bits on hostile data; it is held below INT_MAX.
struct Channel {
    int64_t coef1, coef2;
    int64_t delta;
    int64_t sample1, sample2;
};

// Inlined into the block loop, so that both channels' states stay in
// registers: called, every step went through memory and took half again
// as long (the music converts a quarter second per segment event).
[[gnu::always_inline]] inline int16_t Step(Channel& c, int code) {
    int64_t predicted = (c.sample1 * c.coef1 + c.sample2 * c.coef2) >> 8;
    int64_t value = std::clamp<int64_t>(predicted + (code >= 8 ? code - 16 : code) * c.delta, INT16_MIN, INT16_MAX);
    c.sample2 = c.sample1;
    c.sample1 = value;
    c.delta = std::clamp<int64_t>((kAdaptation[code] * c.delta) >> 8, 16, INT_MAX);
    return static_cast<int16_t>(value);
}

// Each code byte holds two samples, high nibble first: for stereo one of
// each channel, for mono two of the one. Each channel's state is a local
// of its own so that it stays in registers across the loop.
void DecodeStereo(Channel* ch, const uint8_t* codes, int count, int16_t* sample) {
    Channel left = ch[0], right = ch[1];
    for (int k = 0; k < count; ++k, sample += 2) {
        sample[0] = Step(left, codes[k] >> 4);
        sample[1] = Step(right, codes[k] & 15);
    }
}

void DecodeMono(Channel* ch, const uint8_t* codes, int count, int16_t* sample) {
    Channel mono = ch[0];
    for (int k = 0; k < count; ++k, sample += 2) {
        sample[0] = Step(mono, codes[k] >> 4);
        sample[1] = Step(mono, codes[k] & 15);
    }
}

}  // namespace

bool ParseAdpcmFormat(const uint8_t* record, size_t size, AdpcmFormat* out, std::string* error) {
    if (size < kWaveFormatBytes) return Refuse(error, "format record too short");
    if (LoadLe16(record) != WAVE_FORMAT_ADPCM) return Refuse(error, "not MS-ADPCM");
    const int channels = LoadLe16(record + 2);
    const int blockAlign = LoadLe16(record + 12);
    const size_t extra = LoadLe16(record + 16);
    if (channels < 1 || channels > 2) return Refuse(error, "channels not 1 or 2");
    if (blockAlign < AdpcmHeaderBytes(channels)) return Refuse(error, "block smaller than its header");
    if (extra < 4 || size < kWaveFormatBytes + extra) return Refuse(error, "format record too short");
    const uint8_t* x = record + kWaveFormatBytes;
    const int samplesPerBlock = LoadLe16(x);
    if (samplesPerBlock != 2 + (blockAlign - AdpcmHeaderBytes(channels)) * 2 / channels)
        return Refuse(error, "samples per block do not match the block");
    const size_t count = LoadLe16(x + 2);
    if (count == 0) return Refuse(error, "no coefficients");
    if (extra < 4 + 4 * count) return Refuse(error, "format record too short");
    out->channels = channels;
    out->samplesPerSecond = LoadLe32(record + 4);
    out->blockAlign = blockAlign;
    out->samplesPerBlock = samplesPerBlock;
    out->coefficients.resize(count);
    for (size_t i = 0; i < count; ++i)
        out->coefficients[i] = {static_cast<int16_t>(LoadLe16(x + 4 + 4 * i)), static_cast<int16_t>(LoadLe16(x + 6 + 4 * i))};
    return true;
}

int AdpcmBlockFrames(const AdpcmFormat& format, size_t bytes) {
    const size_t header = AdpcmHeaderBytes(format.channels);
    if (format.channels < 1 || bytes < header) return 0;
    const size_t frames = 2 + (bytes - header) * 2 / format.channels;
    return static_cast<int>(std::min<size_t>(frames, format.samplesPerBlock));
}

int DecodeAdpcmBlock(const AdpcmFormat& format, const uint8_t* block, size_t bytes, int16_t* out) {
    const int frames = AdpcmBlockFrames(format, bytes);
    const int n = format.channels;
    if (frames == 0) return 0;
    Channel ch[2];
    for (int c = 0; c < n; ++c) {
        const size_t predictor = block[c];
        if (predictor >= format.coefficients.size()) return 0;
        ch[c].coef1 = format.coefficients[predictor][0];
        ch[c].coef2 = format.coefficients[predictor][1];
        ch[c].delta = static_cast<int16_t>(LoadLe16(block + n + 2 * c));
        ch[c].sample1 = static_cast<int16_t>(LoadLe16(block + 3 * n + 2 * c));
        ch[c].sample2 = static_cast<int16_t>(LoadLe16(block + 5 * n + 2 * c));
        out[c] = static_cast<int16_t>(ch[c].sample2);
        out[n + c] = static_cast<int16_t>(ch[c].sample1);
    }
    // The codes follow the header, two a byte, high nibble first: in stereo
    // the left then the right channel's, in mono two of the one channel.
    // A block always holds an even number of them.
    const uint8_t* codes = block + AdpcmHeaderBytes(n);
    const int count = (frames - 2) * n / 2;
    if (n == 2) DecodeStereo(ch, codes, count, out + 4);
    else DecodeMono(ch, codes, count, out + 2);
    return frames;
}

}  // namespace qvr
