// The MS-ADPCM driver's id, found as the sound system's start-up finds it,
// for tests and benchmarks that set up the music without that start-up;
// and a track decoded whole through a conversion of the test's own.
#pragma once

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/codec.h"
#include "support/bytes.h"

namespace qvr::test {

inline CodecDriverId FindMsAdpcmDriver() {
    CodecDriverId found = 0;
    CodecEnumDrivers(
        [](CodecDriverId id, uint32_t, void* context) {
            CodecDriverDetails details;
            if (CodecGetDriverDetails(id, &details) == kCodecOk && std::strstr(details.shortName, "MS-ADPCM"))
                *static_cast<CodecDriverId*>(context) = id;
            return true;
        },
        &found);
    return found;
}

// The 16-bit PCM of an MS-ADPCM WAV file (the file's own rate and
// channels); empty when the file is missing or not one.
inline std::vector<uint8_t> DecodeWaveFile(const std::string& path) {
    using Bytes = std::vector<uint8_t>;
    std::ifstream in(path, std::ios::binary);
    const Bytes file{std::istreambuf_iterator<char>(in), {}};
    Bytes format, data;
    for (size_t at = 12; at + 8 <= file.size(); at += 8 + ((Get32(&file[at + 4]) + 1) & ~1u)) {
        const size_t size = std::min<size_t>(Get32(&file[at + 4]), file.size() - at - 8);
        if (!std::memcmp(&file[at], "fmt ", 4)) format.assign(&file[at + 8], &file[at + 8] + size);
        if (!std::memcmp(&file[at], "data", 4)) data.assign(&file[at + 8], &file[at + 8] + size);
    }
    if (format.size() < 16 || data.empty()) return {};
    Bytes pcm(18, 0);
    const uint32_t channels = format[2], rate = Get32(&format[4]);
    Put16(&pcm, 0, 1), Put16(&pcm, 2, channels), Put32(&pcm, 4, rate), Put32(&pcm, 8, rate * 2 * channels);
    Put16(&pcm, 12, 2 * channels), Put16(&pcm, 14, 16);
    CodecDriver* d = nullptr;
    CodecStream* s = nullptr;
    if (CodecOpenDriver(FindMsAdpcmDriver(), &d) != kCodecOk) return {};
    CodecDriverPtr driver(d);
    if (CodecOpenStream(d, format.data(), format.size(), pcm.data(), pcm.size(), 0, &s) != kCodecOk) return {};
    CodecStreamPtr stream(s);
    uint32_t total = 0;
    CodecStreamSize(s, uint32_t(data.size()), &total, kCodecSizeSource);
    Bytes out(total);
    CodecHeader h;
    h.source = data.data(), h.sourceLength = uint32_t(data.size());
    h.destination = out.data(), h.destinationLength = total;
    CodecPrepareHeader(s, &h);
    CodecConvert(s, &h, kCodecConvertBlockAlign | kCodecConvertEnd);
    CodecUnprepareHeader(s, &h);
    out.resize(h.destinationUsed);
    return out;
}

}  // namespace qvr::test
