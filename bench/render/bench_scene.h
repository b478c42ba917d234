// The scene of the render benchmarks: unit-sized pictures with a body, a
// band of player colour and a shadow, 300 places in the view, and a map
// for the view to show.
#pragma once

#include <cmath>
#include <vector>

#include "render/terrain.h"
#include "shell/bitmap.h"
#include "shell/dirty.h"
#include "shell/sprite.h"
#include "shell/sprite_writer.h"
#include "shell/loaders.h"
#include "shell/random.h"
#include "shell/screen.h"
#include "world/fog.h"
#include "world/map.h"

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

// A 200 x 200-cell map of random tiles with cliffs, explored and unexplored
// blobs over visible ground, its cliff sprites and a selection ring, with
// the drawing globals bound to its own back buffer and terrain cache.
struct ViewWorld {
    std::vector<uint16_t> tiles = std::vector<uint16_t>(size_t(kTileStoreTiles) * kTilePixels);
    std::vector<uint16_t> back = std::vector<uint16_t>(kScreenWidth * kScreenHeight);
    std::vector<uint16_t> terrain = std::vector<uint16_t>(kScreenWidth * kScreenHeight);
    std::vector<uint8_t> cliffs;
    std::vector<uint8_t> marker;
    SpriteFrameImage ring{0, 0, 40, 16, std::vector<uint16_t>(40 * 16, kClearPixel)};
    Palette palette;

    ViewWorld() {
        uint32_t seed = 3;
        for (uint16_t& p : tiles) p = static_cast<uint16_t>(NextRandom(seed));
        g_mapWidth = 200;
        g_mapHeight = 200;
        for (int r = 0; r < 200; ++r) {
            for (int c = 0; c < 200; ++c) {
                map[r][c].setTile(uint32_t(NextRandom(seed) % kTilesInUse));
                if (NextRandom(seed) % 20 == 0) map[r][c].setFeature(kCliffFirst + uint32_t(NextRandom(seed) % 20));
                // Explored and unexplored blobs over a visible ground.
                uint32_t band = uint32_t((c / 5 + r / 4) % 6);
                map[r][c].setFog(band == 0 ? FOG_UNEXPLORED : band == 1 ? FOG_EXPLORED : FOG_VISIBLE);
            }
        }
        std::vector<SpriteFrameImage> frames;
        for (int f = 0; f < 20; ++f) frames.push_back(UnitPicture(seed));
        cliffs = EncodeGrp(kBox, kBox, kBox / 2, kBox / 2, frames);
        // Selection rings: ellipse outlines 40 x 16, one frame per size class.
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 40; ++x) {
                double dx = (x - 19.5) / 20, dy = (y - 7.5) / 8, d = dx * dx + dy * dy;
                if (d < 1.0 && d > 0.7) ring.pixels[y * 40 + x] = SpritePixel(kRunPlayer, 3);
            }
        }
        marker = EncodeGrp(40, 16, 20, 8, std::vector<SpriteFrameImage>(20, ring));
        for (int i = 0; i < 256; ++i) palette.colours[i] = static_cast<uint16_t>(NextRandom(seed) * 2 + 1);
        for (int i = 0; i < 256; ++i) g_fogTilesPlus15[i * 4] = g_fogTilesMinus1[i * 4] = uint8_t(i % 32);
        g_backBufferBits = back.data();
        g_backBufferPitch = kScreenWidth * 2;
        g_backBufferPitchPixels = kScreenWidth;
        g_terrainBits = terrain.data();
        g_is555 = 0;
        BuildShadeTables();
        Rect view = {0, 0, 800, 447};
        g_curDirtyList->SetClip(&view);
    }
    const Grp* Cliffs() const { return reinterpret_cast<const Grp*>(cliffs.data()); }
    const Grp* Marker() const { return reinterpret_cast<const Grp*>(marker.data()); }
};

inline ViewWorld& TheViewWorld() {
    static ViewWorld world;
    return world;
}

}  // namespace qvr
