// Stand-in until the sound system is built: silent, with real events.
#include "sound/sound_system.h"

#include <algorithm>

namespace qvr {

SoundSystem* g_soundSystem = nullptr;
uint8_t g_soundEnabled = 0;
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

void SoundSystem::SetMusicMode(uint8_t) {}

bool SoundSystem::IsMusicPlaying() { return false; }

int32_t SoundSystem::StartAmbientMusic(int32_t) { return 0; }

int32_t InitSoundSystem(HWND) {
    g_soundSystem = new SoundSystem();
    return 0;
}

void SoundSystem::SetMusicVolume(uint8_t volume) { musicVolume_ = std::min<uint8_t>(volume, 100); }

void SoundSystem::SetEffectsVolume(uint8_t volume) { effectsVolume_ = std::min<uint8_t>(volume, 100); }

void SoundSystem::PauseMusic() {}

int32_t SoundSystem::PlayVoice(Sound*, Sound*, int32_t, int32_t, int32_t, Sound*) { return 0; }

}  // namespace qvr
