// Lists and the combo box. A ListView is a column of 12-pixel text rows with
// one focused item, which follows the cursor and the 'P' key and is kept in
// step with an optional horizontal and vertical ScrollBar; the rows' texts
// come from GetText, so a plain ListView shows empty rows. A ListBox shows
// the strings of its StringList, a table of at most 512 owned strings. A
// ComboBox is the text field of a drop-down choice: one owned string, which
// its screen replaces when an item of the drop-down is chosen.
#pragma once

#include <cstdint>

#include "uikit/view.h"

namespace qvr {

class ScrollBar;

// A newly allocated copy of `s` (of "" for null), freed with FreeString.
char* DupString(const char* s);
void FreeString(char* s);

class StringList {
public:
    static constexpr uint32_t kCapacity = 512;

    StringList() = default;
    // Frees every string it holds.
    virtual ~StringList();
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;

    // The string at i, or null outside 0..count-1.
    virtual char* ItemAt(int32_t i);
    // The list takes `s` (from DupString). A string it cannot hold, the
    // list being full, is freed.
    virtual void Append(char* s);
    // Puts `s` at i, the items from i on one place up; i may be count. A
    // full list or an index outside 0..count frees `s` instead.
    virtual void InsertAt(int32_t i, char* s);
    // Frees nothing: the string leaves the list and is forgotten.
    virtual void RemoveAt(int32_t i);
    virtual void FreeItems();

    uint32_t count = 0;
    char* items[kCapacity] = {};
};

class ListView : public View {
public:
    // Either bar may be null; each given one steps a page of the rows.
    ListView(const Rect* bounds, ScrollBar* hBar, ScrollBar* vBar);

    void Draw() override;
    const uint16_t* GetPalette() override;
    // The focus follows the cursor; 'P' moves it down; a change of the
    // vertical bar moves it to the bar's value.
    void HandleEvent(UiEvent* e) override;
    // Moves the focus (scrolling it into sight), tells the bars and the
    // owner; nothing when `item` is already focused.
    virtual void FocusItem(int32_t item);
    // The item's text, at most maxChars characters, into out; empty here.
    virtual void GetText(int32_t item, int32_t maxChars, char* out);
    virtual bool IsSelected(int32_t item);
    // Tells the owner the list chose an item.
    virtual void SelectItem(int32_t item);

    // The number of items; the bars range over them.
    void SetRange(int32_t n);
    int32_t RowsVisible() const { return (height - 4) / 12; }
    int32_t CharsPerRow() const { return (width - 4) / 8; }

    ScrollBar* hBar = nullptr;
    ScrollBar* vBar = nullptr;
    int32_t topItem = 0;
    int32_t focused = 0;
    int32_t count = 0;
};

class ListBox : public ListView {
public:
    ListBox(const Rect* bounds, ScrollBar* vBar);
    ~ListBox() override;

    uint16_t DataSize() override;
    void GetText(int32_t item, int32_t maxChars, char* out) override;
    // Replaces the list (deleting the old one) and focuses its first item;
    // null empties the box.
    virtual void NewList(StringList* newList);

    // Appends a copy of `s` (making a list first when there is none) and
    // focuses the last item.
    void AddString(const char* s);

    StringList* list = nullptr;
};

class ComboBox : public View {
public:
    // `text` is copied; `linked` is the button that opens the drop-down.
    ComboBox(const Rect* bounds, const char* text, View* linked);
    ComboBox(const Rect* bounds, const char* text, View* linked, const char* bitmapFile);
    ~ComboBox() override;

    // The face, then the text centred in yellow.
    void Draw() override;
    // BROADCAST_COMBO_SHOW_TEXT about the linked view shows the text in a
    // message box.
    void HandleEvent(UiEvent* e) override;

    // Keeps a copy of `s` in place of the old text.
    void SetText(const char* s);

    char* text = nullptr;
    View* linked = nullptr;
};

}  // namespace qvr
