#include "platform/presentation.h"

#include <algorithm>

namespace qvr {

namespace {

// One axis of a window point on the screen: into drawable pixels, off the
// bar, scaled to the screen and kept on it.
int32_t ScreenAxis(int32_t at, int32_t windowSize, int32_t drawableSize, int32_t pictureStart,
                   int32_t pictureSize, int32_t screenSize) {
    int64_t pixel = int64_t(at) * drawableSize / windowSize - pictureStart;
    return int32_t(std::clamp<int64_t>(pixel * screenSize / pictureSize, 0, screenSize - 1));
}

// One axis of a screen pixel in the window: the first drawable pixel that
// ScreenAxis takes to it.
int32_t WindowAxis(int32_t at, int32_t windowSize, int32_t drawableSize, int32_t pictureStart,
                   int32_t pictureSize, int32_t screenSize) {
    int64_t pixel = pictureStart + (int64_t(at) * pictureSize + screenSize - 1) / screenSize;
    return int32_t(pixel * windowSize / drawableSize);
}

}  // namespace

Presentation MakePresentation(int32_t windowWidth, int32_t windowHeight, int32_t drawableWidth,
                              int32_t drawableHeight) {
    Presentation p;
    p.windowWidth = std::max(windowWidth, 1);
    p.windowHeight = std::max(windowHeight, 1);
    p.drawableWidth = std::max(drawableWidth, 1);
    p.drawableHeight = std::max(drawableHeight, 1);
    // The full width when the drawable is relatively taller, else the full
    // height; the other side in the screen's 4:3.
    int32_t w = p.drawableWidth, h = p.drawableHeight;
    if (int64_t(w) * kScreenHeight > int64_t(h) * kScreenWidth)
        w = std::max<int32_t>(int32_t(int64_t(h) * kScreenWidth / kScreenHeight), 1);
    else
        h = std::max<int32_t>(int32_t(int64_t(w) * kScreenHeight / kScreenWidth), 1);
    int32_t left = (p.drawableWidth - w) / 2, top = (p.drawableHeight - h) / 2;
    p.picture = RECT{left, top, left + w, top + h};
    return p;
}

POINT ScreenFromWindow(const Presentation& p, int32_t x, int32_t y) {
    const RECT& r = p.picture;
    return POINT{ScreenAxis(x, p.windowWidth, p.drawableWidth, r.left, r.right - r.left, kScreenWidth),
                 ScreenAxis(y, p.windowHeight, p.drawableHeight, r.top, r.bottom - r.top, kScreenHeight)};
}

POINT WindowFromScreen(const Presentation& p, int32_t x, int32_t y) {
    const RECT& r = p.picture;
    return POINT{WindowAxis(x, p.windowWidth, p.drawableWidth, r.left, r.right - r.left, kScreenWidth),
                 WindowAxis(y, p.windowHeight, p.drawableHeight, r.top, r.bottom - r.top, kScreenHeight)};
}

}  // namespace qvr
