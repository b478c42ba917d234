/*
 * Shows a message box through the display when there is one that can, and otherwise prints it to
 * stderr and answers IDOK.
 */
#include "platform/message_box.h"

#include <cstdio>

#include "platform/backend.h"

namespace qvr {

int MessageBox(NativeWindow* owner, const char* text, const char* caption, unsigned flags) {
    text = text ? text : "";
    caption = caption ? caption : "";
    int answer = IDOK;
    if (g_display && g_display->showBox(owner, text, caption, flags, &answer)) return answer;
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return IDOK;
}

}  // namespace qvr
