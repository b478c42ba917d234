// A sound system without a device that notes every PlaySoundAt it is asked:
// the sound and the cell. What the play rules would make of the request is
// not its business; it answers 0, played.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sound/sound.h"
#include "sound/sound_system.h"

namespace qvr::test {

struct SoundCall {
    const Sound* sound;
    int32_t x, y, z;
    // The sound's file name, "-" for none.
    std::string Name() const { return sound ? sound->fileName : "-"; }
};

class SoundCallRecorder : public SoundSystem {
public:
    SoundCallRecorder() : SoundSystem(nullptr) {}
    HRESULT PlaySoundAt(Sound* sound, int32_t x, int32_t y, int32_t z) override {
        calls.push_back({sound, x, y, z});
        return 0;
    }
    std::vector<SoundCall> calls;
};

}  // namespace qvr::test
