// Text. BitmapFont draws proportional fonts taken from bitmaps into a
// surface (the back buffer); TextWriter draws with the system font through
// a drawing context straight onto the screen.
#pragma once

#include <cstdint>

#include "platform/display.h"
#include "platform/types.h"

namespace qvr {

// A font is a vertical strip of 208 glyph cells for the character codes
// 32..239; each glyph's width is measured from its pixels when the strip is
// loaded. Black is transparent. Six slots hold fonts; one is selected.
class BitmapFont {
public:
    static constexpr int kSlots = 6;
    static constexpr int kGlyphs = 208;
    static constexpr int kFirstCode = 32;
    static constexpr int kTextBytes = 256;

    BitmapFont() = default;
    virtual ~BitmapFont() = default;
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Loads a strip into a slot; on failure the slot stays empty.
    void LoadFont(int slot, const char* file);
    void SelectFont(int slot);
    void SetTarget(Surface* surface);
    // Formats one line (at most 255 bytes, the rest cut off) and draws it
    // with its first glyph's top-left corner at (x, y). Nothing is clipped:
    // a glyph not wholly inside the target is left out but still advances.
    // Codes without a glyph draw nothing and do not advance.
    void Print(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // How far Print advances over `text` in the selected font.
    int TextWidth(const char* text) const;
    void ReleaseFonts();

    Surface* target = nullptr;
    uint32_t selected = 0;
    // Advance of glyph g in slot s at [g][s]. Wider than a byte, so a strip
    // 256 pixels wide keeps its widest glyphs.
    uint16_t glyphWidths[kGlyphs][kSlots] = {};
    uint32_t cellHeight[kSlots] = {};
    uint32_t cellWidth[kSlots] = {};
    Surface* strips[kSlots] = {};

private:
    void MeasureGlyphs(int slot, const uint16_t* pixels, int pitchPixels);
};

extern BitmapFont g_font;

// Writes formatted text with the system font onto the screen surface, which
// the next present over that place overwrites.
class TextWriter {
public:
    TextWriter() = default;
    virtual ~TextWriter() = default;

    // Formats (at most 255 bytes), turns every byte outside 32..127 into a
    // space and writes the text with its top-left corner at (x, y); the
    // result of releasing the drawing context, or the error of getting it.
    HRESULT Printf(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void SetTextColour(COLORREF colour) { textColour = colour; }
    void SetBackColour(COLORREF colour) { backColour = colour; }
    void SetBackMode(uint32_t mode) { backMode = mode; }

    COLORREF textColour = 0xFFFF;
    COLORREF backColour = 0xFF0000;
    uint32_t backMode = 1;  // transparent
};

}  // namespace qvr
