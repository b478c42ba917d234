/*
 * Checks a sound slot, draws one of its variants and passes it to the host's player at height 0.
 */
#include "world/objects/object_sound.h"

#include "script/tables.h"
#include "shell/random.h"
#include "sound/sound_system.h"
#include "world/objects/object_seams.h"

namespace qvr {

void PlaySetSoundAt(uint16_t soundSet, int slot, int32_t tileX, int32_t tileY) {
    if (soundSet >= kSoundSetCount || slot < 0 || slot >= kSoundSlots) return;
    const SoundVariants* variants = g_soundSets[soundSet].slots[slot];
    if (!variants || variants->count == 0) return;
    const uint32_t count = variants->count < kSoundsPerSlot ? variants->count : kSoundsPerSlot;
    // Drawn before the host is checked, so the generator advances the same way with no sound
    // service set.
    const uint16_t index = variants->sounds[NextRandom(g_soundRandSeed) % count];
    if (index >= kSoundCount || !g_worldHost.playSoundAt) return;
    g_worldHost.playSoundAt(g_sounds[index], tileX, tileY, 0);
}

}  // namespace qvr
