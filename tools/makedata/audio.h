// Sound files: 16-bit PCM WAV for effects and voices, MS-ADPCM WAV for the
// music, and the few synthesis pieces both are made of.
#pragma once

#include <cstdint>
#include <vector>

namespace qvr::makedata {

constexpr int kEffectRate = 22050;
constexpr int kMusicRate = 44100;

// MS-ADPCM as the music uses it: stereo, blocks of 2,048 bytes holding
// 2,036 sample frames, the seven standard predictor pairs.
constexpr int kAdpcmBlockBytes = 2048;
constexpr int kAdpcmBlockFrames = 2036;
constexpr int kAdpcmCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
constexpr int kAdpcmAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

// A mono 16-bit PCM WAV file of the samples (-1..1, clipped).
std::vector<uint8_t> PcmWav(const std::vector<float>& samples, int rate);
// The blocks of interleaved stereo 16-bit samples (left, right, ...); the
// last block is filled up with silence. `decoded`, if given, receives what a
// decoder makes of the blocks, as the encoder tracked it.
std::vector<uint8_t> EncodeMsAdpcm(const std::vector<int16_t>& interleaved, std::vector<int16_t>* decoded = nullptr);
// A stereo MS-ADPCM WAV file (fmt with the coefficient table, fact, data).
std::vector<uint8_t> MsAdpcmWav(const std::vector<int16_t>& interleaved, int rate);

}  // namespace qvr::makedata
