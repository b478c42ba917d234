// The game's random numbers: a 32-bit linear congruential generator,
// x = x * 214013 + 2531011, giving (x >> 16) & 0x7FFF. The shell seeds the
// shared generator with 300 before the main loop, so every run draws the
// same sequence; subsystems that need a stream of their own (the sound
// side's g_soundRandSeed) keep a state and step it with NextRandom.
#pragma once

#include <cstdint>

namespace qvr {

constexpr int kRandMax = 0x7FFF;

// Advances `state` and returns the next value, 0..kRandMax.
inline int NextRandom(uint32_t& state) {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

// The shared generator that the world, the game start and the orders draw.
void Srand(uint32_t seed);
int Rand();

}  // namespace qvr
