// The music operations of the sound system.
// (Placeholder of the shared base: silent; to be replaced.)
#include "sound/sound_system.h"

namespace qvr {

HRESULT SoundSystem::StartMenuMusic(int32_t) { return 0; }
HRESULT SoundSystem::StartAmbientMusic(int32_t) { return 0; }
HRESULT SoundSystem::OnStreamNotify() { return 0; }
HRESULT SoundSystem::OnTrackEnd() { return 0; }
void SoundSystem::SetMusicMode(uint8_t) {}
HRESULT SoundSystem::ResumeMusic() { return 0; }
HRESULT SoundSystem::PauseMusic() { return 0; }
bool SoundSystem::IsMusicPlaying() { return false; }

}  // namespace qvr
