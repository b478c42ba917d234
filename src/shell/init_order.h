// The program's global objects are built in one fixed order before main and
// destroyed in the reverse order at exit. The order spans libraries, so each
// definition carries its rank from this list:
//
//     DirtyRectList g_spareDirtyList QVR_INIT_ORDER(kInitSpareDirtyList);
//
// A second copy of the program builds and destroys them as well, before it
// finds the first copy and ends.
#pragma once

#define QVR_INIT_ORDER(rank) __attribute__((init_priority(rank)))

namespace qvr {

enum : int {
    kInitViewDirtyLists = 1000,  // g_viewDirtyLists (shell)
    kInitOverlayDirtyList,       // g_overlayDirtyList (shell)
    kInitWaveReader,             // g_waveReader (sound)
    kInitAmbientSounds,          // g_ambientSounds (sound)
    kInitInput,                  // g_input (shell)
    kInitGame,                   // g_game (game)
    kInitToolbar,                // g_toolbar (game)
    kInitLog,                    // g_log (shell)
    kInitSpareDirtyList,         // g_spareDirtyList (shell)
    kInitFont,                   // g_font (shell)
};

}  // namespace qvr
