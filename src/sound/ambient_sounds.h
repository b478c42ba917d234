// The ambient sounds and the interface click.
//
// While a game runs, three timed channels scatter sounds of sound set 3
// around the listener: each waits a period, plays a random sound of its
// slot at a random tile near the middle of the view and moves on to the
// next period of its cycle. The click of the in-game interface is a random
// sound of set 4. Both play through SoundSystem::PlaySoundAt, so the play
// lists' rules apply to them.
#pragma once

#include <cstdint>

namespace qvr {

class AmbientSounds {
public:
    AmbientSounds() = default;
    virtual ~AmbientSounds() = default;

    // Once per in-game frame, after the listener tile is set. 0.
    int32_t Tick();
    // A battle track starts: channel C sounds 5 s from now.
    void ShortenChannelC();
    // The click of the in-game interface, at tile (0, 0).
    void PlayInterfaceSound();

    uint32_t timerA = 0;
    uint32_t timerC = 0;
    uint32_t timerB = 0;
    uint32_t periodsA[4] = {26000, 4000, 5000, 3000};
    uint32_t periodsC[3] = {80000, 2500, 5000};
    uint32_t periodsB[2] = {50000, 5000};
    int32_t stepA = 0, stepC = 0, stepB = 0;
    uint8_t firstTick = 1;
};

extern AmbientSounds g_ambientSounds;

// (x, y) moved by a random offset within `range` on each axis, clamped to
// the map.
void RandomTileNear(int32_t x, int32_t y, int32_t range, int32_t* rx, int32_t* ry);

}  // namespace qvr
