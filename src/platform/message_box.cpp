#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>

#include "platform/backend.h"
#include "platform/window.h"

namespace qvr {

static uint32_t SdlKind(unsigned flags) {
    switch (flags & 0xF0) {
    case MB_ICONHAND: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

// The SDL box; false when SDL could not show it.
static bool ShowSdlBox(NativeWindow* owner, const char* text, const char* caption, unsigned flags,
                       int* answer) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"},
    };
    const bool okCancel = (flags & 0xF) == MB_OKCANCEL;
    SDL_MessageBoxData box = {};
    box.flags = SdlKind(flags);
    box.window = owner && owner == MainWindow() ? SdlWindow() : nullptr;
    box.title = caption;
    box.message = text;
    box.numbuttons = okCancel ? 2 : 1;
    box.buttons = buttons;
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return false;
    // Closed without a button: Cancel where there is one.
    *answer = pressed == IDOK || !okCancel ? IDOK : IDCANCEL;
    return true;
}

int MessageBox(NativeWindow* owner, const char* text, const char* caption, unsigned flags) {
    text = text ? text : "";
    caption = caption ? caption : "";
    int answer = IDOK;
    if (HasDisplay() && ShowSdlBox(owner, text, caption, flags, &answer)) return answer;
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return IDOK;
}

}  // namespace qvr
