// The sound side as the game objects see it: the sound system's own random
// generator, from which object sounds pick their variant, and the one call
// through which an object asks for a sound at a map cell, played through
// g_worldHost.playSoundAt (object_seams.h). Until the sound system is built
// the call is silent.
#pragma once

#include <cstdint>

namespace qvr {

// The sound system's generator state, stepped with NextRandom
// (shell/random.h); the sound system sets it to 500 when it starts, which
// is also its value at program start.
extern uint32_t g_soundRandSeed;

// One variant of slot `slot` of sound set `soundSet`, drawn from
// g_soundRandSeed and played at (tileX, tileY). A set of kNoIndex, a set or
// slot outside the tables or an empty slot plays nothing and draws nothing;
// a drawn sound index outside g_sounds plays nothing.
void PlaySetSoundAt(uint16_t soundSet, int slot, int32_t tileX, int32_t tileY);

}  // namespace qvr
