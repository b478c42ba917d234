// The sprites of the render benchmarks: unit-sized pictures with a body,
// a band of player colour and a shadow, and 300 places in the view.
#pragma once

#include <cmath>
#include <vector>

#include "shell/sprite.h"
#include "shell/sprite_writer.h"
#include "shell/loaders.h"
#include "shell/random.h"

namespace qvr {

constexpr int kSprites = 16;
constexpr int kBox = 64;
constexpr int kDraws = 300;  // sprites drawn per pass, as in a busy view

// A body of palette pixels with a band of player colour, and a shadow
// falling to the lower right; clear around it.
inline SpriteFrameImage UnitPicture(uint32_t& seed) {
    SpriteFrameImage img{0, 0, kBox, kBox, std::vector<uint16_t>(kBox * kBox, kClearPixel)};
    double rx = 14 + NextRandom(seed) % 10, ry = 20 + NextRandom(seed) % 10;
    for (int y = 0; y < kBox; ++y) {
        for (int x = 0; x < kBox; ++x) {
            double bx = (x - 30) / rx, by = (y - 28) / ry;
            double sx = (x - 40) / (rx + 6), sy = (y - 50) / 8.0;
            uint16_t& p = img.pixels[y * kBox + x];
            if (bx * bx + by * by < 1.0) {
                bool band = y > 30 && y < 38;
                p = band ? SpritePixel(kRunPlayer, static_cast<uint8_t>(NextRandom(seed) % 8))
                         : SpritePixel(kRunPalette, static_cast<uint8_t>(NextRandom(seed) % 256));
            } else if (sx * sx + sy * sy < 1.0) {
                p = SpritePixel(kRunShadow);
            }
        }
    }
    return img;
}

struct Scene {
    std::vector<std::vector<uint8_t>> files;
    std::vector<SpriteFrameImage> pictures;
    std::vector<uint16_t> pixels = std::vector<uint16_t>(kViewWidth * 600, 0x4208);
    uint16_t palette[256];
    uint16_t player[8];
    int xs[kDraws], ys[kDraws];

    Scene() {
        uint32_t seed = 99;
        for (int i = 0; i < kSprites; ++i) {
            pictures.push_back(UnitPicture(seed));
            files.push_back(EncodeGrp(kBox, kBox, kBox / 2, kBox - 8, {pictures.back()}));
        }
        for (int i = 0; i < 256; ++i) palette[i] = static_cast<uint16_t>(NextRandom(seed) * 2 + 1);
        for (int i = 0; i < 8; ++i) player[i] = static_cast<uint16_t>(0xF800 >> i);
        // Hot spots spread over the view, every sprite wholly inside.
        for (int i = 0; i < kDraws; ++i) {
            xs[i] = kBox / 2 + NextRandom(seed) % (kViewWidth - kBox);
            ys[i] = kBox + NextRandom(seed) % (kViewHeight - kBox - 8);
        }
    }
    const Grp* Sprite(int i) const { return reinterpret_cast<const Grp*>(files[i % kSprites].data()); }
};

inline Scene& TheScene() {
    static Scene scene;
    return scene;
}

}  // namespace qvr
