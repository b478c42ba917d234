// Every blitter kind over a set of unit-sized sprites, beside SDL2's own
// run-length colour-keyed blit (SDL_BlitSurface with RLE acceleration) of
// the same pictures at the same places, in the same run; and 300 units
// with their ground shadows drawn by the game's blitters and by SDL from
// surfaces converted once at load, round by round; and the draws when
// every frame has to be prepared first.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_scene.h"
#include "timings.h"
#include "render/blitter.h"

namespace qvr {
namespace {

constexpr uint16_t kKey = 0xF81F;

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

// The 300 draws when none of their frames is prepared (the palette changed
// before the round, so every frame is prepared again, as after a palette
// change or once the block was emptied) beside the same draws prepared.
// A frame that prepares every sprite in a busy view must still fit the
// still frame's 1 ms.
void BM_BlitterPreparingEveryFrame(benchmark::State& state) {
    Scene& s = TheScene();
    SpriteTarget target{s.pixels.data(), kViewWidth, 0, 0, false};
    SpriteColours colours{s.palette, s.player, 0};
    auto draws = [&] {
        for (int i = 0; i < kDraws; ++i) {
            SpritePlacement pl;
            if (PlaceSpriteFrame(s.Sprite(i), 0, s.xs[i], s.ys[i], 0, 0, i % 2, &pl))
                BlitPlacedFrame(SpriteKind::kNormal, pl, target, colours);
        }
    };
    PairedTimes times;
    for (auto _ : state) {
        s.palette[0] ^= 1;
        times.Round(draws, draws);
    }
    times.Report(state, "preparing", "prepared", 1000, 0);
}

BENCHMARK(BM_BlitterPreparingEveryFrame)->Unit(benchmark::kMicrosecond);

// Colour-keys the sprite surfaces, turns on their run-length acceleration
// (the first blit encodes the runs), then times 300 blits a pass onto the
// scene's 16-bit target, each box placed for its hot spot (kBox / 2,
// kBox - 8). Frees the surfaces.
void TimeSdlBlits(benchmark::State& state, const std::vector<SDL_Surface*>& sprites, uint32_t key) {
    Scene& s = TheScene();
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(s.pixels.data(), kViewWidth, 600, 16, kViewWidth * 2,
                                                          SDL_PIXELFORMAT_RGB565);
    for (SDL_Surface* surf : sprites) {
        SDL_SetColorKey(surf, SDL_TRUE, key);
        SDL_SetSurfaceRLE(surf, 1);
        SDL_Rect warm{0, 0, kBox, kBox};
        SDL_BlitSurface(surf, nullptr, dst, &warm);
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

// The same pictures as 16-bit surfaces: what DrawSprite shows of each pixel
// (shadow pixels as a solid colour), the clear pixels in the colour key.
void BM_SdlRleColourKeyBlit(benchmark::State& state) {
    Scene& s = TheScene();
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
        sprites.push_back(surf);
    }
    TimeSdlBlits(state, sprites, kKey);
}

BENCHMARK(BM_SdlRleColourKeyBlit);

// The pictures as 8-bit indexed surfaces with the palette (the player band
// and shadow as palette entries), so SDL too looks each pixel up on its way
// to the 16-bit target: the work the game's blitters do.
void BM_SdlRleColourKeyBlitIndexed(benchmark::State& state) {
    Scene& s = TheScene();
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
        sprites.push_back(surf);
    }
    TimeSdlBlits(state, sprites, kIndexKey);
}

BENCHMARK(BM_SdlRleColourKeyBlitIndexed);

// One picture as a 16-bit colour-keyed surface with run-length acceleration:
// each pixel that `pick` gives a colour for, the key elsewhere. Shadow
// surfaces are black and blended at half strength, as SDL's alpha
// modulation does it.
template <class Pick>
SDL_Surface* ConvertedPicture(const SpriteFrameImage& img, bool shadow, Pick&& pick) {
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, kBox, kBox, 16, SDL_PIXELFORMAT_RGB565);
    for (int y = 0; y < kBox; ++y) {
        uint16_t* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(surf->pixels) + y * surf->pitch);
        for (int x = 0; x < kBox; ++x) row[x] = pick(img.pixels[y * kBox + x]);
    }
    SDL_SetColorKey(surf, SDL_TRUE, kKey);
    if (shadow) {
        SDL_SetSurfaceBlendMode(surf, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(surf, 128);
    }
    SDL_SetSurfaceRLE(surf, 1);
    return surf;
}

// The crowd's drawing: unit i's body (with its own shadow pixels halved)
// at its hot spot and a ground shadow of the next picture 6 pixels to the
// right. SDL draws the same from three surfaces a picture, converted once:
// the body in its owner's colours, its shadow pixels and the whole
// picture as a ground shadow.
void BM_UnitsWithShadows(benchmark::State& state) {
    Scene& s = TheScene();
    SpriteTarget target{s.pixels.data(), kViewWidth, 0, 0, false};
    SpriteColours colours{s.palette, s.player, 0};
    std::vector<uint16_t> sdlPixels(s.pixels.size());
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(sdlPixels.data(), kViewWidth, 600, 16, kViewWidth * 2,
                                                          SDL_PIXELFORMAT_RGB565);
    std::vector<SDL_Surface*> bodies, ownShadows, groundShadows;
    for (const SpriteFrameImage& img : s.pictures) {
        bodies.push_back(ConvertedPicture(img, false, [&](uint16_t code) -> uint16_t {
            uint8_t v = static_cast<uint8_t>(code);
            if (code >> 8 == kRunPalette) return s.palette[v] == kKey ? 0 : s.palette[v];
            if (code >> 8 == kRunPlayer) return s.player[v];
            return kKey;
        }));
        ownShadows.push_back(
            ConvertedPicture(img, true, [](uint16_t code) -> uint16_t { return code >> 8 == kRunShadow ? 0 : kKey; }));
        groundShadows.push_back(
            ConvertedPicture(img, true, [](uint16_t code) -> uint16_t { return code == kClearPixel ? kKey : 0; }));
    }
    auto ours = [&] {
        for (int i = 0; i < kDraws; ++i) {
            SpritePlacement pl;
            if (PlaceSpriteFrame(s.Sprite(i + 1), 0, s.xs[i] + 6, s.ys[i], 0, 0, false, &pl))
                BlitPlacedFrame(SpriteKind::kShadow, pl, target, colours);
            if (PlaceSpriteFrame(s.Sprite(i), 0, s.xs[i], s.ys[i], 0, 0, false, &pl))
                BlitPlacedFrame(SpriteKind::kNormal, pl, target, colours);
        }
    };
    auto sdl = [&] {
        for (int i = 0; i < kDraws; ++i) {
            SDL_Rect ground{s.xs[i] + 6 - kBox / 2, s.ys[i] - (kBox - 8), kBox, kBox};
            SDL_BlitSurface(groundShadows[(i + 1) % kSprites], nullptr, dst, &ground);
            SDL_Rect at{s.xs[i] - kBox / 2, s.ys[i] - (kBox - 8), kBox, kBox};
            SDL_BlitSurface(ownShadows[i % kSprites], nullptr, dst, &at);
            at = {s.xs[i] - kBox / 2, s.ys[i] - (kBox - 8), kBox, kBox};
            SDL_BlitSurface(bodies[i % kSprites], nullptr, dst, &at);
        }
    };
    sdl();  // the first blits encode the runs
    PairedTimes times;
    for (auto _ : state) times.Round(ours, sdl);
    times.Report(state, "game", "sdl", 0, 0);
    state.counters["game_unit_us"] = Quantile(times.body, 0.5) / kDraws;
    state.counters["game_unit_p99_us"] = Quantile(times.body, 0.99) / kDraws;
    state.counters["target_unit_us"] = 2;
    for (auto* list : {&bodies, &ownShadows, &groundShadows})
        for (SDL_Surface* surf : *list) SDL_FreeSurface(surf);
    SDL_FreeSurface(dst);
}

BENCHMARK(BM_UnitsWithShadows)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qvr
