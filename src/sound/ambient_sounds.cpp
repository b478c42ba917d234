// The ambient sounds and the interface click.
#include "sound/ambient_sounds.h"

#include <algorithm>

#include "platform/clock.h"
#include "shell/init_order.h"
#include "shell/random.h"
#include "sound/sound_host.h"
#include "sound/sound_system.h"

namespace qvr {

AmbientSounds g_ambientSounds QVR_INIT_ORDER(kInitAmbientSounds);

namespace {

// The script's sound sets and slots these sounds come from (the slot
// numbers are those of the script's slot keywords).
constexpr int32_t kAmbientSet = 3;
constexpr int32_t kClickSet = 4;
constexpr int32_t kSlotPeace = 0;    // `selection`: channel A in peace
constexpr int32_t kSlotBattle = 6;   // `atack`: channel A in battle
constexpr int32_t kSlotWind = 3;     // `go`: channel B
constexpr int32_t kSlotWork = 9;     // `work`: channel C
constexpr int32_t kSlotClick = 0;

constexpr int32_t kJitterRange = 10000;  // ms, either way, at step 0
constexpr int32_t kTileRange = 15;       // tiles around the listener

// A random offset strictly between -range and range: the second of two
// draws gives its size, and its parity its sign. No range, no offset.
int32_t SignedOffset(int32_t range) {
    if (range <= 0) return 0;
    NextRandom(g_soundRandSeed);
    const int32_t v = NextRandom(g_soundRandSeed);
    const int32_t size = v % range;
    return (v & 1) ? size : -size;
}

int32_t SlotCount(int32_t set, int32_t slot) {
    return g_soundHost.slotSoundCount ? g_soundHost.slotSoundCount(set, slot) : 0;
}

// A random sound of the slot at the tile. An empty slot draws and plays
// nothing.
void PlayRandomOfSlot(int32_t set, int32_t slot, int32_t x, int32_t y) {
    const int32_t count = SlotCount(set, slot);
    if (count <= 0 || !g_soundHost.slotSound) return;
    Sound* sound = g_soundHost.slotSound(set, slot, NextRandom(g_soundRandSeed) % count);
    if (g_soundSystem) g_soundSystem->PlaySoundAt(sound, x, y, 0);
}

// A random sound of the slot at a random tile near the listener.
void PlayNearListener(int32_t slot) {
    if (SlotCount(kAmbientSet, slot) <= 0) return;
    int32_t x = 0, y = 0;
    RandomTileNear(g_listenerTileX, g_listenerTileY, kTileRange, &x, &y);
    PlayRandomOfSlot(kAmbientSet, slot, x, y);
}

// Whether a channel's wait is over; step 0's wait has the jitter. The
// difference is unsigned, so the tick may wrap.
bool Due(uint32_t now, uint32_t timer, uint32_t period, int32_t step, int32_t jitter) {
    return now - timer > period + static_cast<uint32_t>(step == 0 ? jitter : 0);
}

// The step after `step` in a cycle of `steps`; a step already past the
// cycle's end (the battle cycle of A is shorter) wraps too.
int32_t NextStep(int32_t step, int32_t steps) { return step + 1 >= steps ? 0 : step + 1; }

}  // namespace

int32_t AmbientSounds::Tick() {
    const uint32_t now = GetTickCount();
    const int32_t jitter = SignedOffset(kJitterRange);
    if (firstTick) {
        firstTick = 0;
        timerA = timerB = timerC = now;
    }
    if (Due(now, timerA, periodsA[stepA], stepA, jitter)) {
        timerA = now;
        stepA = NextStep(stepA, g_battleMode == 1 ? 2 : 4);
        PlayNearListener(g_battleMode == 1 ? kSlotBattle : kSlotPeace);
    }
    if (Due(now, timerB, periodsB[stepB], stepB, jitter)) {
        timerB = now;
        stepB = NextStep(stepB, 2);
        PlayNearListener(kSlotWind);
    }
    if (Due(now, timerC, periodsC[stepC], stepC, jitter)) {
        timerC = now;
        stepC = NextStep(stepC, 2);
        PlayNearListener(kSlotWork);
    }
    return 0;
}

void AmbientSounds::ShortenChannelC() {
    stepC = 2;
    timerC = GetTickCount();
}

void AmbientSounds::PlayInterfaceSound() {
    if (!g_soundEnabled) return;
    PlayRandomOfSlot(kClickSet, kSlotClick, 0, 0);
}

void RandomTileNear(int32_t x, int32_t y, int32_t range, int32_t* rx, int32_t* ry) {
    const int32_t dx = SignedOffset(range);
    const int32_t dy = SignedOffset(range);
    int32_t width = 0, height = 0;
    if (g_soundHost.mapSize) g_soundHost.mapSize(&width, &height);
    *rx = std::clamp(x + dx, 0, std::max(width, 0));
    *ry = std::clamp(y + dy, 0, std::max(height, 0));
}

}  // namespace qvr
