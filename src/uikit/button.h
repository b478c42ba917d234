// Push buttons and check boxes. A button is a text button (a blended face
// with a bevel and a centred caption) or a bitmap button (a vertical strip
// of four state frames). A left click on it, or Space while it has the
// focus, leaves its command in the pending slot, so the next GetEvent
// delivers it. A check box toggles on a left click.
#pragma once

#include <cstdint>

#include "uikit/view.h"

namespace qvr {

// Button::frame.
enum : uint8_t { FRAME_NORMAL = 0, FRAME_HOVER = 1, FRAME_PRESSED = 2, FRAME_DISABLED = 3 };

// Button::style.
enum : uint8_t {
    BUTTON_NORMAL = 0,
    BUTTON_ALTERNATIVE = 1,    // other colours
    BUTTON_DISABLED = 0x10,    // ignores every event
};

class Button : public View {
public:
    // A text button; `text` is not copied.
    Button(const Rect* bounds, const char* text, uint16_t command, uint8_t style);
    // A bitmap button on a strip of frames each as tall as the button; a
    // strip that cannot be loaded leaves a text button.
    Button(const Rect* bounds, const char* text, uint16_t command, uint8_t style, const char* bitmapFile);

    // Drawn whether or not the owner has been.
    void Draw() override;
    const uint16_t* GetPalette() override;
    void HandleEvent(UiEvent* e) override;

    // The two halves of a text button's drawing.
    void DrawFace(uint16_t light, uint16_t dark, uint16_t textColour);
    void DrawBevel(uint16_t light, uint16_t dark, uint16_t textColour);

    uint8_t frame = FRAME_NORMAL;
    uint16_t command = 0;
    uint8_t style = BUTTON_NORMAL;
    const char* text = nullptr;

protected:
    // Copies the current frame's band of the strip.
    void DrawFrameBand(uint32_t bltFlags);
};

class CheckBox : public Button {
public:
    CheckBox(const Rect* bounds, uint8_t checked);
    CheckBox(const Rect* bounds, uint8_t checked, const char* bitmapFile);

    void Draw() override;
    void HandleEvent(UiEvent* e) override;

    uint8_t checked = 0;
};

}  // namespace qvr
