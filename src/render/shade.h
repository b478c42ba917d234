// Darkening pixels to one of 32 brightness levels: every five-bit channel
// v becomes v * level / 31 (level 31 keeps it, 0 makes it black). This is
// the rule g_colourShadeTable holds for every colour, computed here in
// place of the 4 MiB look-up, eight pixels at a time where SSE2 is there.
// Defining QVR_PLAIN_PIXELS at build time keeps the plain C++ loop only.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/pixel_lanes.h"
#include "render/pixel.h"

namespace qvr {

// The terrain's rule, g_colourShadeTable[c * 32 + level]: in RGB565 the
// lowest green bit is dropped. The fog's rule (GreenBit true) is that of
// g_shadeRed / g_shadeGreen / g_shadeBlue: in RGB565 the lowest green bit
// is set wherever green and the level are both above 0.
template <class Fmt, bool GreenBit = false>
constexpr uint16_t ShadePixel(uint16_t c, uint32_t level) {
    uint32_t r = (c >> Fmt::kRedShift) & 31, g = (c >> Fmt::kGreenShift) & 31, b = c & 31u;
    uint32_t low = GreenBit && g != 0 && level != 0 ? Fmt::kGreenLowBit : 0u;
    return static_cast<uint16_t>((r * level / 31) << Fmt::kRedShift | (g * level / 31) << Fmt::kGreenShift |
                                 (b * level / 31) | low);
}

#if QVR_PIXELS_SSE2
// One channel of eight pixels times eight levels, over 31: a product is at
// most 961, and below 962 (x * 2115) >> 16 equals x / 31.
inline __m128i ShadeChannel(__m128i v, __m128i level) {
    return _mm_mulhi_epu16(_mm_mullo_epi16(v, level), _mm_set1_epi16(2115));
}

// Eight pixels at levels 0..31 (16-bit lanes).
template <class Fmt, bool GreenBit = false>
inline __m128i ShadeEight(__m128i c, __m128i level) {
    const __m128i five = _mm_set1_epi16(31);
    __m128i r = ShadeChannel(_mm_and_si128(_mm_srli_epi16(c, Fmt::kRedShift), five), level);
    __m128i gIn = _mm_and_si128(_mm_srli_epi16(c, Fmt::kGreenShift), five);
    __m128i g = ShadeChannel(gIn, level);
    __m128i b = ShadeChannel(_mm_and_si128(c, five), level);
    __m128i out = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, Fmt::kRedShift), _mm_slli_epi16(g, Fmt::kGreenShift)), b);
    if constexpr (GreenBit && Fmt::kGreenLowBit != 0) {
        // Green and the level both above 0: their smaller above 0.
        const __m128i lit = _mm_cmpgt_epi16(_mm_min_epi16(gIn, level), _mm_setzero_si128());
        out = _mm_or_si128(out, _mm_and_si128(lit, _mm_set1_epi16(Fmt::kGreenLowBit)));
    }
    return out;
}
#endif

// n pixels from p shaded in place by levels[0..n-1]; levels above 31 count
// as 31. A row that ends part way into a word of eight ends on the last
// eight, shaded from their values before the rest and written over them,
// in place of a tail pixel by pixel.
template <class Fmt, bool GreenBit = false>
inline void ShadePixels(uint16_t* p, const uint8_t* levels, int n) {
#if QVR_PIXELS_SSE2
    if (n >= 8) {
        const __m128i top = _mm_set1_epi8(31), zero = _mm_setzero_si128();
        auto shade = [&](int i) {
            __m128i k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(levels + i));
            k = _mm_unpacklo_epi8(_mm_min_epu8(k, top), zero);
            return ShadeEight<Fmt, GreenBit>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), k);
        };
        const bool part = n % 8 != 0;
        const __m128i last = part ? shade(n - 8) : zero;
        for (int i = 0; i + 8 <= n; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), shade(i));
        if (part) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 8), last);
        return;
    }
#endif
    for (int i = 0; i < n; ++i) p[i] = ShadePixel<Fmt, GreenBit>(p[i], levels[i] < 31 ? levels[i] : 31u);
}

// n pixels from p shaded in place to one level (at most 31), those only
// whose key (keys[0..n-1]) equals `match`; the others are left as they are.
template <class Fmt>
inline void ShadeMatchingPixels(uint16_t* p, const uint16_t* keys, uint16_t match, uint32_t level, int n) {
    int i = 0;
#if QVR_PIXELS_SSE2
    const __m128i k = _mm_set1_epi16(static_cast<short>(level)), m = _mm_set1_epi16(static_cast<short>(match));
    for (; i + 8 <= n; i += 8) {
        __m128i* at = reinterpret_cast<__m128i*>(p + i);
        const __m128i c = _mm_loadu_si128(at);
        const __m128i hit = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + i)), m);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(hit, ShadeEight<Fmt>(c, k)), _mm_andnot_si128(hit, c)));
    }
#endif
    for (; i < n; ++i)
        if (keys[i] == match) p[i] = ShadePixel<Fmt>(p[i], level);
}

// A 16 x 16 block of levels stored column by column, turned into rows:
// out[j][k] = columns[k][row + j].
inline void LevelRows16(const uint8_t* const columns[16], int row, uint8_t out[16][16]) {
#if QVR_PIXELS_SSE2
    // Four rounds of interleaving line i with line i + 8 move each byte's
    // (line, place) bits one step round; after four the lines are columns.
    __m128i a[16], b[16];
    for (int k = 0; k < 16; ++k) a[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns[k] + row));
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 8; ++i) {
            b[2 * i] = _mm_unpacklo_epi8(a[i], a[i + 8]);
            b[2 * i + 1] = _mm_unpackhi_epi8(a[i], a[i + 8]);
        }
        for (int k = 0; k < 16; ++k) a[k] = b[k];
    }
    for (int j = 0; j < 16; ++j) _mm_storeu_si128(reinterpret_cast<__m128i*>(out[j]), a[j]);
#else
    for (int j = 0; j < 16; ++j)
        for (int k = 0; k < 16; ++k) out[j][k] = columns[k][row + j];
#endif
}

// n pixels from p made black (level 0 by either rule), whole words at a
// time; a row that ends part way into a word ends on the last eight,
// written over the ones before, rather than a tail pixel by pixel.
inline void BlackPixels(uint16_t* p, int n) {
#if QVR_PIXELS_SSE2
    if (n >= 8) {
        const __m128i zero = _mm_setzero_si128();
        for (int i = 0; i + 8 <= n; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), zero);
        if (n % 8 != 0) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 8), zero);
        return;
    }
#endif
    for (int i = 0; i < n; ++i) p[i] = 0;
}

// n pixels from p, every channel halved: whole words at a time; a row that
// ends part way into a word ends on the last word (eight pixels, or four),
// halved from its values before the rest and written over them, in place
// of a tail pixel by pixel.
template <class Fmt>
inline void HalfPixels(uint16_t* p, int n) {
#if QVR_PIXELS_SSE2
    if (n >= 8) {
        const __m128i mask = _mm_set1_epi16(static_cast<short>(Fmt::kHalfMask));
        const bool part = n % 8 != 0;
        __m128i* lastAt = reinterpret_cast<__m128i*>(p + n - 8);
        const __m128i last = part ? _mm_and_si128(_mm_srli_epi16(_mm_loadu_si128(lastAt), 1), mask) : mask;
        for (int i = 0; i + 8 <= n; i += 8) {
            __m128i* at = reinterpret_cast<__m128i*>(p + i);
            _mm_storeu_si128(at, _mm_and_si128(_mm_srli_epi16(_mm_loadu_si128(at), 1), mask));
        }
        if (part) _mm_storeu_si128(lastAt, last);
        return;
    }
#endif
    if (n >= 4) {
        // Four pixels in a word: the mask also drops each bit shifted in
        // from the pixel above.
        constexpr uint64_t mask = 0x0001000100010001ull * Fmt::kHalfMask;
        uint64_t last;
        std::memcpy(&last, p + n - 4, 8);
        last = last >> 1 & mask;
        for (int i = 0; i + 4 <= n; i += 4) {
            uint64_t v;
            std::memcpy(&v, p + i, 8);
            v = v >> 1 & mask;
            std::memcpy(p + i, &v, 8);
        }
        std::memcpy(p + n - 4, &last, 8);
        return;
    }
    for (int i = 0; i < n; ++i) p[i] = HalfPixel<Fmt>(p[i]);
}

}  // namespace qvr
