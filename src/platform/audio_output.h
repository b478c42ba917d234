// Inside the platform: the machine's sound outputs as the sound device
// (audio.cpp) plays through them. The SDL ones (audio_sdl.cpp, in
// qvr_platform_sdl) are there once UseSdlAudio has run, as PlatformInit
// does; before that the machine has none, so a program that plays no sound
// (qvr-lisp) links no SDL.
#pragma once

#include <cstdint>

namespace qvr {

// Fills `bytes` bytes of 16-bit stereo at the mix rate.
using MixCallback = void (*)(void* context, uint8_t* out, int bytes);

struct AudioOutputs {
    // The audio system, held while outputs are listed or one plays; each
    // open that succeeds is closed once.
    bool (*open)();
    void (*close)();
    // Whether the default output opens for the mix (opened and closed again).
    bool (*defaultOpens)();
    // The outputs by index, and the index of the one the system plays to
    // by default (0 when it cannot say); `open` held.
    int (*count)();
    const char* (*name)(int index);
    int (*defaultIndex)(int count);
    // Starts the output by name (empty: the default) mixing through `mix`;
    // 0 when it does not open. A started output plays until it is stopped
    // or lost (no longer playing).
    uint32_t (*start)(const char* name, MixCallback mix, void* context);
    bool (*playing)(uint32_t output);
    void (*stop)(uint32_t output);
};

// The outputs the sound device uses; null: none.
extern const AudioOutputs* g_audioOutputs;

// Makes SDL's outputs the machine's (audio_sdl.cpp).
void UseSdlAudio();

}  // namespace qvr
