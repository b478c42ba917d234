// What the effects' tests share: a sound system on the recording device, a
// stepped tick, and sounds made as `load-sound` makes them from small WAV
// files of a constant level.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/settings.h"
#include "sound/sound.h"
#include "sound/sound_host.h"
#include "support/pcm_wave.h"
#include "support/sound.h"
#include "support/stepped_clock.h"
#include "support/temp_folder.h"

namespace qvr::test {

class EffectTest : public ::testing::Test {
protected:
    void TearDown() override {
        sounds_.clear();
        g_soundHost = SoundHost{};
    }

    // A sound of `ms` milliseconds of the constant `level`, made by the
    // factory with these parameters; the fixture owns it.
    Sound* Make(int32_t type, int32_t count, uint32_t ms, int32_t inner = 14, int32_t outer = 40,
                int16_t level = 8000) {
        std::string path = folder_ / (std::to_string(sounds_.size()) + ".wav");
        WritePcmWave(path, MonoPcm16(), ConstantMono16(ms, level));
        Sound* sound = CreateSound(path.c_str(), count, type, inner, outer);
        if (sound) sounds_.emplace_back(sound);
        return sound;
    }
    // Moves the tick on, without mixing: what plays stays playing.
    static void Wait(uint32_t ms) { SetSteppedTick(GetTickCount() + ms); }

    SteppedClock clock_{10, kTickOffset};
    RecordedSoundSystem recorded_;
    SoundSystem* system_ = recorded_.system;
    TempFolder folder_;
    std::vector<std::unique_ptr<Sound>> sounds_;   // freed before the device
};

}  // namespace qvr::test
