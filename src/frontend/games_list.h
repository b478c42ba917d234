// The games list: the network games offered, in four columns (name,
// players, map, ping) sharing one vertical scroll bar under four header
// buttons. The view itself is an invisible anchor: BuildColumns puts the
// columns into its owner and shrinks it to nothing. No screen builds it yet.
#pragma once

#include <cstdint>

#include "uikit/view.h"

namespace qvr {

class ListBox;

#pragma pack(push, 1)
// A game as the list reads it, one record per game, chained. The name and
// the map come from the network: they need not be terminated.
struct NetGameRecord {
    char name[50];
    int32_t maxPlayers;
    int32_t players;
    char map[50];
    int32_t ping;
    NetGameRecord* next;  // null after the last
};
#pragma pack(pop)

class NetGamesListView : public View {
public:
    explicit NetGamesListView(const Rect* bounds);

    // Draws nothing: the columns draw themselves.
    void Draw() override;
    // The header buttons' commands are taken and do nothing.
    void HandleEvent(UiEvent* e) override;

    // Inserts the headers, the columns and their bar into the owner, placed
    // by the view's rectangle; nothing without an owner or a second time.
    void BuildColumns();
    // Gives each column a new list of the chain's records, in chain order;
    // nothing before BuildColumns. A list holds at most 512 rows.
    void Fill(const NetGameRecord* first);

    ListBox* names = nullptr;
    ListBox* players = nullptr;
    ListBox* maps = nullptr;
    ListBox* pings = nullptr;
};

}  // namespace qvr
