// The wave format record that the sound device, the codec and the WAV
// reader share: the fixed fields a "fmt " chunk starts with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvr {

enum : uint16_t { WAVE_FORMAT_PCM = 1, WAVE_FORMAT_ADPCM = 2 };

// `extraBytes` counts the format's own bytes that follow the record in a
// file (none for PCM).
struct WAVEFORMATEX {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraBytes;
};

// The record's bytes in a file: tag, channels, rate, bytes per second, block
// alignment, bits per sample (16 bytes), then the extra size.
constexpr size_t kWaveFormatBytes = 18;

// Little-endian numbers, as the record and the chunks around it hold them.
inline uint16_t LoadLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t LoadLe32(const uint8_t* p) { return LoadLe16(p) | uint32_t(LoadLe16(p + 2)) << 16; }
inline void StoreLe16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void StoreLe32(uint8_t* p, uint32_t v) {
    StoreLe16(p, v);
    StoreLe16(p + 2, v >> 16);
}

// Writes the record's kWaveFormatBytes bytes as a file holds them.
inline void StoreWaveFormat(uint8_t* p, const WAVEFORMATEX& f) {
    StoreLe16(p, f.formatTag);
    StoreLe16(p + 2, f.channels);
    StoreLe32(p + 4, f.samplesPerSec);
    StoreLe32(p + 8, f.avgBytesPerSec);
    StoreLe16(p + 12, f.blockAlign);
    StoreLe16(p + 14, f.bitsPerSample);
    StoreLe16(p + 16, f.extraBytes);
}

}  // namespace qvr
