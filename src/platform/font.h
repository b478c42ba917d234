// The platform's text font: printable ASCII (32..126) in 8 x 12 one-bit
// cells, row 0 at the top, bit 7 the leftmost pixel. The table is generated
// at build time by tools/fontgen from DejaVu Sans Mono.
#pragma once

#include <cstdint>

namespace qvr {

constexpr int kFontFirstChar = 32;
constexpr int kFontLastChar = 126;

extern const uint8_t kFontGlyphs[kFontLastChar - kFontFirstChar + 1][12];

}  // namespace qvr
