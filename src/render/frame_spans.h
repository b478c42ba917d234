// Sprite frames prepared for drawing. A frame's rows are runs of four ops,
// each palette or player-colour pixel a byte to look up; here a frame is
// converted once per (frame, palette, colour row) into spans, each a piece
// of a row that is either copied from colours already looked up or halved,
// neighbouring runs that draw alike joined into one. The blitters then
// copy and halve spans, with no run decoding and no look-up per pixel.
//
// The prepared frames live in one fixed block; when it is full, or its
// index is, everything is dropped and prepared again as it is drawn. An
// entry is used only while the palette, the colour row and the frame's own
// bytes are what they were when it was made: a draw compares them with
// the entry's copies, so a palette changed in place, or a sprite freed and
// another loaded at the same address, shows at once. Within a steady
// stretch of draws (one view frame, in which nothing loads a sprite or
// changes a palette) an entry is compared at its first draw only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvr {

// The block's size: what one busy frame draws many times over, small
// enough that the resident memory stays steady. The default game with 300
// objects in view, walking and scrolling, prepares 776 frames (2.5 MiB) in
// 36 s, so the block is emptied about every half minute; the frame after
// costs about a third more sprite time. A frame's data is below 64 KiB,
// its entry below 1 MiB.
constexpr size_t kFrameSpansBytes = size_t(2) << 20;

// Which runs become which spans.
enum class SpanRule : uint8_t {
    kAllColours,      // palette and player colours copied, shadows halved
    kPaletteColours,  // palette colours copied, shadows halved, player colours left out
    kShape,           // every pixel that is not skipped halved
};

constexpr uint32_t kHalveSpan = UINT32_MAX;

struct FrameSpan {
    uint16_t col;     // first frame column
    uint16_t len;     // columns
    uint32_t colour;  // index of the first column's colour, or kHalveSpan
};

struct PreparedFrame {
    const uint32_t* rowStart;  // row r's spans are spans[rowStart[r] .. rowStart[r + 1] - 1], by column
    const FrameSpan* spans;
    const uint16_t* colours;
};

// The spans of frame `frameData` (a placed frame of a checked sprite) under
// `rule`; the kShape rule reads neither palette nor row (both may be null).
// Valid until the next call.
PreparedFrame PrepareFrame(const uint8_t* frameData, SpanRule rule, const uint16_t* palette,
                           const uint16_t* playerRow);

// Opens and ends a steady stretch of draws: until it ends, no sprite's
// bytes and no palette change, so each prepared frame is compared with
// them at its first draw in the stretch only. Stretches do not nest.
void BeginSteadyDraws();
void EndSteadyDraws();

// Bytes of the block in use now.
size_t FrameSpansInUse();

}  // namespace qvr
