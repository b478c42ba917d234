// Static texts, labels and dialogs. A StaticText shows a text on a grid of
// 8 x 8-pixel cells, wrapping at its right edge and at carriage returns. A
// Label is a static text tied to another view of the same owner: the cursor
// touching the label moves the focus to that view, and the label is lit
// while the view has the focus. A Dialog is a Window whose modal loop always
// accepts COMMAND_CANCEL.
#pragma once

#include <cstdint>

#include "shell/rect.h"
#include "uikit/view.h"
#include "uikit/window.h"

namespace qvr {

class StaticText : public View {
public:
    // Never takes the focus; `text` is not copied. No owner until a
    // container inserts it.
    StaticText(const Rect* bounds, const char* text);

    // The face (as View::Draw), then the text in palette entry 3; nothing
    // at all before it has an owner.
    void Draw() override;
    const uint16_t* GetPalette() override;
    virtual const char* GetText();

    const char* text = nullptr;
};

class Label : public StaticText {
public:
    // `linked` is the view of the same owner the label names; null links
    // nothing.
    Label(const Rect* bounds, const char* text, View* linked);

    // Lit text (0x000F) while the linked view has the focus, else 0x0008;
    // every carriage return starts a line, a leading one an empty line.
    void Draw() override;
    const uint16_t* GetPalette() override;
    // The cursor over the label moves the owner's focus to the linked view;
    // the focus broadcasts about that view light the label and put it out.
    void HandleEvent(UiEvent* e) override;

    uint32_t highlighted = 0;
    View* linked = nullptr;
};

class Dialog : public Window {
public:
    Dialog(const Rect* bounds, const char* title);

    const uint16_t* GetPalette() override;
    // COMMAND_CANCEL always closes; any other end state when every child
    // accepts it.
    bool CanClose(uint16_t endState) override;
};

}  // namespace qvr
