// Start-up, volumes and message boxes of the sound system.
// (Placeholder of the shared base: silent; to be replaced.)
#include "sound/sound_system.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "platform/message_box.h"
#include "sound/music_stream.h"
#include "sound/sound_host.h"

namespace qvr {

const int32_t kSoundListCapacity[kSoundTypeCount] = {3, 3, 3, 3, 3, 2, 1, 6, 2, 2, 1};

uint8_t g_soundEnabled = 0;
uint8_t g_hardware3D = 0;
uint8_t g_usePannedSound = 1;
uint8_t g_usePositionalSound = 1;
SoundSystem* g_soundSystem = nullptr;
DirectSound* g_directSound = nullptr;
HANDLE g_musicEvents[2] = {};
int32_t g_listenerTileX = 0;
int32_t g_listenerTileY = 0;
uint32_t g_soundRandSeed = 500;
uint16_t g_battleMode = 0;
SoundHost g_soundHost;

SoundSystem::SoundSystem(HWND owner) : window(owner) {
    g_soundRandSeed = 500;
    for (HANDLE& event : g_musicEvents) event = CreateEvent(nullptr, false, false, nullptr);
}

SoundSystem::SoundSystem(SilentTag) {}

SilentSoundSystem::SilentSoundSystem() : SoundSystem(SilentTag{}) {}

SoundSystem::~SoundSystem() {
    for (HANDLE& event : g_musicEvents) {
        if (event) CloseHandle(event);
        event = nullptr;
    }
}

int32_t LevelAttenuation(int32_t level) {
    const float factor = 0.01f;
    return static_cast<int32_t>((100 - level) * factor * -10000);
}

void SoundSystem::SetMusicVolume(uint8_t level) {
    musicLevel = std::min<uint8_t>(level, 100);
    musicAttenuation = LevelAttenuation(musicLevel);
}
void SoundSystem::SetEffectsVolume(uint8_t level) {
    effectsLevel = std::min<uint8_t>(level, 100);
    effectsAttenuation = LevelAttenuation(effectsLevel);
}
uint8_t SoundSystem::GetMusicVolume() { return musicLevel; }
uint8_t SoundSystem::GetEffectsVolume() { return effectsLevel; }
HRESULT SoundSystem::EnumerateDevices() { return E_FAIL; }
HRESULT SoundSystem::SelectDevice(int32_t) { return E_FAIL; }
HRESULT SoundSystem::DetectCaps() { return E_FAIL; }
bool SoundSystem::SetPanFlag(bool) { return false; }
bool SoundSystem::SetPlainPositionalFlag(bool) { return false; }
HRESULT SoundSystem::Init() { return 0; }
HRESULT SoundSystem::FindAdpcmCodec() { return E_FAIL; }
bool SoundSystem::HasAdpcmCodec() { return adpcmFound != 0; }
CodecDriverId SoundSystem::GetAdpcmDriverId() { return adpcmDriverId; }
void SoundSystem::UseBattleMusicVolume() {}
void SoundSystem::UseQuietEffectsVolume() {}

HRESULT InitSoundSystem(HWND window) {
    g_soundSystem = new SoundSystem(window);
    return 0;
}
HRESULT CheckWaveOutDevice() { return E_FAIL; }
HRESULT InitDirectSound(SoundSystem*) { return E_FAIL; }
void ReleaseDirectSound() {}
HRESULT ErrorBox(HWND owner, HRESULT code, const char* format, ...) {
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    MessageBox(owner, text, "Kervano 1.0", MB_OK);
    return code;
}
int InfoBox(HWND, const char*, ...) { return 1; }
int ConfirmBox(HWND, const char*, ...) { return 1; }

}  // namespace qvr
