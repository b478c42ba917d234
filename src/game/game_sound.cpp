/*
 * Resolves a sound set, slot and entry to a loaded sound, with null for anything out of range or
 * empty, and lends that lookup, the view, the map size and cell playback to other layers as
 * function pointers. The sound layer and the world call in through those pointers, which lead here
 * only once ConnectSoundHooks has run. Each hook reads the game's globals when called, so a
 * changed view or map needs no new connection.
 */
#include "game/game_sound.h"

#include <algorithm>

#include "render/view.h"
#include "script/tables.h"
#include "sound/sound_host.h"
#include "sound/sound_system.h"
#include "world/map.h"
#include "world/objects/object_seams.h"

namespace qvr {

const SoundVariants* SoundSlot(uint32_t set, int slot) {
    if (set >= kSoundSetCount || slot < 0 || slot >= kSoundSlots) return nullptr;
    const SoundVariants* variants = g_soundSets[set].slots[slot];
    return variants && variants->count ? variants : nullptr;
}

uint32_t SoundsIn(const SoundVariants& variants) { return std::min<uint32_t>(variants.count, kSoundsPerSlot); }

Sound* SlotEntry(const SoundVariants* variants, uint32_t i) {
    if (!variants || i >= SoundsIn(*variants)) return nullptr;
    const uint16_t index = variants->sounds[i];
    return index < g_soundCount && index < kSoundCount ? g_sounds[index] : nullptr;
}

namespace {

void ViewPosition(int32_t* x, int32_t* y) {
    *x = g_viewX;
    *y = g_viewY;
}

bool ViewTurned() { return g_rotatedView != 0; }

void MapSize(int32_t* width, int32_t* height) {
    *width = g_mapWidth;
    *height = g_mapHeight;
}

int32_t SlotSoundCount(int32_t set, int32_t slot) {
    // A negative set becomes a huge unsigned number and fails SoundSlot's range test, so it counts
    // 0 sounds.
    const SoundVariants* variants = SoundSlot(static_cast<uint32_t>(set), slot);
    return variants ? static_cast<int32_t>(SoundsIn(*variants)) : 0;
}

Sound* SlotSound(int32_t set, int32_t slot, int32_t i) {
    return SlotEntry(SoundSlot(static_cast<uint32_t>(set), slot), static_cast<uint32_t>(i));
}

int32_t PlaySoundAtCell(Sound* sound, int32_t tileX, int32_t tileY, int32_t z) {
    return g_soundSystem ? g_soundSystem->PlaySoundAt(sound, tileX, tileY, z) : 0;
}

}  // namespace

void ConnectSoundHooks() {
    g_soundHost.viewPosition = ViewPosition;
    g_soundHost.viewTurned = ViewTurned;
    g_soundHost.mapSize = MapSize;
    g_soundHost.slotSoundCount = SlotSoundCount;
    g_soundHost.slotSound = SlotSound;
    g_worldHost.playSoundAt = PlaySoundAtCell;
}

}  // namespace qvr
