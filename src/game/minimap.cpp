// The minimap: terrain pixels per cell, the stretched picture with its
// dots, and the view's frame on the panel.
#include "game/minimap.h"

#include <algorithm>

#include "game/game.h"
#include "platform/display.h"
#include "platform/message_box.h"
#include "render/view.h"
#include "shell/dirty.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/screen.h"
#include "world/fog.h"
#include "world/map.h"
#include "world/objects.h"
#include "world/objects/orders.h"

namespace qvr {

MiniMap* g_miniMap = nullptr;

namespace {

// Type ids from here up get a 4 x 4 dot, those below it a 2 x 2 one.
constexpr uint32_t kFirstBuildingType = 400;
constexpr int32_t kSpareRows = 20;

// A system-memory surface and its memory; null (after the box and the
// close) when it cannot be made.
Surface* CreatePictureSurface(int32_t width, int32_t height, const char* failure, uint16_t** bits,
                              int32_t* pitchPixels) {
    Surface* surface = nullptr;
    DDSurfaceDesc desc = {};
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = static_cast<uint32_t>(std::max(width, 0));
    desc.height = static_cast<uint32_t>(std::max(height, 0));
    desc.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    // A width or height of 0 or less never reaches CreateSurface; it takes the same failure path
    // as a surface that cannot be made.
    if (g_directDraw && width > 0 && height > 0 && SUCCEEDED(g_directDraw->CreateSurface(&desc, &surface, nullptr))) {
        DDSurfaceDesc locked = {};
        if (SUCCEEDED(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr)) && locked.surface) {
            if (bits) *bits = static_cast<uint16_t*>(locked.surface);
            // The pitch comes in bytes and a pixel takes two, so the half is the step from row to
            // row in uint16_t units. It may be larger than the width, so rows must be addressed
            // through it.
            if (pitchPixels) *pitchPixels = locked.pitch / 2;
            surface->Unlock(nullptr);
            return surface;
        }
        // A surface that cannot be locked is given back here, so the caller gets either a usable
        // surface or null.
        surface->Release();
    }
    MessageBox(g_hWnd, failure, "", MB_OK);
    CloseAfterFailure(EXIT_CODE_MINIMAP);
    return nullptr;
}

// Clearing the pointer makes a second call harmless: the destructor releases again after a
// constructor that failed and released.
void ReleaseSurface(Surface** surface) {
    if (*surface) (*surface)->Release();
    *surface = nullptr;
}

void PlotOnScreen(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
    g_backBufferBits[y * g_backBufferPitchPixels + x] = kMiniMapFrameColour;
}

// The cell part (bits 5 and up) of a map pixel coordinate, its offset kept.
uint16_t WithCell(uint16_t pixel, int32_t cell) {
    // For example, pixel 70 (cell 2, offset 6) moved to cell 5 gives 6 + 160 = 166.
    return static_cast<uint16_t>((pixel & 31) | (cell << 5));
}

}  // namespace

MiniMap::MiniMap(int32_t mapWidth_, int32_t mapHeight_, int32_t width_, int32_t height_, int32_t screenX_,
                 int32_t screenY_)
    : mapWidth(mapWidth_), mapHeight(mapHeight_), width(width_), height(height_), screenX(screenX_),
      screenY(screenY_) {
    // Until BuildTileColours runs, a redraw takes its colours from these tables; left at 0 they
    // would show as transparent on the panel.
    std::fill(std::begin(fullColour), std::end(fullColour), kMiniMapBlack);
    std::fill(std::begin(halfColour), std::end(halfColour), kMiniMapBlack);
    // Without all three surfaces the minimap stays empty and inert.
    terrainSurface = CreatePictureSurface(mapWidth, mapHeight, "MiniMap could not create surfaces", &terrainBits,
                                          &terrainPitchPixels);
    // Each surface is tried only after the one before it succeeded, so a failure shows one message
    // box, not three.
    if (terrainSurface) {
        miniSurface = CreatePictureSurface(width, height, "MiniMap ERROR !!!", &miniBits, &miniPitchPixels);
    }
    if (miniSurface) {
        spareSurface = CreatePictureSurface(width, kSpareRows, "MiniMap aditional ERROR !!!", nullptr, nullptr);
    }
    if (!spareSurface) {
        ReleaseSurfaces();
        return;
    }
    // The whole map until a play area is chosen.
    SetRegion(0, 0, mapWidth, mapHeight);
    lastBlitTime = g_now;
    // Every terrain pixel black, and the picture from them.
    for (int32_t row = 0; row < mapHeight; ++row) {
        std::fill_n(terrainBits + row * terrainPitchPixels, mapWidth, kMiniMapBlack);
    }
    // Needs the column and row tables that SetRegion has just filled. SetRegion cannot refuse
    // here, since surfaces exist only for sizes above 0.
    StretchTerrain();
    forceBlit = 1;
}

MiniMap::~MiniMap() { ReleaseSurfaces(); }

void MiniMap::ReleaseSurfaces() {
    ReleaseSurface(&terrainSurface);
    ReleaseSurface(&miniSurface);
    ReleaseSurface(&spareSurface);
    // Null bits are the mark of an inert minimap: Compose, DrawObjects, DrawViewFrame and
    // HandleMouse test them and do nothing more.
    terrainBits = miniBits = nullptr;
}

// Sums each channel in place, without shifting it down first. The shift by 10 divides by the 1024
// pixels of a tile, and the mask then drops the fraction, which would otherwise spill into the
// channel below. In 565, half the pixels at red 0xF800 and half at 0 give 0x7C00 after the shift
// and 0x7800 after the mask.
uint16_t MiniMap::TileAverageColour(const uint16_t* tile) {
    uint32_t red = 0, green = 0, blue = 0;
    for (int i = 0; i < kTilePixels; ++i) {
        red += tile[i] & g_redMask;
        green += tile[i] & g_greenMask;
        blue += tile[i] & g_blueMask;
    }
    const uint16_t colour = static_cast<uint16_t>(((red >> 10) & g_redMask) | ((green >> 10) & g_greenMask) |
                                                  ((blue >> 10) & g_blueMask));
    return colour ? colour : kMiniMapBlack;
}

void MiniMap::BuildTileColours(const uint16_t* store) {
    tileStore = store;
    if (!store) return;
    // Halving by a shift pushes the lowest bit of a channel into the top of the next one; the mask
    // clears those bits. In 565, red 0x0800 becomes 0x0400, the top green bit, which 0x7BEF
    // removes.
    const uint16_t halfMask = g_is555 ? 0x3DEF : 0x7BEF;
    for (int tile = 0; tile < kMiniMapTiles; ++tile) {
        const uint16_t colour = TileAverageColour(store + tile * kTilePixels);
        const uint16_t half = static_cast<uint16_t>((colour >> 1) & halfMask);
        fullColour[tile] = colour;
        // A very dark colour halves to 0, as 1 does, and 0 would be transparent.
        halfColour[tile] = half ? half : kMiniMapBlack;
    }
}

// Any value but 1 means terrain. The picture itself changes only at the next Compose.
void MiniMap::SetMode(int32_t newMode) { mode = newMode == 1 ? 1 : 0; }

bool MiniMap::SetRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // A region of no width or height would divide by zero.
    if (x2 <= x1 || y2 <= y1 || width <= 0 || height <= 0) return false;
    regionX1 = x1;
    regionY1 = y1;
    regionX2 = x2;
    regionY2 = y2;
    // SetScale reads regionX1 and regionY1 for its tables, so the region must be stored first.
    SetScale(x2 - x1, y2 - y1);
    return true;
}

void MiniMap::SetScale(int32_t cellsX, int32_t cellsY) {
    // Picture pixels per map cell: 128 pixels over 64 cells give 2.0. The view frame's size
    // follows from it, cut to whole pixels.
    scaleX = static_cast<double>(width) / cellsX;
    scaleY = static_cast<double>(height) / cellsY;
    viewFrameWidth = static_cast<uint32_t>(scaleX * kViewColumns);
    viewFrameHeight = static_cast<uint32_t>(scaleY * kViewRows);
    // The stretch from the source rectangle (right and bottom exclusive)
    // onto the whole picture, nearest cell; -1 where it lies off the map.
    sourceColumn.resize(static_cast<size_t>(width));
    sourceRow.resize(static_cast<size_t>(height));
    for (int32_t x = 0; x < width; ++x) {
        // The product is taken in 64 bits so that it cannot overflow. With a width of 100, 50
        // cells and regionX1 at 10, x = 99 gives 10 + 49 = column 59, one short of regionX2 at 60.
        const int32_t column = regionX1 + static_cast<int32_t>(int64_t{x} * cellsX / width);
        sourceColumn[x] = column >= 0 && column < mapWidth ? column : -1;
    }
    for (int32_t y = 0; y < height; ++y) {
        const int32_t row = regionY1 + static_cast<int32_t>(int64_t{y} * cellsY / height);
        sourceRow[y] = row >= 0 && row < mapHeight ? row : -1;
    }
}

void MiniMap::RedrawTerrain() {
    ++redrawCount;
    if (!terrainBits) return;
    if (mode == 0) {
        // Only the cells the terrain surface and the grid both hold.
        const int32_t lastRow = std::min({regionY2, mapHeight - 1, kMapRows - 1});
        // The region's end is inclusive in this loop, so the constructor's region, which ends at
        // mapWidth, has to be cut back to the last real column.
        const int32_t lastColumn = std::min({regionX2, mapWidth - 1, kMapColumns - 1});
        for (int32_t row = std::max(regionY1, 0); row <= lastRow; ++row) {
            uint16_t* out = terrainBits + row * terrainPitchPixels;
            for (int32_t column = std::max(regionX1, 0); column <= lastColumn; ++column) {
                const MapCell& cell = map[row][column];
                const uint32_t tile = cell.tile();
                const uint32_t fog = cell.fog();
                uint16_t colour = kMiniMapBlack;
                if (tile < kMiniMapTiles && fog != FOG_UNEXPLORED) {
                    // A cell that is explored but not visible now gets the half colour; unexplored
                    // cells and tiles without a table entry stay black.
                    colour = fog == FOG_VISIBLE ? fullColour[tile] : halfColour[tile];
                }
                out[column] = colour;
            }
        }
    }
    Compose();
}

// Looks every pixel up in the tables SetScale made, so no division is needed per redraw. Both bit
// pointers must be set, which the callers see to.
void MiniMap::StretchTerrain() {
    for (int32_t y = 0; y < height; ++y) {
        uint16_t* out = miniBits + y * miniPitchPixels;
        const int32_t row = sourceRow[y];
        if (row < 0) {
            std::fill_n(out, width, kMiniMapBlack);
            continue;
        }
        const uint16_t* in = terrainBits + row * terrainPitchPixels;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t column = sourceColumn[x];
            out[x] = column < 0 ? kMiniMapBlack : in[column];
        }
    }
}

void MiniMap::Reblit() {
    ++reblitCount;
    Compose();
}

// Rebuilds the whole picture: the background first, which wipes the old dots, then the dots over
// it. In mode 1 the dots stand on plain black. Setting forceBlit lets the next BlitToPanel mark
// the result.
void MiniMap::Compose() {
    if (!miniBits || !terrainBits) return;
    if (mode == 0) {
        StretchTerrain();
    } else {
        for (int32_t y = 0; y < height; ++y) std::fill_n(miniBits + y * miniPitchPixels, width, kMiniMapBlack);
    }
    DrawObjects();
    forceBlit = 1;
}

// (x, y) is the dot's top-left corner, not its centre. A dot of size 4 at x = width - 2 is cut to
// two columns, and one wholly outside draws nothing.
void MiniMap::Dot(int32_t x, int32_t y, int32_t size, uint16_t colour) {
    const int32_t right = std::min(x + size, width), bottom = std::min(y + size, height);
    for (int32_t py = std::max(y, 0); py < bottom; ++py) {
        uint16_t* out = miniBits + py * miniPitchPixels;
        for (int32_t px = std::max(x, 0); px < right; ++px) out[px] = colour;
    }
}

void MiniMap::DrawObjects() {
    if (!miniBits) return;
    auto pass = [this](uint32_t first, uint32_t end, uint16_t colour) {
        for (uint32_t id = first; id < end; ++id) {
            const ObjectPos& pos = g_objectPos[id];
            if (!pos.onMap() || g_objectFlags[id].effect()) continue;
            const int32_t column = static_cast<int32_t>(pos.cellX()), row = static_cast<int32_t>(pos.cellY());
            if (column < regionX1 || column > regionX2 || row < regionY1 || row > regionY2) continue;
            // The grid test must come before the map is indexed, because the region may reach past
            // the grid.
            if (!InGrid(column, row) || map[row][column].fog() != FOG_VISIBLE) continue;
            const int32_t size = g_objectFlags[id].typeId() < kFirstBuildingType ? 2 : 4;
            Dot(static_cast<int32_t>((column - regionX1) * scaleX), static_cast<int32_t>((row - regionY1) * scaleY),
                size, colour);
        }
    };
    // The local player's block, then everyone else's up to the last id.
    pass(1, kIdsPerPlayer, kMiniMapOwnDot);
    // Drawn second, so another player's dot covers an own dot on the same pixels.
    pass(kIdsPerPlayer, kMaxObjects - 1, kMiniMapOtherDot);
}

// Copies no pixels: it only marks the picture's box for the screen, while DrawPicture does the
// copying. lastBlitTime moves on even when there is nothing to mark.
void MiniMap::BlitToPanel(int32_t force) {
    lastBlitTime = g_now;
    if (!force && !forceBlit) return;
    MarkBox(screenX, screenY, width, height);
    forceBlit = 0;
    ++panelBlitCount;
}

void MiniMap::DrawPicture() {
    const int32_t left = std::max(screenX, 0), right = std::min(screenX + width, kScreenWidth);
    const int32_t top = std::max(screenY, 0), bottom = std::min(screenY + height, kScreenHeight);
    if (right <= left) return;
    for (int32_t y = top; y < bottom; ++y) {
        // Skips the part of the picture left of or above the screen: with screenX at -10, left is
        // 0 and the copy starts at picture column 10.
        const uint16_t* in = miniBits + (y - screenY) * miniPitchPixels + (left - screenX);
        std::copy_n(in, right - left, g_backBufferBits + y * g_backBufferPitchPixels + left);
    }
}

void MiniMap::DrawOutline(int32_t x, int32_t y) {
    // The width is rounded down to an even number, so 21 gives 20. The right edge is drawn at x +
    // w, which still lies inside the box DrawViewFrame marks.
    const int32_t w = 2 * static_cast<int32_t>(viewFrameWidth / 2);
    const int32_t h = static_cast<int32_t>(viewFrameHeight);
    for (int32_t px = x; px < x + w; ++px) PlotOnScreen(px, y);
    for (int32_t py = y; py < y + h; ++py) {
        PlotOnScreen(x, py);
        PlotOnScreen(x + w, py);
    }
    for (int32_t px = x; px <= x + w; ++px) PlotOnScreen(px, y + h);
}

void MiniMap::DrawViewFrame() {
    if (!miniBits || !g_backBufferBits) return;
    // The picture sits on the panel whatever the panel drew below it.
    DrawPicture();
    const int32_t x = static_cast<int32_t>(((g_viewX >> 5) - regionX1) * scaleX) + screenX;
    const int32_t y = static_cast<int32_t>(((g_viewY >> 5) - regionY1) * scaleY) + screenY + 4;
    // The outline covers one column and one row past the frame's size.
    const int32_t boxWidth = static_cast<int32_t>(viewFrameWidth) + 1;
    const int32_t boxHeight = static_cast<int32_t>(viewFrameHeight) + 1;
    // The old frame's box is marked before frameX and frameY are overwritten; otherwise the
    // outline would linger on the screen where it stood.
    MarkBox(frameX, frameY, boxWidth, boxHeight);
    frameX = x;
    frameY = y;
    DrawOutline(x, y);
    MarkBox(x, y, boxWidth, boxHeight);
}

// The picture's outermost left column and top row do not count as hit. The left button comes
// first: while it is held, a right click is not looked at.
uint16_t MiniMap::HandleMouse() {
    const int32_t cx = g_cursorX, cy = g_cursorY;
    if (!miniBits || cx <= screenX || cx >= screenX + width || cy <= screenY || cy >= screenY + height) {
        mouseOver = 0;
        return 0;
    }
    mouseOver = 1;
    if (g_input.mouseLeft) {
        // The cursor at the frame's centre.
        const int32_t dx = std::max(cx - (screenX + static_cast<int32_t>(viewFrameWidth / 2)), 0);
        const int32_t dy = std::max(cy - (screenY + static_cast<int32_t>(viewFrameHeight / 2)), 0);
        // Half a frame is taken off the cursor to find the view's left column. With a frame 40
        // wide, scaleX 2 and the cursor 60 pixels into the picture, that is (60 - 20) / 2 = 20
        // columns past regionX1. The upper limit stops the view at the region's right edge.
        const int32_t column = std::min(static_cast<int32_t>(dx / scaleX) + regionX1, regionX2 - kViewColumns);
        const int32_t row = std::min(static_cast<int32_t>(dy / scaleY) + regionY1, regionY2 - kViewRows);
        // Only a change of cell scrolls, so holding the button still does not rebuild the terrain
        // cache every time.
        if (column != (g_viewX >> 5) || row != (g_viewY >> 5)) {
            g_game.SetViewPosition(WithCell(g_viewX, column), WithCell(g_viewY, row));
            // Outside the scroll the view's terrain cache must be rebuilt.
            g_game.view.terrainDirty = 1;
            MarkBox(0, 0, kViewWidth, kViewHeight);
            forceBlit = 1;
        }
        return 0;
    }
    if (!g_input.rightClicked) return 0;
    const int32_t dx = std::max(cx - screenX, 0), dy = std::max(cy - screenY, 0);
    // Here the cursor itself names the cell, with no half frame taken off. WithCell keeps the
    // offset within the cell that the order point had before.
    const int32_t column = std::min(static_cast<int32_t>(dx / scaleX) + regionX1, regionX2);
    const int32_t row = std::min(static_cast<int32_t>(dy / scaleY) + regionY1, regionY2);
    map_destination_x = WithCell(map_destination_x, column);
    map_destination_y = WithCell(map_destination_y, row);
    return 1;
}

}  // namespace qvr
