#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>

#include "platform/backend.h"
#include "platform/window.h"

namespace qvr {

int MessageBox(NativeWindow* owner, const char* text, const char* caption, unsigned flags) {
    text = text ? text : "";
    caption = caption ? caption : "";
    if (HasDisplay()) {
        uint32_t kind = (flags & MB_ICONEXCLAMATION) ? SDL_MESSAGEBOX_WARNING
                                                      : SDL_MESSAGEBOX_INFORMATION;
        SDL_Window* parent = owner && owner == MainWindow() ? SdlWindow() : nullptr;
        if (SDL_ShowSimpleMessageBox(kind, caption, text, parent) == 0) return IDOK;
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return IDOK;
}

}  // namespace qvr
