#include "uikit/static_text.h"

#include "uikit/draw.h"

namespace qvr {

static const uint16_t kStaticTextPalette[16] = {0x0008, 0x0007, 0x0000, 0x000F};
static const uint16_t kLabelPalette[16] = {0x0007, 0x000F, 0x0000, 0x000F, 0x0007};
static const uint16_t kDialogPalette[16] = {0x1CE7, 0xFFFF, 0x0000};

constexpr uint16_t kLabelLit = 0x000F;
constexpr uint16_t kLabelDim = 0x0008;
constexpr int32_t kCell = 8;  // the grid's cells are 8 x 8 pixels

// How a text is laid out on the grid. A static text wraps when the next cell
// would need 7 more pixels and takes a carriage return only to end a line
// that has something on it; a label advances a cell for every character,
// wraps when 5 more pixels are missing and breaks the line at every return.
struct TextLayout {
    int32_t room;
    bool label;
};

// Writes the text a character at a time, top-left aligned, from two pixels
// inside the view, line under line until the view's height is used.
static void DrawTextCells(View* v, const char* text, TextLayout layout) {
    if (!text) return;
    int32_t ox = v->AbsoluteX() + 2, oy = v->AbsoluteY() + 2;
    int32_t col = 0, row = 6;
    char one[2] = {0, 0};
    for (const char* c = text; *c && row < v->height; ++c) {
        if (*c != '\r') {
            one[0] = *c;
            OutText(ox + col, oy + row - 6, one);
            if (!layout.label) col += kCell;
        } else if (layout.label || col > 0) {
            col = v->width;
        }
        if (layout.label) col += kCell;
        if (col + layout.room > v->width) {
            row += kCell;
            col = 0;
        }
    }
}

StaticText::StaticText(const Rect* bounds, const char* staticText) : View(bounds, 0), text(staticText) {
    flags &= ~VIEW_SELECTABLE;
}

const uint16_t* StaticText::GetPalette() { return kStaticTextPalette; }

const char* StaticText::GetText() { return text; }

void StaticText::Draw() {
    if (!owner) return;
    View::Draw();
    HideMouse();
    SetDrawColor(GetColor(3));
    SetTextJustify(TA_LEFT, TA_TOP);
    DrawTextCells(this, GetText(), TextLayout{7, false});
    ShowMouse();
}

Label::Label(const Rect* bounds, const char* labelText, View* linkedView)
    : StaticText(bounds, labelText), linked(linkedView) {}

const uint16_t* Label::GetPalette() { return kLabelPalette; }

void Label::Draw() {
    if (!owner) return;
    View::Draw();
    HideMouse();
    SetDrawColor(highlighted ? kLabelLit : kLabelDim);
    SetTextJustify(TA_LEFT, TA_TOP);
    DrawTextCells(this, GetText(), TextLayout{5, true});
    ShowMouse();
}

// The focus moves as the cursor's does (the owner hears it leave the old
// view and enter the linked one), and the three views show it at once.
static void FocusLinkedView(Label* label) {
    ContainerView* owner = label->owner;
    View* old = owner->current;
    HideMouse();
    owner->MoveFocus(label->linked);
    old->Draw();
    label->linked->Draw();
    label->highlighted = 1;
    label->Draw();
    ShowMouse();
}

void Label::HandleEvent(UiEvent* e) {
    // Only a view of the same owner can become its current child.
    if (!linked || !owner || linked->owner != owner) return;
    if (e->kind == EVENT_MOUSE) {
        if (owner->current != linked) FocusLinkedView(this);
    } else if (e->kind == EVENT_BROADCAST && e->view == linked) {
        if (e->command == BROADCAST_FOCUS_GAINED && !highlighted) {
            highlighted = 1;
            ClearEvent(e);
        } else if (e->command == BROADCAST_FOCUS_LOST && highlighted) {
            highlighted = 0;
            ClearEvent(e);
        }
    }
}

Dialog::Dialog(const Rect* bounds, const char* dialogTitle) : Window(bounds, dialogTitle, 0, 0) {}

const uint16_t* Dialog::GetPalette() { return kDialogPalette; }

bool Dialog::CanClose(uint16_t state) { return state == COMMAND_CANCEL || ContainerView::CanClose(state); }

}  // namespace qvr
