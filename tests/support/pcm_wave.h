// PCM WAV files written for a test: the plain header ("RIFF", "fmt " of 16
// bytes, "data") over the given samples, with any format record, so a test
// can also write one a reader or a device must refuse.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/wave_format.h"
#include "support/bytes.h"

namespace qvr {

// Mono 16-bit PCM at `rate`.
inline WAVEFORMATEX MonoPcm16(uint32_t rate = 22050) {
    return WAVEFORMATEX{WAVE_FORMAT_PCM, 1, rate, rate * 2, 2, 16, 0};
}

inline std::vector<uint8_t> PcmWaveBytes(const WAVEFORMATEX& f, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> b;
    auto id = [&b](const char* s) { b.insert(b.end(), s, s + 4); };
    id("RIFF");
    Put32(b, uint32_t(4 + 8 + 16 + 8 + data.size() + (data.size() & 1)));
    id("WAVE");
    id("fmt ");
    Put32(b, 16);
    Put16(b, f.formatTag);
    Put16(b, f.channels);
    Put32(b, f.samplesPerSec);
    Put32(b, f.avgBytesPerSec);
    Put16(b, f.blockAlign);
    Put16(b, f.bitsPerSample);
    id("data");
    Put32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1) b.push_back(0);
    return b;
}

inline void WritePcmWave(const std::string& path, const WAVEFORMATEX& f, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> b = PcmWaveBytes(f, data);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// `ms` milliseconds of mono 16-bit samples at 22,050 Hz, all of `level`.
inline std::vector<uint8_t> ConstantMono16(uint32_t ms, int16_t level) {
    std::vector<uint8_t> b;
    for (uint32_t i = 0; i < ms * 22050 / 1000; ++i) Put16(b, uint16_t(level));
    return b;
}

}  // namespace qvr
