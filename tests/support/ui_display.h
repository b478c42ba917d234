// The program's whole display on a headless main window, as the entry sets
// it up, for the toolkit's tests and for the benchmarks that draw frames.
#pragma once

#include "display.h"

namespace qvr::test {

// A headless main window with the program's display on it (screen, back
// buffer, terrain cache) in either pixel format, the toolkit drawing on the
// back buffer. False when a step of the set-up failed.
bool OpenHeadlessDisplay(bool rgb555);

}  // namespace qvr::test
