/*
 * Checks a view that turns a linked chain of game records into four list columns sharing one
 * scroll bar. BuildColumns must come first: it inserts the columns and the bar into the view's
 * owner, and Fill then gives each column one text per record. The cases cover texts without a
 * terminator, chains that are too long or circular, calls made too early, and the routing of the
 * header commands. The last case draws the window and compares pixels.
 */
#include "frontend/games_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/ui_fixture.h"
#include "uikit/list.h"
#include "uikit/scroll_bar.h"
#include "uikit/window.h"

namespace qvr {

namespace {

// The view sits inside a window because its columns are inserted into its owner, not into itself.
class GamesList : public test::UiTest {
protected:
    void SetUp() override {
        test::UiTest::SetUp();
        Rect r;
        window = new Window(MakeRect(&r, 0, 0, 600, 300), "GAMES", 0, 0);
        view = new NetGamesListView(MakeRect(&r, 10, 30, 560, 230));
        window->Insert(view);
    }
    // Only the window is deleted: the view, and the columns built beside it, belong to it once
    // inserted.
    void TearDown() override {
        delete window;
        test::UiTest::TearDown();
    }
    // Builds a record with its unused bytes zeroed and no successor; the caller links the chain.
    // strncpy adds no terminator to a text that fills its field, so names and maps given here
    // should be shorter than 50 characters.
    static NetGameRecord Record(const char* name, int32_t maxPlayers, int32_t players, const char* map,
                                int32_t ping) {
        NetGameRecord g;
        std::memset(&g, 0, sizeof g);
        std::strncpy(g.name, name, sizeof g.name);
        g.maxPlayers = maxPlayers;
        g.players = players;
        std::strncpy(g.map, map, sizeof g.map);
        g.ping = ping;
        g.next = nullptr;
        return g;
    }
    // A missing list or row gives "(none)", since building a std::string from a null pointer is
    // undefined.
    static std::string Row(ListBox* column, int i) {
        const char* s = column->list ? column->list->ItemAt(i) : nullptr;
        return s ? s : "(none)";
    }
    Window* window = nullptr;
    NetGamesListView* view = nullptr;
};

}  // namespace

// The view covers 10 to 560 across and 30 to 230 down, then shrinks to nothing once its columns
// stand in its place. The bar takes the last 19 pixels, from 541, and the last column ends at 540.
// The columns start at 51, 21 below the view's top, and end at its bottom.
TEST_P(GamesList, ColumnsGoIntoTheOwnerAroundOneBar) {
    view->BuildColumns();
    EXPECT_EQ(view->width, 0);
    EXPECT_EQ(view->height, 0);
    ASSERT_NE(view->names, nullptr);
    // The bar, inserted last, is its owner's current child; the four
    // columns follow it.
    ScrollBar* bar = dynamic_cast<ScrollBar*>(window->current);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->x, 10 + 550 - 19);
    EXPECT_EQ(bar->height, 200);
    struct Case {
        ListBox* column;
        int32_t left, right;
    } cases[] = {{view->names, 25, 310}, {view->players, 311, 410}, {view->maps, 411, 490}, {view->pings, 491, 540}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.column->vBar, bar);
        EXPECT_EQ(c.column->x, c.left);
        EXPECT_EQ(c.column->x + c.column->width, c.right);
        EXPECT_EQ(c.column->y, 51);
        EXPECT_EQ(c.column->y + c.column->height, 230);
    }
    // A second call adds nothing.
    View* before = window->current;
    view->BuildColumns();
    EXPECT_EQ(window->current, before);
}

// The chain is shown in link order, head first, and row i of each column belongs to the same game.
// The players column puts the present count before the limit: 3 of 8 is "3 / 8".
TEST_P(GamesList, FillShowsEachRecordInItsColumns) {
    view->BuildColumns();
    NetGameRecord second = Record("Beta", 4, 1, "Delta", 7);
    NetGameRecord first = Record("Alpha", 8, 3, "Hills", 42);
    first.next = &second;
    view->Fill(&first);
    const char* expected[2][4] = {{"Alpha", "3 / 8", "Hills", "42"}, {"Beta", "1 / 4", "Delta", "7"}};
    ListBox* columns[4] = {view->names, view->players, view->maps, view->pings};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col) EXPECT_EQ(Row(columns[col], row), expected[row][col]) << row << col;
    EXPECT_EQ(view->names->count, 2);
    // A new fill replaces the old rows.
    view->Fill(&second);
    EXPECT_EQ(Row(view->names, 0), "Beta");
    EXPECT_EQ(view->pings->count, 1);
}

// The name and map come from the network: a field without its terminator
// gives its 50 characters and no more.
TEST_P(GamesList, UnterminatedTextsAreCutAtTheirFields) {
    view->BuildColumns();
    NetGameRecord g = Record("", 2, 1, "", 5);
    std::memset(g.name, 'N', sizeof g.name);
    std::memset(g.map, 'M', sizeof g.map);
    view->Fill(&g);
    EXPECT_EQ(Row(view->names, 0), std::string(50, 'N'));
    EXPECT_EQ(Row(view->maps, 0), std::string(50, 'M'));
    EXPECT_EQ(Row(view->players, 0), "1 / 2");
}

// The limit applies to each of the four columns alike, so their rows stay in step; the other 88
// games are dropped.
TEST_P(GamesList, AListHoldsAtMost512Games) {
    view->BuildColumns();
    std::vector<NetGameRecord> games(600, Record("Game", 8, 1, "Map", 10));
    // The links point into the vector, so it must not grow afterwards. The loop stops one short
    // and leaves the last record's next null.
    for (size_t i = 0; i + 1 < games.size(); ++i) games[i].next = &games[i + 1];
    view->Fill(games.data());
    for (ListBox* column : {view->names, view->players, view->maps, view->pings}) {
        EXPECT_EQ(column->count, 512);
        EXPECT_EQ(column->list->count, 512u);
    }
}

// A chain that points back into itself ends where the lists are full.
TEST_P(GamesList, AChainThatLoopsBackFillsTheListsOnce) {
    view->BuildColumns();
    NetGameRecord second = Record("Beta", 4, 1, "Delta", 7);
    NetGameRecord first = Record("Alpha", 8, 3, "Hills", 42);
    first.next = &second;
    second.next = &first;
    view->Fill(&first);
    EXPECT_EQ(view->names->count, 512);
    EXPECT_EQ(Row(view->names, 0), "Alpha");
    // The two records alternate, so even rows are "Alpha" and odd rows, 511 among them, "Beta".
    EXPECT_EQ(Row(view->names, 511), "Beta");
}

// Both calls must be harmless: Fill has no columns to fill yet, and a view without an owner has
// nowhere to insert any. The width of 100 shows that the view shrinks only when columns were
// really built.
TEST_P(GamesList, NothingHappensBeforeTheColumnsOrWithoutAnOwner) {
    NetGameRecord g = Record("Alpha", 8, 3, "Hills", 42);
    view->Fill(&g);
    EXPECT_EQ(window->current, view);
    EXPECT_EQ(view->names, nullptr);
    Rect r;
    NetGamesListView alone(MakeRect(&r, 0, 0, 100, 100));
    alone.BuildColumns();
    EXPECT_EQ(alone.names, nullptr);
    EXPECT_EQ(alone.width, 100);
}

TEST_P(GamesList, HeaderCommandsAreTakenByTheView) {
    view->BuildColumns();
    // The loop relies on the column commands having consecutive values. A command taken by the
    // view comes back as EVENT_NOTHING with the view as its taker, and one it does not know passes
    // through unchanged. This works although the view now has no area, as commands are not routed
    // by position.
    for (uint16_t command = COMMAND_COLUMN_GAME_NAME; command <= COMMAND_COLUMN_PING; ++command) {
        UiEvent e = {};
        e.kind = EVENT_COMMAND;
        e.command = command;
        window->HandleEvent(&e);
        EXPECT_EQ(e.kind, EVENT_NOTHING) << command;
        EXPECT_EQ(e.view, view) << command;
    }
    UiEvent other = {};
    other.kind = EVENT_COMMAND;
    other.command = COMMAND_CIV_CELTS;
    window->HandleEvent(&other);
    EXPECT_EQ(other.kind, EVENT_COMMAND);
}

TEST_P(GamesList, FilledColumnsDrawTheirRows) {
    view->BuildColumns();
    auto draw = [&] {
        SetDrawSurface(g_backSurface);
        BeginDraw();
        window->Draw();
        EndDraw();
        // The first row of the names column and of the pings column.
        std::vector<uint16_t> pixels;
        for (int32_t y = 53; y < 65; ++y) {
            for (int32_t x = 27; x < 110; ++x) pixels.push_back(BackPixel(x, y));
            for (int32_t x = 493; x < 538; ++x) pixels.push_back(BackPixel(x, y));
        }
        return pixels;
    };
    // An empty chain gives the picture to compare with: frames and background are the same in both
    // drawings, so a difference comes from the rows.
    view->Fill(nullptr);
    std::vector<uint16_t> empty = draw();
    NetGameRecord g = Record("Alpha", 8, 3, "Hills", 42);
    view->Fill(&g);
    std::vector<uint16_t> filled = draw();
    size_t names = 0, pings = 0;
    for (size_t i = 0; i < filled.size(); ++i) {
        // Each scan line adds 83 pixels of the names column (27 to 109) and then 45 of the pings
        // column (493 to 537), 128 in all. Index 130 is thus pixel 2 of the second line, in the
        // names; index 100 lies in the pings.
        bool inNames = (i % (83 + 45)) < 83;
        if (filled[i] != empty[i]) ++(inNames ? names : pings);
    }
    EXPECT_GT(names, 0u);
    EXPECT_GT(pings, 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, GamesList, testing::Values(false, true), test::FormatName);

}  // namespace qvr
