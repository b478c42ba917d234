/*
 * Keeps 16-bit surfaces in heap memory and offers locking, fills, scaled and keyed copies and
 * device contexts on them, under a display object that lists modes and creates the surfaces. Both
 * blits end in one checked copy, which tests the rectangles before the unchecked pixel loops run.
 * Two globals hold the single display object and the single primary surface, and releasing either
 * clears its global. A window must be set through SetCooperativeLevel before a mode or the primary
 * surface is accepted.
 */
#include "platform/display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/settings.h"

namespace qvr {

static DirectDraw* g_directDraw = nullptr;
static Surface* g_primary = nullptr;

bool DisplayIs555() { return g_settings.rgb555; }
uint16_t RedMask(bool is555) { return is555 ? 0x7C00 : 0xF800; }
uint16_t GreenMask(bool is555) { return is555 ? 0x03E0 : 0x07E0; }
uint16_t BlueMask(bool) { return 0x001F; }

Surface* PrimarySurface() { return g_primary; }

// Surfaces.

Surface* Surface::Create(int width, int height, uint32_t caps) {
    if (width < 1 || height < 1 || width > 16384 || height > 16384) return nullptr;
    // Four pixels of two bytes make 8 bytes, so a width of 637 gets a pitch of 640. Code that
    // walks rows must step by the pitch, not the width.
    int pitchPixels = (width + 3) & ~3;  // rows start on 8-byte borders
    // Zeroed memory makes a new surface black. It comes from calloc, so the destructor has to use
    // free, not delete.
    void* pixels = std::calloc(size_t(pitchPixels) * size_t(height), sizeof(uint16_t));
    if (!pixels) return nullptr;
    Surface* s = new Surface;
    s->width_ = width;
    s->height_ = height;
    s->pitchPixels_ = pitchPixels;
    s->pixels_ = static_cast<uint16_t*>(pixels);
    s->caps_ = caps | DDSCAPS_SYSTEMMEMORY;
    return s;
}

Surface::~Surface() { std::free(pixels_); }

// There is no reference count: the first call destroys the surface. The global is cleared before
// the delete, so PrimarySurface never returns a pointer to a freed surface.
uint32_t Surface::Release() {
    if (this == g_primary) {
        g_primary = nullptr;
        if (HasDisplay()) g_display->destroyScreenTexture();
    }
    if (dc_) DestroySurfaceDC(dc_);
    delete this;
    return 0;
}

static RECT Whole(const Surface* s) { return RECT{0, 0, s->Width(), s->Height()}; }

// Right and bottom are exclusive, so 640 is a valid right edge on a 640-wide surface. Empty
// rectangles pass and reversed ones fail.
static bool Inside(const RECT& r, const Surface* s) {
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom &&
           r.right <= s->Width() && r.bottom <= s->Height();
}

// Testing for equality is enough because callers have already put the rectangle through Inside,
// which rejects reversed edges.
static bool IsEmpty(const RECT& r) { return r.left == r.right || r.top == r.bottom; }

// Areas that merely touch do not overlap: columns 0 to 10 and 10 to 20 share no pixel.
static bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The surface counts its pitch in pixels but the description gives bytes, so 640 becomes 1280. The
// address flag is left out here; Lock adds it when it hands out a real pointer.
static void FillDesc(const Surface* s, uint16_t* address, uint32_t caps, DDSurfaceDesc* desc) {
    bool is555 = DisplayIs555();
    std::memset(desc, 0, sizeof *desc);
    desc->flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->width = uint32_t(s->Width());
    desc->height = uint32_t(s->Height());
    desc->pitch = s->PitchPixels() * 2;
    desc->surface = address;
    desc->caps = caps;
    desc->pixelFormat = DDPixelFormat{DDPF_RGB, 16, RedMask(is555), GreenMask(is555),
                                      BlueMask(is555)};
}

// Negative means no failure is planned.
static int g_locksBeforeFailure = -1;

void FailLockForTest(int successes) { g_locksBeforeFailure = successes; }

HRESULT Surface::Lock(const RECT* rect, DDSurfaceDesc* desc, uint32_t, void*) {
    if (!desc) return DDERR_INVALIDPARAMS;
    // Set to 2, two calls pass and the third returns busy, leaving the count at -1 so that later
    // calls work again. A call with a bad rectangle uses up a turn too.
    if (g_locksBeforeFailure >= 0 && g_locksBeforeFailure-- == 0) return DDERR_SURFACEBUSY;
    RECT r = rect ? *rect : Whole(this);
    if (!Inside(r, this)) return DDERR_INVALIDRECT;
    // The address is that of the rectangle's top left pixel, while the width and height described
    // stay those of the whole surface.
    FillDesc(this, pixels_ + size_t(r.top) * size_t(pitchPixels_) + size_t(r.left), caps_, desc);
    desc->flags |= DDSD_LPSURFACE;
    ++locks_;
    return DD_OK;
}

HRESULT Surface::Unlock(void*) {
    if (locks_ == 0) return DDERR_NOTLOCKED;
    --locks_;
    return DD_OK;
}

// Does no clipping; the rectangle must already have passed Inside.
static void Fill(Surface* dst, const RECT& d, uint16_t value) {
    for (int y = d.top; y < d.bottom; ++y) {
        uint16_t* row = dst->Pixels() + size_t(y) * size_t(dst->PitchPixels());
        std::fill(row + d.left, row + d.right, value);
    }
}

// Copies s of the pixels at `src` (pitch in pixels) onto d of `dst`,
// nearest-neighbour; `key` >= 0 skips source pixels of that value.
static void Copy(Surface* dst, const RECT& d, const uint16_t* src, int srcPitch, const RECT& s,
                 int key) {
    int dw = d.right - d.left, dh = d.bottom - d.top;
    int sw = s.right - s.left, sh = s.bottom - s.top;
    std::vector<int> columns(static_cast<size_t>(dw));
    // The source column for each target column is worked out once and reused for every row.
    // Stretching 4 pixels to 8, x = 5 reads column 5 * 4 / 8 = 2. The width must not be zero here;
    // CopyChecked returns early for empty areas.
    for (int x = 0; x < dw; ++x) columns[size_t(x)] = s.left + int(int64_t(x) * sw / dw);
    for (int y = 0; y < dh; ++y) {
        int sy = s.top + int(int64_t(y) * sh / dh);
        const uint16_t* from = src + size_t(sy) * size_t(srcPitch);
        uint16_t* to = dst->Pixels() + size_t(d.top + y) * size_t(dst->PitchPixels()) + d.left;
        // Equal widths let a whole row be copied at once, even when the height is scaled, since
        // the source row is chosen separately. A keyed copy has to look at every pixel.
        if (key < 0 && sw == dw) {
            std::memcpy(to, from + s.left, size_t(dw) * 2);
            continue;
        }
        for (int x = 0; x < dw; ++x) {
            uint16_t p = from[columns[size_t(x)]];
            // A pixel lies between 0 and 65535, so a key of -1 matches none and everything is
            // copied.
            if (int(p) != key) to[x] = p;
        }
    }
}

static HRESULT CopyChecked(Surface* dst, RECT d, Surface* src, RECT s, bool keyed) {
    if (!Inside(d, dst) || !Inside(s, src)) return DDERR_INVALIDRECT;
    // An empty target succeeds with nothing drawn, whatever the source size; an empty source for a
    // target with area is an error. The order of these two tests decides the case where both are
    // empty.
    if (IsEmpty(d)) return DD_OK;
    if (IsEmpty(s)) return DDERR_INVALIDRECT;
    if (keyed && !src->HasColorKey()) return DDERR_NOCOLORKEY;
    int key = keyed ? int(src->ColorKey()) : -1;
    if (src == dst && Overlap(d, s)) {
        // Read the whole source first, so overlapping areas act like memmove.
        int sw = s.right - s.left, sh = s.bottom - s.top;
        std::vector<uint16_t> copy(size_t(sw) * size_t(sh));
        for (int y = 0; y < sh; ++y)
            std::memcpy(&copy[size_t(y) * size_t(sw)],
                        src->Pixels() + size_t(s.top + y) * size_t(src->PitchPixels()) + s.left,
                        size_t(sw) * 2);
        // The copy is packed, so its pitch is its own width and its rectangle starts at zero.
        Copy(dst, d, copy.data(), sw, RECT{0, 0, sw, sh}, key);
        return DD_OK;
    }
    Copy(dst, d, src->Pixels(), src->PitchPixels(), s, key);
    return DD_OK;
}

HRESULT Surface::Blt(const RECT* dstRect, Surface* src, const RECT* srcRect, uint32_t flags,
                     const DDBltFx* fx) {
    RECT d = dstRect ? *dstRect : Whole(this);
    // A fill takes precedence: source and key flag are ignored, and the colour is cut to its low
    // 16 bits.
    if (flags & DDBLT_COLORFILL) {
        if (!fx) return DDERR_INVALIDPARAMS;
        if (!Inside(d, this)) return DDERR_INVALIDRECT;
        Fill(this, d, uint16_t(fx->fillColor));
        return DD_OK;
    }
    if (!src) return DDERR_INVALIDPARAMS;
    return CopyChecked(this, d, src, srcRect ? *srcRect : Whole(src), (flags & DDBLT_KEYSRC) != 0);
}

HRESULT Surface::BltFast(uint32_t x, uint32_t y, Surface* src, const RECT* srcRect,
                         uint32_t flags) {
    if (!src) return DDERR_INVALIDPARAMS;
    RECT s = srcRect ? *srcRect : Whole(src);
    // The limits come before the casts to int32_t, so position plus size is at most 32768 and
    // cannot overflow. The target takes the source's size, so this path never scales.
    if (x > 16384 || y > 16384 || !Inside(s, src)) return DDERR_INVALIDRECT;
    RECT d{int32_t(x), int32_t(y), int32_t(x) + (s.right - s.left),
           int32_t(y) + (s.bottom - s.top)};
    return CopyChecked(this, d, src, s, (flags & DDBLTFAST_SRCCOLORKEY) != 0);
}

HRESULT Surface::SetColorKey(uint32_t flags, const DDColorKey* key) {
    if (!(flags & DDCKEY_SRCBLT)) return DDERR_UNSUPPORTED;
    // A null key removes the current one. Only the low value is kept, and GetColorKey returns it
    // as both ends of the range.
    hasKey_ = key != nullptr;
    key_ = key ? uint16_t(key->low) : 0;
    return DD_OK;
}

HRESULT Surface::GetColorKey(uint32_t flags, DDColorKey* key) const {
    if (!(flags & DDCKEY_SRCBLT) || !key) return DDERR_INVALIDPARAMS;
    if (!hasKey_) return DDERR_NOCOLORKEY;
    *key = DDColorKey{key_, key_};
    return DD_OK;
}

HRESULT Surface::GetSurfaceDesc(DDSurfaceDesc* desc) const {
    if (!desc) return DDERR_INVALIDPARAMS;
    FillDesc(this, nullptr, caps_, desc);
    return DD_OK;
}

HRESULT Surface::GetPixelFormat(DDPixelFormat* format) const {
    if (!format) return DDERR_INVALIDPARAMS;
    DDSurfaceDesc desc;
    FillDesc(this, nullptr, caps_, &desc);
    *format = desc.pixelFormat;
    return DD_OK;
}

HRESULT Surface::GetDC(HDC* dc) {
    if (!dc) return DDERR_INVALIDPARAMS;
    if (dc_) return DDERR_DCALREADYCREATED;
    // One context exists at a time. If creation fails dc_ stays null, so the caller may try again.
    dc_ = CreateSurfaceDC(this);
    *dc = dc_;
    return dc_ ? DD_OK : DDERR_CANTCREATEDC;
}

HRESULT Surface::ReleaseDC(HDC dc) {
    if (!dc_ || dc != dc_) return DDERR_NODC;
    DestroySurfaceDC(dc_);
    dc_ = nullptr;
    return DD_OK;
}

// The pixels live in ordinary heap memory and are not lost, so there is nothing to bring back.
HRESULT Surface::Restore() { return DD_OK; }

// The display object.

struct Mode {
    uint32_t width, height, bits;
};

// Enumeration and SetDisplayMode both use this list, so a mode the setting removes is neither
// offered nor accepted. The 32-bit mode of the same size stays.
static std::vector<Mode> DisplayModes() {
    std::vector<Mode> modes;
    for (Mode m : {Mode{640, 480, 16}, Mode{640, 480, 32}, Mode{800, 600, 16}, Mode{800, 600, 32},
                   Mode{1024, 768, 16}, Mode{1024, 768, 32}}) {
        bool removed =
            g_settings.noDisplayMode && m.width == kScreenWidth && m.height == kScreenHeight && m.bits == 16;
        if (!removed) modes.push_back(m);
    }
    return modes;
}

HRESULT DirectDrawCreate(void*, DirectDraw** out, void*) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (g_directDraw) return DDERR_DIRECTDRAWALREADYCREATED;
    g_directDraw = new DirectDraw;
    // The pixel layout is fixed here for the screen texture made later, while surface descriptions
    // read the setting at each call.
    g_directDraw->is555_ = DisplayIs555();
    *out = g_directDraw;
    return DD_OK;
}

uint32_t DirectDraw::Release() {
    if (this == g_directDraw) g_directDraw = nullptr;
    delete this;
    return 0;
}

HRESULT DirectDraw::EnumDisplayModes(uint32_t, const DDSurfaceDesc*, void* context,
                                     LPDDENUMMODESCALLBACK callback) {
    if (!callback) return DDERR_INVALIDPARAMS;
    for (const Mode& m : DisplayModes()) {
        DDSurfaceDesc desc;
        std::memset(&desc, 0, sizeof desc);
        desc.flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.width = m.width;
        desc.height = m.height;
        desc.pixelFormat.flags = DDPF_RGB;
        desc.pixelFormat.rgbBitCount = m.bits;
        if (callback(&desc, context) == DDENUMRET_CANCEL) break;
    }
    return DD_OK;
}

HRESULT DirectDraw::SetCooperativeLevel(HWND window, uint32_t) {
    if (!IsWindow(window)) return DDERR_INVALIDPARAMS;
    window_ = window;
    return DD_OK;
}

// Only checks that the mode is listed; nothing is switched or stored.
HRESULT DirectDraw::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bits, uint32_t,
                                   uint32_t) {
    if (!window_) return DDERR_NOCOOPERATIVELEVELSET;
    for (const Mode& m : DisplayModes())
        if (m.width == width && m.height == height && m.bits == bits) return DD_OK;
    return DDERR_INVALIDMODE;
}

HRESULT DirectDraw::CreateSurface(const DDSurfaceDesc* desc, Surface** out, void*) {
    if (!desc || !out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // The caps field counts only when its flag is set. A primary surface takes the screen size and
    // ignores any size in the description.
    bool primary = (desc->flags & DDSD_CAPS) && (desc->caps & DDSCAPS_PRIMARYSURFACE);
    int width = kScreenWidth, height = kScreenHeight;
    if (primary) {
        if (g_primary) return DDERR_PRIMARYSURFACEALREADYEXISTS;
        if (!window_) return DDERR_NOCOOPERATIVELEVELSET;
    } else {
        if ((desc->flags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT))
            return DDERR_INVALIDPARAMS;
        if (desc->width == 0 || desc->height == 0) return DDERR_INVALIDPARAMS;
        // Compared while still unsigned, so a huge value cannot turn negative in the cast below.
        if (desc->width > 16384 || desc->height > 16384) return DDERR_TOOBIGSIZE;
        width = int(desc->width);
        height = int(desc->height);
    }
    Surface* s = Surface::Create(width, height, (desc->flags & DDSD_CAPS) ? desc->caps : 0);
    if (!s) return DDERR_OUTOFMEMORY;
    if (primary) {
        // The texture is made before the surface becomes g_primary, so on failure Release frees
        // the surface alone and does not try to destroy a texture that was not created.
        if (HasDisplay() && !g_display->createScreenTexture(is555_)) {
            s->Release();
            return DDERR_GENERIC;
        }
        s->primary_ = true;
        g_primary = s;
    }
    *out = s;
    return DD_OK;
}

}  // namespace qvr
