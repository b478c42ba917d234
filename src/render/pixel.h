// The two 16-bit pixel formats as compile-time parameters. Every pixel
// routine is written once over a format and instantiated for both; the
// caller picks the instance once per call, never per pixel.
#pragma once

#include <cstdint>

namespace qvr {

struct Rgb565 {
    static constexpr uint16_t kHalfMask = 0x7BEF;
    static constexpr int kRedShift = 11;
    static constexpr int kGreenShift = 6;  // the upper five of the six green bits
    static constexpr uint16_t kGreenLowBit = 0x20;
};

struct Rgb555 {
    static constexpr uint16_t kHalfMask = 0x3DEF;
    static constexpr int kRedShift = 10;
    static constexpr int kGreenShift = 5;
    static constexpr uint16_t kGreenLowBit = 0;
};

// Every channel halved.
template <class Fmt>
constexpr uint16_t HalfPixel(uint16_t d) {
    return static_cast<uint16_t>((d >> 1) & Fmt::kHalfMask);
}

// The channels in `mask` averaged between source and background; the
// other channels become 0. The same in both formats.
constexpr uint16_t BlendPixel(uint16_t s, uint16_t d, uint16_t mask) {
    return static_cast<uint16_t>((((s & mask) + (d & mask)) >> 1) & mask);
}

// Lightens the background by the intensity in the low four bits of `p`:
// with t = 2 i every 5-bit channel v becomes v (32 - t) / 32 + t t / 32.
// Intensity 0 keeps the background exactly; 15 gives v / 16 + 28. In
// RGB565 the lowest green bit of a lightened pixel is 0.
template <class Fmt>
constexpr uint16_t LightenPixel(uint16_t d, uint16_t p) {
    uint32_t t = 2u * (p & 0x0F);
    uint32_t keep = 32 - t;
    uint32_t add = (t * t) >> 5;
    uint32_t r = (d >> Fmt::kRedShift) & 31;
    uint32_t g = (d >> Fmt::kGreenShift) & 31;
    uint32_t b = d & 31;
    r = ((r * keep) >> 5) + add;
    g = ((g * keep) >> 5) + add;
    b = ((b * keep) >> 5) + add;
    uint32_t lowGreen = t == 0 ? d & Fmt::kGreenLowBit : 0;
    return static_cast<uint16_t>(r << Fmt::kRedShift | g << Fmt::kGreenShift | b | lowGreen);
}

}  // namespace qvr
