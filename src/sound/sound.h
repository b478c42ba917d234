// Sound effects, as far as the script's `load-sound` needs them.
//
// This is the silent stand-in until the sound system is built: a Sound only
// records the file it was created from and its parameters, and CreateSound
// loads nothing. The real sound system replaces this file.
#pragma once

#include <cstdint>
#include <string>

namespace qvr {

class Sound {
public:
    Sound(const char* file, int32_t count, int32_t type, int32_t inner, int32_t outer);
    virtual ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    const std::string& FileName() const { return fileName_; }
    int32_t InstanceCount() const { return instanceCount_; }
    uint32_t SoundType() const { return soundType_; }
    float InnerDistance() const { return innerDistance_; }
    float OuterDistance() const { return outerDistance_; }

private:
    std::string fileName_;
    float innerDistance_;
    float outerDistance_;
    int32_t instanceCount_;
    uint32_t soundType_;
};

// The factory behind `load-sound`: null (and a log line "Wrong id in loading
// N...") for a type outside 0..10.
Sound* CreateSound(const char* file, int32_t count, int32_t type, int32_t inner, int32_t outer);

}  // namespace qvr
