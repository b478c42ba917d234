/*
 * Sets up top-level containers, places them on the screen and gives them an optional title bar.
 * The constructors record the bounds and keep the title pointer; CreateTitleBar later builds child
 * views from that title and the current width. Event routing, drawing and the modal loop come from
 * ContainerView.
 */
#include "uikit/window.h"

#include "shell/screen.h"
#include "uikit/button.h"
#include "uikit/draw.h"

namespace qvr {

static const uint16_t kWindowPalette[16] = {0x1CE7, 0xFFFF, 0xFFFF};
static const uint16_t kTitlePalette[16] = {0x001E, 0xFFFF, 0x0013, 0xFAFA, 0x0000, 0x0008, 0x0007, 0x000F};

constexpr int32_t kTitleHeight = 24;
constexpr int32_t kTitleButtonSize = 24;

// The state every window starts in, whatever its face.
static void InitWindow(Window* w, const char* title) {
    w->flags |= VIEW_SELECTED;
    MakeRect(&w->savedBounds, w->x, w->y, w->x + w->width, w->y + w->height);
    // Only the pointer is kept, so the text must outlive the window and its title bar.
    w->title = title;
}

Window::Window(const Rect* bounds, const char* windowTitle, uint32_t, uint32_t) : ContainerView(bounds) {
    InitWindow(this, windowTitle);
}

Window::Window(const char* bitmapFile, const Rect* bounds, const char* windowTitle, uint32_t, uint32_t)
    : ContainerView(bitmapFile, bounds) {
    InitWindow(this, windowTitle);
}

const uint16_t* Window::GetPalette() { return kWindowPalette; }

// Null until CreateTitleBar has run, even if the constructor was given a title.
const char* Window::GetTitle() { return titleView ? titleView->GetTitle() : nullptr; }

// Children move along, being placed relative to the window. One 40 pixels wider than the screen
// gets x -20.
void Window::Centre() {
    x = (kScreenWidth - width) / 2;
    y = (kScreenHeight - height) / 2;
}

// A small "<" button of the title bar; it never takes the focus.
static void InsertTitleButton(Window* w, int32_t left) {
    Rect r;
    MakeRect(&r, left, 0, left + kTitleButtonSize, kTitleButtonSize);
    Button* button = new Button(&r, "<", 0, 0);
    button->flags &= ~VIEW_SELECTABLE;
    w->Insert(button);
}

void Window::CreateTitleBar(bool firstButton, bool secondButton) {
    int32_t w = width;
    // With width 300 and both buttons the bar is 252 wide and the buttons start at 252 and 276;
    // with one, it is 276 wide.
    int32_t barWidth = w - (firstButton ? kTitleButtonSize : 0) - (secondButton ? kTitleButtonSize : 0);
    Rect r;
    MakeRect(&r, 0, 0, barWidth, kTitleHeight);
    titleView = new WindowTitle(&r, title);
    Insert(titleView);
    if (firstButton) InsertTitleButton(this, secondButton ? w - 2 * kTitleButtonSize : w - kTitleButtonSize);
    if (secondButton) InsertTitleButton(this, w - kTitleButtonSize);
}

WindowTitle::WindowTitle(const Rect* bounds, const char* titleText) : View(bounds, 0), text(titleText) {
    // View's constructor always adds this flag, so it can only be removed afterwards.
    flags &= ~VIEW_SELECTABLE;
}

const uint16_t* WindowTitle::GetPalette() { return kTitlePalette; }

const char* WindowTitle::GetTitle() { return text; }

void WindowTitle::Draw() {
    View::Draw();
    HideMouse();
    SetTextJustify(TEXT_CENTRED, TEXT_CENTRED);
    SetDrawColor(GetColor(3));
    // In a bar 24 high the text is centred on row 10, two above the middle.
    OutText(AbsoluteX() + width / 2, AbsoluteY() + height / 2 - 2, text);
    ShowMouse();
}

void WindowTitle::HandleEvent(UiEvent* e) { ClearEvent(e); }

}  // namespace qvr
