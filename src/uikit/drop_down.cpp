/*
 * Sizes and places a menu's bounds below an anchor, then builds its box there.
 */
#include "uikit/drop_down.h"

#include <new>

namespace qvr {

MenuBox* OpenDropDown(Rect* anchor, Menu* menu) {
    PlaceMenuBelow(anchor, menu, 12);
    return new (std::nothrow) MenuBox(anchor, menu, nullptr);
}

}  // namespace qvr
