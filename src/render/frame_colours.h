// Sprite frames with their colours looked up ahead of time. Drawing a
// frame used to look every pixel byte up in the palette or the owner's
// colour row; here each (frame, palette, colour row) is converted once into
// 16-bit colours that the blitters then copy. The converted frames live in
// one fixed block; when it is full, or its index is, everything is dropped
// and converted again as it is drawn.
//
// An entry is used only while the palette, the colour row and the frame's
// own bytes are what they were when it was converted: each draw compares
// them with the entry's copies, so a palette changed in place, or a sprite
// freed and another loaded at the same address, shows at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvr {

// The block's size: the frames a busy view draws with room to spare, and
// far above one frame's largest entry (a frame's data is below 64 KiB).
constexpr size_t kFrameColoursBytes = size_t(8) << 20;

// The colours of frame `frameData` (a placed frame of a checked sprite):
// entry i is the colour of byte i of the frame data where that byte is a
// pixel of a palette run (palette[byte]) or of a player-colour run
// (playerRow[byte]); the other entries are not to be read. Valid until the
// next call.
const uint16_t* FrameColours(const uint8_t* frameData, const uint16_t* palette, const uint16_t* playerRow);

// Bytes of the block in use now.
size_t FrameColoursInUse();

}  // namespace qvr
