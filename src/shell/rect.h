// Rectangles in screen pixels: left, top, right, bottom; right and bottom
// are the coordinates just past the area.
#pragma once

#include <cstdint>

namespace qvr {

struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;

    void Set(int32_t l, int32_t t, int32_t r, int32_t b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    // Shifts the rectangle by (dx, dy).
    void Move(int32_t dx, int32_t dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Puts the top-left corner at (x, y), keeping the size.
    void MoveTo(int32_t x, int32_t y) { Move(x - left, y - top); }
};

inline Rect* MakeRect(Rect* r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
    return r;
}

inline Rect* MakeRectXYWH(Rect* r, int32_t x, int32_t y, int32_t width, int32_t height) {
    return MakeRect(r, x, y, x + width, y + height);
}

}  // namespace qvr
