/*
 * Draws push buttons and check boxes and turns clicks and the space key into commands or toggles.
 * Both kinds draw from a strip of state frames when they have a bitmap, and otherwise through the
 * shared drawing colour and context, which therefore have to be set up first. Event handling
 * changes the frame number, and the next bitmap drawing shows it.
 */
#include "uikit/button.h"

#include "uikit/draw.h"

namespace qvr {

// Entry 10 is the caption of a disabled text button. Captions take their
// entry as a 0x00BBGGRR colour, so 0x8080 is a dim olive.
static const uint16_t kButtonPalette[16] = {0x0C63, 0xFFFF, 0x0000, 0xFFFF, 0xF800, 0xF800,
                                            0x0000, 0xFFFF, 0xFFFF, 0xFFFF, 0x8080};
constexpr int kDisabledCaption = 10;

Button::Button(const Rect* bounds, const char* caption, uint16_t buttonCommand, uint8_t buttonStyle)
    : View(bounds, 0), command(buttonCommand), style(buttonStyle), text(caption) {
    frame = (style & BUTTON_DISABLED) ? FRAME_DISABLED : FRAME_NORMAL;
}

Button::Button(const Rect* bounds, const char* caption, uint16_t buttonCommand, uint8_t buttonStyle,
               const char* bitmapFile)
    : View(bitmapFile, bounds), command(buttonCommand), style(buttonStyle), text(caption) {
    frame = (style & BUTTON_DISABLED) ? FRAME_DISABLED : FRAME_NORMAL;
}

const uint16_t* Button::GetPalette() { return kButtonPalette; }

// The frame number picks the band: with a height of 20, frame 2 copies rows 40 to 59 of the strip.
void Button::DrawFrameBand(uint32_t bltFlags) {
    RECT band = {0, height * frame, width, height * (frame + 1)};
    BlitBitmap(&band, bltFlags);
}

// The bar blends with whatever drawing colour is current on entry, so the caller sets the bar
// colour first and the text colour may replace it only after the fill. The bar is inset by 2
// pixels to leave room for the bevel.
void Button::DrawFace(uint16_t, uint16_t, uint16_t textColour) {
    int32_t ax = AbsoluteX(), ay = AbsoluteY();
    FillBarBlended(ax + 2, ay + 2, ax + width - 2, ay + height - 2);
    SetDrawColor(textColour);
    OutText(ax + width / 2, ay + height / 2 - 1, text);
}

void Button::DrawBevel(uint16_t light, uint16_t dark, uint16_t) {
    int32_t ax = AbsoluteX(), ay = AbsoluteY(), w = width, h = height;
    SetDrawColor(light);
    DrawLine(ax, ay, ax + w - 1, ay);
    DrawLine(ax, ay, ax, ay + h - 1);
    DrawLine(ax + 1, ay + 1, ax + w - 1, ay + 1);
    DrawLine(ax + 1, ay + 1, ax + 1, ay + h - 1);
    SetDrawColor(dark);
    DrawLine(ax + 1, ay + h - 1, ax + w - 1, ay + h - 1);
    DrawLine(ax + w - 1, ay + 1, ax + w - 1, ay + h - 1);
    DrawLine(ax, ay + h, ax + w, ay + h);
    DrawLine(ax + w, ay, ax + w, ay + h);
}

void Button::Draw() {
    if (hasBitmap) {
        DrawFrameBand(DDBLT_KEYSRC | DDBLT_WAIT);
        return;
    }
    // Palette entries: bar, text, light edge, dark edge; the selected
    // button swaps its edges. A disabled one looks it, as a bitmap button's
    // disabled frame does: never the focus's colours, a dim caption.
    bool disabled = style == BUTTON_DISABLED;
    bool selected = !disabled && (flags & VIEW_SELECTED) != 0;
    int bar, textColour;
    // For example, a selected normal button takes bar 4, text 8 and edges 2 and 1, where an
    // unselected one takes bar 0, text 6 and edges 1 and 2.
    if (style == BUTTON_NORMAL || disabled) {
        bar = selected ? 4 : 0;
        textColour = disabled ? kDisabledCaption : selected ? 8 : 6;
    } else if (style == BUTTON_ALTERNATIVE) {
        bar = selected ? 5 : 3;
        textColour = selected ? 9 : 7;
    } else {
        return;
    }
    int light = selected ? 2 : 1, dark = selected ? 1 : 2;
    HideMouse();
    SetDrawColor(GetColor(bar));
    SetTextJustify(TEXT_CENTRED, TEXT_CENTRED);
    DrawFace(GetColor(light), GetColor(dark), GetColor(textColour));
    DrawBevel(GetColor(light), GetColor(dark), GetColor(textColour));
    ShowMouse();
}

// The button's command, left in the pending slot for the next GetEvent.
static void PostButtonCommand(Button* b, UiEvent* e) {
    e->kind = EVENT_COMMAND;
    e->command = b->command;
    e->view = b;
    // The event is handed over while it still carries the command, and cleared only afterwards.
    b->SetPendingEvent(e);
    b->ClearEvent(e);
}

// The base class goes first, so the tests below see the event as it left it. Unless the button is
// disabled, each event then resets the frame to normal, and only a mouse event inside the bounds
// raises it to hover or pressed.
void Button::HandleEvent(UiEvent* e) {
    View::HandleEvent(e);
    if (style & BUTTON_DISABLED) return;
    frame = FRAME_NORMAL;
    // The bounds are tested relative to the owner: with the owner at (100, 50), a mouse at (130,
    // 70) is tested as (30, 20). Without an owner the mouse position is used as it is.
    int32_t ox = owner ? owner->x : 0, oy = owner ? owner->y : 0;
    if (e->kind == EVENT_MOUSE) {
        if (!Contains(e->mouseX - ox, e->mouseY - oy)) return;
        frame = FRAME_HOVER;
        // A left press edge alone; left and right together do nothing.
        if (g_mouseButtons == MOUSE_LEFT_PRESSED) {
            frame = FRAME_PRESSED;
            PostButtonCommand(this, e);
        }
    } else if (e->kind == EVENT_KEY && e->keyChar == ' ') {
        PostButtonCommand(this, e);
    }
}

CheckBox::CheckBox(const Rect* bounds, uint8_t isChecked) : Button(bounds, "", 0, BUTTON_NORMAL), checked(isChecked) {
    // Replaces the frame the Button constructor chose. In a check box the frame number is the
    // checked state, so the value passed in should be 0 or 1 to pick one of the first two bands.
    frame = checked;
}

CheckBox::CheckBox(const Rect* bounds, uint8_t isChecked, const char* bitmapFile)
    : Button(bounds, "", 0, BUTTON_NORMAL, bitmapFile), checked(isChecked) {
    frame = checked;
}

void CheckBox::Draw() {
    if (hasBitmap) {
        DrawFrameBand(DDBLT_WAIT);  // opaque
        return;
    }
    View::Draw();
    if (!checked) return;
    SetTextJustify(TEXT_CENTRED, TEXT_CENTRED);
    SetDrawColor(GetColor(6));
    OutText(AbsoluteX() + width / 2, AbsoluteY() + height / 2 - 1, "X");
}

// Calls View's handler and not Button's, which would reset the frame to normal, losing the checked
// band, and would post command 0 on a click.
void CheckBox::HandleEvent(UiEvent* e) {
    View::HandleEvent(e);
    if (style & BUTTON_DISABLED) return;
    if (e->kind != EVENT_MOUSE || g_mouseButtons != MOUSE_LEFT_PRESSED) return;
    int32_t ox = owner ? owner->x : 0, oy = owner ? owner->y : 0;
    if (!Contains(e->mouseX - ox, e->mouseY - oy)) return;
    // Any non-zero state becomes 0, so after a toggle the value is 0 or 1 and fits as a frame
    // number.
    checked = checked ? 0 : 1;
    frame = checked;
    ClearEvent(e);
}

}  // namespace qvr
