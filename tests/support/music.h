// The MS-ADPCM driver's id, found as the sound system's start-up finds it,
// for tests and benchmarks that set up the music without that start-up.
#pragma once

#include <cstring>

#include "platform/codec.h"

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

}  // namespace qvr::test
