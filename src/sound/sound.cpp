// Sound effects: loading a WAV file into a buffer and its duplicates, the
// instances' play status, and the volume and pan a position gives.
#include "sound/sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "platform/clock.h"
#include "shell/globals.h"
#include "sound/sound_host.h"
#include "sound/sound_system.h"
#include "sound/wave_reader.h"

namespace qvr {

// The volume an effect starts with: the sound system's effects volume.
static int32_t EffectsAttenuation() { return g_soundSystem ? g_soundSystem->effectsAttenuation : 0; }

Sound::Sound(int32_t count, uint32_t type) : soundType(type) {
    if (!g_soundEnabled) return;
    // A count below 1 would leave no instance for Play to start.
    instanceCount = std::max(count, 1);
    buffers = new (std::nothrow) SoundBuffer*[instanceCount]();
    buffers3D = new (std::nothrow) void*[instanceCount]();
    startTicks = new (std::nothrow) uint32_t[instanceCount]();
    const char* missing = !buffers     ? "No memory for sound..."
                          : !buffers3D ? "No memory for 3D sound..."
                          : !startTicks ? "No memory for tick start..."
                                        : nullptr;
    if (!missing) return;
    ErrorBox(g_hWnd, 0, "%s", missing);
    delete[] buffers;
    delete[] buffers3D;
    delete[] startTicks;
    buffers = nullptr;
    buffers3D = nullptr;
    startTicks = nullptr;
    instanceCount = 0;
}

// The play lists and the voice channel hold sounds by pointer: a sound
// going away leaves none of them pointing at it.
static void ForgetSound(const Sound* sound) {
    SoundSystem* system = g_soundSystem;
    if (!system) return;
    for (SoundList& list : system->lists)
        for (int32_t i = 0; list.entries && i < list.capacity; ++i)
            if (list.entries[i] == sound) list.entries[i] = nullptr;
    if (system->lastVoice == sound) system->lastVoice = nullptr;
    if (system->pendingVoice == sound) system->pendingVoice = nullptr;
}

Sound::~Sound() {
    ForgetSound(this);
    if (!buffers) return;
    for (int32_t i = 0; i < instanceCount; ++i) {
        if (!buffers[i]) continue;
        buffers[i]->Stop();
        buffers[i]->Release();
    }
    delete[] buffers;
    delete[] buffers3D;
    delete[] startTicks;
}

HRESULT Sound::LoadWaveFile(const char* file, bool duplicate) {
    HRESULT r = CreateBuffer(file);
    if (SUCCEEDED(r)) r = FillBuffer();
    g_waveReader.Close();  // the samples are in the buffer now
    if (FAILED(r)) return r;
    r = SetupInstance(0);
    if (FAILED(r) || !duplicate) return r;
    for (int32_t i = 1; i < instanceCount; ++i) {
        r = g_directSound->DuplicateSoundBuffer(buffers[0], &buffers[i]);
        if (FAILED(r)) return r;
        r = SetupInstance(i);
        if (FAILED(r)) return r;
    }
    return 0;
}

HRESULT Sound::CreateBuffer(const char* file) {
    return CreateBufferWithFlags(file, DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLVOLUME);
}

HRESULT PannedSound::CreateBuffer(const char* file) {
    return CreateBufferWithFlags(file, DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN);
}

HRESULT Sound::CreateBufferWithFlags(const char* file, uint32_t flags) {
    if (!buffers || !g_directSound) return DSERR_OUTOFMEMORY;
    if (buffers[0]) {
        buffers[0]->Release();
        buffers[0] = nullptr;
    }
    if (FAILED(g_waveReader.Open(file))) return DSERR_BADFORMAT;
    // The format is checked before its byte rate divides anything: a rate
    // of 0, or any format the device would refuse, ends here.
    const WaveFormat* format = g_waveReader.Format();
    if (!IsPlayablePcm(*format)) return DSERR_BADFORMAT;
    const uint32_t bytes = g_waveReader.DataBytes();
    // In double: the bytes times 1000 do not fit 32 bits for long sounds.
    const double ms = double(bytes) / format->avgBytesPerSec * 1000.0;
    durationMs = static_cast<uint32_t>(std::min(ms, double(UINT32_MAX)));
    mark75Ms = static_cast<uint32_t>(durationMs * 0.75);
    const DSBUFFERDESC desc = {flags, bytes, format};
    return g_directSound->CreateSoundBuffer(&desc, &buffers[0]);
}

HRESULT Sound::FillBuffer() {
    DSBUFFERDESC caps;
    HRESULT r = buffers[0]->GetCaps(&caps);
    if (FAILED(r)) return r;
    // The buffer holds whole sample frames: a data chunk ending in part of
    // one leaves that part out.
    const uint32_t bytes = std::min(caps.bufferBytes, g_waveReader.DataBytes());
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[bytes]);
    if (!block) return DSERR_OUTOFMEMORY;
    uint32_t got = 0;
    r = g_waveReader.Read(bytes, block.get(), &got);
    if (FAILED(r)) return r;
    if (got < bytes) return E_FAIL;
    r = g_waveReader.Rewind();
    if (FAILED(r)) return r;
    void* region1 = nullptr;
    void* region2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    r = buffers[0]->Lock(0, bytes, &region1, &bytes1, &region2, &bytes2);
    if (FAILED(r)) return r;
    const uint32_t copied = std::min(bytes, bytes1);
    std::memcpy(region1, block.get(), copied);
    return buffers[0]->Unlock(region1, copied, nullptr, 0);
}

HRESULT Sound::SetupInstance(int32_t) { return 0; }

int32_t Sound::FindFreeInstance() {
    for (int32_t i = 0; i < instanceCount; ++i)
        if (!IsPlaying(i)) return i;
    return -1;
}

bool Sound::IsPlaying(int32_t i) {
    if (!buffers || i < 0 || i >= instanceCount || !buffers[i]) return false;
    uint32_t status = 0;
    return SUCCEEDED(buffers[i]->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
}

HRESULT Sound::Play(int32_t x, int32_t y, int32_t z) {
    const int32_t i = FindFreeInstance();
    if (i < 0) return 1;
    if (!buffers[i]) return E_FAIL;
    if (!ApplyPosition(i, x, y, z)) return 1;
    startTicks[i] = GetTickCount();
    return buffers[i]->Play(0);
}

void Sound::Stop(int32_t instance) {
    for (int32_t i = 0; i < instanceCount; ++i) {
        if (instance != -1 && i != instance) continue;
        if (buffers[i]) buffers[i]->Stop();
        startTicks[i] = 0;
    }
}

int32_t Sound::CountPlaying(bool) {
    int32_t playing = 0;
    for (int32_t i = 0; i < instanceCount; ++i) {
        if (IsPlaying(i))
            ++playing;
        else
            startTicks[i] = 0;
    }
    return playing;
}

int32_t Sound::CountPlayingOlderThan(uint32_t ms, int32_t* older, bool) {
    const uint32_t now = GetTickCount();
    int32_t playing = 0;
    *older = 0;
    for (int32_t i = 0; i < instanceCount; ++i) {
        if (!IsPlaying(i)) {
            startTicks[i] = 0;
            continue;
        }
        ++playing;
        if (now - startTicks[i] > ms) ++*older;
    }
    return playing;
}

bool Sound::ApplyPosition(int32_t i, int32_t, int32_t, int32_t) {
    return SUCCEEDED(buffers[i]->SetVolume(EffectsAttenuation()));
}

// How far the tile (x, y) lies from the listener on each axis, in tiles.
static double DistanceX(int32_t x) { return std::fabs(double(x) - g_listenerTileX); }
static double DistanceY(int32_t y) { return std::fabs(double(y) - g_listenerTileY); }

static bool BeyondOuter(const Sound& sound, int32_t x, int32_t y) {
    return DistanceX(x) >= sound.outerDistance || DistanceY(y) >= sound.outerDistance;
}

// Whether the tile's column is on the right of the listener on screen: the
// turned view shows the map's left on the right.
static bool RightOfListener(int32_t x) {
    const bool turned = g_soundHost.viewTurned && g_soundHost.viewTurned();
    return turned ? x < g_listenerTileX : x > g_listenerTileX;
}

PannedSound::PannedSound(int32_t count, uint32_t type, int32_t inner, int32_t outer) : Sound(count, type) {
    if (!g_soundEnabled) return;
    SetDistances(inner, outer);
}

// Inside the inner distance a sound is centred at the effects volume; from
// there to the outer distance each tile further pans it to its side and
// makes it quieter, by the larger of the two axes' distances beyond the
// inner one (only the vertical one for a source in the listener's column
// band). A positive pan attenuates the left channel: the sound is heard
// on the right.
bool PannedSound::ApplyPosition(int32_t i, int32_t x, int32_t y, int32_t) {
    const int32_t full = EffectsAttenuation();
    if (BeyondOuter(*this, x, y)) {
        Stop(i);
        return false;
    }
    const double dx = DistanceX(x), dy = DistanceY(y);
    if (dx < innerDistance && dy < innerDistance)
        return SUCCEEDED(buffers[i]->SetPan(DSBPAN_CENTER)) && SUCCEEDED(buffers[i]->SetVolume(full));
    const int64_t dxIn = static_cast<int64_t>(dx - innerDistance);
    const int64_t dyIn = static_cast<int64_t>(dy - innerDistance);
    // Reached only with inner < outer, so the span is at least 2.
    const int64_t span = static_cast<int64_t>(double(outerDistance) - innerDistance + 1);
    int64_t pan = 0, beyond = dyIn;
    if (dxIn >= 0) {
        const int64_t side = RightOfListener(x) ? DSBPAN_RIGHT : DSBPAN_LEFT;
        pan = side / span * dxIn;
        beyond = std::max(dxIn, dyIn);
    }
    if (FAILED(buffers[i]->SetPan(static_cast<int32_t>(pan)))) return false;
    const bool upper = y <= g_listenerTileY;
    const int64_t divisor = 4 * span + (upper ? 5 : 0);
    const int64_t volume = full - 10000 / divisor * beyond;
    return SUCCEEDED(buffers[i]->SetVolume(static_cast<int32_t>(volume)));
}

void Sound::SetDistances(int32_t inner, int32_t outer) {
    innerDistance = static_cast<float>(inner);
    outerDistance = static_cast<float>(outer);
}

PositionalSound::PositionalSound(int32_t count, uint32_t type, int32_t inner, int32_t outer)
    : Sound(count, type) {
    if (!g_soundEnabled) return;
    SetDistances(inner, outer);
}

Sound3D::Sound3D(int32_t count, uint32_t type, int32_t inner, int32_t outer) : Sound(count, type) {
    if (!g_soundEnabled) return;
    SetDistances(inner, outer);
}

// Without 3D buffers: silent beyond the outer distance, else a plain sound
// at the effects volume.
bool Sound3D::ApplyPosition(int32_t i, int32_t x, int32_t y, int32_t) {
    if (BeyondOuter(*this, x, y)) {
        Stop(i);
        return false;
    }
    return SUCCEEDED(buffers[i]->SetVolume(EffectsAttenuation()));
}

SilentSound::SilentSound(const char* file, int32_t count, uint32_t type, int32_t inner, int32_t outer)
    : Sound(SilentTag{}) {
    fileName = file;
    instanceCount = count;
    soundType = type;
    SetDistances(inner, outer);
}

// The class a sound of `type` is made as: the interface click and the
// acknowledgements are heard unpositioned.
static Sound* NewSound(int32_t count, uint32_t type, int32_t inner, int32_t outer) {
    if (type == 0 || type == 10) return new Sound(count, type);
    if (g_usePannedSound) return new PannedSound(count, type, inner, outer);
    if (!g_hardware3D) return new Sound3D(count, type, inner, outer);
    if (g_usePositionalSound) return new PositionalSound(count, type, inner, outer);
    return new Sound3D(count, type, inner, outer);
}

Sound* CreateSound(const char* file, int32_t count, int32_t type, int32_t inner, int32_t outer) {
    file = file ? file : "";
    if (type < 0 || type > 10) {
        ErrorBox(g_hWnd, 1, "Wrong id in loading %d...", type);
        return nullptr;
    }
    if (!g_soundEnabled) return new SilentSound(file, count, static_cast<uint32_t>(type), inner, outer);
    Sound* sound = NewSound(count, static_cast<uint32_t>(type), inner, outer);
    sound->fileName = file;
    const HRESULT r = sound->LoadWaveFile(file, true);
    if (FAILED(r)) {
        ErrorBox(g_hWnd, r, "LoadWaveFile %s fail...", file);
        delete sound;
        return nullptr;
    }
    return sound;
}

}  // namespace qvr
