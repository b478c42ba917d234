// The sprite blitter core: places one frame of a sprite in the map view,
// clips it to the view (columns 0..799, rows 0..447) once, and draws its
// rows into 16-bit pixel memory from the frame prepared once for its
// palette and colour row: spans of colours to copy and spans to halve
// (render/frame_spans.h). The six kinds differ only in what they do with
// each span; one templated row loop serves every kind, both pixel formats,
// both directions and the clipped and uncut cases.
#pragma once

#include <cstdint>

#include "shell/sprite.h"
#include "shell/loaders.h"  // kViewWidth, kViewHeight

namespace qvr {

enum class SpriteKind : uint8_t {
    kNormal,    // palette and player colours, shadow runs halve
    kShadow,    // every non-skip pixel halves the background
    kTinted,    // palette and player colours blended in one channel mask
    kDithered,  // palette and player colours on a checkerboard
    kLight,     // palette entries lighten the background
    kPlain,     // palette colours and shadows; player colours left out
};

// Whether a kind records the rectangle it changed.
constexpr bool SpriteKindMarksDirty(SpriteKind kind) {
    return kind != SpriteKind::kDithered && kind != SpriteKind::kPlain;
}

struct SpriteTarget {
    uint16_t* pixels;     // view row 0, column 0
    int32_t pitchPixels;  // pixels from one row to the next
    int32_t viewX;        // map pixel at the view's top-left corner
    int32_t viewY;
    bool is555;
};

struct SpriteColours {
    const uint16_t* palette;    // 256 colours, or null for the shadow kind
    const uint16_t* playerRow;  // the owner's 8 colours
    uint16_t mask;              // channel mask of the tinted kind
};

// Where a frame lands, decided once per call.
struct SpritePlacement {
    const uint8_t* frameData;
    int32_t originX;   // screen x of frame column 0 (mirrored: columns run leftwards)
    int32_t screenY;   // screen row of the first drawn row
    int32_t firstRow;  // frame rows firstRow .. firstRow + rowCount - 1 are drawn
    int32_t rowCount;
    int32_t colMin;    // frame columns colMin .. colMax - 1 are written
    int32_t colMax;
    int32_t width;     // the frame's width
    bool mirrored;
    // The changed rectangle: the drawn rows over the frame's whole width,
    // before the caller's dirty list cuts it to the view.
    int32_t dirtyX, dirtyY, dirtyW, dirtyH;
};

// Places frame `frame` of `grp` with its hot spot at map pixel (x, y).
// False when there is nothing to draw: no sprite, a frame number beyond
// the sprite's frames, or a frame wholly outside the view.
bool PlaceSpriteFrame(const Grp* grp, int frame, int x, int y, int viewX, int viewY, bool mirrored,
                      SpritePlacement* out);

// Decodes a placed frame into the target.
void BlitPlacedFrame(SpriteKind kind, const SpritePlacement& placement, const SpriteTarget& target,
                     const SpriteColours& colours);

}  // namespace qvr
