/*
 * Keeps a column of text rows, its focused item and its scroll bars in step, and holds the owned
 * strings behind them. The cursor, the keys and a moved vertical bar all end in FocusItem, which
 * scrolls, sets the bars and broadcasts to the owner. Draw asks GetText for the visible rows, and
 * ListBox answers from its StringList, whose strings come from DupString and leave through
 * FreeString. After the number of items changes, SetRange must run before the focus moves, because
 * count bounds both drawing and hit-testing.
 */
#include "uikit/list.h"

#include <cstring>

#include "platform/message_box.h"
#include "shell/globals.h"
#include "uikit/draw.h"
#include "uikit/scroll_bar.h"

namespace qvr {

// Row area, the two edges, the item text with and without the focus, the
// focused item's text with and without it, and the bar under that item.
static const uint16_t kListPalette[16] = {0xE000, 0x0000, 0xFFFF, 0xFFFF, 0xF0F0,
                                          0x00FF, 0x0000, 0x000E, 0x00FF};
enum { kRowArea = 0, kItemText = 3, kFocusedText = 4, kFocusBar = 5, kUnfocusedOffset = 3 };

constexpr int32_t kRowHeight = 12;
// The longest row text a list writes.
constexpr int32_t kMaxRowChars = 255;

// Null becomes an empty string, so callers can measure and draw the result without a test. The
// memory comes from array new and has to go back through FreeString.
char* DupString(const char* s) {
    if (!s) s = "";
    size_t n = std::strlen(s) + 1;
    char* copy = new char[n];
    std::memcpy(copy, s, n);
    return copy;
}

void FreeString(char* s) { delete[] s; }

StringList::~StringList() { FreeItems(); }

char* StringList::ItemAt(int32_t i) {
    // The sign is tested before the cast, since -1 as unsigned would be a huge index.
    return i >= 0 && static_cast<uint32_t>(i) < count ? items[i] : nullptr;
}

// Ownership of `s` passes here even when the list is full, so the caller must not free it or go on
// using it.
void StringList::Append(char* s) {
    if (count == kCapacity) {
        FreeString(s);
        return;
    }
    items[count++] = s;
}

void StringList::InsertAt(int32_t i, char* s) {
    if (count == kCapacity || i < 0 || static_cast<uint32_t>(i) > count) {
        FreeString(s);
        return;
    }
    // With 5 items and i = 2, three pointers move from places 2..4 to 3..5. With i equal to count
    // nothing moves and the call appends.
    std::memmove(&items[i + 1], &items[i], (count - i) * sizeof items[0]);
    items[i] = s;
    ++count;
}

void StringList::RemoveAt(int32_t i) {
    if (i < 0 || static_cast<uint32_t>(i) >= count) return;
    // The list owns its strings, so the one leaving it is freed.
    FreeString(items[i]);
    // With 5 items and i = 2, the two pointers after it move down; the last place, now a
    // duplicate, is then set to null.
    std::memmove(&items[i], &items[i + 1], (count - i - 1) * sizeof items[0]);
    items[--count] = nullptr;
}

// The list stays usable afterwards, empty and ready for Append.
void StringList::FreeItems() {
    for (uint32_t i = 0; i < count; ++i) {
        FreeString(items[i]);
        items[i] = nullptr;
    }
    count = 0;
}

ListView::ListView(const Rect* bounds, ScrollBar* horizontal, ScrollBar* vertical)
    : View(bounds, 0), hBar(horizontal), vBar(vertical) {
    if (hBar) hBar->SetStep(height / 8 - 1, 1);
    if (vBar) vBar->SetStep(height / 8 - 1, 1);
    SetRange(0);
}

const uint16_t* ListView::GetPalette() { return kListPalette; }

void ListView::SetRange(int32_t n) {
    count = n;
    // The bars count from zero: 20 items give 0..19, while one item or none gives 0..0, never a
    // negative end.
    int32_t last = (n > 1 ? n : 1) - 1;
    if (hBar) hBar->SetRange(0, last);
    if (vBar) vBar->SetRange(0, last);
}

void ListView::FocusItem(int32_t item) {
    if (item == focused) return;
    if (item > focused) {
        focused = item;
        // Scrolls just far enough to make the item the last visible row: with 10 rows, topItem 0
        // and item 12, topItem becomes 3 and rows 3 to 12 show.
        if (item > topItem + RowsVisible() - 1) topItem = item - RowsVisible() + 1;
    } else {
        focused = item > 0 ? item : 0;
        if (focused < topItem) topItem = focused;
    }
    // `focused` is stored before the bars are told, so a bar that reports the same value back
    // meets the early return at the top instead of starting a loop.
    if (vBar) vBar->SetValue(focused);
    if (hBar) hBar->SetValue(focused);
    SendEvent(owner, EVENT_BROADCAST, BROADCAST_LIST_FOCUS_MOVED, nullptr);
}

void ListView::GetText(int32_t, int32_t, char* out) { out[0] = 0; }

bool ListView::IsSelected(int32_t item) { return item == focused; }

void ListView::SelectItem(int32_t) { SendEvent(owner, EVENT_BROADCAST, BROADCAST_LIST_SELECTED, this); }

void ListView::Draw() {
    if (owner && !owner->drawn) return;
    View::Draw();
    HideMouse();
    int32_t ax = AbsoluteX(), ay = AbsoluteY();
    SetDrawColor(GetColor(kRowArea));
    FillBarBlended(ax + 2, ay + 2, ax + width - 2, ay + height - 2);
    if (count > 0) {
        // The palette's second half holds the colours without the focus.
        int shift = (flags & VIEW_SELECTED) ? 0 : kUnfocusedOffset;
        // The row buffer holds 255 characters and a terminator, so a wider list is cut to that.
        int32_t chars = CharsPerRow() < kMaxRowChars ? CharsPerRow() : kMaxRowChars;
        // The last row drawn is the last that fits or the last item, whichever comes first: 10
        // rows from topItem 0 with 5 items end at item 4.
        int32_t last = topItem + RowsVisible() - 1 < count - 1 ? topItem + RowsVisible() - 1 : count - 1;
        SetTextJustify(TA_LEFT, TA_TOP);
        int32_t ty = ay + 6;
        for (int32_t item = topItem; item <= last; ++item, ty += kRowHeight) {
            char row[kMaxRowChars + 1];
            GetText(item, chars, row);
            if (item == focused) {
                SetDrawColor(GetColor(kFocusBar + shift));
                // Text starts 4 pixels below its row's top, so this bar covers the whole 12-pixel
                // row. Rows begin 2 pixels below the view's top, which the hit test in HandleEvent
                // also assumes.
                FillBarBlended(ax + 2, ty - 4, ax + width - 2, ty + 8);
                SetDrawColor(GetColor(kFocusedText + shift));
            } else {
                SetDrawColor(GetColor(kItemText + shift));
            }
            OutText(ax + 2, ty, row);
        }
    }
    ShowMouse();
}

void ListView::HandleEvent(UiEvent* e) {
    View::HandleEvent(e);
    switch (e->kind) {
    case EVENT_MOUSE: {
        GetMouseEvent(e);
        int32_t oy = owner ? owner->y : 0;
        // A cursor 30 pixels below the view's top gives (30 - 2) / 12 = 2, so with topItem 3 it
        // points at item 5.
        int32_t item = topItem + (e->mouseY - oy - y - 2) / kRowHeight;
        if (item != focused && item >= 0 && item < count) {
            HideMouse();
            FocusItem(item);
            ShowMouse();
        }
        ClearEvent(e);
        break;
    }
    case EVENT_KEY:
        if (e->keyChar == 'H' && focused > 0) {
            FocusItem(focused - 1);
            ClearEvent(e);
        } else if (e->keyChar == 'P' && focused < count - 1) {
            FocusItem(focused + 1);
            ClearEvent(e);
        }
        break;
    case EVENT_BROADCAST:
        // Only the list's own vertical bar counts; broadcasts about other views pass by unhandled.
        if (e->command == BROADCAST_SCROLL_CHANGED && vBar && e->view == vBar) {
            FocusItem(vBar->value);
            ClearEvent(e);
        }
        break;
    default:
        break;
    }
}

ListBox::ListBox(const Rect* bounds, ScrollBar* vertical) : ListView(bounds, nullptr, vertical) {}

// The box owns its list, and deleting the list frees the strings.
ListBox::~ListBox() { delete list; }

uint16_t ListBox::DataSize() { return 0; }

// `out` needs maxChars + 1 bytes. A missing list or an index outside it gives an empty text.
void ListBox::GetText(int32_t item, int32_t maxChars, char* out) {
    const char* s = list ? list->ItemAt(item) : nullptr;
    int32_t n = 0;
    if (s)
        while (n < maxChars && s[n]) ++n;
    if (n > 0) std::memcpy(out, s, n);
    out[n] = 0;
}

void ListBox::NewList(StringList* newList) {
    // Handing the box its own list keeps it.
    if (newList != list) delete list;
    list = newList;
    if (list) {
        // The count must be current before the focus moves, so that the bars already cover the new
        // items.
        SetRange(static_cast<int32_t>(list->count));
        FocusItem(0);
    } else {
        SetRange(0);
    }
}

// When the list is full, Append drops the copy, the count stays the same and the focus goes to the
// existing last item.
void ListBox::AddString(const char* s) {
    if (!list) list = new StringList;
    list->Append(DupString(s));
    SetRange(static_cast<int32_t>(list->count));
    FocusItem(count - 1);
}

ComboBox::ComboBox(const Rect* bounds, const char* s, View* linkedView)
    : View(bounds, 0), text(DupString(s)), linked(linkedView) {}

ComboBox::ComboBox(const Rect* bounds, const char* s, View* linkedView, const char* bitmapFile)
    : View(bitmapFile, bounds), text(DupString(s)), linked(linkedView) {}

// Only the text is owned; the linked view is left alone.
ComboBox::~ComboBox() { FreeString(text); }

void ComboBox::SetText(const char* s) {
    // Copied before the old text goes: `s` may be that text.
    char* copy = DupString(s);
    FreeString(text);
    text = copy;
}

void ComboBox::Draw() {
    if (owner && !owner->drawn) return;
    View::Draw();
    HideMouse();
    SetTextJustify(TEXT_CENTRED, TEXT_CENTRED);
    SetDrawColor(0xFFFF);
    OutText(AbsoluteX() + width / 2, AbsoluteY() + height / 2 - 1, text);
    ShowMouse();
}

void ComboBox::HandleEvent(UiEvent* e) {
    View::HandleEvent(e);
    // The null test matters for a box without a linked view: otherwise a broadcast about no view
    // would compare equal to it.
    if (e->kind == EVENT_BROADCAST && e->command == BROADCAST_COMBO_SHOW_TEXT && e->view && e->view == linked) {
        MessageBox(g_hWnd, text, "ComboBox", MB_OK);
        ClearEvent(e);
    }
}

}  // namespace qvr
