// Calls from the world into services that the shell does not provide yet.
// Each is one function here, so that wiring in the real service is a change
// in seams.cpp alone.
#pragma once

#include <cstdint>

namespace qvr {

// Flags the screen box of the feature drawn in a cell (the shell's dirty-tile
// update); a removed tree or gadget calls it while the feature is still there.
void WorldMarkCellDirty(int col, int row);

// The system's millisecond tick, for the path finder's timings.
uint32_t WorldTickMs();

}  // namespace qvr
