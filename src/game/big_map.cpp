// The world-map picker: the pictures and the mask's regions, the strip with
// "Back", the hovered and selected regions darkened over a fresh copy of
// the picture every frame, and the return to the game at the chosen area.
#include "game/big_map.h"

#include <algorithm>

#include "game/game.h"
#include "game/minimap.h"
#include "platform/message_box.h"
#include "render/shade.h"
#include "shell/bitmap.h"
#include "shell/dirty.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/screen.h"
#include "uikit/button.h"
#include "uikit/draw.h"
#include "uikit/events.h"
#include "world/map.h"

namespace qvr {

uint8_t g_bigMapMode = 0;

namespace {

constexpr const char* kPictureFile = "maps\\map1\\map1.bmp";
constexpr const char* kMaskFile = "maps\\map1\\map_mask1.bmp";
constexpr const char* kBackFile = "Data\\Interface\\Meniu\\back_mic.bmp";
// The "Back" button inside the strip, and where that puts it on the screen.
constexpr int32_t kBackLeft = 20, kBackTop = 539, kBackRight = 151, kBackBottom = 590;
// Darkened pixels keep 26/31 of each channel.
constexpr uint32_t kDarkLevel = 26;
constexpr int32_t kCursorHotX = 3, kCursorHotY = 1;

void MarkWholeScreen() { MarkBox(0, 0, kScreenWidth, kScreenHeight); }

// A full-screen picture, or null (released) when it is missing or not the
// screen's size.
Surface* LoadScreenPicture(const char* file) {
    Surface* surface = DDLoadBitmap(g_directDraw, file, 0, 0);
    if (!surface) return nullptr;
    if (surface->Width() != kScreenWidth || surface->Height() != kScreenHeight) {
        surface->Release();
        return nullptr;
    }
    return surface;
}

// The surface's memory and pitch in pixels, taken under a lock released at
// once (system-memory surfaces keep their address).
const uint16_t* SurfacePixels(Surface* surface, int32_t* pitchPixels) {
    DDSurfaceDesc desc = {};
    if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return nullptr;
    surface->Unlock(nullptr);
    *pitchPixels = desc.pitch / 2;
    return static_cast<const uint16_t*>(desc.surface);
}

bool Refuse(const char* text) {
    MessageBox(g_hWnd, text, nullptr, MB_OK);
    CloseAfterFailure(EXIT_CODE_WORLD_MAP);
    return false;
}

}  // namespace

BigMapWindow::BigMapWindow(const Rect* bounds) : Window(bounds, "BIG MAP", 0, 0) {
    Rect r;
    MakeRect(&r, kBackLeft, kBackTop, kBackRight, kBackBottom);
    Insert(new Button(&r, "Back", COMMAND_BIGMAP_BACK, BUTTON_NORMAL, kBackFile));
}

void BigMapWindow::HandleEvent(UiEvent* e) {
    Window::HandleEvent(e);
    if (e->kind == EVENT_COMMAND && e->command == COMMAND_BIGMAP_BACK) {
        closed = 1;
        ClearEvent(e);
    }
}

BigMap::~BigMap() { Release(); }

void BigMap::Frame() {
    if (failed) return;
    if (!loaded) {
        if (!Load(g_game.playArea)) {
            failed = 1;
            return;
        }
        loaded = 1;
    }
    Update();
    if (!loaded) return;
    // A fresh copy of the picture, the strip's button over it.
    if (g_backSurface) g_backSurface->Blt(nullptr, pictureSurface, nullptr, DDBLT_WAIT, nullptr);
    BeginDraw();
    window->DrawChildren();
    EndDraw();
    MarkBox(kBigMapStripLeft + kBackLeft, kBackTop, kBackRight - kBackLeft, kBackBottom - kBackTop);
    // The region hovered last frame is repaired, then the one under the
    // cursor now (also under the strip) darkened.
    if (hovered != kNoRegion) MarkRegion(hovered);
    const uint16_t colour = MaskAt(g_cursorX, g_cursorY);
    if (colour == 0) {
        hovered = kNoRegion;
    } else {
        HighlightHovered(colour);
    }
    HighlightSelected();
    DrawCursor();
    FlushDirtyTiles();
    ClearDirtyTiles();
}

bool BigMap::Load(uint16_t selectedRegion) {
    maskSurface = LoadScreenPicture(kMaskFile);
    if (!maskSurface) return Refuse("MASK_SURFACE failed");
    pictureSurface = LoadScreenPicture(kPictureFile);
    if (!pictureSurface) {
        Release();
        return Refuse("MAIN_SURFACE failed");
    }
    maskPixels = SurfacePixels(maskSurface, &maskPitchPixels);
    if (!maskPixels) {
        Release();
        return Refuse("MASK_SURFACE failed");
    }
    MarkWholeScreen();
    ScanMask();
    Rect bounds;
    MakeRect(&bounds, kBigMapStripLeft, 0, kScreenWidth, kScreenHeight);
    window = new BigMapWindow(&bounds);
    hovered = kNoRegion;
    selected = selectedRegion;
    return true;
}

// Each colour takes the first slot that holds it or else the first free
// one; colours past the last slot are left without a region.
void BigMap::ScanMask() {
    for (BigMapRegion& region : regions) region = {kScreenWidth, kScreenHeight, 0, 0, 0};
    for (int32_t y = 0; y < kScreenHeight; ++y) {
        const uint16_t* row = maskPixels + y * maskPitchPixels;
        uint16_t last = 0;
        BigMapRegion* region = nullptr;
        for (int32_t x = 0; x < kScreenWidth; ++x) {
            const uint16_t c = row[x];
            if (c == 0) continue;
            if (c != last || !region) {
                last = c;
                region = nullptr;
                for (BigMapRegion& slot : regions) {
                    if (slot.colour == c || slot.colour == 0) {
                        region = &slot;
                        break;
                    }
                }
                if (region && region->colour == 0) region->colour = c;
            }
            if (!region) continue;
            region->minX = std::min(region->minX, x);
            region->minY = std::min(region->minY, y);
            region->maxX = std::max(region->maxX, x);
            region->maxY = std::max(region->maxY, y);
        }
    }
}

void BigMap::Release() {
    if (maskSurface) maskSurface->Release();
    if (pictureSurface) pictureSurface->Release();
    maskSurface = pictureSurface = nullptr;
    maskPixels = nullptr;
    delete window;
    window = nullptr;
}

void BigMap::Update() {
    MoveCursorByMouse();
    if (window->Contains(g_cursorX, g_cursorY)) {
        window->GetEvent(g_frameEvent);
        window->HandleEvent(g_frameEvent);
    } else if (g_input.leftClicked && hovered != kNoRegion) {
        if (selected < kBigMapRegions) MarkRegion(selected);
        selected = hovered;
    }
    if (window->closed) Close();
}

// "Back": the game goes on at the selected area, drawn anew.
void BigMap::Close() {
    Release();
    loaded = 0;
    g_bigMapMode = 0;
    MarkWholeScreen();
    g_game.view.terrainDirty = 1;
    g_game.SetPlayArea(selected);
    if (g_miniMap) {
        g_miniMap->RedrawTerrain();
        g_miniMap->Reblit();
        g_miniMap->BlitToPanel(1);
    }
}

void BigMap::HighlightHovered(uint16_t colour) {
    const uint16_t index = RegionOf(colour);
    if (index == kNoRegion) {
        hovered = kNoRegion;
        return;
    }
    hovered = index;
    MarkRegion(index);
    Darken(index);
}

void BigMap::HighlightSelected() {
    if (selected == hovered || selected >= kBigMapRegions || RegionOf(regions[selected].colour) != selected) return;
    MarkRegion(selected);
    Darken(selected);
}

// The map's play areas are the only regions: a colour past them (or the
// mask's regions past the areas the map file gave) hovers and selects
// nothing.
uint16_t BigMap::RegionOf(uint16_t colour) const {
    if (colour == 0) return kNoRegion;
    for (int i = 0; i < kBigMapRegions && i < g_playAreaCount; ++i) {
        if (regions[i].colour == colour) return static_cast<uint16_t>(i);
    }
    return kNoRegion;
}

void BigMap::MarkRegion(uint16_t index) const {
    const BigMapRegion& r = regions[index];
    if (r.colour == 0) return;
    MarkBox(r.minX, r.minY, r.maxX - r.minX + 1, r.maxY - r.minY + 1);
}

// The region's pixels of the back buffer at level 26 of the shade table's
// rule, computed rather than looked up.
template <class Fmt>
static void DarkenRegion(const BigMapRegion& r, const uint16_t* maskPixels, int32_t maskPitchPixels) {
    for (int32_t y = r.minY; y <= r.maxY; ++y) {
        ShadeMatchingPixels<Fmt>(g_backBufferBits + y * g_backBufferPitchPixels + r.minX,
                                 maskPixels + y * maskPitchPixels + r.minX, r.colour, kDarkLevel, r.maxX - r.minX + 1);
    }
}

void BigMap::Darken(uint16_t index) const {
    if (!g_backBufferBits || !maskPixels) return;
    (g_is555 ? DarkenRegion<Rgb555> : DarkenRegion<Rgb565>)(regions[index], maskPixels, maskPitchPixels);
}

uint16_t BigMap::MaskAt(int32_t x, int32_t y) const {
    if (!maskPixels || x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
    return maskPixels[y * maskPitchPixels + x];
}

// The arrow with its hot spot at the cursor, cut at the screen's edges.
void BigMap::DrawCursor() {
    int32_t x = g_cursorX - kCursorHotX, y = g_cursorY - kCursorHotY;
    const RECT src = CutCursorAtEdges(&x, &y);
    BlitCursor(x, y, src);
}

}  // namespace qvr
