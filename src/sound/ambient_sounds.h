// The ambient sounds and the interface click.
//
// This is the stand-in until the sound system is built: it plays nothing.
#pragma once

namespace qvr {

class AmbientSounds {
public:
    // The click of the user interface.
    void PlayInterfaceSound();
};

extern AmbientSounds g_ambientSounds;

}  // namespace qvr
