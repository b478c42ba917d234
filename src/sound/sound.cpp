// Sound effects. (Placeholder of the shared base: silent; to be replaced.)
#include "sound/sound.h"

#include "shell/log.h"

namespace qvr {

Sound::Sound(int32_t count, uint32_t type) : instanceCount(count), soundType(type) {}
Sound::~Sound() = default;
HRESULT Sound::LoadWaveFile(const char*, bool) { return 0; }
HRESULT Sound::Play(int32_t, int32_t, int32_t) { return 0; }
void Sound::Stop(int32_t) {}
bool Sound::IsPlaying(int32_t) { return false; }
int32_t Sound::CountPlaying(bool) { return 0; }
int32_t Sound::CountPlayingOlderThan(uint32_t, int32_t*, bool) { return 0; }
bool Sound::ApplyPosition(int32_t, int32_t, int32_t, int32_t) { return true; }
HRESULT Sound::CreateBuffer(const char*) { return 0; }
HRESULT Sound::SetupInstance(int32_t) { return 0; }
int32_t Sound::FindFreeInstance() { return -1; }
HRESULT Sound::FillBuffer() { return 0; }
HRESULT Sound::CreateBufferWithFlags(const char*, uint32_t) { return 0; }

SilentSound::SilentSound(const char* file, int32_t count, uint32_t type, int32_t inner, int32_t outer)
    : Sound(SilentTag{}) {
    fileName = file;
    instanceCount = count;
    soundType = type;
    innerDistance = static_cast<float>(inner);
    outerDistance = static_cast<float>(outer);
}

Sound* CreateSound(const char* file, int32_t count, int32_t type, int32_t inner, int32_t outer) {
    if (type < 0 || type > 10) {
        LogPrintf(&g_log, "Wrong id in loading %d...", type);
        return nullptr;
    }
    return new SilentSound(file, count, static_cast<uint32_t>(type), inner, outer);
}

}  // namespace qvr

namespace qvr {

PannedSound::PannedSound(int32_t count, uint32_t type, int32_t, int32_t) : Sound(count, type) {}
bool PannedSound::ApplyPosition(int32_t, int32_t, int32_t, int32_t) { return true; }
HRESULT PannedSound::CreateBuffer(const char*) { return 0; }
PositionalSound::PositionalSound(int32_t count, uint32_t type, int32_t, int32_t) : Sound(count, type) {}
Sound3D::Sound3D(int32_t count, uint32_t type, int32_t, int32_t) : Sound(count, type) {}
bool Sound3D::ApplyPosition(int32_t, int32_t, int32_t, int32_t) { return true; }

}  // namespace qvr
