// The small plain records and scalar types the platform's interfaces share:
// rectangles, points, colour values, window-message parameters and the
// signed status codes every operation returns.
#pragma once

#include <cstdint>

namespace qvr {

// Status of a platform operation: 0 success, negative failure.
using HRESULT = int32_t;
inline bool SUCCEEDED(HRESULT r) { return r >= 0; }
inline bool FAILED(HRESULT r) { return r < 0; }

enum : HRESULT {
    S_OK = 0,
    E_FAIL = static_cast<HRESULT>(0x80004005u),  // the generic failure
};

// A rectangle in pixels; right and bottom lie just past the area. Plain, so
// that a caller's own rectangle type may derive from it and pass itself.
struct RECT {
    int32_t left, top, right, bottom;
};

struct POINT {
    int32_t x, y;
};

// A 24-bit colour as 0x00BBGGRR: red in the low byte, blue in the third.
using COLORREF = uint32_t;
constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}
constexpr uint8_t GetRValue(COLORREF c) { return uint8_t(c); }
constexpr uint8_t GetGValue(COLORREF c) { return uint8_t(c >> 8); }
constexpr uint8_t GetBValue(COLORREF c) { return uint8_t(c >> 16); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// Window-message parameters and results.
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

// The program instance handed to the entry; it carries nothing here.
using HINSTANCE = void*;

// The logical screen the program draws, in pixels: the display mode it
// asks for and the size of its surfaces, whatever the window that shows it.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

}  // namespace qvr
