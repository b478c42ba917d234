/*
 * Builds a table of network games out of ordinary list boxes and fills it from a chain of records.
 * BuildColumns has to run first, once the view has an owner, because the column pointers it stores
 * are what Fill writes through. Fill turns each record into one text row per column, so the same
 * row number in all four lists describes the same game.
 */
#include "frontend/games_list.h"

#include <cstdio>
#include <cstring>

#include "uikit/button.h"
#include "uikit/list.h"
#include "uikit/scroll_bar.h"

namespace qvr {

// CopyField accepts only arrays of this length, so resizing just one of the record's two text
// fields stops the build.
constexpr size_t kRecordText = sizeof(NetGameRecord::name);

NetGamesListView::NetGamesListView(const Rect* bounds) : View(bounds, 0) {}

void NetGamesListView::Draw() {}

void NetGamesListView::HandleEvent(UiEvent* e) {
    if (e->kind == EVENT_COMMAND && e->command >= COMMAND_COLUMN_GAME_NAME && e->command <= COMMAND_COLUMN_PING)
        ClearEvent(e);
}

void NetGamesListView::BuildColumns() {
    if (!owner || names) return;
    const int32_t w = width, h = height;
    Rect r;
    // Each rectangle is given from the view's corner.
    auto at = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        // One rectangle is reused, so a result is good only until the next call.
        MakeRect(&r, left, top, right, bottom);
        r.Move(x, y);
        return &r;
    };
    owner->Insert(new Button(at(15, 0, 300, 20), "Game Name", COMMAND_COLUMN_GAME_NAME, BUTTON_NORMAL));
    owner->Insert(new Button(at(301, 0, 400, 20), "Players", COMMAND_COLUMN_PLAYERS, BUTTON_NORMAL));
    // The last columns follow the view's width: at 600, Map spans 401 to 530, Ping 531 to 580 and
    // the bar 581 to 600.
    owner->Insert(new Button(at(401, 0, w - 70, 20), "Map", COMMAND_COLUMN_MAP, BUTTON_NORMAL));
    owner->Insert(new Button(at(w - 69, 0, w - 20, 20), "Ping", COMMAND_COLUMN_PING, BUTTON_NORMAL));
    ScrollBar* bar = new ScrollBar(at(w - 19, 0, w, h), 1, "data\\interface\\slide_bar2.bmp",
                                   "data\\interface\\slide_point.bmp");
    bar->SetParams(0, 0, 0, 0, 0);
    names = new ListBox(at(15, 21, 300, h), bar);
    players = new ListBox(at(301, 21, 400, h), bar);
    maps = new ListBox(at(401, 21, w - 70, h), bar);
    pings = new ListBox(at(w - 69, 21, w - 20, h), bar);
    for (ListBox* column : {names, players, maps, pings}) owner->Insert(column);
    owner->Insert(bar);
    width = height = 0;
}

// A copy of a record's text field, which need not hold a terminator.
static char* CopyField(const char (&field)[kRecordText]) {
    // The extra byte is for a field with no terminator: 50 used bytes give n = 50 and the zero
    // goes to text[50].
    char text[kRecordText + 1];
    size_t n = strnlen(field, kRecordText);
    std::memcpy(text, field, n);
    text[n] = 0;
    return DupString(text);
}

void NetGamesListView::Fill(const NetGameRecord* first) {
    if (!names) return;
    StringList* lists[4] = {new StringList, new StringList, new StringList, new StringList};
    char text[32];
    // The records come from the network: a chain that leads back into itself
    // would never end, so the walk stops where the lists are full.
    uint32_t shown = 0;
    for (const NetGameRecord* g = first; g && shown < StringList::kCapacity; g = g->next, ++shown) {
        lists[0]->Append(CopyField(g->name));
        std::snprintf(text, sizeof text, "%d / %d", g->players, g->maxPlayers);
        lists[1]->Append(DupString(text));
        lists[2]->Append(CopyField(g->map));
        std::snprintf(text, sizeof text, "%d", g->ping);
        lists[3]->Append(DupString(text));
    }
    // A null chain still gives each column a new, empty list.
    names->NewList(lists[0]);
    players->NewList(lists[1]);
    maps->NewList(lists[2]);
    pings->NewList(lists[3]);
}

}  // namespace qvr
