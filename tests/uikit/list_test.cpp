/*
 * Checks the string list, the list box with its scroll bar and the combo box, through their fields
 * and through pixels read from the back buffer. The fixture puts a bar and a box in a counting
 * container; Poll passes one event through that container, and DrawAll redraws it over black. Box
 * and bar drive each other: focusing an item sets the bar's value, and the bar's broadcast focuses
 * an item. Views are placed relative to the container while polls and pixels use screen
 * coordinates, hence the added 100.
 */
#include "uikit/list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/counting_owner.h"
#include "support/ui_fixture.h"
#include "uikit/scroll_bar.h"

namespace qvr {

namespace {

// The strings of a list, in order.
std::vector<std::string> Items(StringList& list) {
    std::vector<std::string> v;
    for (uint32_t i = 0; i < list.count; ++i) v.push_back(list.ItemAt(static_cast<int32_t>(i)));
    return v;
}

// The strings are duplicated because the list frees what it holds. The caller owns the list until
// NewList hands it to a box.
StringList* ListOf(int n) {
    StringList* list = new StringList;
    for (int i = 0; i < n; ++i) list->Append(DupString(("item " + std::to_string(i)).c_str()));
    return list;
}

// A list box 200 x 100 (8 rows) at (10, 10) in a container at (100, 100),
// with its vertical bar beside it; the box is current.
class Lists : public test::UiTest {
protected:
    void SetUp() override {
        test::UiTest::SetUp();
        Rect r;
        owner = new test::CountingOwner(MakeRect(&r, 100, 100, 500, 500), BROADCAST_SCROLL_CHANGED);
        // The bar comes first because the box is given a pointer to it.
        owner->Insert(bar = new ScrollBar(MakeRect(&r, 210, 10, 230, 110), 1));
        owner->Insert(box = new ListBox(MakeRect(&r, 10, 10, 210, 110), bar));
    }
    void TearDown() override {
        // The views go before the base fixture takes down what it set up for them.
        delete owner;
        test::UiTest::TearDown();
    }
    // Takes screen coordinates. The button state is left as the caller set it, so a held button
    // must be set before the call and cleared after it.
    void Poll(int32_t x, int32_t y) {
        g_cursorX = x;
        g_cursorY = y;
        UiEvent e = {};
        owner->GetEvent(&e);
        owner->HandleEvent(&e);
    }
    void DrawAll() {
        // Blended drawing depends on what lies beneath, so a black start makes the pixels of two
        // calls comparable.
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) BackPixelRef(x, y) = 0;
        BeginDraw();
        owner->Draw();
        EndDraw();
    }
    uint16_t Blend(uint16_t under, uint16_t colour) {
        // Halving a packed pixel shifts each channel's lowest bit into the channel below; the mask
        // clears those bits. 0x3DEF fits five bits a channel, 0x7BEF six bits of green. The colour
        // 0x00FF contributes 0x7F & 0xEF = 0x6F under either mask.
        uint16_t mask = GetParam() ? 0x3DEF : 0x7BEF;
        return static_cast<uint16_t>(((under >> 1) & mask) + ((colour >> 1) & mask));
    }
    test::CountingOwner* owner = nullptr;
    ScrollBar* bar = nullptr;
    ListBox* box = nullptr;
};

}  // namespace

TEST_P(Lists, FocusScrollsTheRowsAndTheBarFollows) {
    EXPECT_EQ(box->RowsVisible(), 8);
    box->NewList(ListOf(20));
    EXPECT_EQ(bar->max, 19);
    const struct {
        // The steps build on each other. Item 10 must be the last of 8 rows, so the top is 10 - 7
        // = 3; item 2 lies above that and becomes the top; item 9 just fits in rows 2 to 9, so
        // nothing scrolls; -4 is clamped to 0.
        int32_t item, focused, top;
    } steps[] = {{10, 10, 3}, {2, 2, 2}, {9, 9, 2}, {-4, 0, 0}};
    for (const auto& s : steps) {
        box->FocusItem(s.item);
        EXPECT_EQ(box->focused, s.focused) << s.item;
        EXPECT_EQ(box->topItem, s.top) << s.item;
        EXPECT_EQ(bar->value, s.focused) << s.item;
    }
}

// The bar's announcement moves the list, whose FocusItem sets the bar again;
// that second announcement changes nothing and ends the exchange.
TEST_P(Lists, ListFollowsItsBarAndTheEchoEnds) {
    box->NewList(ListOf(20));
    // Reset here so that announcements made while the list was set up do not count.
    owner->received = 0;
    bar->SetValue(15);
    EXPECT_EQ(box->focused, 15);
    EXPECT_EQ(box->topItem, 8);
    EXPECT_EQ(owner->received, 2);
    // Held on the bar's up arrow: the list steps with it.
    g_input.mouseLeft = 0x80;
    // Screen point (315, 115) is 5 pixels inside the bar's top left corner, on its up arrow.
    Poll(100 + 215, 100 + 15);
    g_input.mouseLeft = 0;
    EXPECT_EQ(bar->value, 14);
    EXPECT_EQ(box->focused, 14);
}

TEST_P(Lists, FocusFollowsTheCursorAndPMovesDown) {
    box->NewList(ListOf(10));
    // Row 3 of the box, 2 pixels of edge and 12 a row; no click needed.
    Poll(150, 110 + 2 + 3 * 12 + 5);
    EXPECT_EQ(box->focused, 3);
    Poll(150, 110 + 2 + 7 * 12 + 5);
    EXPECT_EQ(box->focused, 7);
    const struct {
        int32_t from, to;
        // At the last item P changes nothing and leaves the event uncleared.
        bool cleared;
    } keys[] = {{7, 8, true}, {8, 9, true}, {9, 9, false}};
    for (const auto& k : keys) {
        UiEvent e = {};
        e.kind = EVENT_KEY;
        e.keyChar = 'P';
        box->HandleEvent(&e);
        EXPECT_EQ(box->focused, k.to) << k.from;
        EXPECT_EQ(e.kind == EVENT_NOTHING, k.cleared) << k.from;
    }
    // Below the last item: nothing.
    box->NewList(ListOf(2));
    // y is 177, and (177 - 112) / 12 gives row 5, but the list has only items 0 and 1. The focus
    // stays where NewList put it.
    Poll(150, 110 + 2 + 5 * 12 + 5);
    EXPECT_EQ(box->focused, 0);
}

TEST_P(Lists, FocusedRowHasItsBarAndAnEmptyBoxDrawsOnlyItsArea) {
    box->NewList(ListOf(10));
    box->FocusItem(2);
    DrawAll();
    const int right = 110 + 200 - 3;  // right of every row's text
    // Taken from row 0, which is not focused, as the plain background for the comparisons below.
    // Row 2 covers y 136 to 147, so its first and last lines are blended and y 148 is plain again.
    const uint16_t area = BackPixel(right, 110 + 2 + 5);
    EXPECT_EQ(BackPixel(right, 110 + 2 + 2 * 12), Blend(area, 0x00FF));
    EXPECT_EQ(BackPixel(right, 110 + 2 + 2 * 12 + 11), Blend(area, 0x00FF));
    EXPECT_EQ(BackPixel(right, 110 + 2 + 3 * 12), area);
    // The focus has yellow text.
    const uint16_t yellow = ColourToPixel(RGB(0xFF, 0xFF, 0), GetParam());
    int text = 0;
    for (int y = 110 + 2; y < 110 + 14; ++y)
        for (int x = 112; x < 200; ++x) text += BackPixel(x, y) == yellow;
    EXPECT_GT(text, 0);

    box->NewList(nullptr);
    EXPECT_EQ(box->list, nullptr);
    DrawAll();
    // The whole inside of the box, less its 2 pixel edge, must match: without a list there is
    // neither text nor a focus bar. ASSERT stops at the first wrong pixel instead of reporting
    // thousands.
    for (int y = 112; y < 208; ++y)
        for (int x = 112; x < 308; ++x) ASSERT_EQ(BackPixel(x, y), area) << x << "," << y;
}

TEST_P(Lists, ListBoxMakesItsListAndKeepsItsOwnOnNewList) {
    Rect r;
    ListBox fresh(MakeRect(&r, 0, 0, 100, 100), nullptr);
    // The box has neither a list nor a bar yet; the first string creates the list, and each added
    // string takes the focus.
    fresh.AddString("Alpha");
    fresh.AddString("Beta");
    ASSERT_NE(fresh.list, nullptr);
    EXPECT_EQ(Items(*fresh.list), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(fresh.focused, 1);
    fresh.NewList(fresh.list);  // the same list: kept, not freed
    EXPECT_EQ(Items(*fresh.list), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(fresh.focused, 0);
    char row[8];
    // The length leaves out the terminator, so 3 characters need 4 bytes of the buffer. An index
    // past the end gives an empty string.
    fresh.GetText(0, 3, row);
    EXPECT_STREQ(row, "Alp");
    fresh.GetText(5, 3, row);
    EXPECT_STREQ(row, "");
}

TEST_P(Lists, StringListHoldsAtMost512AndRefusesBadPlaces) {
    StringList list;
    list.Append(DupString("a"));
    list.Append(DupString("b"));
    // Refused strings are freed (the sanitizer build sees any leak).
    list.InsertAt(-1, DupString("before"));
    // With two strings, places 0 to 2 are valid; a place equal to the count appends, as 3 does
    // further down once there are three.
    list.InsertAt(3, DupString("past"));
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b"}));
    list.InsertAt(0, DupString("s"));
    EXPECT_EQ(Items(list), (std::vector<std::string>{"s", "a", "b"}));
    list.InsertAt(3, DupString("end"));
    EXPECT_EQ(Items(list), (std::vector<std::string>{"s", "a", "b", "end"}));
    list.RemoveAt(1);
    // Only three strings are left by now, so 3 is out of range and nothing is removed.
    list.RemoveAt(3);
    list.RemoveAt(-1);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"s", "b", "end"}));
    EXPECT_EQ(list.ItemAt(3), nullptr);
    EXPECT_EQ(list.ItemAt(-1), nullptr);

    StringList* full = ListOf(512);
    // A full list refuses both an append and an insert at the front, and its first and last
    // strings stay in place.
    full->Append(DupString("over"));
    full->InsertAt(0, DupString("over"));
    EXPECT_EQ(full->count, 512u);
    EXPECT_STREQ(full->ItemAt(0), "item 0");
    EXPECT_STREQ(full->ItemAt(511), "item 511");
    box->NewList(full);
    // The string is refused, but the focus still moves from 0 to the last item, 511.
    box->AddString("over");
    EXPECT_EQ(box->count, 512);
    EXPECT_EQ(box->focused, 511);
}

TEST_P(Lists, ComboBoxKeepsItsOwnCopyOfTheText) {
    Rect r;
    char name[] = "Romans";
    ComboBox* combo = new ComboBox(MakeRect(&r, 20, 150, 144, 170), name, nullptr);
    owner->Insert(combo);
    // Changing the caller's buffer shows that the box does not point into it.
    name[0] = 'X';
    EXPECT_STREQ(combo->text, "Romans");
    // Setting the text to itself must not free the old string before it has been copied.
    combo->SetText(combo->text);
    EXPECT_STREQ(combo->text, "Romans");
    combo->SetText("Celts");
    EXPECT_STREQ(combo->text, "Celts");
    // The caption in yellow, centred on the field.
    DrawAll();
    const uint16_t yellow = ColourToPixel(RGB(0xFF, 0xFF, 0), GetParam());
    // The field spans x 120 to 243 on the screen, with its centre near 182. Text aligned left
    // would put yellow pixels in the first band, 122 to 159; centred text falls in the second.
    int left = 0, middle = 0;
    for (int y = 250; y < 270; ++y) {
        for (int x = 122; x < 160; ++x) left += BackPixel(x, y) == yellow;
        for (int x = 160; x < 220; ++x) middle += BackPixel(x, y) == yellow;
    }
    EXPECT_EQ(left, 0);
    EXPECT_GT(middle, 0);
}

// Runs every test above once for each pixel format; GetParam tells which one is in use.
INSTANTIATE_TEST_SUITE_P(Formats, Lists, testing::Values(false, true), test::FormatName);

}  // namespace qvr
