// The edit line: a one-line text field with a maximum length, a text cursor
// and horizontal scrolling when the text is longer than the field. It takes
// the key characters of the event table: printable ones are inserted at the
// cursor, Backspace deletes the one before it, Left and Right move it, and
// 'G' and 'O' jump to the start and the end (so those two letters cannot be
// typed). Its text goes in and out through GetData and SetData.
#pragma once

#include <cstdint>

#include "uikit/view.h"

namespace qvr {

// The most characters a field takes; the text keeps one more byte for its
// terminator.
constexpr int32_t kEditLineMaxLength = 255;

class EditLine : public View {
public:
    // `maxLength` is kept within 1..255.
    EditLine(const Rect* bounds, int32_t maxLength);

    // maxLength + 1: the text and its terminator.
    uint16_t DataSize() override;
    // The frame, then the field.
    void Draw() override;
    // Writes maxLength characters (zeros past the text) and a terminator.
    void GetData(void* buffer) override;
    const uint16_t* GetPalette() override;
    void HandleEvent(UiEvent* e) override;
    // Takes the buffer's characters up to its zero, at most maxLength; the
    // cursor stays where it was unless that lies past the new text's end.
    void SetData(const void* buffer) override;

    // The field bar, the visible text, the scroll marks and, with the focus,
    // the cursor bar.
    virtual void DrawText();

    // The first visible character.
    char* GetText() { return text + first - 1; }

    // The cursor lies inside the visible window, 0..visibleChars; the next
    // character goes to text[first - 1 + cursor], which never lies past the
    // end of the text.
    int32_t cursor = 0;
    uint8_t length = 0;
    char text[kEditLineMaxLength + 1] = {};  // text[length] is always 0
    int32_t first = 1;                       // 1-based index of the first visible character
    int32_t maxLength = 0;
    int32_t visibleChars = 0;  // characters 8 pixels wide that fit, at least 1
    uint16_t textColour = 0;   // of the current drawing pass

private:
    bool HandleKey(uint8_t c);
    void Backspace();
    void MoveLeft();
    void MoveRight();
    void MoveToEnd();
    void Insert(char c);
};

}  // namespace qvr
