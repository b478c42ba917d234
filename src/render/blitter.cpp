#include "render/blitter.h"

#include <algorithm>
#include <cstring>

#include "render/pixel.h"
#include "render/shade.h"

namespace qvr {

bool PlaceSpriteFrame(const Grp* grp, int frame, int x, int y, int viewX, int viewY, bool mirrored,
                      SpritePlacement* out) {
    if (!grp || frame < 0 || frame >= grp->frameCount) return false;
    const GrpFrame& f = grp->Frame(frame);
    const uint8_t* frameData = grp->FrameData(frame);
    int rows = FrameRowCount(frameData);
    int top = y - grp->hotY + f.yOffset - viewY;
    int skipTop = top < 0 ? -top : 0;
    int cutBottom = std::max(top + rows - kViewHeight, 0);
    int rowCount = rows - skipTop - cutBottom;
    if (rowCount <= 0) return false;

    int width = f.width;
    int originX, colMin, colMax, dirtyX;
    if (mirrored) {
        originX = x + grp->hotX - f.xOffset - viewX;
        colMin = std::max(originX - (kViewWidth - 1), 0);
        colMax = std::min(originX + 1, width);
        dirtyX = originX - width + 1;
    } else {
        originX = x - grp->hotX + f.xOffset - viewX;
        colMin = std::max(-originX, 0);
        colMax = std::min(kViewWidth - originX, width);
        dirtyX = originX;
    }
    if (colMin >= colMax) return false;

    *out = SpritePlacement{frameData, originX, std::max(top, 0), skipTop, rowCount,
                           colMin, colMax, width, mirrored, dirtyX, std::max(top, 0), width, rowCount};
    return true;
}

namespace {

// What a kind does with the pixels of one run.
enum class Act { kSkip, kSet, kHalve, kBlend, kLighten };

struct KindRules {
    Act palette, shadow, player;
    bool checker;  // only pixels whose screen x + y is even
};

constexpr KindRules RulesOf(SpriteKind kind) {
    switch (kind) {
    case SpriteKind::kNormal: return {Act::kSet, Act::kHalve, Act::kSet, false};
    case SpriteKind::kShadow: break;  // ShadowRows draws it, whatever the run
    case SpriteKind::kTinted: return {Act::kBlend, Act::kSkip, Act::kBlend, false};
    case SpriteKind::kDithered: return {Act::kSet, Act::kSkip, Act::kSet, true};
    case SpriteKind::kLight: return {Act::kLighten, Act::kSkip, Act::kSkip, false};
    case SpriteKind::kPlain: return {Act::kSet, Act::kHalve, Act::kSkip, false};
    }
    return {Act::kSkip, Act::kSkip, Act::kSkip, false};
}

// n palette look-ups written from d in direction Dir: eight gathered into
// one 16-byte write where SSE2 is there, four into one 8-byte write, then
// the last few one by one; fewer stores and no shifting per pixel. Mirrored
// runs fill the lanes from the top.
template <int Dir>
inline void LookUp(uint16_t* d, const uint8_t* src, int n, const uint16_t* lut) {
    int i = 0;
#if QVR_PIXELS_SSE2
    for (; i + 8 <= n; i += 8) {
        const uint8_t* b = src + i;
        __m128i v = _mm_cvtsi32_si128(lut[b[0]]);
        if constexpr (Dir < 0) v = _mm_slli_si128(v, 14);
        v = _mm_insert_epi16(v, lut[b[1]], Dir > 0 ? 1 : 6);
        v = _mm_insert_epi16(v, lut[b[2]], Dir > 0 ? 2 : 5);
        v = _mm_insert_epi16(v, lut[b[3]], Dir > 0 ? 3 : 4);
        v = _mm_insert_epi16(v, lut[b[4]], Dir > 0 ? 4 : 3);
        v = _mm_insert_epi16(v, lut[b[5]], Dir > 0 ? 5 : 2);
        v = _mm_insert_epi16(v, lut[b[6]], Dir > 0 ? 6 : 1);
        v = _mm_insert_epi16(v, lut[b[7]], Dir > 0 ? 7 : 0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Dir > 0 ? d + i : d - i - 7), v);
    }
#endif
    for (; i + 4 <= n; i += 4) {
        uint32_t s;
        std::memcpy(&s, src + i, 4);
        uint64_t p0 = lut[s & 255], p1 = lut[s >> 8 & 255], p2 = lut[s >> 16 & 255], p3 = lut[s >> 24];
        uint64_t v = Dir > 0 ? p0 | p1 << 16 | p2 << 32 | p3 << 48 : p3 | p2 << 16 | p1 << 32 | p0 << 48;
        std::memcpy(Dir > 0 ? d + i : d - i - 3, &v, 8);
    }
    for (; i < n; ++i) d[Dir * i] = lut[src[i]];
}

// n pixels of one run, going in direction Dir from d; src holds the run's
// bytes (unused by the halving rule). `phase` is 1 when the first pixel
// lies on an odd square of the checkerboard.
template <Act A, class Fmt, int Dir, bool Checker>
inline void ApplyRun(uint16_t* d, const uint8_t* src, int n, const uint16_t* lut, uint16_t mask, int phase) {
    constexpr int step = Checker ? 2 : 1;
    if constexpr (A == Act::kSet && !Checker) {
        LookUp<Dir>(d, src, n, lut);
    } else if constexpr (A == Act::kSet) {
        for (int i = phase; i < n; i += step) d[Dir * i] = lut[src[i]];
    } else if constexpr (A == Act::kHalve) {
        HalfPixels<Fmt>(Dir > 0 ? d : d - (n - 1), n);
    } else if constexpr (A == Act::kBlend || A == Act::kLighten) {
        // The look-ups first, so that the rule itself runs as vector code.
        uint16_t colour[kRunMaxCount];
        LookUp<1>(colour, src, n, lut);
        for (int i = 0; i < n; ++i) {
            uint16_t& px = d[Dir * i];
            if constexpr (A == Act::kBlend) px = BlendPixel(colour[i], px, mask);
            if constexpr (A == Act::kLighten) px = LightenPixel<Fmt>(px, colour[i]);
        }
    }
}

// The shadow kind halves every pixel that is not skipped, whatever its run:
// the runs between two skips are halved as one span.
template <class Fmt, bool Mirror, bool Clip>
void ShadowRows(const SpritePlacement& pl, const SpriteTarget& t) {
    const uint8_t* frameData = pl.frameData;
    uint16_t* row = t.pixels + static_cast<ptrdiff_t>(pl.screenY) * t.pitchPixels;
    for (int r = 0; r < pl.rowCount; ++r, row += t.pitchPixels) {
        const uint8_t* p = frameData + FrameRowOffset(frameData, pl.firstRow + r);
        const uint8_t* end = frameData + FrameRowOffset(frameData, pl.firstRow + r + 1);
        auto halve = [&](int lo, int hi) {
            if constexpr (Clip) {
                lo = std::max(lo, pl.colMin);
                hi = std::min(hi, pl.colMax);
            }
            if (lo < hi) HalfPixels<Fmt>(row + (Mirror ? pl.originX - (hi - 1) : pl.originX + lo), hi - lo);
        };
        int col = 0, start = 0;
        while (p < end) {
            int op = *p >> 6;
            int n = *p & kRunMaxCount;
            ++p;
            if (op == kRunSkip) {
                halve(start, col);
                start = col + n;
            } else if (op == kRunPalette || op == kRunPlayer) {
                p += n;
            }
            col += n;
        }
        halve(start, col);
    }
}

template <SpriteKind K, class Fmt, bool Mirror, bool Clip>
void BlitRows(const SpritePlacement& pl, const SpriteTarget& t, const SpriteColours& c) {
    if constexpr (K == SpriteKind::kShadow) return ShadowRows<Fmt, Mirror, Clip>(pl, t);
    constexpr KindRules rules = RulesOf(K);
    constexpr int dir = Mirror ? -1 : 1;
    const uint8_t* frameData = pl.frameData;
    uint16_t* row = t.pixels + static_cast<ptrdiff_t>(pl.screenY) * t.pitchPixels;
    for (int r = 0; r < pl.rowCount; ++r, row += t.pitchPixels) {
        const uint8_t* p = frameData + FrameRowOffset(frameData, pl.firstRow + r);
        const uint8_t* end = frameData + FrameRowOffset(frameData, pl.firstRow + r + 1);
        int rowPhase = (pl.originX + pl.screenY + r) & 1;
        int col = 0;
        while (p < end) {
            int op = *p >> 6;
            int n = *p & kRunMaxCount;
            ++p;
            if (op == kRunSkip) {
                col += n;
                continue;
            }
            int lo = col, hi = col + n;
            if constexpr (Clip) {
                lo = std::max(lo, pl.colMin);
                hi = std::min(hi, pl.colMax);
            }
            if (lo < hi) {
                uint16_t* d = row + (pl.originX + dir * lo);
                const uint8_t* src = p + (lo - col);
                int len = hi - lo;
                int phase = (rowPhase + lo) & 1;
                switch (op) {
                case kRunPalette:
                    ApplyRun<rules.palette, Fmt, dir, rules.checker>(d, src, len, c.palette, c.mask, phase);
                    break;
                case kRunShadow:
                    ApplyRun<rules.shadow, Fmt, dir, rules.checker>(d, src, len, nullptr, c.mask, phase);
                    break;
                case kRunPlayer:
                    ApplyRun<rules.player, Fmt, dir, rules.checker>(d, src, len, c.playerRow, c.mask, phase);
                    break;
                default: break;
                }
            }
            if (op == kRunPalette || op == kRunPlayer) p += n;
            col += n;
        }
    }
}

using BlitRowsFn = void (*)(const SpritePlacement&, const SpriteTarget&, const SpriteColours&);

// The instances of one kind, by format, direction and clipping.
template <SpriteKind K>
struct KindInstances {
    static constexpr BlitRowsFn fns[2][2][2] = {
        {{&BlitRows<K, Rgb565, false, false>, &BlitRows<K, Rgb565, false, true>},
         {&BlitRows<K, Rgb565, true, false>, &BlitRows<K, Rgb565, true, true>}},
        {{&BlitRows<K, Rgb555, false, false>, &BlitRows<K, Rgb555, false, true>},
         {&BlitRows<K, Rgb555, true, false>, &BlitRows<K, Rgb555, true, true>}},
    };
};

template <SpriteKind K>
BlitRowsFn Pick(bool is555, bool mirrored, bool clipped) {
    return KindInstances<K>::fns[is555][mirrored][clipped];
}

}  // namespace

void BlitPlacedFrame(SpriteKind kind, const SpritePlacement& pl, const SpriteTarget& target,
                     const SpriteColours& colours) {
    bool clipped = pl.colMin > 0 || pl.colMax < pl.width;
    BlitRowsFn fn = nullptr;
    switch (kind) {
    case SpriteKind::kNormal: fn = Pick<SpriteKind::kNormal>(target.is555, pl.mirrored, clipped); break;
    case SpriteKind::kShadow: fn = Pick<SpriteKind::kShadow>(target.is555, pl.mirrored, clipped); break;
    case SpriteKind::kTinted: fn = Pick<SpriteKind::kTinted>(target.is555, pl.mirrored, clipped); break;
    case SpriteKind::kDithered: fn = Pick<SpriteKind::kDithered>(target.is555, pl.mirrored, clipped); break;
    case SpriteKind::kLight: fn = Pick<SpriteKind::kLight>(target.is555, pl.mirrored, clipped); break;
    case SpriteKind::kPlain: fn = Pick<SpriteKind::kPlain>(target.is555, pl.mirrored, clipped); break;
    }
    if (fn) fn(pl, target, colours);
}

}  // namespace qvr
