// The display and its surfaces.
//
// One display object (DirectDrawCreate) lists the display modes, takes the
// window full-screen and makes surfaces. Every surface holds 16-bit pixels
// in the display's format, RGB565 unless the settings ask for RGB555, rows
// one pitch (bytes, a multiple of 8) apart. The primary surface is the
// screen: with a display its pixels are shown through a streaming texture of
// the same format, by the per-pass hook (harness.h), only when they differ
// from the copy last shown; they may be written directly through the Lock
// address at any time.
//
// Surface memory is never lost: the address Lock gives stays valid until the
// surface is released (so in particular until the next Restore), and
// Restore succeeds. Blt and BltFast refuse, without drawing anything, a
// rectangle that is not wholly inside its surface; copies within one
// surface whose areas overlap behave like memmove.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "platform/window.h"

namespace qvr {

// Result codes (our own values; DD_OK is 0, every error is negative).
enum : HRESULT {
    DD_OK = 0,
    DDERR_ALREADYINITIALIZED = -1001,
    DDERR_BLTFASTCANTCLIP = -1002,
    DDERR_CANNOTATTACHSURFACE = -1003,
    DDERR_CANNOTDETACHSURFACE = -1004,
    DDERR_CANTCREATEDC = -1005,
    DDERR_CANTDUPLICATE = -1006,
    DDERR_CANTLOCKSURFACE = -1007,
    DDERR_CANTPAGELOCK = -1008,
    DDERR_CANTPAGEUNLOCK = -1009,
    DDERR_CLIPPERISUSINGHWND = -1010,
    DDERR_COLORKEYNOTSET = -1011,
    DDERR_CURRENTLYNOTAVAIL = -1012,
    DDERR_DCALREADYCREATED = -1013,
    DDERR_DIRECTDRAWALREADYCREATED = -1014,
    DDERR_EXCEPTION = -1015,
    DDERR_EXCLUSIVEMODEALREADYSET = -1016,
    DDERR_GENERIC = -1017,
    DDERR_HEIGHTALIGN = -1018,
    DDERR_HWNDALREADYSET = -1019,
    DDERR_HWNDSUBCLASSED = -1020,
    DDERR_IMPLICITLYCREATED = -1021,
    DDERR_INCOMPATIBLEPRIMARY = -1022,
    DDERR_INVALIDCAPS = -1023,
    DDERR_INVALIDCLIPLIST = -1024,
    DDERR_INVALIDDIRECTDRAWGUID = -1025,
    DDERR_INVALIDMODE = -1026,
    DDERR_INVALIDOBJECT = -1027,
    DDERR_INVALIDPARAMS = -1028,
    DDERR_INVALIDPIXELFORMAT = -1029,
    DDERR_INVALIDPOSITION = -1030,
    DDERR_INVALIDRECT = -1031,
    DDERR_INVALIDSURFACETYPE = -1032,
    DDERR_LOCKEDSURFACES = -1033,
    DDERR_NO3D = -1034,
    DDERR_NOALPHAHW = -1035,
    DDERR_NOBLTHW = -1036,
    DDERR_NOCLIPLIST = -1037,
    DDERR_NOCLIPPERATTACHED = -1038,
    DDERR_NOCOLORCONVHW = -1039,
    DDERR_NOCOLORKEY = -1040,
    DDERR_NOCOLORKEYHW = -1041,
    DDERR_NOCOOPERATIVELEVELSET = -1042,
    DDERR_NODC = -1043,
    DDERR_NODDROPSHW = -1044,
    DDERR_NODIRECTDRAWHW = -1045,
    DDERR_NODIRECTDRAWSUPPORT = -1046,
    DDERR_NOEMULATION = -1047,
    DDERR_NOEXCLUSIVEMODE = -1048,
    DDERR_NOFLIPHW = -1049,
    DDERR_NOGDI = -1050,
    DDERR_NOHWND = -1051,
    DDERR_NOMIPMAPHW = -1052,
    DDERR_NOMIRRORHW = -1053,
    DDERR_NOOVERLAYDEST = -1054,
    DDERR_NOOVERLAYHW = -1055,
    DDERR_NOPALETTEATTACHED = -1056,
    DDERR_NOPALETTEHW = -1057,
    DDERR_NORASTEROPHW = -1058,
    DDERR_NOROTATIONHW = -1059,
    DDERR_NOSTRETCHHW = -1060,
    DDERR_NOT4BITCOLOR = -1061,
    DDERR_NOT4BITCOLORINDEX = -1062,
    DDERR_NOT8BITCOLOR = -1063,
    DDERR_NOTAOVERLAYSURFACE = -1064,
    DDERR_NOTEXTUREHW = -1065,
    DDERR_NOTFLIPPABLE = -1066,
    DDERR_NOTFOUND = -1067,
    DDERR_NOTINITIALIZED = -1068,
    DDERR_NOTLOCKED = -1069,
    DDERR_NOTPAGELOCKED = -1070,
    DDERR_NOTPALETTIZED = -1071,
    DDERR_NOVSYNCHW = -1072,
    DDERR_NOZBUFFERHW = -1073,
    DDERR_NOZOVERLAYHW = -1074,
    DDERR_OUTOFCAPS = -1075,
    DDERR_OUTOFMEMORY = -1076,
    DDERR_OUTOFVIDEOMEMORY = -1077,
    DDERR_OVERLAYCANTCLIP = -1078,
    DDERR_OVERLAYCOLORKEYONLYONEACTIVE = -1079,
    DDERR_OVERLAYNOTVISIBLE = -1080,
    DDERR_PALETTEBUSY = -1081,
    DDERR_PRIMARYSURFACEALREADYEXISTS = -1082,
    DDERR_REGIONTOOSMALL = -1083,
    DDERR_SURFACEALREADYATTACHED = -1084,
    DDERR_SURFACEALREADYDEPENDENT = -1085,
    DDERR_SURFACEBUSY = -1086,
    DDERR_SURFACEISOBSCURED = -1087,
    DDERR_SURFACELOST = -1088,
    DDERR_SURFACENOTATTACHED = -1089,
    DDERR_TOOBIGHEIGHT = -1090,
    DDERR_TOOBIGSIZE = -1091,
    DDERR_TOOBIGWIDTH = -1092,
    DDERR_UNSUPPORTED = -1093,
    DDERR_UNSUPPORTEDFORMAT = -1094,
    DDERR_UNSUPPORTEDMASK = -1095,
    DDERR_UNSUPPORTEDMODE = -1096,
    DDERR_VERTICALBLANKINPROGRESS = -1097,
    DDERR_WASSTILLDRAWING = -1098,
    DDERR_WRONGMODE = -1099,
    DDERR_XALIGN = -1100,
};

class Surface;
struct DC;
using HDC = DC*;

// DDSurfaceDesc::flags: which fields hold values.
enum : uint32_t {
    DDSD_CAPS = 0x1,
    DDSD_HEIGHT = 0x2,
    DDSD_WIDTH = 0x4,
    DDSD_PITCH = 0x8,
    DDSD_PIXELFORMAT = 0x1000,
    DDSD_LPSURFACE = 0x800,
};

// Surface capabilities. Every surface lives in system memory; the others
// are accepted for their meaning to the caller.
enum : uint32_t {
    DDSCAPS_OFFSCREENPLAIN = 0x40,
    DDSCAPS_PRIMARYSURFACE = 0x200,
    DDSCAPS_SYSTEMMEMORY = 0x800,
    DDSCAPS_VIDEOMEMORY = 0x4000,
};

enum : uint32_t { DDPF_RGB = 0x40 };

struct DDPixelFormat {
    uint32_t flags;        // DDPF_RGB
    uint32_t rgbBitCount;  // 16
    uint32_t redMask, greenMask, blueMask;
};

struct DDSurfaceDesc {
    uint32_t flags;  // DDSD_*
    uint32_t width, height;
    int32_t pitch;   // bytes per row
    void* surface;   // the pixels, from Lock
    uint32_t caps;   // DDSCAPS_*
    DDPixelFormat pixelFormat;
};

struct DDColorKey {
    uint32_t low, high;  // one pixel value: both the same
};

struct DDBltFx {
    uint32_t fillColor;  // a pixel value, for DDBLT_COLORFILL
};

// Lock flags: the lock never waits here, so both are accepted.
enum : uint32_t { DDLOCK_SURFACEMEMORYPTR = 0x0, DDLOCK_WAIT = 0x1 };

// Blt flags.
enum : uint32_t {
    DDBLT_COLORFILL = 0x400,
    DDBLT_KEYSRC = 0x8000,
    DDBLT_WAIT = 0x1000000,
};

// BltFast flags.
enum : uint32_t {
    DDBLTFAST_NOCOLORKEY = 0x0,
    DDBLTFAST_SRCCOLORKEY = 0x1,
    DDBLTFAST_WAIT = 0x10,
    DDBLTFAST_DONOTWAIT = 0x20,
};

enum : uint32_t { DDCKEY_SRCBLT = 0x8 };

class Surface {
public:
    // The pixels: the whole surface when `rect` is null, else its top-left
    // corner (the rectangle must lie inside the surface). Fills `desc` with
    // the size, pitch, address, caps and pixel format.
    HRESULT Lock(const RECT* rect, DDSurfaceDesc* desc, uint32_t flags, void* event);
    HRESULT Unlock(void* rect);

    // Copies `srcRect` of `src` (null: all of it) onto `dstRect` of this
    // surface (null: all of it), stretching nearest-neighbour when the sizes
    // differ; with DDBLT_KEYSRC source pixels equal to the source's colour
    // key are skipped. With DDBLT_COLORFILL (no source) fills `dstRect`
    // with fx->fillColor. An empty destination draws nothing and succeeds;
    // an empty source for a non-empty destination, or a rectangle not
    // wholly inside its surface, gives DDERR_INVALIDRECT.
    HRESULT Blt(const RECT* dstRect, Surface* src, const RECT* srcRect, uint32_t flags,
                const DDBltFx* fx);
    // Copies `srcRect` of `src` (null: all of it) with its top-left corner to
    // (x, y), without stretching; DDBLTFAST_SRCCOLORKEY skips key pixels.
    HRESULT BltFast(uint32_t x, uint32_t y, Surface* src, const RECT* srcRect, uint32_t flags);

    // Only DDCKEY_SRCBLT; a null key removes it.
    HRESULT SetColorKey(uint32_t flags, const DDColorKey* key);
    HRESULT GetColorKey(uint32_t flags, DDColorKey* key) const;

    HRESULT GetSurfaceDesc(DDSurfaceDesc* desc) const;
    HRESULT GetPixelFormat(DDPixelFormat* format) const;

    // A drawing context on the surface (gdi.h); one at a time.
    HRESULT GetDC(HDC* dc);
    HRESULT ReleaseDC(HDC dc);

    HRESULT Restore();
    HRESULT IsLost() const;  // DD_OK: never lost

    uint32_t AddRef();
    // Drops one reference; the last frees the surface and its memory.
    uint32_t Release();

    // Direct access for the platform's own code and tests.
    int Width() const { return width_; }
    int Height() const { return height_; }
    int PitchPixels() const { return pitchPixels_; }
    uint16_t* Pixels() { return pixels_; }
    const uint16_t* Pixels() const { return pixels_; }
    bool IsPrimary() const { return primary_; }
    bool HasColorKey() const { return hasKey_; }
    uint16_t ColorKey() const { return key_; }

    // Makes a surface outside any display object (bitmaps, tests); null
    // when the size is not 1..16384 each way or memory runs out.
    static Surface* Create(int width, int height, uint32_t caps);

private:
    Surface() = default;
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width_ = 0, height_ = 0;
    int pitchPixels_ = 0;
    uint16_t* pixels_ = nullptr;
    uint32_t caps_ = 0;
    bool primary_ = false;
    bool hasKey_ = false;
    uint16_t key_ = 0;
    uint32_t refs_ = 1;
    int locks_ = 0;
    DC* dc_ = nullptr;
    friend class DirectDraw;
};

using LPDDENUMMODESCALLBACK = HRESULT (*)(DDSurfaceDesc* mode, void* context);
enum : HRESULT { DDENUMRET_CANCEL = 0, DDENUMRET_OK = 1 };

enum : uint32_t {
    DDSCL_FULLSCREEN = 0x1,
    DDSCL_ALLOWREBOOT = 0x2,
    DDSCL_NORMAL = 0x8,
    DDSCL_EXCLUSIVE = 0x10,
};

class DirectDraw {
public:
    // Calls `callback` with each display mode (width, height, pixel format
    // with its bit count) until it returns DDENUMRET_CANCEL. The list holds
    // 640 x 480, 800 x 600 and 1024 x 768, each at 16 and 32 bits, unless
    // the settings remove 800 x 600 x 16. The flags and filter are unused.
    HRESULT EnumDisplayModes(uint32_t flags, const DDSurfaceDesc* filter, void* context,
                             LPDDENUMMODESCALLBACK callback);
    // Full-screen exclusive control of the window: with a display it takes
    // the full-screen desktop (unless the settings ask for a window).
    HRESULT SetCooperativeLevel(HWND window, uint32_t flags);
    // Only a listed mode; the screen always shows 800 x 600 scaled to the
    // desktop with its aspect kept.
    HRESULT SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                           uint32_t refreshRate, uint32_t flags);
    // The primary surface (DDSCAPS_PRIMARYSURFACE: 800 x 600, one at a time,
    // after SetCooperativeLevel) or an off-screen surface of the given width
    // and height (DDSD_WIDTH | DDSD_HEIGHT).
    HRESULT CreateSurface(const DDSurfaceDesc* desc, Surface** surface, void* outer);
    uint32_t Release();

    // Whether pixels are RGB555 (else RGB565), fixed at creation.
    bool Is555() const { return is555_; }

private:
    DirectDraw() = default;
    ~DirectDraw() = default;
    bool is555_ = false;
    HWND window_ = nullptr;
    friend HRESULT DirectDrawCreate(void*, DirectDraw**, void*);
};

// Makes the display object (one at a time); DDERR_DIRECTDRAWALREADYCREATED
// while one exists.
HRESULT DirectDrawCreate(void* guid, DirectDraw** out, void* outer);

// The pixel format the display reports: RGB555 when the settings ask for it.
bool DisplayIs555();
uint16_t RedMask(bool is555);
uint16_t GreenMask(bool is555);
uint16_t BlueMask(bool is555);

// The primary surface while one exists (the presenter and the harness's
// screenshots read it), else null.
Surface* PrimarySurface();

}  // namespace qvr
