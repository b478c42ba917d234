// A sound system as the game has it after start-up, on a device that mixes
// only when asked, so a test moves sound time on by mixing and hears what
// was played.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "sound/sound_system.h"

namespace qvr::test {

// Whatever a sound system's release left behind: the device and the music
// events; then no device counts as found.
inline void ReleaseSoundDeviceForTest() {
    ReleaseDirectSound();
    for (HANDLE& event : g_musicEvents) {
        if (event) CloseHandle(event);
        event = nullptr;
    }
    g_soundEnabled = 0;
}

// Deletes g_soundSystem, then releases what it left.
inline void ReleaseSoundForTest() {
    delete g_soundSystem;
    g_soundSystem = nullptr;
    ReleaseSoundDeviceForTest();
}

class RecordedSoundSystem {
public:
    RecordedSoundSystem() {
        g_soundEnabled = 1;
        g_directSound = CreateRecordingSoundDevice();
        system = new SoundSystem(nullptr);
        for (HANDLE& event : g_musicEvents)
            if (!event) event = CreateEvent(nullptr, false, false, nullptr);
        for (int type = 0; type < kSoundTypeCount; ++type) system->lists[type].Init(kSoundListCapacity[type]);
        g_soundSystem = system;
    }
    ~RecordedSoundSystem() {
        delete system;
        if (g_soundSystem == system) g_soundSystem = nullptr;
        ReleaseSoundDeviceForTest();
        g_listenerTileX = g_listenerTileY = 0;
        g_battleMode = 0;
    }
    RecordedSoundSystem(const RecordedSoundSystem&) = delete;
    RecordedSoundSystem& operator=(const RecordedSoundSystem&) = delete;

    // Mixes the next `ms` milliseconds (22,050 Hz stereo) and returns them,
    // left and right interleaved.
    std::vector<int16_t> Mix(uint32_t ms) {
        std::vector<int16_t> out(size_t(ms) * kMixRate / 1000 * 2);
        MixSoundDevice(g_directSound, out.data(), uint32_t(out.size() / 2));
        return out;
    }

    SoundSystem* system;
};

}  // namespace qvr::test
