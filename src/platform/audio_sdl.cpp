// SDL's sound outputs for the sound device.
#include <SDL.h>

#include <cstring>

#include "platform/audio.h"
#include "platform/audio_output.h"

namespace qvr {

// Lists, probes and plays sound outputs through SDL, behind a table of functions that UseSdlAudio
// publishes in g_audioOutputs. Listing and starting rely on the caller having opened the audio
// subsystem first. SDL counts these opens, so the probe of the default output can nest its own
// pair inside a caller's without shutting audio down.
static bool OpenSdlAudio() { return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; }

static void CloseSdlAudio() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

static SDL_AudioSpec MixSpec(MixCallback mix, void* context) {
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = kMixChannels;
    want.samples = kMixFramesPerCallback;
    want.callback = mix;
    want.userdata = context;
    return want;
}

static bool DefaultSdlOutputOpens() {
    if (!OpenSdlAudio()) return false;
    SDL_AudioSpec want = MixSpec(nullptr, nullptr), have{};
    // Zero allowed changes makes SDL convert to the wanted format itself, so `have` needs no
    // check.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id) SDL_CloseAudioDevice(id);
    CloseSdlAudio();
    return id != 0;
}

static int SdlOutputCount() { return SDL_GetNumAudioDevices(0); }

static const char* SdlOutputName(int index) { return SDL_GetAudioDeviceName(index, 0); }

static int DefaultSdlOutputIndex(int count) {
    char* name = nullptr;
    SDL_AudioSpec spec{};
    int found = 0;
    if (SDL_GetDefaultAudioInfo(&name, &spec, 0) != 0 || !name) return 0;
    for (int i = 0; i < count; i++) {
        const char* each = SDL_GetAudioDeviceName(i, 0);
        // Names are compared because SDL reports the default by name, not index; no match leaves
        // 0.
        if (each && std::strcmp(each, name) == 0) {
            found = i;
            break;
        }
    }
    SDL_free(name);
    return found;
}

static uint32_t StartSdlOutput(const char* name, MixCallback mix, void* context) {
    SDL_AudioSpec want = MixSpec(mix, context), have{};
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(*name ? name : nullptr, 0, &want, &have, 0);
    // SDL opens devices paused: without this the callback never runs and SdlOutputPlaying stays
    // false.
    if (id) SDL_PauseAudioDevice(id, 0);
    return id;
}

static bool SdlOutputPlaying(uint32_t output) {
    return SDL_GetAudioDeviceStatus(output) == SDL_AUDIO_PLAYING;
}

static void StopSdlOutput(uint32_t output) { SDL_CloseAudioDevice(output); }

// Filled by position, so the order must follow the fields of AudioOutputs.
static const AudioOutputs kSdlOutputs = {
    OpenSdlAudio,  CloseSdlAudio,    DefaultSdlOutputOpens, SdlOutputCount, SdlOutputName,
    DefaultSdlOutputIndex, StartSdlOutput, SdlOutputPlaying, StopSdlOutput,
};

void UseSdlAudio() { g_audioOutputs = &kSdlOutputs; }

}  // namespace qvr
