// The user interface's drawing services.
//
// This is the stand-in until the user-interface toolkit is built: it keeps
// the draw surface, which the display set-up and the front end set.
#pragma once

#include "platform/display.h"

namespace qvr {

extern Surface* g_drawSurface;

// Makes the surface the one the toolkit draws on.
void SetDrawSurface(Surface* surface);

}  // namespace qvr
