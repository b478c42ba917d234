// The end of the program's display on a headless window, shared by the
// display tests and by everything that opens the whole display
// (ui_display.h).
#pragma once

namespace qvr::test {

// Releases the display and the terrain cache, forgets the window system's
// state and puts the settings and the pixel format back to the defaults.
void CloseHeadlessDisplay();

}  // namespace qvr::test
