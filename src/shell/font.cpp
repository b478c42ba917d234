/*
 * Draws text in two independent ways: from bitmap strips onto a chosen surface, and with the
 * system font straight onto the primary surface. Loading a strip derives its cell size and
 * measures its glyph widths once, and both drawing and width calculation then read those tables
 * for the selected slot. Print therefore needs a strip loaded in that slot and a target set
 * beforehand, and returns without drawing if either is null. The system-font path uses neither,
 * only the primary surface and its own colours.
 */
#include "shell/font.h"

#include <cstdarg>
#include <cstdio>

#include "platform/gdi.h"
#include "shell/bitmap.h"
#include "shell/display.h"
#include "shell/init_order.h"

namespace qvr {

BitmapFont g_font QVR_INIT_ORDER(kInitFont);

void BitmapFont::LoadFont(int slot, const char* file) {
    if (slot < 0 || slot >= kSlots) return;
    // The strip, replacing the slot's old one, with black transparent.
    if (strips[slot]) {
        strips[slot]->Release();
        strips[slot] = nullptr;
    }
    Surface* strip = DDLoadBitmap(g_directDraw, file, 0, 0);
    if (!strip) return;
    strips[slot] = strip;
    DDSetColorKey(strip, 0);
    // The cells, as wide as the strip and its height shared among the
    // glyphs; then the glyph widths.
    DDSurfaceDesc desc = {};
    if (FAILED(strip->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return;
    cellWidth[slot] = desc.width;
    // Integer division drops leftover rows: a strip 3328 pixels high gives cells of 16, and so
    // does one of 3340.
    cellHeight[slot] = desc.height / kGlyphs;
    // The pitch is in bytes, the pixels are 16-bit, hence the halving.
    MeasureGlyphs(slot, static_cast<const uint16_t*>(desc.surface), desc.pitch / 2);
    strip->Unlock(nullptr);
}

// A glyph is as wide as its rightmost lit column, at least 1; the space is 3.
void BitmapFont::MeasureGlyphs(int slot, const uint16_t* pixels, int pitchPixels) {
    int w = static_cast<int>(cellWidth[slot]), h = static_cast<int>(cellHeight[slot]);
    for (int g = 0; g < kGlyphs; ++g) {
        int width = 1;
        for (int y = g * h; y < (g + 1) * h; ++y) {
            const uint16_t* row = pixels + y * pitchPixels;
            // Scans from the right and stops at the width found so far, since only a column
            // further right can widen the glyph. After column 4 was lit, width is 5 and later rows
            // look no lower than column 5.
            for (int x = w - 1; x >= width; --x)
                if (row[x]) {
                    width = x + 1;
                    break;
                }
        }
        glyphWidths[g][slot] = static_cast<uint16_t>(width);
    }
    // A blank cell would measure 1, too narrow a gap between words.
    glyphWidths[0][slot] = 3;
}

void BitmapFont::SelectFont(int slot) {
    if (slot >= 0 && slot < kSlots) selected = static_cast<uint32_t>(slot);
}

void BitmapFont::SetTarget(Surface* surface) { target = surface; }

void BitmapFont::Print(int x, int y, const char* format, ...) {
    Surface* strip = strips[selected];
    if (!strip || !target) return;
    char text[kTextBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    int32_t h = static_cast<int32_t>(cellHeight[selected]), w = static_cast<int32_t>(cellWidth[selected]);
    for (const char* p = text; *p; ++p) {
        // Without the unsigned cast, codes above 127 could turn negative where char is signed and
        // be skipped; code 200 must give glyph 168.
        int g = static_cast<unsigned char>(*p) - kFirstCode;
        if (g < 0 || g >= kGlyphs) continue;
        RECT cell = {0, g * h, w, (g + 1) * h};
        // A glyph off the target is refused by the blit; negative places
        // become huge unsigned ones and are refused as well.
        target->BltFast(static_cast<uint32_t>(x), static_cast<uint32_t>(y), strip, &cell,
                        DDBLTFAST_SRCCOLORKEY | DDBLTFAST_DONOTWAIT);
        // The whole cell was drawn but x moves only by the measured width, so cells overlap; the
        // black key keeps a cell's blank part from erasing its neighbours.
        x += glyphWidths[g][selected];
    }
}

int BitmapFont::TextWidth(const char* text) const {
    int width = 0;
    for (const char* p = text; *p; ++p) {
        // Must skip the same codes as Print, or measured and drawn widths would differ.
        int g = static_cast<unsigned char>(*p) - kFirstCode;
        if (g >= 0 && g < kGlyphs) width += glyphWidths[g][selected];
    }
    return width;
}

void BitmapFont::ReleaseFonts() {
    // Taken by reference so that the slot itself becomes null, which Print tests.
    for (Surface*& strip : strips)
        if (strip) {
            strip->Release();
            strip = nullptr;
        }
}

HRESULT TextWriter::Printf(int x, int y, const char* format, ...) {
    char text[BitmapFont::kTextBytes];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) return E_FAIL;
    // vsnprintf returns the untruncated length: 300 becomes 255, the bytes actually in the buffer.
    if (length >= static_cast<int>(sizeof text)) length = sizeof text - 1;
    if (!g_primarySurface) return DDERR_INVALIDOBJECT;
    HDC dc = nullptr;
    HRESULT result = g_primarySurface->GetDC(&dc);
    if (FAILED(result)) return result;
    SetBkMode(dc, static_cast<int>(backMode));
    SetBkColor(dc, backColour);
    SetTextColor(dc, textColour);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    for (int i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) < 32 || static_cast<unsigned char>(text[i]) > 127) text[i] = ' ';
    TextOut(dc, x, y, text, length);
    return g_primarySurface->ReleaseDC(dc);
}

}  // namespace qvr
