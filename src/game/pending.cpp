// Stand-ins for the sound system's operations the in-game keys call (see
// pending.h); each goes when the sound system has it.
#include "game/pending.h"

#include <algorithm>

namespace qvr {

namespace {
uint8_t s_musicVolume = 100;
uint8_t s_effectsVolume = 100;
}  // namespace

uint8_t GetMusicVolume() { return s_musicVolume; }
void SetMusicVolume(uint8_t volume) { s_musicVolume = std::min<uint8_t>(volume, 100); }
uint8_t GetEffectsVolume() { return s_effectsVolume; }
void SetEffectsVolume(uint8_t volume) { s_effectsVolume = std::min<uint8_t>(volume, 100); }
void PauseMusic() {}
void PlayInterfaceSound() {}

}  // namespace qvr
