#include "uikit/menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <utility>

#include "support/ui_fixture.h"
#include "uikit/drop_down.h"

namespace qvr {

namespace {

// The civilisation choice as the network screens build it: no keys.
Menu* CivMenu() {
    return NewMenu(NewMenuItem("Romans", "", 0, COMMAND_CIV_ROMANS, 0,
                   NewMenuItem("Dacs", "", 0, COMMAND_CIV_DACS, 0,
                   NewMenuItem("Macedons", "", 0, COMMAND_CIV_MACEDONS, 0,
                   NewMenuItem("Celts", "", 0, COMMAND_CIV_CELTS, 0,
                   NewMenuItem("Persans", "", 0, COMMAND_CIV_PERSANS, 0, nullptr))))));
}

UiEvent Key(uint8_t c) {
    UiEvent e = {};
    e.kind = EVENT_KEY;
    e.keyChar = c;
    e.keyCode = c;
    return e;
}

// What a scripted box's passes saw: the clock, the depth, the context id.
struct Seen {
    int passes = 0;
    std::deque<uint32_t> ticks;
    std::deque<uint16_t> depths, contextIds;
};

// A box whose modal loop is fed scripted events while the pending slot is
// empty, then the devices' own; it leaves what its passes saw in `sink`.
class ScriptedBox : public MenuBox {
public:
    ScriptedBox(const Rect* bounds, Menu* boxMenu, MenuView* parent, std::deque<UiEvent> events, Seen* seenSink)
        : MenuBox(bounds, boxMenu, parent), script(std::move(events)), sink(seenSink) {}
    ~ScriptedBox() override { *sink = seen; }
    void GetEvent(UiEvent* e) override {
        ++seen.passes;
        seen.ticks.push_back(g_now);
        seen.depths.push_back(g_menuDepth);
        seen.contextIds.push_back(GetContextId());
        if (g_pendingEvent->kind == EVENT_NOTHING && !script.empty()) {
            *e = script.front();
            script.pop_front();
            return;
        }
        MenuBox::GetEvent(e);
    }
    std::deque<UiEvent> script;
    Seen seen;
    Seen* sink;
};

// A menu view whose submenus are scripted boxes, fed `subScript`.
template <class Base>
class Opening : public Base {
public:
    using Base::Base;
    MenuView* CreateSubMenu(Rect* anchor, Menu* submenu, MenuView* parent) override {
        PlaceMenuBelow(anchor, submenu, 8);
        opened = *anchor;
        return new ScriptedBox(anchor, submenu, parent, subScript, &lastSub);
    }
    std::deque<UiEvent> subScript;
    Seen lastSub;
    Rect opened = {};
};
using OpeningBox = Opening<MenuBox>;
using OpeningBar = Opening<MenuBar>;

class Menus : public test::UiTest {
protected:
    void TearDown() override {
        delete box;
        DeleteMenu(menu);
        g_menuDepth = 1;
        g_menuAutoOpen = g_menuMovedLeft = g_menuMovedRight = 0;
        test::UiTest::TearDown();
    }
    // One poll with the cursor at (x, y), a left press edge when `click`;
    // the event after the box handled it.
    UiEvent Poll(int32_t x, int32_t y, bool click = true) {
        return PollView(box, x, y, click);
    }
    UiEvent Press(uint8_t c) {
        UiEvent e = Key(c);
        box->HandleEvent(&e);
        return e;
    }
    // The command waiting in the pending slot, or 0; taken out.
    uint16_t TakeCommand() {
        uint16_t c = g_pendingEvent->kind == EVENT_COMMAND ? g_pendingEvent->command : 0;
        g_pendingEvent->kind = EVENT_NOTHING;
        return c;
    }
    Menu* menu = nullptr;
    MenuView* box = nullptr;
};

}  // namespace

TEST(MenuSizes, WidthAndCountFollowTheLongestTexts) {
    struct Case {
        const char* what;
        Menu* menu;
        int width, count;
    } cases[] = {
        {"no menu", nullptr, 0, 0},
        {"no items", NewMenu(nullptr), 1, 0},
        {"names, empty params",
         NewMenu(NewMenuItem("Romans", "", 0, 1, 0, NewMenuItem("Macedons", "", 0, 2, 0, nullptr))), 9, 2},
        {"params add the longest",
         NewMenu(NewMenuItem("Open", "Ctrl O", 'O', 1, 0, NewMenuLine(NewMenuItem("Quit", "Q", 'Q', 2, 0, nullptr)))),
         11, 3},
        {"a submenu's mark counts one",
         NewMenu(NewSubMenuItem("Recent", 0, NewMenu(NewMenuItem("Alpha", "", 0, 3, 0, nullptr)),
                 NewMenuItem("Open", nullptr, 0, 1, 0, nullptr))),
         8, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuWidth(c.menu), c.width) << c.what;
        EXPECT_EQ(MenuItemCount(c.menu), c.count) << c.what;
        DeleteMenu(c.menu);  // the submenu too, or the sanitizer says so
    }
}

TEST(MenuSizes, DropDownStaysOnTheScreen) {
    struct Case {
        int32_t x, y;
        Rect box;
    } cases[] = {
        {359, 246, {359, 247, 483, 322}},
        {100, 560, {100, 476, 224, 551}},  // no room below: above the anchor
        {750, 246, {675, 247, 799, 322}},  // no room right: against the edge
    };
    Menu* menu = CivMenu();
    for (const Case& c : cases) {
        Rect anchor = {c.x, c.y, c.x, c.y};
        MenuBox* box = OpenDropDown(&anchor, menu);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->x, c.box.left) << c.x << ", " << c.y;
        EXPECT_EQ(box->y, c.box.top) << c.x << ", " << c.y;
        EXPECT_EQ(box->x + box->width, c.box.right) << c.x << ", " << c.y;
        EXPECT_EQ(box->y + box->height, c.box.bottom) << c.x << ", " << c.y;
        EXPECT_EQ(box->current, menu->first);
        delete box;  // the box does not own its menu
    }
    DeleteMenu(menu);
}

TEST_P(Menus, ItemRectanglesAreTwelvePixelRows) {
    menu = CivMenu();
    Rect r;
    box = new MenuBox(MakeRect(&r, 100, 100, 224, 176), menu, nullptr);
    box->GetItemRect(menu->first->next->next, &r);
    EXPECT_EQ(r.left, 112);
    EXPECT_EQ(r.top, 132);
    EXPECT_EQ(r.right, 220);
    EXPECT_EQ(r.bottom, 144);
}

// The first click on an item selects it, a click on the selected item
// chooses it; a click outside the box or beside the items is left alone.
TEST_P(Menus, FirstClickSelectsAndASecondChooses) {
    menu = CivMenu();
    Rect anchor = {359, 246, 359, 246};
    box = OpenDropDown(&anchor, menu);  // (359, 247)-(483, 322)
    UiEvent e = Poll(400, 273);         // on "Dacs"
    EXPECT_EQ(e.kind, EVENT_NOTHING);
    EXPECT_EQ(TakeCommand(), 0);
    EXPECT_STREQ(box->current->name, "Dacs");
    EXPECT_EQ(menu->current, box->current);
    Poll(400, 273);
    EXPECT_EQ(TakeCommand(), COMMAND_CIV_DACS);
    // The current item of a fresh box posts at once.
    delete box;
    anchor = {359, 246, 359, 246};
    box = OpenDropDown(&anchor, menu);
    Poll(400, 261);
    EXPECT_EQ(TakeCommand(), COMMAND_CIV_ROMANS);
    for (POINT p : {POINT{600, 100}, POINT{362, 285}}) {
        e = Poll(p.x, p.y);
        EXPECT_EQ(e.kind, EVENT_MOUSE) << p.x << ", " << p.y;
        EXPECT_EQ(TakeCommand(), 0);
        EXPECT_STREQ(box->current->name, "Romans");
    }
}

TEST_P(Menus, DownSkipsSeparatorsAndWraps) {
    menu = NewMenu(NewMenuItem("One", "", 0, 1, 0, NewMenuLine(NewMenuItem("Three", "", 0, 3, 0, nullptr))));
    Rect r;
    box = new MenuBox(MakeRect(&r, 100, 100, 200, 152), menu, nullptr);
    EXPECT_EQ(Press('P').kind, EVENT_NOTHING);
    EXPECT_STREQ(box->current->name, "Three");
    EXPECT_EQ(menu->current, box->current);
    Press('P');
    EXPECT_STREQ(box->current->name, "One");
    EXPECT_EQ(TakeCommand(), 0);
    // A click on the separator's row does nothing.
    Poll(150, 122);
    EXPECT_STREQ(box->current->name, "One");
}

// Enter chooses the current item, Esc cancels, a character chooses the
// item built with its code; key events without a character (a held key,
// H, X, Z) carry code 0, which items built without a key share: they
// choose nothing.
TEST_P(Menus, KeysChooseByCodeButNeverByCodeZero) {
    menu = NewMenu(NewMenuItem("Romans", "", 0, COMMAND_CIV_ROMANS, 0,
                   NewMenuItem("Dacs", "D", 'D', COMMAND_CIV_DACS, 0, nullptr)));
    Rect r;
    box = new MenuBox(MakeRect(&r, 100, 100, 224, 140), menu, nullptr);
    struct Case {
        uint8_t c;
        uint16_t posted;
    } cases[] = {{13, COMMAND_CIV_ROMANS}, {27, COMMAND_CANCEL}, {'D', COMMAND_CIV_DACS}, {0, 0}, {'Q', 0}};
    for (const Case& c : cases) {
        UiEvent e = Press(c.c);
        EXPECT_EQ(TakeCommand(), c.posted) << int(c.c);
        EXPECT_EQ(e.kind, c.posted ? EVENT_NOTHING : EVENT_KEY) << int(c.c);
    }
    EXPECT_EQ(box->FindItem(0), nullptr);
}

// A submenu opens below its item and runs its own modal loop, which reads
// the devices and shows its frame on every pass; a key finds an item
// anywhere in the tree, and what the submenu chose is posted by its opener.
TEST_P(Menus, SubmenuRunsModalAndHandsItsChoiceUp) {
    std::memset(g_primaryBits, 0, size_t(g_primaryPitch) * 600);
    Menu* file = NewMenu(NewMenuItem("Open", "O", 'O', 7, 0, NewMenuItem("Save", "S", 'S', 8, 0, nullptr)));
    menu = NewMenu(NewSubMenuItem("File", 55, file, NewMenuItem("Edit", "E", 'E', 9, 0,
                   NewMenuItem("Help", "", 0, 10, 0, nullptr))));
    Rect r;
    OpeningBox* opening = new OpeningBox(MakeRect(&r, 100, 100, 200, 152), menu, nullptr);
    box = opening;
    opening->subScript = {Key('P'), Key(0), Key(0), Key('E')};
    UiEvent e = Press(13);
    EXPECT_EQ(e.kind, EVENT_NOTHING);
    // Below "File" (its row 108..120, from x 112), 8 pixels a character.
    EXPECT_EQ(opening->opened.left, 112);
    EXPECT_EQ(opening->opened.top, 121);
    EXPECT_EQ(opening->opened.right, 112 + 6 * 8 + 16);
    const Seen& seen = opening->lastSub;
    EXPECT_EQ(seen.passes, 5);  // four scripted, then the command 'E' posted
    EXPECT_GT(seen.ticks.back(), seen.ticks.front());
    for (uint16_t depth : seen.depths) EXPECT_EQ(depth, 2);
    EXPECT_EQ(seen.contextIds.front(), 55);  // the opener's item's id
    EXPECT_EQ(g_menuDepth, 1);
    EXPECT_EQ(TakeCommand(), 9);
    EXPECT_NE(ScreenPixel(150, 130), 0);  // the submenu was shown
    // A held key chooses nothing; the cursor leaving the box (it rests at
    // (0, 0)) closes it and nothing is posted.
    opening->subScript = {Key(0), Key(0)};
    e = Press(13);
    EXPECT_EQ(e.kind, EVENT_NOTHING);
    EXPECT_EQ(opening->lastSub.passes, 3);
    EXPECT_EQ(TakeCommand(), 0);
    // The submenu box the menus make themselves holds all its rows.
    Rect anchor = {112, 108, 196, 120};
    MenuView* sub = opening->MenuBox::CreateSubMenu(&anchor, file, opening);
    sub->GetItemRect(file->first->next, &r);
    EXPECT_EQ(sub->y, 121);
    EXPECT_LE(r.bottom, sub->y + sub->height - 4);
    EXPECT_EQ(sub->parentMenu, opening);
    delete sub;
}

TEST_P(Menus, BoxDrawsItsRowsAndMarksTheCurrentOne) {
    menu = NewMenu(NewMenuItem("One", "1", '1', 1, 0, NewMenuLine(NewMenuItem("Three", "", 0, 3, 0, nullptr))));
    Rect r;
    box = new MenuBox(MakeRect(&r, 100, 100, 200, 152), menu, nullptr);
    BeginDraw();
    box->Draw();
    EndDraw();
    uint16_t mask = GetParam() ? 0x3DEF : 0x7BEF;
    uint16_t inner = BackPixel(170, 136);  // the inner rectangle, row 2
    EXPECT_EQ(BackPixel(170, 112), uint16_t(((inner >> 1) & mask) + ((0x000E >> 1) & mask)));
    EXPECT_EQ(BackPixel(190, 128), 0);  // the separator under row 1
    bool text = false;
    for (int y = 130; y < 142; ++y)
        for (int x = 108; x < 148; ++x) text = text || BackPixel(x, y) != inner;
    EXPECT_TRUE(text) << "\"Three\" written in row 2";
    EXPECT_EQ(box->drawn, 1u);
}

TEST_P(Menus, BarItemsSitSideBySide) {
    Rect r;
    Menu* barMenu = NewMenu(NewMenuItem("File", "", 'F', 1, 0, NewMenuItem("Edit", "", 'E', 2, 0, nullptr)));
    MenuBar* bar = new MenuBar(MakeRect(&r, 0, 0, 300, 20), barMenu);  // the bar owns its menu
    box = bar;
    bar->GetItemRect(bar->menu->first->next, &r);
    EXPECT_EQ(r.left, 48);
    EXPECT_EQ(r.right, 96);
    EXPECT_EQ(r.bottom, 20);
    // 'M' travels right, wrapping; with a submenu open before, it opens
    // the neighbour's by an Enter.
    g_menuAutoOpen = 1;
    g_menuMovedRight = 1;
    Press('M');
    EXPECT_STREQ(bar->current->name, "Edit");
    EXPECT_EQ(g_menuMovedRight, 0);
    EXPECT_EQ(g_pendingEvent->kind, EVENT_KEY);
    EXPECT_EQ(g_pendingEvent->keyChar, 13);
    Press('M');
    EXPECT_STREQ(bar->current->name, "File");
}

// Sideways keys in a bar's submenu close it and open the neighbour's: the
// submenu cancels and flags the move, the bar steps and sends itself Enter.
TEST_P(Menus, BarTravelsBetweenItsSubmenus) {
    Rect r;
    Menu* file = NewMenu(NewMenuItem("Open", "", 'O', 7, 0, nullptr));
    Menu* edit = NewMenu(NewMenuItem("Copy", "", 'C', 8, 0, nullptr));
    Menu* barMenu = NewMenu(NewSubMenuItem("File", 0, file, NewSubMenuItem("Edit", 0, edit, nullptr)));
    OpeningBar* bar = new OpeningBar(MakeRect(&r, 0, 0, 300, 20), barMenu);
    box = bar;
    auto handPending = [&] {
        UiEvent e = *g_pendingEvent;
        g_pendingEvent->kind = EVENT_NOTHING;
        bar->HandleEvent(&e);
        return e;
    };
    bar->subScript = {Key('M')};
    Press(13);
    EXPECT_EQ(bar->opened.top, 21);  // below the bar
    EXPECT_EQ(bar->lastSub.passes, 2);
    EXPECT_EQ(g_menuMovedRight, 1);
    ASSERT_EQ(g_pendingEvent->kind, EVENT_KEY);
    EXPECT_EQ(g_pendingEvent->keyChar, 'M');
    handPending();
    EXPECT_STREQ(bar->current->name, "Edit");
    ASSERT_EQ(g_pendingEvent->kind, EVENT_KEY);
    EXPECT_EQ(g_pendingEvent->keyChar, 13);
    // Esc in the neighbour's submenu ends the travel.
    bar->subScript = {Key(27)};
    handPending();
    EXPECT_EQ(bar->opened.left, 48);
    EXPECT_EQ(g_menuAutoOpen, 0);
    EXPECT_EQ(g_pendingEvent->kind, EVENT_NOTHING);
    EXPECT_EQ(g_menuDepth, 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, Menus, testing::Values(false, true), test::FormatName);

}  // namespace qvr
