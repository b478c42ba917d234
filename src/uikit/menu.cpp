/*
 * Builds trees of menu items, lays them out as vertical boxes or a horizontal bar, and runs them
 * until a command is chosen. Events reach HandleMouse or HandleKey, which move `current`, post a
 * command or open a submenu through RunSubMenu; that runs the child box modally and passes its
 * result up to the parent. The global depth and sideways flags let a box under a bar close itself
 * and have the bar open the neighbouring one. Boxes only borrow their menu, while a bar deletes
 * its whole tree.
 */
#include "uikit/menu.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gdi.h"
#include "uikit/draw.h"

namespace qvr {

// 1 while no submenu is open; RunSubMenu adds one per open box, so a box opened straight from a
// bar runs at 2.
uint16_t g_menuDepth = 1;
// Set once Enter has opened a submenu; while it is 1, moving sideways along a bar also opens the
// item reached.
uint16_t g_menuAutoOpen = 0;
// These two carry a sideways key out of a closing box to the menu that opened it, which clears the
// flag when it takes the move itself as a bar.
uint16_t g_menuMovedLeft = 0;
uint16_t g_menuMovedRight = 0;

// Background, two edges, inner rectangle and separators (and a bar's text),
// item text, selection, disabled text, selection on a disabled item.
static const uint16_t kMenuPalette[16] = {0x00A0, 0x0000, 0x0000, 0x0101, 0x0000, 0x000E, 0x0008, 0x0002};
enum { MENU_FRAME = 3, MENU_TEXT = 4, MENU_SELECTION = 5, MENU_DISABLED_TEXT = 6, MENU_DISABLED_SELECTION = 7 };

constexpr int32_t kRowHeight = 12;
constexpr int32_t kScreenRight = 800, kScreenBottom = 600;

// Items.

Menu* NewMenu(MenuItem* first) { return new Menu{first, first}; }

// The item keeps the pointers to its texts, so they must outlive it. The initialisers follow the
// field order of MenuItem.
MenuItem* NewMenuItem(const char* name, const char* param, uint16_t keyCode, uint16_t command,
                      uint16_t contextId, MenuItem* next) {
    return new MenuItem{next, name, command, 0, keyCode, contextId, 0, param, nullptr};
}

// Command and key code stay 0, because the item opens `submenu` instead of posting anything.
MenuItem* NewSubMenuItem(const char* name, uint16_t contextId, Menu* submenu, MenuItem* next) {
    return new MenuItem{next, name, 0, 0, 0, contextId, 1, nullptr, submenu};
}

MenuItem* NewMenuLine(MenuItem* next) { return new MenuItem{next, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr}; }

// Deletes submenus recursively, so a submenu may hang from one item only. The item texts are not
// freed.
void DeleteMenu(Menu* menu) {
    if (!menu) return;
    for (MenuItem* item = menu->first; item;) {
        // Read before the item is deleted, since its link goes with it.
        MenuItem* following = item->next;
        if (item->hasSubmenu) DeleteMenu(item->submenu);
        delete item;
        item = following;
    }
    delete menu;
}

static int32_t TextLength(const char* s) { return s ? static_cast<int32_t>(std::strlen(s)) : 0; }

static bool IsCommandItem(const MenuItem* item) { return item->name && !item->hasSubmenu; }

// The width in characters: longest name plus longest right-hand text plus one between them. Names
// of 4 and 7 characters with a 2-character param give 10. The maximum of 255 keeps the result
// inside its byte.
uint8_t MenuWidth(const Menu* menu) {
    if (!menu) return 0;
    if (!menu->first) return 1;
    int32_t name = 0, param = 0;
    for (const MenuItem* item = menu->first; item; item = item->next) {
        name = std::max(name, TextLength(item->name));
        if (IsCommandItem(item)) param = std::max(param, TextLength(item->param));
        if (item->hasSubmenu) param = std::max(param, 1);  // the ">" mark
    }
    return static_cast<uint8_t>(std::min(name + param + 1, 255));
}

// Separators count too, since each takes a full row.
uint8_t MenuItemCount(const Menu* menu) {
    int32_t count = 0;
    for (const MenuItem* item = menu ? menu->first : nullptr; item && count < 255; item = item->next) ++count;
    return static_cast<uint8_t>(count);
}

// Only the anchor's left and bottom edges matter on entry. A menu 10 characters wide with 3 items,
// at 12 pixels per character, becomes 136 wide and ends 52 below the anchor's bottom.
void PlaceMenuBelow(Rect* anchor, const Menu* menu, int32_t charWidth) {
    int32_t below = anchor->bottom;
    anchor->top = below + 1;
    anchor->right = anchor->left + MenuWidth(menu) * charWidth + 16;
    anchor->bottom = below + MenuItemCount(menu) * kRowHeight + 16;
    // Too low, the box jumps up by its height plus 10: an anchor bottom of 580 gives 581..632,
    // which becomes 520..571.
    if (anchor->bottom > kScreenBottom) anchor->Move(0, -(anchor->bottom - anchor->top + 10));
    // The right edge lands on 799: at 820 the box moves 21 pixels left.
    if (anchor->right > kScreenRight) anchor->Move(-(anchor->right - (kScreenRight - 1)), 0);
    // Checked last, because the jump upwards can push a tall box past the top of the screen.
    if (anchor->top < 0) anchor->Move(0, -anchor->top + 1);
}

// The next named item after `from`, wrapping to the first; `from` itself
// when no other item has a name.
static MenuItem* NextNamed(Menu* menu, MenuItem* from) {
    // `from` must be an item of this menu: meeting it again is what ends the loop when no other
    // item has a name.
    MenuItem* item = from;
    do {
        item = item->next ? item->next : menu->first;
    } while (item != from && !item->name);
    return item;
}

// The last named item before `from`, else the last named item of all.
static MenuItem* PreviousNamed(Menu* menu, MenuItem* from) {
    // For A, separator, B: from B the result is A, and from A nothing named comes before it, so
    // the result is B.
    MenuItem *before = nullptr, *last = from;
    bool passed = false;
    for (MenuItem* item = menu->first; item; item = item->next) {
        if (item == from) {
            passed = true;
        } else if (item->name) {
            if (!passed) before = item;
            last = item;
        }
    }
    return before ? before : last;
}

// Searches depth first, so a match inside a submenu wins over one in a later item of the same
// level.
static MenuItem* FindInMenu(Menu* menu, uint16_t keyCode) {
    for (MenuItem* item = menu ? menu->first : nullptr; item; item = item->next) {
        if (IsCommandItem(item) && item->keyCode == keyCode) return item;
        if (item->hasSubmenu)
            if (MenuItem* found = FindInMenu(item->submenu, keyCode)) return found;
    }
    return nullptr;
}

// Separators count as rows. An item that is not in the menu gives the number of items.
static int32_t ItemIndex(const Menu* menu, const MenuItem* wanted) {
    int32_t k = 0;
    for (const MenuItem* item = menu ? menu->first : nullptr; item && item != wanted; item = item->next) ++k;
    return k;
}

// A key event left in the pending slot for the next GetEvent.
static void PostKey(View* v, uint8_t c) {
    // This replaces whatever the pending slot holds, so it has to come after RunSubMenu, whose
    // modal run clears that slot on leaving.
    UiEvent key = {};
    key.kind = EVENT_KEY;
    key.keyChar = c;
    key.keyCode = c;
    key.view = v;
    v->SetPendingEvent(&key);
}

// Draws with the drawing context taken, giving it back as it was.
template <class F>
static void WithContext(F draw) {
    // Noted before BeginDraw, so a nested call leaves the outer caller's context in place and only
    // the outermost one ends it.
    bool hadContext = g_drawDc != nullptr;
    BeginDraw();
    draw();
    if (!hadContext) EndDraw();
}

// MenuView.

MenuView::MenuView(const Rect* bounds, uint16_t viewFlags) : View(bounds, viewFlags) { flags &= ~VIEW_SELECTABLE; }

const uint16_t* MenuView::GetPalette() { return kMenuPalette; }

// The innermost current item with a nonzero id wins; without one the question climbs to the parent
// menus, and 0 means none was found.
uint16_t MenuView::GetContextId() {
    if (current && current->contextId) return current->contextId;
    return parentMenu ? parentMenu->GetContextId() : 0;
}

void MenuView::DrawSelection() {}

// The empty rectangle can never be hit, as HandleMouse needs the cursor strictly between its
// edges.
void MenuView::GetItemRect(MenuItem*, Rect* out) { MakeRect(out, 0, 0, 0, 0); }

MenuItem* MenuView::FindItem(uint16_t keyCode) {
    // Key events without a character carry code 0, as do items built
    // without a key: they never match.
    if (keyCode == 0) return nullptr;
    // The search starts at the outermost menu, so a key works for the whole tree even while a
    // submenu is open.
    MenuView* top = this;
    while (top->parentMenu) top = top->parentMenu;
    return FindInMenu(top->menu, keyCode);
}

// `anchor` comes in as the item's screen rectangle and leaves as the box's bounds. Null means the
// box could not be allocated, and RunSubMenu then gives up.
MenuView* MenuView::CreateSubMenu(Rect* anchor, Menu* submenu, MenuView* parent) {
    PlaceMenuBelow(anchor, submenu, 8);
    return new (std::nothrow) MenuBox(anchor, submenu, parent);
}

void MenuView::MakeCurrent(MenuItem* item) {
    current = item;
    if (menu) menu->current = item;
}

void MenuView::Step(bool forward) {
    // DrawSelection takes its place from `current`, so the old item has to be drawn before
    // MakeCurrent and the new one after it.
    WithContext([this] { DrawSelection(); });
    MakeCurrent(forward ? NextNamed(menu, current) : PreviousNamed(menu, current));
    WithContext([this] { DrawSelection(); });
}

// RunModal hands this over as the callback that turns an event into its result: a command gives
// its code, a mouse position outside the view cancels, and the rest gives 0.
void MenuView::SetResult(UiEvent* e) {
    if (e->kind == EVENT_MOUSE)
        result = Contains(e->mouseX - OwnerX(), e->mouseY - OwnerY()) ? 0 : COMMAND_CANCEL;
    else if (e->kind == EVENT_COMMAND)
        result = e->command;
    else
        result = 0;
}

void MenuView::RunSubMenu(UiEvent* e) {
    if (!current || !current->submenu) return;
    Rect anchor;
    GetItemRect(current, &anchor);
    // Item rectangles are relative to the owner, while the submenu is placed in screen
    // coordinates.
    anchor.Move(OwnerX(), OwnerY());
    e->view = this;
    MenuView* box = CreateSubMenu(&anchor, current->submenu, this);
    if (!box) return;
    // Raised before the box runs, because its HandleKey reads the depth to learn whether another
    // menu opened it. It must drop again after the run, or later sideways keys and Esc would be
    // misjudged.
    ++g_menuDepth;
    WithContext([box] { box->Draw(); });
    uint16_t chosen = box->RunModal();
    delete box;
    --g_menuDepth;
    // Posted only after the box has finished, since RunModal empties the pending slot as it ends.
    // A cancel stops here and leaves this menu open.
    if (chosen != COMMAND_CANCEL) PostCommand(this, e, chosen);
}

// The first event over an item makes it current, opening its submenu if it has one; a further
// event over a current plain item posts its command. Separators and the space outside the items
// are ignored.
void MenuView::HandleMouse(UiEvent* e) {
    GetMouseEvent(e);
    int32_t ox = OwnerX(), oy = OwnerY();
    int32_t mx = e->mouseX, my = e->mouseY;
    if (mx < ox + x || mx > ox + x + width || my < oy + y || my > oy + y + height) return;
    if (!menu || !menu->first) return;
    MenuItem* hit = nullptr;
    for (MenuItem* item = menu->first; item && !hit; item = item->next) {
        Rect r;
        GetItemRect(item, &r);
        r.Move(ox, oy);
        if (mx > r.left && mx < r.right && my > r.top && my < r.bottom) hit = item;
    }
    if (!hit || !hit->name) return;
    if (hit != current) {
        MakeCurrent(hit);
        if (hit->hasSubmenu) RunSubMenu(e);
        ClearEvent(e);
    } else if (!hit->hasSubmenu) {
        PostCommand(this, e, hit->command);
    }
}

// Handles Enter (13), Esc (27), 'H' and 'P' for up and down in a box, and 'K' and 'M' for left and
// right. Cases that break, and characters not listed, fall through to the search for an item with
// that key code.
void MenuView::HandleKey(UiEvent* e) {
    uint8_t c = e->keyChar;
    switch (c) {
    case 13:
        if (!current || !current->name) break;
        if (!current->hasSubmenu) {
            PostCommand(this, e, current->command);
        } else if (current->submenu) {
            MakeCurrent(current);
            g_menuAutoOpen = 1;
            RunSubMenu(e);
            // The submenu closed because of a sideways key. Repeating that key here lets a bar
            // step to its neighbour, while a box in between closes in turn and passes it on.
            if (g_menuMovedRight)
                PostKey(this, 'M');
            else if (g_menuMovedLeft)
                PostKey(this, 'K');
            ClearEvent(e);
        }
        return;
    case 27:
        PostCommand(this, e, COMMAND_CANCEL);
        // Esc in the box directly under a bar ends the automatic opening; Esc in a deeper box
        // closes only that one and keeps it.
        if (g_menuDepth == 2) g_menuAutoOpen = 0;
        return;
    case 'H':
    case 'P':
        if (!vertical) break;
        if (current) {
            Step(c == 'P');
            ClearEvent(e);
        }
        return;
    case 'K':
    case 'M': {
        // A reference, so the code below sets or clears the flag of the key's own direction.
        uint16_t& moved = c == 'K' ? g_menuMovedLeft : g_menuMovedRight;
        if (vertical) {
            // Leaving a bar's submenu sideways closes it; the bar then
            // opens its neighbour's.
            if (g_menuDepth > 1) {
                PostCommand(this, e, COMMAND_CANCEL);
                moved = 1;
            }
            return;
        }
        // Cleared on arrival at the bar; left set, it would make the next submenu closed by other
        // means look like a sideways move.
        moved = 0;
        if (current) Step(c == 'M');
        // The posted Enter is the next event asked for and opens the submenu of the item just
        // reached. Together: 'M' in a box cancels it, the bar receives 'M', steps right, then
        // receives 13.
        if (g_menuAutoOpen) PostKey(this, 13);
        ClearEvent(e);
        return;
    }
    default:
        break;
    }
    // Key code 0 finds nothing, so polls with a held key and no character do no harm here.
    if (MenuItem* found = FindItem(e->keyCode)) PostCommand(this, e, found->command);
}

void MenuView::HandleEvent(UiEvent* e) {
    if (e->kind == EVENT_MOUSE)
        HandleMouse(e);
    else if (e->kind == EVENT_KEY)
        HandleKey(e);
}

// Runs the menu until it has a result, which is the chosen command or COMMAND_CANCEL. The
// selection is drawn once on entry and once on leaving.
uint16_t MenuView::RunModal() {
    UiEvent e = {};
    ClearEvent(&e);
    // Drops an event left from before the menu opened, so that it cannot act on this menu.
    if (g_pendingEvent) ClearEvent(g_pendingEvent);
    if (current) WithContext([this] { DrawSelection(); });
    RunModalPasses(this, &e, &result, [this](UiEvent* left) { SetResult(left); });
    if (current) WithContext([this] { DrawSelection(); });
    ClearEvent(&e);
    // Likewise nothing from this menu may reach its opener; what the opener should see is posted
    // after this returns.
    if (g_pendingEvent) ClearEvent(g_pendingEvent);
    return result;
}

// MenuBox.

MenuBox::MenuBox(const Rect* bounds, Menu* boxMenu, MenuView* parent) : MenuView(bounds, VIEW_CONTAINER) {
    vertical = 1;
    menu = boxMenu;
    parentMenu = parent;
    MakeCurrent(boxMenu ? boxMenu->first : nullptr);
}

void MenuBox::Draw() {
    View::Draw();
    int32_t ax = AbsoluteX(), ay = AbsoluteY();
    HideMouse();
    SetWriteMode(R2_COPYPEN);
    SetDrawColor(GetColor(MENU_FRAME));
    DrawRectangle(ax + 4, ay + 4, ax + width - 4, ay + height - 4);
    int32_t k = 0;
    for (MenuItem* item = menu ? menu->first : nullptr; item; item = item->next, ++k) {
        // Item k sits 12 * k pixels down: for k = 2 its text is at 36 and its selection covers 32
        // to 44. DrawSelection and GetItemRect use the same offsets and must change together with
        // this.
        int32_t row = ay + k * kRowHeight;
        if (!item->name) {
            SetDrawColor(GetColor(MENU_FRAME));
            DrawLine(ax + 4, row + 16, ax + width - 4, row + 16);
            continue;
        }
        SetDrawColor(GetColor(item->disabled ? MENU_DISABLED_TEXT : MENU_TEXT));
        SetTextJustify(TA_LEFT, TA_TOP);
        OutText(ax + 8, row + 12, item->name);
        SetTextJustify(TA_RIGHT, TA_TOP);
        OutText(ax + width - 8, row + 12, item->hasSubmenu ? (item->submenu ? ">" : nullptr) : item->param);
    }
    SetTextJustify(TA_LEFT, TA_TOP);
    // Comes after all rows, as the bar covers the current item's text area.
    DrawSelection();
    ShowMouse();
}

void MenuBox::DrawSelection() {
    if (!current) return;
    int32_t ax = AbsoluteX(), row = AbsoluteY() + ItemIndex(menu, current) * kRowHeight;
    SetDrawColor(GetColor(current->disabled ? MENU_DISABLED_SELECTION : MENU_SELECTION));
    FillBarBlended(ax + 7, row + 8, ax + width - 7, row + 20);
}

void MenuBox::GetItemRect(MenuItem* item, Rect* out) {
    // Uses x and y rather than the absolute position, because callers add the owner's offset
    // themselves.
    int32_t row = y + ItemIndex(menu, item) * kRowHeight;
    MakeRect(out, x + 12, row + 8, x + width - 4, row + 20);
}

PopupMenu::PopupMenu(const Rect* bounds, Menu* popupMenu) : MenuBox(bounds, popupMenu, nullptr) {}

// Ignores all events handed to it, so the menu is only shown and neither mouse nor keys choose
// from it.
void PopupMenu::HandleEvent(UiEvent*) {}

// MenuBar: items side by side, each 8 pixels per character of its name
// and 16 more wide.

static int32_t BarItemWidth(const MenuItem* item) { return TextLength(item->name) * 8 + 16; }

// The left edge of `wanted` from the bar's left, summing the items before.
static int32_t BarItemOffset(const Menu* menu, const MenuItem* wanted) {
    // After "File" the next item starts at 48. An item not in the menu gives the full width of all
    // items.
    int32_t offset = 0;
    for (const MenuItem* item = menu ? menu->first : nullptr; item && item != wanted; item = item->next)
        offset += BarItemWidth(item);
    return offset;
}

MenuBar::MenuBar(const Rect* bounds, Menu* barMenu) : MenuView(bounds, 0) {
    menu = barMenu;
    // Sets only the view's own `current`; the menu's copy follows with the first MakeCurrent.
    current = barMenu ? barMenu->first : nullptr;
}

// The bar owns its tree, submenus included, so boxes opened from it must be gone by then.
MenuBar::~MenuBar() { DeleteMenu(menu); }

void MenuBar::Draw() {
    View::Draw();
    int32_t x0 = AbsoluteX() + 8, ty = AbsoluteY() + (height - 4) / 2 + 1;
    SetDrawColor(GetColor(MENU_FRAME));
    SetTextJustify(TEXT_CENTRED, TEXT_CENTRED);
    for (MenuItem* item = menu ? menu->first : nullptr; item; item = item->next) {
        if (item->name) {
            SetDrawColor(GetColor(item->disabled ? MENU_DISABLED_TEXT : MENU_TEXT));
            OutText(x0, ty, item->name);
        }
        x0 += BarItemWidth(item);
    }
    SetTextJustify(TA_LEFT, TA_TOP);
}

// Drawn with exclusive-or, so a second call on the same item erases the bar. Step and RunModal
// depend on such pairs, and `current` must not change between the two calls.
void MenuBar::DrawSelection() {
    if (!current) return;
    int32_t x0 = AbsoluteX() + 8 + BarItemOffset(menu, current);
    int32_t x1 = x0 + TextLength(current->name) * 8 + 12;
    int32_t top = AbsoluteY() + 2, bottom = AbsoluteY() + height - 2;
    SetWriteMode(R2_XORPEN);
    SetDrawColor(GetColor(current->disabled ? MENU_DISABLED_SELECTION : MENU_SELECTION));
    for (int32_t row = top; row <= bottom; ++row) DrawLine(x0, row, x1, row);
    // Put back at once, because later drawing that does not set the mode would otherwise invert
    // pixels.
    SetWriteMode(R2_COPYPEN);
}

// Neighbouring rectangles touch without overlapping: with "File" first, it spans 0..48 and a
// four-letter second item 48..96 from the bar's left.
void MenuBar::GetItemRect(MenuItem* item, Rect* out) {
    int32_t left = x + BarItemOffset(menu, item);
    MakeRect(out, left, y, left + BarItemWidth(item), y + height);
}

}  // namespace qvr
