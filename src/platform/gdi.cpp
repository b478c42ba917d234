/*
 * Draws text, lines, rectangles, single pixels and pictures in software onto 16-bit surfaces. A
 * drawing context carries the colours, modes and pen position that the setters swap in and the
 * drawing calls read; colours stay COLORREF until a call converts them to the display's pixel
 * format. Pictures take their own path: LoadImage decodes a file and may scale it, SelectObject
 * puts the result into a memory context, and StretchBlt copies from there to a surface's context.
 * Drawing is clipped to the surface, so parts that fall outside it are dropped without an error.
 */
#include "platform/gdi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/bmp.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/pixel_lanes.h"

namespace qvr {

struct Bitmap {
    DecodedImage image;
};

// Serves two kinds of context, told apart by `surface`: the drawing calls need it set, while
// StretchBlt reads its source through `selected`. Both are bare pointers that the context does not
// own, so deleting it frees neither.
struct DC {
    Surface* surface = nullptr;  // null for a memory context
    Bitmap* selected = nullptr;  // a memory context's picture
    int bkMode = OPAQUE;
    COLORREF bkColour = RGB(255, 255, 255);
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF penColour = RGB(0, 0, 0);
    COLORREF brushColour = RGB(255, 255, 255);
    uint32_t align = TA_LEFT | TA_TOP;
    int rop = R2_COPYPEN;
    POINT pen = {0, 0};
};

// Takes no reference on the surface, which must therefore outlive the context.
DC* CreateSurfaceDC(Surface* surface) {
    DC* dc = new DC;
    dc->surface = surface;
    return dc;
}

void DestroySurfaceDC(DC* dc) { delete dc; }

// Puts red in bits 16 to 23 and blue in the low byte, the 0x00RRGGBB order RgbToPixel takes.
uint16_t ColourToPixel(COLORREF c, bool is555) {
    return RgbToPixel(uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c),
                      is555);
}

// Widens each channel by repeating its top bits in the low ones, so that full intensity comes back
// as 255 and zero stays 0: for five bits, 31 gives 248 | 7 = 255 and 16 gives 128 | 4 = 132.
COLORREF PixelToColour(uint16_t p, bool is555) {
    uint32_t r5 = is555 ? (p >> 10) & 31 : p >> 11;
    uint32_t b5 = p & 31;
    uint32_t g = is555 ? ((p >> 5) & 31) << 3 | ((p >> 5) & 31) >> 2
                       : ((p >> 5) & 63) << 2 | ((p >> 5) & 63) >> 4;
    return RGB(uint8_t(r5 << 3 | r5 >> 2), uint8_t(g), uint8_t(b5 << 3 | b5 >> 2));
}

// The clipping test behind text, lines and single pixels: null for a place off the surface or for
// a memory context. `dc` itself must not be null.
static uint16_t* PixelAt(HDC dc, int x, int y) {
    Surface* s = dc->surface;
    if (!s || x < 0 || y < 0 || x >= s->Width() || y >= s->Height()) return nullptr;
    return s->Pixels() + size_t(y) * size_t(s->PitchPixels()) + size_t(x);
}

// One pixel of a pen or brush, in the mix mode.
static void Plot(HDC dc, int x, int y, uint16_t value) {
    uint16_t* p = PixelAt(dc, x, y);
    if (!p) return;
    *p = dc->rop == R2_XORPEN ? uint16_t(*p ^ value) : value;
}

// Sets one field of a context, returning its old value (`none` without one).
template <typename T>
static T Exchange(HDC dc, T DC::*field, T value, T none) {
    if (!dc) return none;
    // After the swap `value` holds the old setting, which lets a caller put it back later.
    std::swap(dc->*field, value);
    return value;
}

int SetBkMode(HDC dc, int mode) { return Exchange(dc, &DC::bkMode, mode, 0); }
COLORREF SetBkColor(HDC dc, COLORREF c) { return Exchange(dc, &DC::bkColour, c, CLR_INVALID); }
COLORREF SetTextColor(HDC dc, COLORREF c) { return Exchange(dc, &DC::textColour, c, CLR_INVALID); }
uint32_t SetTextAlign(HDC dc, uint32_t align) { return Exchange(dc, &DC::align, align, 0u); }
int SetROP2(HDC dc, int mode) { return Exchange(dc, &DC::rop, mode, 0); }
COLORREF SetDCPenColor(HDC dc, COLORREF c) { return Exchange(dc, &DC::penColour, c, CLR_INVALID); }
COLORREF SetDCBrushColor(HDC dc, COLORREF c) {
    return Exchange(dc, &DC::brushColour, c, CLR_INVALID);
}

POINT GetTextExtent(int length) { return POINT{std::max(length, 0) * kFontWidth, kFontHeight}; }

// The cell rows of a character; a box for those the font lacks.
static const uint8_t* GlyphRows(unsigned char c) {
    // Bit 7 is the leftmost pixel, so 0x7C covers columns 1 to 5 and 0x44 only columns 1 and 5: a
    // hollow box in rows 1 to 8.
    static const uint8_t box[kFontHeight] = {0, 0x7C, 0x44, 0x44, 0x44, 0x44,
                                             0x44, 0x44, 0x7C, 0, 0, 0};
    if (c < kFontFirstChar || c > kFontLastChar) return box;
    return kFontGlyphs[c - kFontFirstChar];
}

bool TextOut(HDC dc, int x, int y, const char* text, int length) {
    if (!dc || !dc->surface || !text || length < 0) return false;
    int width = length * kFontWidth;
    // The centre value is compared as a whole and before the right-align bit, because in GDI's
    // numbering centre (6) contains right (2); a plain bit test would take one for the other.
    // Baseline and bottom below are tested the same way.
    if ((dc->align & TA_CENTER) == TA_CENTER)
        x -= width / 2;
    else if (dc->align & TA_RIGHT)
        x -= width;
    if ((dc->align & TA_BASELINE) == TA_BASELINE)
        y -= kFontAscent;
    else if (dc->align & TA_BOTTOM)
        y -= kFontHeight;
    bool is555 = DisplayIs555();
    uint16_t ink = ColourToPixel(dc->textColour, is555);
    uint16_t paper = ColourToPixel(dc->bkColour, is555);
    for (int i = 0; i < length; ++i) {
        // The cast keeps bytes from 128 up positive where char is signed, so they get the box.
        const uint8_t* rows = GlyphRows(static_cast<unsigned char>(text[i]));
        int cx = x + i * kFontWidth;
        for (int row = 0; row < kFontHeight; ++row) {
            for (int col = 0; col < kFontWidth; ++col) {
                // Text writes its pixels directly and not through Plot, so the mix mode set by
                // SetROP2 has no effect on it.
                uint16_t* p = PixelAt(dc, cx + col, y + row);
                if (!p) continue;
                if (rows[row] & (0x80 >> col))
                    *p = ink;
                else if (dc->bkMode == OPAQUE)
                    *p = paper;
            }
        }
    }
    return true;
}

bool MoveToEx(HDC dc, int x, int y, POINT* previous) {
    if (!dc) return false;
    if (previous) *previous = dc->pen;
    dc->pen = POINT{x, y};
    return true;
}

// Integer Bresenham from the pen position, clipped pixel by pixel in Plot. From (0,0) to (3,1),
// err starts at 2 and the pixels are (0,0), (1,0) and (2,1). Leaving out the end point means that
// chained calls draw each joint once, which matters with R2_XORPEN, where a second draw would undo
// the first. A line of no length draws nothing.
bool LineTo(HDC dc, int x1, int y1) {
    if (!dc || !dc->surface) return false;
    uint16_t value = ColourToPixel(dc->penColour, DisplayIs555());
    int x = dc->pen.x, y = dc->pen.y;
    // `dy` is kept negative, so one error term serves both axes and every direction.
    int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
    int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    int err = dx + dy;
    while (x != x1 || y != y1) {  // the end point itself is not drawn
        Plot(dc, x, y, value);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    dc->pen = POINT{x1, y1};
    return true;
}

bool Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (!dc || !dc->surface) return false;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    bool is555 = DisplayIs555();
    uint16_t pen = ColourToPixel(dc->penColour, is555);
    uint16_t brush = ColourToPixel(dc->brushColour, is555);
    Surface* s = dc->surface;
    // Only the loop bounds are clipped; the edge test keeps the original sides. With left = -5 and
    // right = 10, column 0 is filled with the brush between top and bottom, and column 9 gets the
    // pen. `right` and `bottom` are exclusive.
    int x0 = std::max(left, 0), x1 = std::min(right, s->Width());
    int y0 = std::max(top, 0), y1 = std::min(bottom, s->Height());
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            bool edge = x == left || x == right - 1 || y == top || y == bottom - 1;
            Plot(dc, x, y, edge ? pen : brush);
        }
    }
    return true;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    uint16_t* p = dc ? PixelAt(dc, x, y) : nullptr;
    return p ? PixelToColour(*p, DisplayIs555()) : CLR_INVALID;
}

// Ignores the mix mode and returns the colour as stored, which can differ from the one asked for:
// a red of 200 keeps five bits (25) and comes back as 206.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    uint16_t* p = dc ? PixelAt(dc, x, y) : nullptr;
    if (!p) return CLR_INVALID;
    bool is555 = DisplayIs555();
    *p = ColourToPixel(colour, is555);
    return PixelToColour(*p, is555);
}

// Pictures.

static std::string g_imageError;

// LoadImage clears this text on entry, so it is empty after a successful load.
const std::string& LastImageError() { return g_imageError; }

// The source places of a nearest-pixel stretch: step i of `count` falls on
// first + i * span / count. The quotient and remainder advance by whole
// steps, so only the start costs a division.
struct StretchStep {
    // Keeps 0 <= remainder < count for a positive `span` and `count` and a `start` of at least 0.
    // Spreading 3 places over 5 steps gives 0, 0, 1, 1, 2.
    int value, remainder;
    int whole, part, count;

    StretchStep(int first, int span, int count, int start)
        : value(first + int(int64_t(start) * span / count)),
          remainder(int(int64_t(start) * span % count)),
          whole(span / count),
          part(span % count),
          count(count) {}
    void Next() {
        value += whole;
        remainder += part;
        // One carry is enough: `remainder` and `part` are both below `count`, so their sum is
        // below twice `count`.
        if (remainder >= count) {
            ++value;
            remainder -= count;
        }
    }
};

static DecodedImage Scaled(const DecodedImage& in, int width, int height) {
    DecodedImage out;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * size_t(height));
    // The source column of each output column is worked out once and reused for every row.
    std::vector<int> columns(static_cast<size_t>(width));
    for (StretchStep sx(0, in.width, width, 0); int& c : columns) {
        c = sx.value;
        sx.Next();
    }
    StretchStep sy(0, in.height, height, 0);
    for (int y = 0; y < height; ++y, sy.Next()) {
        const uint32_t* from = &in.pixels[size_t(sy.value) * size_t(in.width)];
        uint32_t* to = &out.pixels[size_t(y) * size_t(width)];
        for (int x = 0; x < width; ++x) to[x] = from[columns[size_t(x)]];
    }
    return out;
}

// A zero width or height keeps the file's own size, since scaling needs both. The caller owns the
// result and frees it with DeleteObject.
HBITMAP LoadImage(HINSTANCE, const char* path, uint32_t type, int width, int height,
                  uint32_t) {
    g_imageError.clear();
    if (!path || type != IMAGE_BITMAP || width < 0 || height < 0 || width > kMaxImageSide ||
        height > kMaxImageSide) {
        g_imageError = "bad image request";
        return nullptr;
    }
    std::string file = ResolvePath(path);
    Bitmap* bitmap = new Bitmap;
    std::string error;
    if (!LoadBmpFile(file, &bitmap->image, &error)) {
        g_imageError = file + ": " + error;
        delete bitmap;
        return nullptr;
    }
    if (width > 0 && height > 0 && (width != bitmap->image.width || height != bitmap->image.height))
        bitmap->image = Scaled(bitmap->image, width, height);
    return bitmap;
}

int GetObject(HBITMAP bitmap, int size, BITMAP* out) {
    if (!bitmap || !out || size < int(sizeof(BITMAP))) return 0;
    *out = BITMAP{bitmap->image.width, bitmap->image.height};
    return int(sizeof(BITMAP));
}

// Contexts keep a bare pointer to a selected picture, so it must be swapped out with SelectObject
// before it is deleted here. Null is accepted and gives false.
bool DeleteObject(HBITMAP bitmap) {
    delete bitmap;
    return bitmap != nullptr;
}

HDC CreateCompatibleDC(HDC) { return new DC; }

// Returns the picture selected before, null the first time; ownership of both stays with the
// caller.
HBITMAP SelectObject(HDC dc, HBITMAP bitmap) {
    if (!dc) return nullptr;
    std::swap(dc->selected, bitmap);
    return bitmap;
}

bool DeleteDC(HDC dc) {
    if (!dc || dc->surface) return false;  // a surface's context goes back by ReleaseDC
    delete dc;
    return true;
}

// A row of 0x00RRGGBB colours as pixels, RgbToPixel's rule for each; eight
// at a time in SSE2 lanes. Defining QVR_PLAIN_PIXELS at build time keeps the
// plain loop only.
#if QVR_PIXELS_SSE2
template <bool Is555>
static __m128i FourPixels(const uint32_t* from) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    // The shifts bring the top bits of each channel to their place in the pixel and the masks drop
    // the rest. In RGB565, 0x00FF8040 gives 0xF800 | 0x0400 | 0x0008 = 0xFC08.
    const int red = Is555 ? 9 : 8, green = Is555 ? 6 : 5;
    const __m128i r = _mm_and_si128(_mm_srli_epi32(c, red), _mm_set1_epi32(Is555 ? 0x7C00 : 0xF800));
    const __m128i g = _mm_and_si128(_mm_srli_epi32(c, green), _mm_set1_epi32(Is555 ? 0x03E0 : 0x07E0));
    const __m128i b = _mm_and_si128(_mm_srli_epi32(c, 3), _mm_set1_epi32(0x1F));
    // Sign-extended from 16 bits, so that the signed pack keeps every bit.
    return _mm_srai_epi32(_mm_slli_epi32(_mm_or_si128(_mm_or_si128(r, g), b), 16), 16);
}

// Returns how many pixels were converted, a multiple of eight: 16 for a count of 21, leaving 5 to
// the plain loop in RgbRowToPixels.
template <bool Is555>
static size_t EightsToPixels(const uint32_t* from, uint16_t* to, size_t count) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i pixels = _mm_packs_epi32(FourPixels<Is555>(from + i), FourPixels<Is555>(from + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), pixels);
    }
    return i;
}
#endif

static void RgbRowToPixels(const uint32_t* from, uint16_t* to, size_t count, bool is555) {
    size_t i = 0;
#if QVR_PIXELS_SSE2
    i = is555 ? EightsToPixels<true>(from, to, count) : EightsToPixels<false>(from, to, count);
#endif
    for (; i < count; ++i) to[i] = RgbToPixel(from[i], is555);
}

// Sizes of zero or less are refused, not mirrored. The source rectangle may reach beyond the
// picture: destination pixels with no source are left untouched, and a copy with nothing visible
// still succeeds.
bool StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                uint32_t rop) {
    if (!dst || !dst->surface || !src || !src->selected || rop != SRCCOPY) return false;
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return false;
    const DecodedImage& image = src->selected->image;
    Surface* s = dst->surface;
    // The columns on the surface whose source column lies in the picture. The
    // source column only grows along a row, so they form one run of `count`
    // from `first`. One to one across, the run's source columns follow each
    // other from `sourceFirst`; otherwise `columns` holds them.
    int col = std::max(0, -x), colEnd = std::min(w, s->Width() - x), first = 0, sourceFirst = 0, count = 0;
    const bool straight = sw == w;
    std::vector<int> columns;
    if (straight) {
        // Column i reads source column sx + i, so i runs from -sx up to image.width - sx. With x =
        // 0, sx = -3, w = 10, a picture 5 wide and a wide enough surface, `from` is 3, `count` 5
        // and `sourceFirst` 0. The 64-bit sums cannot overflow, and the clamp turns an empty run
        // into 0.
        const int64_t from = std::max<int64_t>(col, -int64_t(sx));
        count = int(std::clamp<int64_t>(std::min<int64_t>(colEnd, int64_t(image.width) - sx) - from, 0, w));
        first = count ? int(from) : 0;
        sourceFirst = sx + first;
    } else {
        // Starting the stepper at `col` skips the columns left of the surface without walking
        // them.
        for (StretchStep px(sx, sw, w, col); col < colEnd && px.value < image.width; ++col, px.Next()) {
            if (px.value < 0) continue;
            if (columns.empty()) first = col;
            columns.push_back(px.value);
        }
        count = int(columns.size());
    }
    if (count <= 0) return true;
    bool is555 = DisplayIs555();
    const uint16_t* previous = nullptr;  // the last row drawn, and its source row
    // Rows with a negative source are skipped below, so -1 matches none and `previous` is set
    // before it is copied from.
    int previousSource = -1;
    int row = std::max(0, -y), rowEnd = std::min(h, s->Height() - y);
    for (StretchStep py(sy, sh, h, row); row < rowEnd && py.value < image.height; ++row, py.Next()) {
        if (py.value < 0) continue;
        uint16_t* to = s->Pixels() + size_t(y + row) * size_t(s->PitchPixels()) + size_t(x + first);
        const uint32_t* from = &image.pixels[size_t(py.value) * size_t(image.width)];
        if (py.value == previousSource) {
            // An enlarged picture repeats its rows: copy the one just drawn.
            std::memcpy(to, previous, size_t(count) * sizeof *to);
        } else if (straight) {
            RgbRowToPixels(from + sourceFirst, to, size_t(count), is555);
        } else {
            for (int i = 0; i < count; ++i) to[i] = RgbToPixel(from[columns[size_t(i)]], is555);
        }
        previous = to;
        previousSource = py.value;
    }
    return true;
}

}  // namespace qvr
