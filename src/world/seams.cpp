#include "world/seams.h"

#include <chrono>

namespace qvr {

// The dirty-tile update (MarkCellDirty) is not in the shell yet; until it is,
// a removed feature redraws with the next full redraw.
void WorldMarkCellDirty(int, int) {}

// The platform layer has no tick function yet.
uint32_t WorldTickMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace qvr
