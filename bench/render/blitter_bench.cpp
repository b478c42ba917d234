// Every blitter kind over a set of unit-sized sprites, beside SDL2's own
// run-length colour-keyed blit (SDL_BlitSurface with RLE acceleration) of
// the same pictures at the same places, in the same run.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "render/blitter.h"
#include "render/sprite_writer.h"
#include "shell/random.h"

namespace qvr {
namespace {

constexpr int kSprites = 16;
constexpr int kBox = 64;
constexpr int kDraws = 300;  // sprites drawn per pass, as in a busy view
constexpr uint16_t kKey = 0xF81F;

// A body of palette pixels with a band of player colour, and a shadow
// falling to the lower right; clear around it.
SpriteFrameImage UnitPicture(uint32_t& seed) {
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

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_Blitter(benchmark::State& state, SpriteKind kind, bool mirrored) {
    Scene& s = TheScene();
    SpriteTarget target{s.pixels.data(), kViewWidth, 0, 0, false};
    SpriteColours colours{s.palette, s.player, 0x07E0};
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i) {
            SpritePlacement pl;
            if (PlaceSpriteFrame(s.Sprite(i), 0, s.xs[i], s.ys[i], 0, 0, mirrored, &pl))
                BlitPlacedFrame(kind, pl, target, colours);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}

BENCHMARK_CAPTURE(BM_Blitter, DrawSprite, SpriteKind::kNormal, false);
BENCHMARK_CAPTURE(BM_Blitter, DrawSpriteMirrored, SpriteKind::kNormal, true);
BENCHMARK_CAPTURE(BM_Blitter, DrawSpriteShadow, SpriteKind::kShadow, false);
BENCHMARK_CAPTURE(BM_Blitter, DrawSpriteTinted, SpriteKind::kTinted, false);
BENCHMARK_CAPTURE(BM_Blitter, DrawSpriteDithered, SpriteKind::kDithered, false);
BENCHMARK_CAPTURE(BM_Blitter, DrawSpriteLight, SpriteKind::kLight, false);
BENCHMARK_CAPTURE(BM_Blitter, DrawPlainSprite, SpriteKind::kPlain, false);

// The same pictures as 16-bit surfaces: what DrawSprite shows of each pixel
// (shadow pixels as a solid colour), the clear pixels in the colour key.
void BM_SdlRleColourKeyBlit(benchmark::State& state) {
    Scene& s = TheScene();
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(s.pixels.data(), kViewWidth, 600, 16, kViewWidth * 2,
                                                          SDL_PIXELFORMAT_RGB565);
    std::vector<SDL_Surface*> sprites;
    for (const SpriteFrameImage& img : s.pictures) {
        SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, kBox, kBox, 16, SDL_PIXELFORMAT_RGB565);
        for (int y = 0; y < kBox; ++y) {
            uint16_t* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(surf->pixels) + y * surf->pitch);
            for (int x = 0; x < kBox; ++x) {
                uint16_t code = img.pixels[y * kBox + x];
                uint8_t v = static_cast<uint8_t>(code);
                switch (code >> 8) {
                case kRunPalette: row[x] = s.palette[v] == kKey ? 0 : s.palette[v]; break;
                case kRunShadow: row[x] = 0x2104; break;
                case kRunPlayer: row[x] = s.player[v]; break;
                default: row[x] = kKey; break;
                }
            }
        }
        SDL_SetColorKey(surf, SDL_TRUE, kKey);
        SDL_SetSurfaceRLE(surf, 1);
        SDL_Rect warm{0, 0, kBox, kBox};
        SDL_BlitSurface(surf, nullptr, dst, &warm);  // the first blit encodes the runs
        sprites.push_back(surf);
    }
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i) {
            // The box's top-left for the hot spot (kBox / 2, kBox - 8).
            SDL_Rect at{s.xs[i] - kBox / 2, s.ys[i] - (kBox - 8), kBox, kBox};
            SDL_BlitSurface(sprites[i % kSprites], nullptr, dst, &at);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
    for (SDL_Surface* surf : sprites) SDL_FreeSurface(surf);
    SDL_FreeSurface(dst);
}

BENCHMARK(BM_SdlRleColourKeyBlit);

// The pictures as 8-bit indexed surfaces with the palette (the player band
// and shadow as palette entries), so SDL too looks each pixel up on its way
// to the 16-bit target: the work the game's blitters do.
void BM_SdlRleColourKeyBlitIndexed(benchmark::State& state) {
    Scene& s = TheScene();
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(s.pixels.data(), kViewWidth, 600, 16, kViewWidth * 2,
                                                          SDL_PIXELFORMAT_RGB565);
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
        uint16_t c = s.palette[i];
        colours[i] = SDL_Color{static_cast<Uint8>((c >> 11) << 3), static_cast<Uint8>(((c >> 5) & 63) << 2),
                               static_cast<Uint8>((c & 31) << 3), 255};
    }
    const uint8_t kIndexKey = 0, kShadowIndex = 1;
    std::vector<SDL_Surface*> sprites;
    for (const SpriteFrameImage& img : s.pictures) {
        SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, kBox, kBox, 8, SDL_PIXELFORMAT_INDEX8);
        SDL_SetPaletteColors(surf->format->palette, colours, 0, 256);
        for (int y = 0; y < kBox; ++y) {
            uint8_t* row = static_cast<uint8_t*>(surf->pixels) + y * surf->pitch;
            for (int x = 0; x < kBox; ++x) {
                uint16_t code = img.pixels[y * kBox + x];
                uint8_t v = static_cast<uint8_t>(code);
                switch (code >> 8) {
                case kRunPalette: row[x] = v < 2 ? 2 : v; break;
                case kRunShadow: row[x] = kShadowIndex; break;
                case kRunPlayer: row[x] = static_cast<uint8_t>(8 + v); break;
                default: row[x] = kIndexKey; break;
                }
            }
        }
        SDL_SetColorKey(surf, SDL_TRUE, kIndexKey);
        SDL_SetSurfaceRLE(surf, 1);
        SDL_Rect warm{0, 0, kBox, kBox};
        SDL_BlitSurface(surf, nullptr, dst, &warm);
        sprites.push_back(surf);
    }
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i) {
            SDL_Rect at{s.xs[i] - kBox / 2, s.ys[i] - (kBox - 8), kBox, kBox};
            SDL_BlitSurface(sprites[i % kSprites], nullptr, dst, &at);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
    for (SDL_Surface* surf : sprites) SDL_FreeSurface(surf);
    SDL_FreeSurface(dst);
}

BENCHMARK(BM_SdlRleColourKeyBlitIndexed);

}  // namespace
}  // namespace qvr
