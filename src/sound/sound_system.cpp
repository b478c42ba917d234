// Stand-in until the sound system is built: silent, with real events.
#include "sound/sound_system.h"

namespace qvr {

SoundSystem* g_soundSystem = nullptr;
HANDLE g_musicEvents[2] = {};

SoundSystem::SoundSystem() {
    for (HANDLE& event : g_musicEvents) event = CreateEvent(nullptr, false, false, nullptr);
}

SoundSystem::~SoundSystem() {
    for (HANDLE& event : g_musicEvents) {
        if (event) CloseHandle(event);
        event = nullptr;
    }
}

int32_t SoundSystem::OnStreamNotify() { return 0; }

void SoundSystem::OnTrackEnd() {}

void SoundSystem::Update() {}

void SoundSystem::ResumeMusic() {}

int32_t InitSoundSystem(HWND) {
    g_soundSystem = new SoundSystem();
    return 0;
}

}  // namespace qvr
