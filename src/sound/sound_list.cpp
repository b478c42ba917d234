// The play lists: admitting a sound while the list has room for one more
// playing instance, and counting what plays.
#include "sound/sound_list.h"

#include <new>

#include "sound/sound.h"

namespace qvr {

SoundList::~SoundList() { delete[] entries; }

bool SoundList::Init(int32_t size) {
    delete[] entries;
    entries = new (std::nothrow) Sound*[size > 0 ? size : 0]();
    capacity = entries && size > 0 ? size : 0;
    playing = 0;
    return entries != nullptr;
}

namespace {

// What one pass over the entries found.
struct Census {
    int32_t playing = 0;
    int32_t older = 0;    // of them, past 75 % of their sound's length
    int32_t free = 0;     // the lowest free entry
    int32_t found = -1;   // the entry holding the sound asked about
};

// Counts the held sounds' playing instances (and, with `older`, those past
// their 75 % mark), from the top entry down; a sound found idle leaves its
// entry.
Census Count(SoundList* list, const Sound* sound, bool older) {
    Census c;
    for (int32_t i = list->capacity - 1; i >= 0; --i) {
        Sound* held = list->entries[i];
        int32_t o = 0;
        const int32_t n = !held  ? 0
                          : older ? held->CountPlayingOlderThan(held->mark75Ms, &o, false)
                                  : held->CountPlaying(false);
        if (n == 0) {
            list->entries[i] = nullptr;
            c.free = i;
            continue;
        }
        c.playing += n;
        c.older += o;
        if (held == sound) c.found = i;
    }
    list->playing = c.playing;
    return c;
}

// The entry for the sound once the count has made room: the one holding it
// already, else the lowest free one.
int32_t Admit(SoundList* list, Sound* sound, const Census& c) {
    if (c.found != -1) return c.found;
    list->entries[c.free] = sound;
    return c.free;
}

}  // namespace

int32_t SoundList::Acquire(Sound* sound) {
    const Census c = Count(this, sound, false);
    if (c.playing >= capacity) return -1;
    return Admit(this, sound, c);
}

int32_t SoundList::AcquireWhenMostlyDone(Sound* sound, bool) {
    const Census c = Count(this, sound, true);
    if (c.playing >= capacity || c.older != c.playing) return -1;
    return Admit(this, sound, c);
}

// `commit` would commit deferred 3D settings; our device has none.
int32_t SoundList::Recount(bool) { return Count(this, nullptr, false).playing; }

int32_t SoundList::RecountOlder(int32_t* older, bool) {
    const Census c = Count(this, nullptr, true);
    *older = c.older;
    return c.playing;
}

}  // namespace qvr
