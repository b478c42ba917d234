// Where the 800 x 600 screen is shown in the window, and where a point of
// the window lies on it. The window's drawable (its pixels, which a high
// density display makes more than its coordinates) shows the screen as
// large as it fits with its shape kept, centred, black bars around it.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace qvr {

struct Presentation {
    int32_t windowWidth = kScreenWidth, windowHeight = kScreenHeight;      // window coordinates
    int32_t drawableWidth = kScreenWidth, drawableHeight = kScreenHeight;  // its pixels
    RECT picture = {0, 0, kScreenWidth, kScreenHeight};                    // in drawable pixels
};

// The presentation in a window of that size with a drawable of that size;
// sizes below 1 count as 1.
Presentation MakePresentation(int32_t windowWidth, int32_t windowHeight, int32_t drawableWidth,
                              int32_t drawableHeight);

// The screen pixel under the window point (x, y), kept within 0..799 and
// 0..599: a point on a bar or outside the window goes to the nearest edge.
POINT ScreenFromWindow(const Presentation& p, int32_t x, int32_t y);

// A window point that shows the screen pixel (x, y): the one ScreenFromWindow
// takes back to it.
POINT WindowFromScreen(const Presentation& p, int32_t x, int32_t y);

}  // namespace qvr
