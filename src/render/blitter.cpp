#include "render/blitter.h"

#include <algorithm>
#include <cstring>

#include "render/frame_spans.h"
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

// What a kind does with the pixels of a span.
enum class Act { kSkip, kSet, kHalve, kBlend, kLighten };

struct KindRules {
    SpanRule spans;  // which runs make which spans
    Act colour, halve;
    bool checker;  // only pixels whose screen x + y is even
};

constexpr KindRules RulesOf(SpriteKind kind) {
    switch (kind) {
    case SpriteKind::kNormal: return {SpanRule::kAllColours, Act::kSet, Act::kHalve, false};
    case SpriteKind::kShadow: return {SpanRule::kShape, Act::kSkip, Act::kHalve, false};
    case SpriteKind::kTinted: return {SpanRule::kAllColours, Act::kBlend, Act::kSkip, false};
    case SpriteKind::kDithered: return {SpanRule::kAllColours, Act::kSet, Act::kSkip, true};
    case SpriteKind::kLight: return {SpanRule::kPaletteColours, Act::kLighten, Act::kSkip, false};
    case SpriteKind::kPlain: return {SpanRule::kPaletteColours, Act::kSet, Act::kHalve, false};
    }
    return {SpanRule::kShape, Act::kSkip, Act::kSkip, false};
}

#if QVR_PIXELS_SSE2
// Eight colours in reverse order.
inline __m128i Reversed(__m128i v) {
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
}
#endif

// Four colours in reverse order.
inline uint64_t Reversed(uint64_t v) {
    return v << 48 | (v & 0xFFFF0000ull) << 16 | (v >> 16 & 0xFFFF0000ull) | v >> 48;
}

// Spans longer than this are copied by memcpy; shorter ones, most of a
// unit's, in line, without a call per span.
constexpr int kLongSpan = 64;

// n colours copied to d in line: words of eight (SSE2) or four, the last
// word of a span that ends part way into one written over the ones before,
// the shortest spans in halves of two or one.
inline void CopyShortSpan(uint16_t* d, const uint16_t* colour, int n) {
#if QVR_PIXELS_SSE2
    if (n >= 8) {
        for (int i = 0; i + 8 <= n; i += 8)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 8),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + n - 8)));
        return;
    }
#endif
    if (n >= 4) {
        for (int i = 0; i + 4 <= n; i += 4) std::memcpy(d + i, colour + i, 8);
        std::memcpy(d + n - 4, colour + n - 4, 8);
    } else if (n >= 2) {
        std::memcpy(d, colour, 4);
        std::memcpy(d + n - 2, colour + n - 2, 4);
    } else if (n == 1) {
        d[0] = colour[0];
    }
}

// n colours written from d in direction Dir. Forward it is a plain copy;
// mirrored, eight at a time reversed in a register where SSE2 is there,
// the last eight (or four) of a span written once more over the ones
// before rather than one by one.
template <int Dir>
inline void CopyColours(uint16_t* d, const uint16_t* colour, int n) {
    if constexpr (Dir > 0) {
        if (n > kLongSpan)
            std::memcpy(d, colour, 2 * size_t(n));
        else
            CopyShortSpan(d, colour, n);
    } else {
        uint16_t* left = d - (n - 1);
#if QVR_PIXELS_SSE2
        if (n >= 8) {
            for (int i = 0; i + 8 <= n; i += 8) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + i));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d - i - 7), Reversed(v));
            }
            __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + n - 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(left), Reversed(last));
            return;
        }
#endif
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            uint64_t v;
            std::memcpy(&v, colour + i, 8);
            v = Reversed(v);
            std::memcpy(d - i - 3, &v, 8);
        }
        if (i > 0 && i < n) {
            uint64_t v;
            std::memcpy(&v, colour + n - 4, 8);
            v = Reversed(v);
            std::memcpy(left, &v, 8);
            return;
        }
        for (; i < n; ++i) d[-i] = colour[i];
    }
}

// n pixels of one span, going in direction Dir from d; `colour` holds the
// span's colours (unused by the halving rule). `phase` is 1 when
// the first pixel lies on an odd square of the checkerboard.
template <Act A, class Fmt, int Dir, bool Checker>
inline void ApplySpan(uint16_t* d, const uint16_t* colour, int n, uint16_t mask, int phase) {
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

template <SpriteKind K, class Fmt, bool Mirror, bool Clip>
void BlitRows(const SpritePlacement& pl, const SpriteTarget& t, const PreparedFrame& f, uint16_t mask) {
    constexpr KindRules rules = RulesOf(K);
    constexpr int dir = Mirror ? -1 : 1;
    uint16_t* row = t.pixels + static_cast<ptrdiff_t>(pl.screenY) * t.pitchPixels;
    const uint32_t* rowStart = f.rowStart + pl.firstRow;
    for (int r = 0; r < pl.rowCount; ++r, row += t.pitchPixels) {
        int rowPhase = (pl.originX + pl.screenY + r) & 1;
        for (const FrameSpan *s = f.spans + rowStart[r], *end = f.spans + rowStart[r + 1]; s < end; ++s) {
            int lo = s->col, hi = s->col + s->len;
            if constexpr (Clip) {
                lo = std::max(lo, pl.colMin);
                hi = std::min(hi, pl.colMax);
                if (lo >= hi) continue;
            }
            uint16_t* d = row + (pl.originX + dir * lo);
            if (s->colour == kHalveSpan) {
                ApplySpan<rules.halve, Fmt, dir, false>(d, nullptr, hi - lo, mask, 0);
            } else {
                const uint16_t* colour = f.colours + s->colour + (lo - s->col);
                ApplySpan<rules.colour, Fmt, dir, rules.checker>(d, colour, hi - lo, mask, (rowPhase + lo) & 1);
            }
        }
    }
}

using BlitRowsFn = void (*)(const SpritePlacement&, const SpriteTarget&, const PreparedFrame&, uint16_t mask);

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
    fn(pl, target, PrepareFrame(pl.frameData, RulesOf(kind).spans, colours.palette, colours.playerRow), colours.mask);
}

}  // namespace qvr
