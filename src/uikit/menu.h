// Menus: chains of items shown by menu views. An item carries a command,
// which the view posts into the pending event slot when the item is
// chosen, or a submenu, which opens as a MenuBox below it and runs its own
// modal loop. MenuBox is a vertical box of 12-pixel rows, PopupMenu a box
// that ignores events, MenuBar a horizontal bar.
//
// Keys: Enter chooses the current item, Esc cancels (COMMAND_CANCEL), 'P'
// moves down a box ('H' up, though no key gives it), 'K' and 'M' travel
// along a bar and between its submenus, and any other character chooses
// the item built with that key code anywhere in the menu tree. With the
// mouse, the first click on an item makes it current and a click on the
// current item chooses it.
#pragma once

#include <cstdint>

#include "shell/rect.h"
#include "uikit/view.h"

namespace qvr {

struct Menu;

struct MenuItem {
    MenuItem* next;
    const char* name;  // 0 for a separator line
    uint16_t command;
    uint32_t disabled;  // drawn in the disabled colours when not 0
    uint16_t keyCode;   // chooses the item from anywhere in the tree; 0 never
    uint16_t contextId;
    uint32_t hasSubmenu;
    const char* param;  // right-aligned second text, or 0
    Menu* submenu;
};

struct Menu {
    MenuItem* first;
    MenuItem* current;  // the item last made current in a view of this menu
};

// Each constructor allocates one record; the texts are not copied.
Menu* NewMenu(MenuItem* first);
MenuItem* NewMenuItem(const char* name, const char* param, uint16_t keyCode, uint16_t command,
                      uint16_t contextId, MenuItem* next);
MenuItem* NewSubMenuItem(const char* name, uint16_t contextId, Menu* submenu, MenuItem* next);
MenuItem* NewMenuLine(MenuItem* next);
// Frees the items (each submenu first) and the menu; nothing without one.
void DeleteMenu(Menu* menu);
// In characters: the longest name and the longest param of the command
// items (at least 1 when an item opens a submenu), plus 1; 1 for a menu
// without items, 0 without a menu. At most 255.
uint8_t MenuWidth(const Menu* menu);
// The items, separators included; at most 255.
uint8_t MenuItemCount(const Menu* menu);
// Makes `anchor` the bounds of a box for `menu` just below it, charWidth
// pixels per character of MenuWidth, 12 per item, kept on the 800 x 600
// screen: it moves up above the anchor when it would leave the bottom.
void PlaceMenuBelow(Rect* anchor, const Menu* menu, int32_t charWidth);

extern uint16_t g_menuDepth;  // 1, and one more while each submenu runs
// Keyboard travel between a bar's submenus.
extern uint16_t g_menuAutoOpen;
extern uint16_t g_menuMovedLeft;
extern uint16_t g_menuMovedRight;

class MenuView : public View {
public:
    // Not selectable; no menu, no current item, no parent.
    MenuView(const Rect* bounds, uint16_t flags);

    // Runs events until a result the view accepts: a command chosen, or
    // COMMAND_CANCEL for Esc or the cursor leaving the view.
    uint16_t RunModal() override;
    // The current item's context id, else the parent's, else 0.
    uint16_t GetContextId() override;
    const uint16_t* GetPalette() override;
    void HandleEvent(UiEvent* e) override;

    // The mark of the current item.
    virtual void DrawSelection();
    // The modal loop's result for an event no item took.
    virtual void SetResult(UiEvent* e);
    // The item's rectangle on the view's own coordinates (the owner's
    // origin not added); empty here.
    virtual void GetItemRect(MenuItem* item, Rect* out);
    // The first named command item of the whole tree (from the topmost
    // menu view) built with this key code; none for 0.
    virtual MenuItem* FindItem(uint16_t keyCode);
    // A MenuBox for `submenu` below `anchor`, 8 pixels per character.
    virtual MenuView* CreateSubMenu(Rect* anchor, Menu* submenu, MenuView* parent);

    uint32_t vertical = 0;
    MenuItem* current = nullptr;
    Menu* menu = nullptr;
    MenuView* parentMenu = nullptr;
    uint16_t result = 0;

protected:
    // Opens the current item's submenu below it and runs it; a command
    // chosen there is posted here.
    void RunSubMenu(UiEvent* e);
    void HandleMouse(UiEvent* e);
    void HandleKey(UiEvent* e);
    // Makes `item` current, in the view and in its menu.
    void MakeCurrent(MenuItem* item);
    // Moves the current item to the next (or previous) named one, the mark
    // drawn before and after.
    void Step(bool forward);
    // The owner's origin: (0, 0) without an owner.
    int32_t OwnerX() const { return owner ? owner->x : 0; }
    int32_t OwnerY() const { return owner ? owner->y : 0; }
};

class MenuBox : public MenuView {
public:
    // The menu's first item becomes current, in the box and in the menu.
    // The box does not own its menu.
    MenuBox(const Rect* bounds, Menu* menu, MenuView* parentMenu);

    void Draw() override;
    void DrawSelection() override;
    void GetItemRect(MenuItem* item, Rect* out) override;
};

// A box that takes no events.
class PopupMenu : public MenuBox {
public:
    PopupMenu(const Rect* bounds, Menu* menu);
    void HandleEvent(UiEvent* e) override;
};

// A horizontal bar; it owns its menu.
class MenuBar : public MenuView {
public:
    MenuBar(const Rect* bounds, Menu* menu);
    ~MenuBar() override;

    void Draw() override;
    void DrawSelection() override;
    void GetItemRect(MenuItem* item, Rect* out) override;
};

}  // namespace qvr
