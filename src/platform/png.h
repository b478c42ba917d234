// Screenshots and previews as PNG files.
#pragma once

#include <cstdint>
#include <string>

namespace qvr {

// Writes 16-bit pixels as an 8-bit RGB PNG file; false with the reason.
bool WritePng(const std::string& path, const uint16_t* pixels, int width, int height,
              int pitchPixels, bool is555, std::string* error);

}  // namespace qvr
