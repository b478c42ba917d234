// Feeds arbitrary bytes to the map loader, both as a compressed file and as
// an inflated map wrapped in a valid zlib stream, so that the header checks
// are reached as well as the stream checks.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "world/map.h"
#include "world/map_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvr::LoadMapFromMemory(data, size);

    // The input as the start of an inflated map: its first bytes become W,
    // H, the area count and the areas; the rest stays zero.
    std::vector<uint8_t> inflated(qvr::kMapHeaderBytes + 8 * 4096);
    const size_t head = size < 8 ? size : 8;
    std::memcpy(inflated.data(), data, head);
    if (size > 8) {
        const size_t areas = size - 8 < 4 + 256 ? size - 8 : 4 + 256;
        std::memcpy(inflated.data() + qvr::kMapAreaCountOffset, data + 8, areas);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(inflated.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, inflated.data(), static_cast<uLong>(inflated.size()), 1) == Z_OK) {
        qvr::LoadMapFromMemory(packed.data(), packedSize);
    }
    return 0;
}
