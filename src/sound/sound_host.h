// What the sound system needs to know of the layers above it: the map
// view's place and turn, the map's size and the script's sound sets. The
// game fills this record at game start; an empty field does the least (the
// view at 0, not turned, a map of 0 x 0, no sounds in any slot).
#pragma once

#include <cstdint>

namespace qvr {

class Sound;

struct SoundHost {
    // The map pixel at the view's top-left corner.
    void (*viewPosition)(int32_t* x, int32_t* y) = nullptr;
    // Whether the view is turned by 180 degrees (the map's left on the
    // screen's right).
    bool (*viewTurned)() = nullptr;
    // The map's size in tiles.
    void (*mapSize)(int32_t* width, int32_t* height) = nullptr;
    // The number of sounds in slot `slot` of sound set `set` (0 for an
    // empty or unknown one), and sound `i` of them (null if it is none).
    int32_t (*slotSoundCount)(int32_t set, int32_t slot) = nullptr;
    Sound* (*slotSound)(int32_t set, int32_t slot, int32_t i) = nullptr;
};

extern SoundHost g_soundHost;

}  // namespace qvr
