// The drop-down of a choice: a MenuBox of 12-pixel columns per character
// placed just below an anchor and kept on the screen. Its screen hands it
// the events it wants and deletes it (the box does not own its menu).
#pragma once

#include "shell/rect.h"
#include "uikit/menu.h"

namespace qvr {

// Rewrites `anchor` into the box's bounds and makes the box there, without
// a parent menu view; null when it cannot be allocated.
MenuBox* OpenDropDown(Rect* anchor, Menu* menu);

}  // namespace qvr
