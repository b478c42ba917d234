// The one call through which an object asks for a sound at a map cell: a
// variant drawn from the sound system's own generator g_soundRandSeed
// (sound/sound_system.h), played through g_worldHost.playSoundAt
// (object_seams.h).
#pragma once

#include <cstdint>

namespace qvr {

// One variant of slot `slot` of sound set `soundSet`, drawn from
// g_soundRandSeed and played at (tileX, tileY). A set of kNoIndex, a set or
// slot outside the tables or an empty slot plays nothing and draws nothing;
// a drawn sound index outside g_sounds plays nothing.
void PlaySetSoundAt(uint16_t soundSet, int slot, int32_t tileX, int32_t tileY);

}  // namespace qvr
