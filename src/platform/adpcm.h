// The MS-ADPCM decoder: a format read from a "fmt " record and blocks
// decoded to interleaved 16-bit samples. Each block starts with a header per
// channel (predictor index, step size, the second and the first sample) and
// holds 4-bit codes after it, high nibble first, channels alternating. A
// sample is predicted as (sample1 * coef1 + sample2 * coef2) >> 8 with an
// arithmetic shift, corrected by the code times the step size and clamped
// to 16 bits; the step size adapts by the code and stays at least 16.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wave_format.h"

namespace qvr {

struct AdpcmFormat {
    int channels = 0;
    uint32_t samplesPerSecond = 0;
    int blockAlign = 0;        // bytes of one whole block
    int samplesPerBlock = 0;   // sample frames of one whole block
    std::vector<std::array<int16_t, 2>> coefficients;
};

// The bytes of a block's header: seven per channel.
inline int AdpcmHeaderBytes(int channels) { return 7 * channels; }

// Reads an MS-ADPCM format from a wave format record as a "fmt " chunk holds
// it (little-endian, the extra bytes after the extra size). Refuses, with a
// reason, what cannot be decoded: another tag, channels other than 1 or 2, a
// block smaller than its header, samples per block that do not fill the
// block, no coefficients, or a record shorter than it says.
bool ParseAdpcmFormat(const uint8_t* record, size_t size, AdpcmFormat* out, std::string* error);

// The sample frames a block of `bytes` bytes holds: 0 when it is shorter
// than its header, at most samplesPerBlock.
int AdpcmBlockFrames(const AdpcmFormat& format, size_t bytes);

// Decodes one block of `bytes` bytes (a whole block, or the shorter last
// one of a stream) into `out`, AdpcmBlockFrames x channels samples. Returns
// the frames written; 0 for a block shorter than its header or one whose
// predictor index lies beyond the format's table.
int DecodeAdpcmBlock(const AdpcmFormat& format, const uint8_t* block, size_t bytes, int16_t* out);

}  // namespace qvr
