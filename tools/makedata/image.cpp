/*
 * Mixes and scales packed colours, fills and copies clipped rectangles, and makes repeatable noise
 * for textures. FractalNoise sums layers of ValueNoise, which blends Hash01 values from the
 * corners of a lattice. Nothing here keeps state, so equal arguments give equal pictures on every
 * run.
 */
#include "makedata/image.h"

#include <algorithm>
#include <cmath>

namespace qvr::makedata {

// MakeRgb keeps only the low eight bits, so without this clamp a channel of 256 would wrap to 0.
static int Clamp255(float v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }

Rgb MixRgb(Rgb a, Rgb b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    auto mix = [t](int x, int y) { return Clamp255(static_cast<float>(x) + (y - x) * t); };
    return MakeRgb(mix(RedOf(a), RedOf(b)), mix(GreenOf(a), GreenOf(b)), mix(BlueOf(a), BlueOf(b)));
}

Rgb ScaleRgb(Rgb c, float k) {
    return MakeRgb(Clamp255(RedOf(c) * k), Clamp255(GreenOf(c) * k), Clamp255(BlueOf(c) * k));
}

Rgb Opaque(Rgb c) {
    // RGB555 keeps the top five bits of every channel: one channel of 8 or
    // more survives both 16-bit formats.
    if (RedOf(c) >= 8 || GreenOf(c) >= 8 || BlueOf(c) >= 8) return c;
    return MakeRgb(8, 8, 8);
}

void Image::FillRect(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) At(x, y) = c;
}

void Image::Paste(const Image& src, int x, int y, bool keyBlack) {
    for (int sy = 0; sy < src.height; ++sy)
        for (int sx = 0; sx < src.width; ++sx) {
            Rgb c = src.At(sx, sy);
            if ((keyBlack && c == 0) || !Inside(x + sx, y + sy)) continue;
            At(x + sx, y + sy) = c;
        }
}

float Hash01(int x, int y, uint32_t seed) {
    // Unsigned arithmetic lets negative coordinates and large products wrap in a defined way.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

float ValueNoise(float x, float y, float scale, uint32_t seed, int periodX, int periodY) {
    float fx = x / scale, fy = y / scale;
    // floor, not truncation, keeps cells even across zero: -0.5 falls in cell -1 with fraction
    // 0.5.
    int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    float tx = fx - ix, ty = fy - iy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto cellsOf = [scale](int period) { return period > 0 ? std::max(1, static_cast<int>(std::lround(period / scale))) : 0; };
    const int cellsX = cellsOf(periodX), cellsY = cellsOf(periodY);
    auto corner = [&](int cx, int cy) {
        // The second modulo handles negative cells: with 8 cells, -1 becomes 7.
        if (cellsX > 0) cx = ((cx % cellsX) + cellsX) % cellsX;
        if (cellsY > 0) cy = ((cy % cellsY) + cellsY) % cellsY;
        return Hash01(cx, cy, seed);
    };
    float top = corner(ix, iy) + (corner(ix + 1, iy) - corner(ix, iy)) * tx;
    float bottom = corner(ix, iy + 1) + (corner(ix + 1, iy + 1) - corner(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

float FractalNoise(float x, float y, float scale, uint32_t seed, int octaves, int periodX, int periodY) {
    float sum = 0, weight = 0, amplitude = 1;
    // Octaves finer than one pixel are dropped. If none is left, the result is the middle value
    // 0.5.
    for (int o = 0; o < octaves && scale >= 1; ++o) {
        sum += ValueNoise(x, y, scale, seed + 17u * o, periodX, periodY) * amplitude;
        weight += amplitude;
        amplitude *= 0.5f;
        scale *= 0.5f;
    }
    // Dividing by the summed amplitudes (1.5 for two octaves) keeps the result in 0..1.
    return weight > 0 ? sum / weight : 0.5f;
}

}  // namespace qvr::makedata
