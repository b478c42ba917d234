// The user interface's events.
//
// This is the stand-in until the user-interface toolkit is built: it holds
// no event records, so there is nothing to free.
#pragma once

namespace qvr {

// Frees the event records when the window goes.
void ShutdownUiInput();

}  // namespace qvr
