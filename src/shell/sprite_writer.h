// Encodes pictures into the run-length sprite file format that LoadGrp
// reads: the data generator writes the game's sprites with it.
#pragma once

#include <cstdint>
#include <vector>

namespace qvr {

// One pixel of a picture to encode: the run op in the high byte, the run's
// byte (palette index, or player colour 0..7) in the low byte.
constexpr uint16_t SpritePixel(uint8_t op, uint8_t value = 0) { return static_cast<uint16_t>(op << 8 | value); }
constexpr uint16_t kClearPixel = 0;

struct SpriteFrameImage {
    uint8_t xOffset = 0;
    uint8_t yOffset = 0;
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;  // width x height SpritePixel values, row by row
};

// The file image of a sprite with the given box, hot spot and frames.
// Runs are at most 63 pixels; a row's trailing clear pixels are left out.
std::vector<uint8_t> EncodeGrp(int boxWidth, int boxHeight, int hotX, int hotY,
                               const std::vector<SpriteFrameImage>& frames);

}  // namespace qvr
