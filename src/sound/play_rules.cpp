// The play rules, the voice channel and the per-frame update.
// (Placeholder of the shared base: silent; to be replaced.)
#include "sound/sound_system.h"

namespace qvr {

HRESULT SoundSystem::PlayVoice(Sound*, Sound*, int32_t, int32_t, int32_t, Sound*) { return 0; }
HRESULT SoundSystem::PlaySoundAt(Sound*, int32_t, int32_t, int32_t) { return 0; }
HRESULT SoundSystem::Update() { return 0; }

}  // namespace qvr
