// Text drawn into generated pictures (captions, the logo), rasterised from
// DejaVu with FreeType (fonts.cpp).
#pragma once

#include <string>

#include "makedata/image.h"

namespace qvr::makedata {

struct TextStyle {
    int pixelSize = 16;
    bool bold = true;
    Rgb top = MakeRgb(255, 240, 180);     // ink at the top of the letters
    Rgb bottom = MakeRgb(210, 150, 50);   // ink at the baseline
    Rgb outline = MakeRgb(40, 26, 12);    // 0 for none
};

// Width in pixels of the text.
int TextWidth(const std::string& text, const TextStyle& style);
// Draws the text with its baseline at y, starting at x.
void DrawText(Image& image, const std::string& text, int x, int y, const TextStyle& style);
// Centred horizontally on cx, vertically on cy.
void DrawTextCentred(Image& image, const std::string& text, int cx, int cy, const TextStyle& style);

}  // namespace qvr::makedata
