// Arbitrary bytes to the BMP decoder. Whatever it accepts must be a whole
// picture of the size it reports; whatever it refuses must carry a reason.
// The input is copied into a block of its own, so a read past its end is
// caught.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(copy, data, size);
    qvr::DecodedImage image;
    std::string error;
    if (qvr::DecodeBmp(copy, size, &image, &error)) {
        if (image.width <= 0 || image.height <= 0 ||
            image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    std::free(copy);
    return 0;
}
