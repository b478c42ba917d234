// Pictures the generator draws into: true-colour images for the bitmaps and
// sprite canvases whose pixels are sprite runs (palette index, player
// colour shade or shadow), plus the value noise that textures both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/sprite.h"
#include "shell/sprite_writer.h"

namespace qvr::makedata {

// 0x00RRGGBB.
using Rgb = uint32_t;

constexpr Rgb MakeRgb(int r, int g, int b) {
    return static_cast<Rgb>((r & 255) << 16 | (g & 255) << 8 | (b & 255));
}
inline int RedOf(Rgb c) { return c >> 16 & 255; }
inline int GreenOf(Rgb c) { return c >> 8 & 255; }
inline int BlueOf(Rgb c) { return c & 255; }

// a + (b - a) * t per channel, t clamped to 0..1.
Rgb MixRgb(Rgb a, Rgb b, float t);
// Each channel scaled by k and clamped.
Rgb ScaleRgb(Rgb c, float k);
// Opaque pixels of the bitmaps must stay visible after conversion to
// 16 bits (a colour that converts to 0 is transparent): this lifts a colour
// whose channels would all vanish.
Rgb Opaque(Rgb c);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // top row first

    Image() = default;
    Image(int w, int h, Rgb fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Rgb& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void Blend(int x, int y, Rgb c, float alpha) {
        if (Inside(x, y)) At(x, y) = MixRgb(At(x, y), c, alpha);
    }
    void FillRect(int x0, int y0, int x1, int y1, Rgb c);  // exclusive right and bottom
    // Copies `src` with its top-left corner at (x, y); black source pixels
    // are left out when `keyBlack` is set.
    void Paste(const Image& src, int x, int y, bool keyBlack = false);
};

// A sprite frame being drawn: SpritePixel values (shell/sprite_writer.h).
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;

    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, kClearPixel) {}
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint16_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool Clear(int x, int y) const { return At(x, y) >> 8 == kRunSkip; }
};

// Deterministic hash of integer coordinates and a seed, 0..1.
float Hash01(int x, int y, uint32_t seed);
// Smooth value noise, 0..1, with lattice cells of `scale` pixels; with
// periods (in pixels, multiples of scale; 0 for none) it repeats seamlessly.
float ValueNoise(float x, float y, float scale, uint32_t seed, int periodX = 0, int periodY = 0);
// A few octaves of ValueNoise, 0..1, each half the scale of the last.
float FractalNoise(float x, float y, float scale, uint32_t seed, int octaves, int periodX = 0, int periodY = 0);

}  // namespace qvr::makedata
