// Message boxes. With a display they are SDL message boxes; headless, each
// box is one line "caption: text" on stderr, answered OK at once.
#pragma once

namespace qvr {

struct NativeWindow;

// Buttons (the low bits) and one icon.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ICONHAND = 0x10,         // stop: an error
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};

enum : int { IDOK = 1, IDCANCEL = 2 };

// The answer: IDOK, or IDCANCEL for Cancel (or a box closed without one).
int MessageBox(NativeWindow* owner, const char* text, const char* caption, unsigned flags);

}  // namespace qvr
