// The lobby with two to five players, each in its own process, over the
// session service on 127.0.0.1, each test on a port the kernel picks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/session.h"
#include "support/bytes.h"
#include "support/loopback_port.h"
#include "support/net_peers.h"

namespace qvr {
namespace {

using test::ConnectLocal;
using test::FreeLoopbackPort;
using test::HostLocalSession;
using test::JoinLocalSession;
using test::NetPeer;
using test::NetPeers;
using test::SlotBytes;

// Each peer is its own process and so has its own g_netSession. The test's process sees the peers'
// state through their reports alone.
NetSession& S() { return g_netSession; }

// The table's bytes with an explicit length, since they contain zeros at which a plain C string
// would end. In this form a report can carry them and the test can compare whole tables.
std::string TableOf() {
    return std::string(reinterpret_cast<const char*>(S().slots), kSlotTableSize);
}

std::string ChatOf() {
    std::string text;
    for (int i = 0; i < S().chatCount; ++i) text += std::string(S().chatLines[i]) + "\n";
    return text;
}

// The state is compared through the mask, so a slot counts as held whether or not its player is
// ready.
bool Holds(int slot, uint32_t player) {
    return (S().slots[slot].flags & SLOT_STATE_MASK) == SLOT_TAKEN &&
           S().slots[slot].player == player;
}

// substr throws when its start lies past the end of the string, so the table has to be complete
// before a slot other than 0 is cut out.
std::string SlotOf(const std::string& table, int i) {
    return table.substr(size_t(i) * sizeof(LobbySlot), sizeof(LobbySlot));
}

// The bytes of a free slot. Slots that were freed or reopened are compared with this too, so
// nothing of an earlier holder may remain in them.
std::string Open() { return SlotBytes(SLOT_OPEN, "", kNoPlayer, 0); }

std::string Number(int32_t n) { return std::to_string(n); }

// Joins, waits for the slot the host gives, reports it, then waits for the
// test's word, still taking the lobby's messages.
int Joiner(NetPeer& p, uint16_t port, const char* name) {
    // Each way to fail returns its own number, so the exit code that the test reads with Wait
    // tells at which step a peer stopped. The other peers below do the same.
    if (JoinLocalSession(port, name) < 0) return 10;
    // The slot number and the table come in separate messages, so knowing ownSlot does not yet
    // mean that the table shows the player in it. Both are awaited.
    if (!p.PumpUntil([] { return S().ownSlot >= 0 && Holds(S().ownSlot, S().ownPlayerId); }))
        return 11;
    p.Report(Number(S().ownSlot));
    return p.AwaitGo() ? 0 : 12;
}

TEST(Lobby, TwoPlayersShareOneTableReadyValueAndChat) {
    const uint16_t port = FreeLoopbackPort();
    NetPeers peers;
    // The host makes no change of its own until the chat. It waits for each of bob's changes to
    // reach its table and reports the table after each, in the order in which the test reads the
    // reports.
    int host = peers.Spawn([&](NetPeer& p) {
        if (HostLocalSession(port, "alice", 10) < 0) return 10;
        if (!p.PumpUntil([] { return Holds(1, 2); })) return 11;
        p.Report(TableOf());
        // The whole flags word is compared: 0x12 is the taken state 2 with the ready bit 0x10.
        if (!p.PumpUntil([] { return S().slots[1].flags == 0x12; })) return 12;
        p.Report(TableOf());
        if (!p.PumpUntil([] { return S().slots[1].flags == 0x02; })) return 13;
        p.Report(TableOf());
        if (!p.PumpUntil([] { return S().slots[1].value == 7; })) return 14;
        p.Report(TableOf());
        if (!p.PumpUntil([] { return S().chatCount == 1; })) return 15;
        p.Report(ChatOf());
        for (const char* text : {"1", "2", "3", "4", "5"})
            if (S().SendChat(text) < 0) return 16;
        // The log holds five lines, so alice's five push out "<bob> hi", which was there before
        // them. Her own lines are in her log without a wait for any message.
        p.Report(ChatOf());
        return p.AwaitGo() ? 0 : 17;
    });
    int bob = peers.Spawn([&](NetPeer& p) {
        if (JoinLocalSession(port, "bob") < 0) return 10;
        // Bob was given player id 2 but checks against ownPlayerId, so the table he reports is one
        // in which the host has entered him.
        if (!p.PumpUntil([] { return S().ownSlot == 1 && Holds(1, S().ownPlayerId); })) return 11;
        p.Report(TableOf());
        // Each step waits for the test's word, so the host sees each alone.
        if (!p.AwaitGo() || S().SetReady(true) < 0 ||
            !p.PumpUntil([] { return S().slots[1].flags == 0x12; }))
            return 12;
        p.Report(TableOf());
        if (!p.AwaitGo() || S().SetReady(false) < 0 ||
            !p.PumpUntil([] { return S().slots[1].flags == 0x02; }))
            return 13;
        p.Report(TableOf());
        if (!p.AwaitGo() || S().SetSlotValue(7) < 0 ||
            !p.PumpUntil([] { return S().slots[1].value == 7; }))
            return 14;
        p.Report(TableOf());
        if (!p.AwaitGo() || S().SendChat("hi") < 0) return 15;
        // No messages are taken between sending and reporting, so this shows that SendChat puts
        // the sender's own line into his log.
        p.Report(ChatOf());
        auto heardAlice = [] {
            return S().chatCount == 5 && !std::strcmp(S().chatLines[4], "<alice> 5");
        };
        if (!p.PumpUntil(heardAlice)) return 16;
        p.Report(ChatOf());
        return p.AwaitGo() ? 0 : 17;
    });

    // A report that does not come turns into an empty string, which fails the comparison instead
    // of ending the test program.
    std::string hostTable = peers.Next(host).value_or("");
    std::string bobTable = peers.Next(bob).value_or("");
    // The test stops here if the table is not whole, because cutting slots out of a shorter one
    // would throw.
    ASSERT_EQ(hostTable.size(), kSlotTableSize);
    EXPECT_EQ(bobTable, hostTable);
    EXPECT_EQ(SlotOf(hostTable, 0), SlotBytes(2, "alice", 1, 0));
    EXPECT_EQ(SlotOf(hostTable, 1), SlotBytes(2, "bob", 2, 0));
    for (int i = 2; i < kLobbySlots; ++i) EXPECT_EQ(SlotOf(hostTable, i), Open()) << "slot " << i;

    struct Step {
        uint32_t flags, value;
    } steps[] = {{0x12, 0}, {0x02, 0}, {0x02, 7}};
    // One word to bob makes one change, and then both sides must report the same table. The value
    // 7 in the last step comes with flags 0x02, so the ready bit has not come back.
    for (const Step& step : steps) {
        peers.Go(bob);
        hostTable = peers.Next(host).value_or("");
        EXPECT_EQ(peers.Next(bob).value_or(""), hostTable);
        EXPECT_EQ(SlotOf(hostTable, 1), SlotBytes(step.flags, "bob", 2, step.value));
    }
    // The fourth word lets bob send his chat line.
    peers.Go(bob);

    EXPECT_EQ(peers.Next(bob).value_or(""), "<bob> hi\n");
    EXPECT_EQ(peers.Next(host).value_or(""), "<bob> hi\n");
    const std::string alices = "<alice> 1\n<alice> 2\n<alice> 3\n<alice> 4\n<alice> 5\n";
    EXPECT_EQ(peers.Next(host).value_or(""), alices);
    EXPECT_EQ(peers.Next(bob).value_or(""), alices);
    // Both are let go only after every report has been read, so that neither one's leaving can
    // disturb what the other still has to show.
    peers.Go(host);
    peers.Go(bob);
    EXPECT_EQ(peers.Wait(host), 0);
    EXPECT_EQ(peers.Wait(bob), 0);
}

// Of three joiners the second leaves; the next takes its slot, the lowest
// open one, with its 30-character name cut to 24.
TEST(Lobby, ALeaversSlotGoesToTheNextJoiner) {
    const uint16_t port = FreeLoopbackPort();
    const std::string longName(30, 'd');
    NetPeers peers;
    int host = peers.Spawn([&](NetPeer& p) {
        if (HostLocalSession(port, "alice", 10) < 0) return 10;
        if (!p.PumpUntil([] { return Holds(1, 2) && Holds(2, 3); })) return 11;
        p.Report(TableOf());
        // Waits for the flags of an open slot, which the host sets when it hears that carol has
        // left.
        if (!p.PumpUntil([] { return S().slots[2].flags == SLOT_OPEN; })) return 12;
        // The count goes in front of the table as one digit and a space, so the test reads it with
        // substr(0, 2) and the table starts at 2.
        p.Report(Number(S().usedSlots) + " " + TableOf());
        if (!p.PumpUntil([] { return Holds(2, 4); })) return 13;
        p.Report(Number(S().usedSlots) + " " + TableOf());
        return p.AwaitGo() ? 0 : 14;
    });
    int bob = peers.Spawn([&](NetPeer& p) { return Joiner(p, port, "bob"); });
    // Bob's slot is awaited before carol starts. This fixes the order of joining, and with it
    // bob's id 2 and carol's id 3.
    EXPECT_EQ(peers.Next(bob).value_or(""), "1");
    int carol = peers.Spawn([&](NetPeer& p) {
        if (JoinLocalSession(port, "carol") < 0) return 10;
        if (!p.PumpUntil([] { return S().ownSlot == 2; })) return 11;
        p.Report(Number(S().ownSlot));
        if (!p.AwaitGo()) return 12;
        // Carol leaves by closing her session while her process still runs, so the host is told of
        // it by a message.
        S().CloseSession();
        return 0;
    });
    EXPECT_EQ(peers.Next(carol).value_or(""), "2");
    std::string table = peers.Next(host).value_or("");
    EXPECT_EQ(SlotOf(table, 2), SlotBytes(2, "carol", 3, 0));
    peers.Go(carol);
    EXPECT_EQ(peers.Wait(carol), 0);
    std::string left = peers.Next(host).value_or("");
    // Alice and bob remain, so the count falls from 3 to 2.
    EXPECT_EQ(left.substr(0, 2), "2 ");
    EXPECT_EQ(SlotOf(left.substr(2), 2), Open());
    EXPECT_EQ(SlotOf(left.substr(2), 1), SlotBytes(2, "bob", 2, 0));

    // Dave gets the freed slot 2 but a new id, 4, since carol's 3 is not given out again.
    int dave = peers.Spawn([&](NetPeer& p) { return Joiner(p, port, longName.c_str()); });
    EXPECT_EQ(peers.Next(dave).value_or(""), "2");
    std::string joined = peers.Next(host).value_or("");
    EXPECT_EQ(joined.substr(0, 2), "3 ");
    EXPECT_EQ(SlotOf(joined.substr(2), 2), SlotBytes(2, std::string(24, 'd').c_str(), 4, 0));
    for (int peer : {host, bob, dave}) {
        peers.Go(peer);
        EXPECT_EQ(peers.Wait(peer), 0);
    }
}

// Closing slots 5 to 9 shows a maximum of 5 to who lists the session;
// reopening slot 7 shows 6.
TEST(Lobby, ClosedSlotsLowerTheListedMaximum) {
    const uint16_t port = FreeLoopbackPort();
    NetPeers peers;
    int host = peers.Spawn([&](NetPeer& p) {
        if (HostLocalSession(port, "alice", 10) < 0) return 10;
        for (int slot = 5; slot < 10; ++slot)
            if (S().ToggleSlot(slot) < 0) return 11;
        // Five of ten slots were closed, so 5 are open.
        p.Report(Number(S().openSlots) + " " + TableOf());
        if (!p.AwaitGo()) return 12;
        if (S().ToggleSlot(7) < 0) return 13;
        p.Report(Number(S().openSlots) + " " + TableOf());
        return p.AwaitGo() ? 0 : 14;
    });
    // The observer connects and lists but does not join, so it takes no slot and does not alter
    // the numbers it reads.
    int observer = peers.Spawn([&](NetPeer& p) {
        if (ConnectLocal(S(), port) < 0) return 10;
        for (int round = 0; round < 2; ++round) {
            // Each listing waits for the test's word, which comes after the host has reported its
            // change. Without this the observer could read the old maximum.
            if (!p.AwaitGo()) return 11;
            if (S().EnumerateSessions(1000, false) < 0 || S().sessionCount != 1) return 12;
            p.Report(Number(int32_t(S().sessions[0].maxPlayers)));
        }
        return 0;
    });
    std::string closed = peers.Next(host).value_or("");
    EXPECT_EQ(closed.substr(0, 2), "5 ");
    for (int i = 5; i < 10; ++i)
        EXPECT_EQ(SlotOf(closed.substr(2), i), SlotBytes(SLOT_CLOSED, "", kNoPlayer, 0));
    peers.Go(observer);
    EXPECT_EQ(peers.Next(observer).value_or(""), "5");
    peers.Go(host);
    std::string reopened = peers.Next(host).value_or("");
    EXPECT_EQ(reopened.substr(0, 2), "6 ");
    // A reopened slot has the same bytes as one that was not closed before.
    EXPECT_EQ(SlotOf(reopened.substr(2), 7), Open());
    peers.Go(observer);
    EXPECT_EQ(peers.Next(observer).value_or(""), "6");
    EXPECT_EQ(peers.Wait(observer), 0);
    peers.Go(host);
    EXPECT_EQ(peers.Wait(host), 0);
}

// The host removes bob: slot 1 is free at once and counted once; carol takes
// it, and bob's leave, arriving after, does not free carol.
TEST(Lobby, AKickedPlayersLeaveSparesTheNewcomer) {
    const uint16_t port = FreeLoopbackPort();
    NetPeers peers;
    int host = peers.Spawn([&](NetPeer& p) {
        if (HostLocalSession(port, "alice", 10) < 0) return 10;
        if (!p.PumpUntil([] { return Holds(1, 2); })) return 11;
        p.Report("bob in");
        if (!p.AwaitGo()) return 12;
        // On a slot that a player holds, ToggleSlot removes the player and leaves the slot open.
        // The report then starts with "0 1 ": the call's result and the host as the one player
        // left.
        HRESULT r = S().ToggleSlot(1);
        p.Report(Number(r) + " " + Number(S().usedSlots) + " " + TableOf());
        if (!p.PumpUntil([] { return Holds(1, 3); })) return 13;
        p.Report(Number(S().usedSlots) + " " + TableOf());
        // Asks the service for its player list at each check, so bob counts as gone when the
        // service has dropped him and not merely when his slot is free.
        auto bobGone = [] {
            S().EnumeratePlayers();
            for (int i = 0; i < S().playerCount; ++i)
                if (S().players[i].id == 2) return false;
            return true;
        };
        if (!p.PumpUntil(bobGone)) return 14;
        // The condition cannot become true, so this goes on taking messages until the time given
        // is over. Bob's leave is handled in that time if it had not been yet, and the result is
        // of no interest.
        p.PumpUntil([] { return false; }, 200);
        p.Report(Number(S().usedSlots) + " " + TableOf());
        return p.AwaitGo() ? 0 : 15;
    });
    int bob = peers.Spawn([&](NetPeer& p) {
        if (JoinLocalSession(port, "bob") < 0) return 10;
        if (!p.PumpUntil([] { return S().ownSlot == 1; })) return 11;
        p.Report("1");
        // The kick waits unread until carol holds the slot.
        if (!p.AwaitGo(20000, false)) return 12;
        // Bob starts to take his messages only now. The kick brings him to state 2 with inSession
        // 0, which the test reads as "2 0".
        if (!p.PumpUntil([] { return S().state == 2; })) return 13;
        p.Report(Number(S().state) + " " + Number(S().inSession));
        return 0;
    });
    EXPECT_EQ(peers.Next(bob).value_or(""), "1");
    EXPECT_EQ(peers.Next(host).value_or(""), "bob in");
    peers.Go(host);
    std::string kicked = peers.Next(host).value_or("");
    EXPECT_EQ(kicked.substr(0, 4), "0 1 ");
    EXPECT_EQ(SlotOf(kicked.substr(4), 1), Open());

    int carol = peers.Spawn([&](NetPeer& p) { return Joiner(p, port, "carol"); });
    // Carol has to hold slot 1 before bob gets his word, or his leave would find the slot empty
    // and the test would show nothing.
    EXPECT_EQ(peers.Next(carol).value_or(""), "1");
    std::string taken = peers.Next(host).value_or("");
    EXPECT_EQ(taken.substr(0, 2), "2 ");
    EXPECT_EQ(SlotOf(taken.substr(2), 1), SlotBytes(2, "carol", 3, 0));

    peers.Go(bob);
    EXPECT_EQ(peers.Next(bob).value_or(""), "2 0");
    EXPECT_EQ(peers.Wait(bob), 0);
    std::string after = peers.Next(host).value_or("");
    // The count and every byte of the table are as they were before bob left. A leave that freed
    // slot 1 would give a count of 1 and an open slot.
    EXPECT_EQ(after, taken);
    for (int peer : {host, carol}) {
        peers.Go(peer);
        EXPECT_EQ(peers.Wait(peer), 0);
    }
}

// Set in the process whose game starts. The test's own copy stays false, so each peer sends its
// value in a report.
bool g_started = false;
void NoteStart() { g_started = true; }

// With four in the lobby the host starts the game: the session then takes
// four at most and nobody more, and everyone is in state 4 with the front
// end told.
TEST(Lobby, StartingTheGameClosesTheSession) {
    const uint16_t port = FreeLoopbackPort();
    NetPeers peers;
    int host = peers.Spawn([&](NetPeer& p) {
        // The hook is set before there is a session, so a start cannot come before it.
        g_netHost.gameStart = NoteStart;
        if (HostLocalSession(port, "alice", 10) < 0) return 10;
        // usedSlots counts the host, so 4 means that all three clients are in.
        if (!p.PumpUntil([] { return S().usedSlots == 4; })) return 11;
        p.Report("4 in");
        if (!p.AwaitGo()) return 12;
        HRESULT r = S().StartGame();
        NetSessionDesc desc{};
        uint32_t size = sizeof desc;
        // The description is read back from the service and not from the session's own fields, so
        // it shows what the service holds for those who want to join.
        S().service->GetSessionDesc(&desc, &size);
        p.Report(Number(r) + " " + Number(S().state) + " " + Number(g_started) + " " +
                 Number(int32_t(desc.maxPlayers)) + " " +
                 Number((desc.flags & DPSESSION_JOINDISABLED) != 0));
        return p.AwaitGo() ? 0 : 13;
    });
    std::vector<int> clients;
    // The clients start one after the other, each when the one before has reported its slot. So
    // bob has slot 1, carol 2 and dave 3, the same as the number of clients so far.
    for (const char* name : {"bob", "carol", "dave"}) {
        // name is captured by value because the loop variable changes with each turn; the rest is
        // captured by reference and lives until the test ends.
        clients.push_back(peers.Spawn([&, name](NetPeer& p) {
            g_netHost.gameStart = NoteStart;
            if (JoinLocalSession(port, name) < 0) return 10;
            if (!p.PumpUntil([] { return S().ownSlot >= 0; })) return 11;
            p.Report(Number(S().ownSlot));
            if (!p.PumpUntil([] { return S().state == 4; })) return 12;
            p.Report(Number(S().state) + " " + Number(g_started));
            return p.AwaitGo() ? 0 : 13;
        }));
        EXPECT_EQ(peers.Next(clients.back()).value_or(""), Number(int32_t(clients.size())));
    }
    EXPECT_EQ(peers.Next(host).value_or(""), "4 in");
    // Eve lists the session while it is still open and keeps that entry. Her join after the start
    // goes through the old entry, so it must be turned down because the session is closed and not
    // because it cannot be found.
    int eve = peers.Spawn([&](NetPeer& p) {
        if (ConnectLocal(S(), port) < 0) return 10;
        if (S().EnumerateSessions(1000, false) < 0) return 11;
        p.Report(Number(S().sessionCount));
        if (!p.AwaitGo()) return 12;
        HRESULT r = S().JoinSession(0, "eve", nullptr);
        S().EnumerateSessions(1000, false);
        p.Report(Number(r) + " " + Number(S().state) + " " + Number(S().sessionCount));
        return 0;
    });
    EXPECT_EQ(peers.Next(eve).value_or(""), "1");
    peers.Go(host);
    // In order: StartGame's result 0, state 4, the front end told, a maximum of 4 players, and
    // joining disabled.
    EXPECT_EQ(peers.Next(host).value_or(""), "0 4 1 4 1");
    for (int client : clients) EXPECT_EQ(peers.Next(client).value_or(""), "4 1");
    peers.Go(eve);
    // The join fails with NET_ERR_FULL, eve stays in state 2, and a new listing shows no session.
    EXPECT_EQ(peers.Next(eve).value_or(""), Number(NET_ERR_FULL) + " 2 0");
    EXPECT_EQ(peers.Wait(eve), 0);
    for (int peer : clients) peers.Go(peer);
    peers.Go(host);
    for (int peer : clients) EXPECT_EQ(peers.Wait(peer), 0);
    EXPECT_EQ(peers.Wait(host), 0);
}

// A table that would close every slot.
std::vector<uint8_t> ClosingTable() {
    std::vector<uint8_t> m = Words({NET_SLOT_TABLE});
    for (int i = 0; i < kLobbySlots; ++i) {
        // The name, the player 9 and the value 9 match no slot of the real lobby, so even one slot
        // taken from this table would show in the comparison.
        std::string slot = SlotBytes(SLOT_CLOSED, "x", 9, 9);
        m.insert(m.end(), slot.begin(), slot.end());
    }
    return m;
}

// Every message that would change a participant if it were taken, each a
// byte short and a byte long.
std::vector<std::vector<uint8_t>> OffSize(const std::vector<std::vector<uint8_t>>& messages) {
    std::vector<std::vector<uint8_t>> off;
    for (const std::vector<uint8_t>& m : messages) {
        // Each message gives two entries, first without its last byte and then with a zero byte
        // added.
        off.push_back(std::vector<uint8_t>(m.begin(), m.end() - 1));
        off.push_back(m);
        off.back().push_back(0);
    }
    return off;
}

// Sends to player 0, which in DirectPlay means everyone in the session, so the host and the other
// client both receive each message. It stops at the first send that fails.
bool SendAll(const std::vector<std::vector<uint8_t>>& messages) {
    for (const std::vector<uint8_t>& m : messages)
        if (S().SendTo(0, m.data(), uint32_t(m.size())) < 0) return false;
    return true;
}

// Looks through the whole log. The tests use a known line as a mark that whatever its sender sent
// before it has been dealt with.
bool HasChat(const char* line) {
    for (int i = 0; i < S().chatCount; ++i)
        if (!std::strcmp(S().chatLines[i], line)) return true;
    return false;
}

// What a forged message could change in a participant: state, own slot, count and table. The three
// numbers have one digit each here, so the table starts at character 6.
std::string Standing() {
    return Number(S().state) + " " + Number(S().ownSlot) + " " + Number(S().usedSlots) + " " +
           TableOf();
}

// Bob forges the host's kinds, readies the host's slot or one past the
// table, and sends every lobby kind a byte off its size; the host sends its
// own kinds a byte off. Nobody changes; a message far bigger than the
// receive buffer is taken whole and the receiving goes on.
TEST(Lobby, ForgedAndMisSizedMessagesChangeNothing) {
    const uint16_t port = FreeLoopbackPort();
    NetPeers peers;
    int host = peers.Spawn([&](NetPeer& p) {
        if (HostLocalSession(port, "alice", 10) < 0) return 10;
        if (!p.PumpUntil([] { return S().usedSlots == 3; })) return 11;
        p.Report(Standing());
        // Bob's chat line follows all his forged messages, so once it is in the log the host has
        // already received them.
        if (!p.PumpUntil([] { return HasChat("<bob> done"); })) return 12;
        // The host sends its own kinds only at a wrong size. At the right size the clients would
        // have to obey them.
        std::vector<std::vector<uint8_t>> own = OffSize({Words({NET_SLOT_ASSIGNED, 5}),
                                                         ClosingTable(), Words({NET_KICK}),
                                                         Words({NET_GAME_START})});
        if (!SendAll(own) || S().SendChat("done") < 0) return 13;
        // The capacity shows that the receive buffer has grown to hold bob's message of 60000
        // bytes.
        p.Report(Standing() + " " + Number(S().receiveCapacity >= 60000));
        return p.AwaitGo() ? 0 : 14;
    });
    auto client = [&](const char* name, int slot, bool forger) {
        // The inner function copies the name, the slot and the flag, because the parameters of
        // client are gone by the time the peer runs it.
        return [=](NetPeer& p) {
            if (JoinLocalSession(port, name) < 0) return 10;
            if (!p.PumpUntil([=] { return S().ownSlot == slot; })) return 11;
            p.Report(Number(slot));
            // Bob alone forges. Carol takes the same messages as a bystander and must stay as she
            // was.
            if (forger) {
                if (!p.AwaitGo()) return 12;
                // These lobby messages have the right size, so their size is no reason to refuse
                // them; what is wrong is the sender or the slot they name.
                std::vector<std::vector<uint8_t>> forged = {
                    Words({NET_SLOT_ASSIGNED, 0}), ClosingTable(), Words({NET_KICK}),
                    Words({NET_GAME_START}),       Words({NET_READY, 0}), Words({NET_READY, 12}),
                    std::vector<uint8_t>(60000, 2)};
                std::vector<std::vector<uint8_t>> off = OffSize(
                    {Words({NET_SLOT_ASSIGNED, 0}), ClosingTable(), Words({NET_KICK}),
                     Words({NET_READY, 1}), Words({NET_NOT_READY, 1}), Words({NET_GAME_START}),
                     Words({NET_KIND_7, 0}), Words({NET_SLOT_VALUE, 99})});
                if (!SendAll(forged) || !SendAll(off) || S().SendChat("done") < 0) return 13;
            }
            // Alice's line comes after her messages of the wrong size, so by then this client has
            // been through those too.
            if (!p.PumpUntil([] { return HasChat("<alice> done"); })) return 14;
            p.Report(Standing());
            return p.AwaitGo() ? 0 : 15;
        };
    };
    int bob = peers.Spawn(client("bob", 1, true));
    EXPECT_EQ(peers.Next(bob).value_or(""), "1");
    int carol = peers.Spawn(client("carol", 2, false));
    EXPECT_EQ(peers.Next(carol).value_or(""), "2");
    std::string before = peers.Next(host).value_or("");
    // The host is in state 3 and slot 0 with three slots used. The test stops if this start is not
    // reached, since the table is cut from the rest of the string.
    ASSERT_EQ(before.substr(0, 6), "3 0 3 ");
    peers.Go(bob);
    // The host's standing is the same, byte for byte, after all of bob's messages; the added 1 is
    // the buffer check.
    EXPECT_EQ(peers.Next(host).value_or(""), before + " 1");
    std::string table = before.substr(6);
    // Bob and carol have the host's table and the slots they began with. Their usedSlots is 0,
    // since the count is kept on the host and not on a client.
    EXPECT_EQ(peers.Next(bob).value_or(""), "3 1 0 " + table);
    EXPECT_EQ(peers.Next(carol).value_or(""), "3 2 0 " + table);
    for (int peer : {host, bob, carol}) {
        peers.Go(peer);
        EXPECT_EQ(peers.Wait(peer), 0);
    }
}

}  // namespace
}  // namespace qvr
