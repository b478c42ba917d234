#include "shell/dirty.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "shell/init_order.h"
#include "shell/loaders.h"
#include "shell/screen.h"

namespace qvr {

uint8_t g_dirtyTiles[kTileRows][kTileRowBytes];

DirtyRectList g_viewDirtyLists[2] QVR_INIT_ORDER(kInitViewDirtyLists);
DirtyRectList g_overlayDirtyList QVR_INIT_ORDER(kInitOverlayDirtyList);
DirtyRectList g_spareDirtyList QVR_INIT_ORDER(kInitSpareDirtyList);
DirtyRectList* g_curDirtyList = &g_viewDirtyLists[0];

ShellHost g_shellHost;

void ClearDirtyTiles() {
    for (auto& row : g_dirtyTiles) std::memset(row, 0, kTileColumns);
}

// Tiles needed to cover `pixels`: the truncated quotient, plus one for a rest.
static int32_t TilesFor(int32_t pixels) {
    return pixels / kTileSize + (pixels % kTileSize != 0 ? 1 : 0);
}

// Flags the tiles from the rectangle's first tile to one past its span,
// inclusive, no further than column 49 and row `lastRow`.
static void FlagTiles(const Rect& r, int32_t lastRow) {
    int32_t col0 = std::max(r.left / kTileSize, 0);
    int32_t row0 = std::max(r.top / kTileSize, 0);
    int32_t col1 = std::min(r.left / kTileSize + TilesFor(r.right - r.left), kTileColumns - 1);
    int32_t row1 = std::min(r.top / kTileSize + TilesFor(r.bottom - r.top), lastRow);
    for (int32_t row = row0; row <= row1; ++row)
        for (int32_t col = col0; col <= col1; ++col) g_dirtyTiles[row][col] = 1;
}

void MarkDirtyRect(Rect* r) {
    if (r->right < 0 || r->bottom < 0 || r->left >= kScreenWidth || r->top >= kScreenHeight) return;
    r->left = std::max(r->left, 0);
    r->top = std::max(r->top, 0);
    r->right = std::min(r->right, kScreenWidth);
    r->bottom = std::min(r->bottom, kScreenHeight);
    FlagTiles(*r, kTileRows - 1);
}

// Copies pixel rows y0..y1-1 of the columns [x0, x1) from back buffer to screen.
static void CopyBlock(int x0, int x1, int y0, int y1) {
    size_t bytes = static_cast<size_t>(x1 - x0) * sizeof(uint16_t);
    const uint8_t* src = reinterpret_cast<const uint8_t*>(g_backBufferBits) + y0 * g_backBufferPitch + x0 * 2;
    uint8_t* dst = reinterpret_cast<uint8_t*>(g_primaryBits) + y0 * g_primaryPitch + x0 * 2;
    if (static_cast<int32_t>(bytes) == g_backBufferPitch && g_backBufferPitch == g_primaryPitch) {
        std::memcpy(dst, src, bytes * static_cast<size_t>(y1 - y0));  // whole rows without gaps
        return;
    }
    for (int y = y0; y < y1; ++y, src += g_backBufferPitch, dst += g_primaryPitch) std::memcpy(dst, src, bytes);
}

void FlushDirtyTiles() {
    if (!g_backBufferBits || !g_primaryBits) return;
    for (int row = 0; row < kTileRows; ++row) {
        int y0 = row * kTileSize;
        int y1 = std::min(y0 + kTileSize, kScreenHeight);
        // Neighbouring flagged tiles of a row go in one copy per pixel row.
        for (int col = 0; col < kTileColumns;) {
            if (!g_dirtyTiles[row][col]) {
                ++col;
                continue;
            }
            int end = col + 1;
            while (end < kTileColumns && g_dirtyTiles[row][end]) ++end;
            CopyBlock(col * kTileSize, end * kTileSize, y0, y1);
            col = end;
        }
    }
}

void PrePresentNoop() {}

Rect CellFeatureBox(int col, int row, const CellFeature& cell) {
    int32_t cx = cell.viewX >> 5, cy = cell.viewY >> 5;
    // Decor and cliffs are drawn from their sprite's hot spot at the cell's
    // centre pixel; an undefined decor or a missing sprite falls back to the
    // wall box, which covers the tallest wall piece.
    const SpriteBox* box = nullptr;
    const bool cliff = cell.feature >= 200 && cell.feature <= 219;
    if (cliff) box = cell.cliffBox;
    else if (cell.feature >= 129 && cell.feature < 200) box = cell.decorBox;
    Rect r;
    if (box && !cell.rotated) {
        MakeRectXYWH(&r, 32 * col - box->hotX - cell.viewX + 15, 32 * row - box->hotY - cell.viewY + 15, box->width,
                     box->height);
    } else if (box) {
        // The turned view puts the cell's centre pixel at this screen point,
        // part-cell offset included, and draws decor mirrored about its hot
        // spot and cliffs plain.
        const int32_t x = cell.viewX + kViewWidth - (32 * col + 15);
        const int32_t y = cell.viewY + kViewHeight - (32 * row + 15);
        const int32_t left = cliff ? x - box->hotX : x + box->hotX - box->width + 1;
        MakeRectXYWH(&r, left, y - box->hotY, box->width, box->height);
    } else if (!cell.rotated) {
        MakeRectXYWH(&r, 32 * col - cell.viewX, 32 * row - cell.viewY - 164, 128, 200);
    } else {
        MakeRectXYWH(&r, 32 * (cx - col) + 668, 32 * (cy - row) + 216, 140, 232);
    }
    return r;
}

void MarkCellDirty(int col, int row) {
    CellFeature cell;
    if (!g_shellHost.cellFeatureQuery || !g_shellHost.cellFeatureQuery(col, row, &cell)) return;
    Rect r = CellFeatureBox(col, row, cell);
    MarkDirtyRect(&r);
}

DirtyRectList::~DirtyRectList() { std::free(rects); }

void DirtyRectList::SetClip(const Rect* r) { clip = *r; }

void DirtyRectList::Reset() {
    count = 0;
    wholeArea = 0;
}

// Doubles the array (16 entries at first); false when memory runs out or
// the list reaches its largest size.
bool DirtyRectList::Grow() {
    if (capacity >= kMaxDirtyRects) return false;
    int32_t grown = capacity ? capacity * 2 : 16;
    void* bigger = std::realloc(rects, static_cast<size_t>(grown) * sizeof(Rect));
    if (!bigger) return false;
    rects = static_cast<Rect*>(bigger);
    capacity = grown;
    return true;
}

void DirtyRectList::Add(Rect* r) {
    if (wholeArea) return;
    // The clip's bottom is the view's last row (447), which sprites draw on:
    // a rectangle that starts on it is kept, clamped to no height, and still
    // flags that row's tiles.
    if (r->right < clip.left || r->bottom < clip.top || r->left >= clip.right || r->top > clip.bottom) return;
    r->left = std::max(r->left, clip.left);
    r->top = std::max(r->top, clip.top);
    r->right = std::min(r->right, clip.right);
    r->bottom = std::min(r->bottom, clip.bottom);
    if (count == capacity && !Grow()) {
        SetWholeArea();
        return;
    }
    rects[count++] = *r;
}

void DirtyRectList::SetWholeArea() {
    if (wholeArea) return;
    wholeArea = 1;
    count = 0;
    if (capacity > 0 || Grow()) rects[count++] = clip;
}

void DirtyRectList::MarkTiles() const {
    if (wholeArea) {
        for (int row = 0; row < kViewTileRows; ++row) std::memset(g_dirtyTiles[row], 1, kTileColumns);
        return;
    }
    for (int32_t i = 0; i < count; ++i) FlagTiles(rects[i], kViewTileRows - 1);
}

}  // namespace qvr
