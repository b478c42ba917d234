#include "uikit/edit_line.h"

#include <algorithm>
#include <cstring>

#include "uikit/draw.h"

namespace qvr {

// With the focus: field bar 0, text 3, cursor bar 4, scroll marks 5;
// without: field bar 6, text 7, marks 8, and no cursor.
static const uint16_t kEditLinePalette[16] = {0xE000, 0x0000, 0xFFFF, 0xFFFF, 0xFFFF,
                                              0xFFFF, 0xB000, 0x0007, 0x0007};

// The key characters the field acts on besides the printable ones.
enum : uint8_t {
    KEY_BACKSPACE = 8,
    KEY_LEFT = 203,
    KEY_RIGHT = 244,
    KEY_HOME = 'G',
    KEY_END = 'O',
};

constexpr int32_t kCharWidth = 8;

EditLine::EditLine(const Rect* bounds, int32_t maxChars)
    : View(bounds, 0), maxLength(std::clamp(maxChars, int32_t(1), kEditLineMaxLength)) {
    // A field narrower than 28 pixels still shows one character, so the
    // cursor never leaves the text's start.
    visibleChars = std::max((width - 20) >> 3, int32_t(1));
}

uint16_t EditLine::DataSize() { return static_cast<uint16_t>(maxLength + 1); }

const uint16_t* EditLine::GetPalette() { return kEditLinePalette; }

void EditLine::GetData(void* buffer) {
    char* out = static_cast<char*>(buffer);
    std::memcpy(out, text, maxLength);
    out[maxLength] = 0;
}

void EditLine::SetData(const void* buffer) {
    const char* in = static_cast<const char*>(buffer);
    size_t n = strnlen(in, maxLength);
    std::memset(text, 0, sizeof text);
    std::memcpy(text, in, n);
    length = static_cast<uint8_t>(n);
    // A shorter text leaves the cursor past its end: show the end instead.
    if (first - 1 + cursor > length) MoveToEnd();
}

void EditLine::MoveLeft() {
    if (--cursor >= 0) return;
    cursor = 0;
    if (first >= 2) --first;
}

// The cursor stops at the end of the text; at the field's right edge the
// window scrolls while text lies beyond it.
void EditLine::MoveRight() {
    ++cursor;
    if (first - 1 + cursor > length) --cursor;
    if (cursor > visibleChars) {
        cursor = visibleChars;
        if (visibleChars + first < length + 1) ++first;
    }
}

void EditLine::MoveToEnd() {
    cursor = length;
    first = 1;
    if (length > visibleChars) {
        cursor = visibleChars;
        first = length - visibleChars + 1;
    }
}

// Deletes the character before the cursor, then moves left; at the left
// edge of a scrolled field nothing is deleted and the window scrolls.
void EditLine::Backspace() {
    if (cursor > 0) {
        int32_t at = first - 1 + cursor;
        std::memmove(text + at - 1, text + at, length - at + 1);
        --length;
    }
    MoveLeft();
}

// A full field takes nothing.
void EditLine::Insert(char c) {
    if (length >= maxLength) return;
    int32_t at = first - 1 + cursor;
    std::memmove(text + at + 1, text + at, length - at + 1);
    text[at] = c;
    ++length;
    if (++cursor > visibleChars) {
        cursor = visibleChars;
        ++first;
    }
}

// Acts on one key character; false for those the field leaves alone.
bool EditLine::HandleKey(uint8_t c) {
    switch (c) {
    case KEY_BACKSPACE: Backspace(); return true;
    case KEY_LEFT: MoveLeft(); return true;
    case KEY_RIGHT: MoveRight(); return true;
    case KEY_HOME:
        cursor = 0;
        first = 1;
        return true;
    case KEY_END: MoveToEnd(); return true;
    default:
        if (c < 32 || c > 127) return false;
        Insert(static_cast<char>(c));
        return true;
    }
}

void EditLine::HandleEvent(UiEvent* e) {
    if (e->kind == EVENT_KEY) {
        HideMouse();
        if (HandleKey(e->keyChar)) ClearEvent(e);
        ShowMouse();
    }
    // The focus follows the mouse; a click does not move the text cursor.
    if (e->kind != EVENT_NOTHING) View::HandleEvent(e);
}

void EditLine::Draw() {
    View::Draw();
    DrawText();
}

void EditLine::DrawText() {
    HideMouse();
    int32_t ax = AbsoluteX(), ay = AbsoluteY();
    int32_t textY = ay + height / 2 - 2;
    bool focus = (flags & VIEW_SELECTED) != 0;
    textColour = GetColor(focus ? 3 : 7);
    SetDrawColor(GetColor(focus ? 0 : 6));
    FillBarBlended(ax + 2, ay + 2, ax + width - 2, ay + height - 2);

    // The window's characters, up to the end of the text.
    char shown[kEditLineMaxLength + 1] = {};
    std::memcpy(shown, GetText(), std::min<int32_t>(length - (first - 1), visibleChars));
    SetTextJustify(0, 0);
    SetDrawColor(textColour);
    OutText(ax + 10, textY, shown);

    SetDrawColor(GetColor(focus ? 5 : 8));
    if (first > 1) OutText(ax + 2, textY, "<");
    if (visibleChars + first < length + 1) OutText(ax + width - 10, textY, ">");

    if (focus) {
        int32_t barX = ax + cursor * kCharWidth + 10;
        SetDrawColor(GetColor(4));
        FillBarBlended(barX, ay + 2, barX + kCharWidth, ay + height - 2);
    }
    ShowMouse();
}

}  // namespace qvr
