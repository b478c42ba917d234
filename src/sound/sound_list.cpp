// (Placeholder of the shared base; to be replaced.)
#include "sound/sound_list.h"

namespace qvr {

SoundList::~SoundList() { delete[] entries; }
bool SoundList::Init(int32_t) { return true; }
int32_t SoundList::Acquire(Sound*) { return -1; }
int32_t SoundList::AcquireWhenMostlyDone(Sound*, bool) { return -1; }
int32_t SoundList::Recount(bool) { return 0; }
int32_t SoundList::RecountOlder(int32_t* older, bool) {
    *older = 0;
    return 0;
}

}  // namespace qvr
