// Message boxes. With a display they are SDL message boxes; headless, each
// box is one line "caption: text" on stderr, answered OK at once.
#pragma once

namespace qvr {

struct NativeWindow;

enum : unsigned {
    MB_OK = 0x0,
    MB_ICONEXCLAMATION = 0x30,
};

enum : int { IDOK = 1 };

int MessageBox(NativeWindow* owner, const char* text, const char* caption, unsigned flags);

}  // namespace qvr
