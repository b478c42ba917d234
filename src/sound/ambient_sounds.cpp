// Stand-in until the sound system is built: silent.
#include "sound/ambient_sounds.h"

#include "shell/init_order.h"

namespace qvr {

AmbientSounds g_ambientSounds QVR_INIT_ORDER(kInitAmbientSounds);

void AmbientSounds::PlayInterfaceSound() {}

}  // namespace qvr
