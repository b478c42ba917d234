// The ambient sounds and the interface click.
// (Placeholder of the shared base: silent; to be replaced.)
#include "sound/ambient_sounds.h"

#include "shell/init_order.h"

namespace qvr {

AmbientSounds g_ambientSounds QVR_INIT_ORDER(kInitAmbientSounds);

int32_t AmbientSounds::Tick() { return 0; }
void AmbientSounds::ShortenChannelC() {}
void AmbientSounds::PlayInterfaceSound() {}
void RandomTileNear(int32_t x, int32_t y, int32_t, int32_t* rx, int32_t* ry) {
    *rx = x;
    *ry = y;
}

}  // namespace qvr
