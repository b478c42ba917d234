// Windows: the top-level containers of the toolkit. A window has no owner,
// so its x and y are screen coordinates and its children are placed
// relative to it. Every front-end screen, the in-game menu and the
// world-map picker's window is a Window or derives from one. A window may
// carry a title bar with up to two small buttons.
#pragma once

#include <cstdint>

#include "shell/rect.h"
#include "uikit/view.h"

namespace qvr {

class WindowTitle;

class Window : public ContainerView {
public:
    // The window is its own selected view; `title` is kept (not copied) for
    // a title bar; the flags are accepted and unused.
    Window(const Rect* bounds, const char* title, uint32_t flag1, uint32_t flag2);
    // The same with the file's picture as the background, black transparent.
    Window(const char* bitmapFile, const Rect* bounds, const char* title, uint32_t flag1, uint32_t flag2);

    const uint16_t* GetPalette() override;
    // The title bar's text; null without a title bar.
    virtual const char* GetTitle();
    // A title bar across the top, narrowed by 24 pixels for each small "<"
    // button the flags ask for, placed at the right end.
    virtual void CreateTitleBar(bool firstButton, bool secondButton);

    // Puts the window in the middle of the screen.
    void Centre();

    WindowTitle* titleView = nullptr;
    Rect savedBounds = {};  // as constructed
    const char* title = nullptr;
};

// A title bar: never takes the focus and swallows every event it is given.
class WindowTitle : public View {
public:
    // `text` is not copied; null shows no text.
    WindowTitle(const Rect* bounds, const char* text);

    void Draw() override;
    const uint16_t* GetPalette() override;
    void HandleEvent(UiEvent* e) override;
    virtual const char* GetTitle();

    const char* text = nullptr;
};

}  // namespace qvr
