// Display errors by name: a box that ends the program, or a trace line.
#pragma once

#include "platform/types.h"
#include "platform/window.h"

namespace qvr {

// The name of a display result code ("DDERR_SURFACELOST"), or "Unknown
// Error" for any other code, success included.
const char* DirectDrawErrorName(HRESULT code);

// Shows "DirectDraw Error <name>" in a box captioned "Error" owned by
// `window`, then closes the program in order: the window is asked to close
// and the program ends with EXIT_CODE_DISPLAY_ERROR.
void ReportDirectDrawError(HRESULT code, HWND window);

// The same text to the debugger output, without a box and without closing.
void TraceDirectDrawError(HRESULT code);

}  // namespace qvr
