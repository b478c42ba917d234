#include "render/blitter.h"

#include <algorithm>
#include <cstring>

#include "render/frame_colours.h"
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

// n colours written from d in direction Dir: eight to a 16-byte write
// where SSE2 is there (mirrored runs reverse the eight in the register),
// then four to an 8-byte write, then the last few one by one.
template <int Dir>
inline void CopyColours(uint16_t* d, const uint16_t* colour, int n) {
    int i = 0;
#if QVR_PIXELS_SSE2
    for (; i + 8 <= n; i += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + i));
        if constexpr (Dir < 0) {
            v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
            v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
            v = _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Dir > 0 ? d + i : d - i - 7), v);
    }
#endif
    for (; i + 4 <= n; i += 4) {
        uint64_t v;
        std::memcpy(&v, colour + i, 8);
        if constexpr (Dir < 0) v = v << 48 | (v & 0xFFFF0000ull) << 16 | (v >> 16 & 0xFFFF0000ull) | v >> 48;
        std::memcpy(Dir > 0 ? d + i : d - i - 3, &v, 8);
    }
    for (; i < n; ++i) d[Dir * i] = colour[i];
}

// n pixels of one run, going in direction Dir from d; `colour` holds the
// run's converted colours (unused by the halving rule). `phase` is 1 when
// the first pixel lies on an odd square of the checkerboard.
template <Act A, class Fmt, int Dir, bool Checker>
inline void ApplyRun(uint16_t* d, const uint16_t* colour, int n, uint16_t mask, int phase) {
    constexpr int step = Checker ? 2 : 1;
    if constexpr (A == Act::kSet && !Checker) {
        CopyColours<Dir>(d, colour, n);
    } else if constexpr (A == Act::kSet) {
        for (int i = phase; i < n; i += step) d[Dir * i] = colour[i];
    } else if constexpr (A == Act::kHalve) {
        HalfPixels<Fmt>(Dir > 0 ? d : d - (n - 1), n);
    } else if constexpr (A == Act::kBlend || A == Act::kLighten) {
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

// `colours` are the frame's converted colours, by byte of the frame data.
template <SpriteKind K, class Fmt, bool Mirror, bool Clip>
void BlitRows(const SpritePlacement& pl, const SpriteTarget& t, const uint16_t* colours, uint16_t mask) {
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
                const uint16_t* colour = colours + (p + (lo - col) - frameData);
                int len = hi - lo;
                int phase = (rowPhase + lo) & 1;
                switch (op) {
                case kRunPalette:
                    ApplyRun<rules.palette, Fmt, dir, rules.checker>(d, colour, len, mask, phase);
                    break;
                case kRunShadow:
                    ApplyRun<rules.shadow, Fmt, dir, rules.checker>(d, nullptr, len, mask, phase);
                    break;
                case kRunPlayer:
                    ApplyRun<rules.player, Fmt, dir, rules.checker>(d, colour, len, mask, phase);
                    break;
                default: break;
                }
            }
            if (op == kRunPalette || op == kRunPlayer) p += n;
            col += n;
        }
    }
}

using BlitRowsFn = void (*)(const SpritePlacement&, const SpriteTarget&, const uint16_t* colours, uint16_t mask);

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
    if (!fn) return;
    // The shadow kind reads no colours.
    const uint16_t* converted =
        kind == SpriteKind::kShadow ? nullptr : FrameColours(pl.frameData, colours.palette, colours.playerRow);
    fn(pl, target, converted, colours.mask);
}

}  // namespace qvr
