// What the game calls of the sound system that it does not have yet: the
// music and effects volumes, the music pause and the interface click. Each
// stand-in is one declaration here, so that switching to the real sound
// system changes this file pair and one line at each call.
#pragma once

#include <cstdint>

namespace qvr {

// Stand-ins for the sound system's volumes (0..100, kept here), its music
// pause and the ambient sounds' interface click (silent).
uint8_t GetMusicVolume();
void SetMusicVolume(uint8_t volume);
uint8_t GetEffectsVolume();
void SetEffectsVolume(uint8_t volume);
void PauseMusic();
void PlayInterfaceSound();

}  // namespace qvr
