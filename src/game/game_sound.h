// The game's side of the sound system: where the sound sets' sounds are
// found, and the hooks through which the sound layer and the world learn
// what only the game knows (the view, the map, the sound sets) and reach
// the sound system's PlaySoundAt.
#pragma once

#include <cstdint>

namespace qvr {

class Sound;
struct SoundVariants;

// Slot `slot` of sound set `set`; null when the set or the slot is missing
// or holds no sound.
const SoundVariants* SoundSlot(uint32_t set, int slot);
// The sounds a slot names, at most the slot's room.
uint32_t SoundsIn(const SoundVariants& variants);
// Entry `i` of a slot as a loaded sound; null past the slot's sounds or the
// loaded ones.
Sound* SlotEntry(const SoundVariants* variants, uint32_t i);

// Fills g_soundHost and the world's g_worldHost.playSoundAt (game start).
void ConnectSoundHooks();

}  // namespace qvr
