// The millisecond tick. The monotonic clock in milliseconds plus a fixed
// offset, as a wrapping u32 (compare ticks by unsigned difference); the
// offset keeps the first value far above the few seconds the game's
// periodic rules look back. With a clock step set (settings.h) the tick
// instead starts at that offset and advances by the step once per main-loop
// pass, so headless runs are repeatable.
#pragma once

#include <cstdint>

namespace qvr {

constexpr uint32_t kTickOffset = 1000000;

uint32_t GetTickCount();

// The monotonic clock in microseconds (the frame pacing's time base; it
// never steps).
uint64_t MonotonicMicros();

// Advances the stepped clock by one step; nothing with the monotonic clock.
// Called by the per-pass hook (harness.h).
void AdvanceTickOnePass();

// Sets the stepped clock's value (tests).
void SetSteppedTick(uint32_t tick);

}  // namespace qvr
