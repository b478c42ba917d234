#include "platform/message_box.h"

#include <cstdio>

namespace qvr {

int MessageBox(Window*, const char* text, const char* caption, unsigned) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    return IDOK;
}

}  // namespace qvr
