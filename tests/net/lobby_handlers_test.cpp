// The lobby's handlers fed directly, as ReceiveMessages would feed them:
// whom each message is taken from, and the texts they keep.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/session.h"
#include "support/bytes.h"
#include "support/net_peers.h"

namespace qvr {
namespace {

using test::Slot;

// The start hook takes no arguments, so it leaves its mark in a global, which SetUp clears before
// each test.
bool g_gameStarted = false;
void NoteGameStart() { g_gameStarted = true; }

// Copies the table as raw bytes, so a comparison of before and after shows a change in any field
// of any slot.
std::vector<uint8_t> TableBytes() {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(g_netSession.slots);
    return std::vector<uint8_t>(p, p + kSlotTableSize);
}

// g_netSession in the lobby as alice, the host (id 1), with bob (id 2) in
// slot 1, or as bob, a client; no service is asked for anything the tests
// look at.
class LobbyHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        g_netSession.Initialize();
        g_netHost.gameStart = NoteGameStart;
        g_gameStarted = false;
    }
    // g_netSession and g_netHost are shared by all tests in the program, so the session is shut
    // down and the hook taken out after each one.
    void TearDown() override {
        g_netSession.Shutdown();
        g_netHost.gameStart = nullptr;
    }
    // Sets by hand the fields that hosting or joining would set. As bob the session has no slot of
    // its own yet, so ownSlot stays -1 until the host's message gives one. As the host, bob goes
    // in after the table is laid out, and usedSlots is 2 because it counts alice as well.
    void EnterAs(bool host) {
        NetSession& s = g_netSession;
        s.isHost = host;
        s.inSession = 1;
        s.ownPlayerId = host ? 1 : 2;
        std::strcpy(s.playerName, host ? "alice" : "bob");
        s.maxPlayers = 10;
        s.InitLobbySlots();
        if (host) {
            s.slots[1] = Slot(SLOT_TAKEN, "bob", 2, 0);
            s.usedSlots = 2;
        }
    }
    HRESULT Deliver(uint32_t from, const std::vector<uint8_t>& m) {
        return test::Deliver(g_netSession, from, m);
    }
    // The message is the kind followed by the table's memory as it stands, so a change to the
    // layout of LobbySlot changes the message too.
    std::vector<uint8_t> TableMessage(const LobbySlot* table) {
        std::vector<uint8_t> m = Words({NET_SLOT_TABLE});
        const uint8_t* p = reinterpret_cast<const uint8_t*>(table);
        m.insert(m.end(), p, p + kSlotTableSize);
        return m;
    }
};

TEST_F(LobbyHandlers, AClientTakesTheHostsKindsOnlyFromTheHost) {
    EnterAs(false);
    LobbySlot table[kLobbySlots];
    // Every slot closed and a stranger in slot 0: a table unlike the one the client starts with,
    // so taking it would show at once.
    for (LobbySlot& s : table) s = Slot(SLOT_CLOSED, "", kNoPlayer, 0);
    table[0] = Slot(SLOT_TAKEN, "mallory", 2, 9);
    std::vector<uint8_t> before = TableBytes();
    const std::vector<uint8_t> forged[] = {Words({NET_SLOT_ASSIGNED, 1}), TableMessage(table),
                                           Words({NET_KICK}), Words({NET_GAME_START})};
    // 2 is bob himself and 3 some other player; the host is 1.
    for (uint32_t from : {2u, 3u})
        for (const std::vector<uint8_t>& m : forged) {
            EXPECT_EQ(Deliver(from, m), 0);
            EXPECT_EQ(g_netSession.ownSlot, -1);
            EXPECT_EQ(TableBytes(), before);
            EXPECT_EQ(g_netSession.state, 3);
            EXPECT_FALSE(g_gameStarted);
        }

    // The index is checked even when the host sends it: 12 lies past the last slot and is dropped.
    EXPECT_EQ(Deliver(1, Words({NET_SLOT_ASSIGNED, 12})), 0);
    EXPECT_EQ(g_netSession.ownSlot, -1);
    // The kinds refused above now work when they come from player 1, which shows that the sender
    // was the reason for refusing them.
    EXPECT_EQ(Deliver(1, Words({NET_SLOT_ASSIGNED, 1})), 0);
    EXPECT_EQ(g_netSession.ownSlot, 1);
    EXPECT_EQ(Deliver(1, TableMessage(table)), 0);
    EXPECT_EQ(0, std::memcmp(g_netSession.slots, table, kSlotTableSize));
    EXPECT_EQ(Deliver(1, Words({NET_GAME_START})), 0);
    EXPECT_EQ(g_netSession.state, 4);
    EXPECT_TRUE(g_gameStarted);
}

// The table is taken whole or not at all; the names in it always end.
TEST_F(LobbyHandlers, ASlotTableIsCheckedBeforeItIsTaken) {
    EnterAs(false);
    LobbySlot table[kLobbySlots];
    for (LobbySlot& s : table) s = Slot(SLOT_OPEN, "", kNoPlayer, 0);
    std::vector<uint8_t> before = TableBytes();
    for (uint32_t state : {3u, 7u, 15u}) {
        // Only the last slot carries a state that is none of open, taken or closed, so the check
        // has to reach the end of the table before anything is copied.
        table[9].flags = state | SLOT_READY;
        EXPECT_EQ(Deliver(1, TableMessage(table)), 0);
        EXPECT_EQ(TableBytes(), before) << "state " << state;
    }
    table[9].flags = SLOT_TAKEN | SLOT_READY;
    // Fills the whole name array and leaves no terminator. The kept copy must still end, after 24
    // characters.
    std::memset(table[9].name, 'x', sizeof table[9].name);
    EXPECT_EQ(Deliver(1, TableMessage(table)), 0);
    EXPECT_EQ(std::string(g_netSession.slots[9].name), std::string(24, 'x'));
    EXPECT_EQ(uint32_t(g_netSession.slots[9].flags), SLOT_TAKEN | SLOT_READY);
}

// Ready and not ready only for the slot the sender holds, only on the host.
TEST_F(LobbyHandlers, TheHostMarksOnlyTheSendersOwnSlotReady) {
    EnterAs(true);
    std::vector<uint8_t> before = TableBytes();
    // Bob is player 2 and holds slot 1 alone: slot 0 is the host's, slot 2 is open, 12 and
    // kNoPlayer lie outside the table, and player 3 holds no slot at all.
    struct Case {
        uint32_t from, kind, index;
    } ignored[] = {
        {2, NET_READY, 0},  {2, NET_READY, 12},     {2, NET_READY, 2},
        {3, NET_READY, 1},  {2, NET_READY, kNoPlayer}, {3, NET_NOT_READY, 1},
        {2, NET_SLOT_VALUE, 7},
    };
    for (const Case& c : ignored) {
        EXPECT_EQ(Deliver(c.from, Words({c.kind, c.index})), 0);
        EXPECT_EQ(TableBytes(), before) << "from " << c.from << " kind " << c.kind;
    }
    Deliver(2, Words({NET_READY, 1}));
    // 0x12 is the taken state, 2, with the ready bit 0x10 added. Not ready takes away that bit and
    // leaves the state.
    EXPECT_EQ(uint32_t(g_netSession.slots[1].flags), 0x12u);
    Deliver(2, Words({NET_NOT_READY, 1}));
    EXPECT_EQ(uint32_t(g_netSession.slots[1].flags), 0x02u);
}

TEST_F(LobbyHandlers, AClientIgnoresTheHostsOwnKinds) {
    EnterAs(false);
    // Bob does hold slot 1 and is the sender, so a check of the slot's owner would let these
    // through. What refuses them is that this side is not the host.
    g_netSession.slots[1] = Slot(SLOT_TAKEN, "bob", 2, 0);
    std::vector<uint8_t> before = TableBytes();
    for (uint32_t kind : {NET_READY, NET_NOT_READY, NET_SLOT_VALUE}) {
        EXPECT_EQ(Deliver(2, Words({kind, 1})), 0);
        EXPECT_EQ(TableBytes(), before);
    }
}

// Builds the system message for a player who left: kind, id, the claimed length of the local data,
// then the data. The length is passed separately so that a test can claim 4 bytes and send 2 or
// none.
std::vector<uint8_t> Destroyed(uint32_t id, std::vector<uint8_t> localData, uint32_t claimed) {
    std::vector<uint8_t> m = Words({DPSYS_DESTROYPLAYERORGROUP, id, claimed});
    m.insert(m.end(), localData.begin(), localData.end());
    return m;
}

// A leave frees only the slot its local data names, and only while the
// player who left still holds it.
TEST_F(LobbyHandlers, ALeaveFreesOnlyASlotTheLeaverHolds) {
    EnterAs(true);
    std::vector<uint8_t> before = TableBytes();
    // In turn: an index past the table, no index, a player who does not hold slot 1, the host's
    // slot, 2 bytes where 4 are claimed, none where 4 are claimed, 8 bytes instead of 4, and no
    // data at all.
    const std::vector<uint8_t> ignored[] = {
        Destroyed(2, Words({12}), 4),  Destroyed(2, Words({kNoPlayer}), 4),
        Destroyed(3, Words({1}), 4),   Destroyed(2, Words({0}), 4),
        Destroyed(2, {1, 0}, 4),       Destroyed(2, {}, 4),
        Destroyed(2, Words({1, 0}), 8), Destroyed(2, {}, 0),
    };
    for (const std::vector<uint8_t>& m : ignored) {
        EXPECT_EQ(Deliver(0, m), 0);
        EXPECT_EQ(TableBytes(), before);
        EXPECT_EQ(g_netSession.usedSlots, 2);
    }
    Deliver(0, Destroyed(2, Words({1}), 4));
    // Slot 2 has not been used, so equal bytes mean that slot 1 was reset entirely, its name and
    // player included.
    EXPECT_EQ(0, std::memcmp(&g_netSession.slots[1], &g_netSession.slots[2], sizeof(LobbySlot)));
    EXPECT_EQ(g_netSession.usedSlots, 1);
}

TEST_F(LobbyHandlers, AJoinersNameIsCutAndTerminated) {
    EnterAs(true);
    std::vector<uint8_t> m = Words({DPSYS_CREATEPLAYERORGROUP, 3});
    // The name part is kNetMaxName + 1 bytes of y with no terminator among them.
    m.resize(m.size() + kNetMaxName + 1, 'y');
    // One byte short of the full name field, the message is ignored and slot 2 stays open. The
    // full message then puts player 3 there, the lowest open slot, with the name cut to 24.
    EXPECT_EQ(Deliver(0, std::vector<uint8_t>(m.begin(), m.end() - 1)), 0);
    EXPECT_EQ(uint32_t(g_netSession.slots[2].flags), SLOT_OPEN);
    Deliver(0, m);
    EXPECT_EQ(uint32_t(g_netSession.slots[2].flags), SLOT_TAKEN);
    EXPECT_EQ(uint32_t(g_netSession.slots[2].player), 3u);
    EXPECT_EQ(std::string(g_netSession.slots[2].name), std::string(24, 'y'));
}

// Three words, the kind, the player and a zero, come before the text. The terminator can be left
// off to make a text that does not end.
std::vector<uint8_t> Chat(const std::string& text, bool terminated) {
    std::vector<uint8_t> m = Words({DPSYS_CHAT, 2, 0});
    m.insert(m.end(), text.begin(), text.end());
    if (terminated) m.push_back(0);
    return m;
}

TEST_F(LobbyHandlers, ChatKeepsFiveTerminatedLines) {
    EnterAs(false);
    // Two words are too few for the part before the text, so no line is added.
    EXPECT_EQ(Deliver(0, Words({DPSYS_CHAT, 2})), 0);
    EXPECT_EQ(g_netSession.chatCount, 0);
    Deliver(0, Chat("<bob> unterminated", false));
    // An empty text that is terminated counts as a line. With the four below that makes exactly
    // five, so if the unterminated one had been kept, there would be six and the list would
    // differ.
    Deliver(0, Chat("", true));
    for (const char* line : {"<a> 3", "<a> 4", "<a> 5", "<a> 6"}) Deliver(0, Chat(line, true));
    std::vector<std::string> lines(g_netSession.chatLines,
                                   g_netSession.chatLines + g_netSession.chatCount);
    EXPECT_EQ(lines, (std::vector<std::string>{"", "<a> 3", "<a> 4", "<a> 5", "<a> 6"}));
}

}  // namespace
}  // namespace qvr
