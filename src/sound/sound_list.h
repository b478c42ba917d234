// The play list of one sound type: the sounds of that type playing now, up
// to the list's capacity, which bounds both the distinct sounds it holds and
// their instances playing at once. A held sound stays until a count finds
// all of its instances idle.
#pragma once

#include <cstdint>

namespace qvr {

class Sound;

class SoundList {
public:
    SoundList() = default;
    virtual ~SoundList();
    SoundList(const SoundList&) = delete;
    SoundList& operator=(const SoundList&) = delete;

    // Sets the capacity and makes the zero-filled entries; false when they
    // cannot be made.
    bool Init(int32_t capacity);
    // The entry for `sound`, or -1 when the list is full of playing
    // instances: the entry it holds already, else the lowest free one.
    int32_t Acquire(Sound* sound);
    // As Acquire, and -1 also unless every instance playing in the list
    // started more than 75 % of its sound's length ago.
    int32_t AcquireWhenMostlyDone(Sound* sound, bool unused);
    // The playing instances of the held sounds; idle sounds leave the list.
    int32_t Recount(bool commit);
    // The same, and in `older` those past 75 % of their length.
    int32_t RecountOlder(int32_t* older, bool commit);

    Sound** entries = nullptr;   // capacity entries; null = free
    int32_t capacity = 0;
    int32_t playing = 0;         // found by the last count
};

}  // namespace qvr
