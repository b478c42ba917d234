// The in-game network messages on the default data set, received the way
// the session hands them over: the session's fields set as after a message
// (state, sender, size, the lobby's slots), the receive handler called with
// the message's bytes. The host's view: alice in slot 0, bob (player 2) in
// slot 1; with the default data's two local players bob's objects land in
// block 2, ids 1800 and up.
#include "game_fixture.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/net_messages.h"
#include "net/session.h"
#include "platform/net/net_errors.h"
#include "platform/net/service.h"
#include "platform/settings.h"
#include "platform/wave_format.h"
#include "script/tables.h"
#include "shell/globals.h"
#include "shell/log.h"
#include "support/loopback_port.h"
#include "world/map.h"
#include "world/objects.h"

namespace qvr::test {

namespace {

constexpr uint32_t kBob = 2;
constexpr uint32_t kBobBase = 1800;

using Bytes = std::vector<uint8_t>;

Bytes Kind(uint32_t kind, size_t size) {
    Bytes m(size, 0);
    StoreLe32(m.data(), kind);
    return m;
}
Bytes State(uint32_t id, uint32_t x, uint32_t y, uint16_t type = 4, uint16_t frame = 7, uint16_t hp = 30,
            uint8_t mirrored = 1) {
    Bytes m = Kind(NET_UNIT_STATE, kNetUnitStateSize);
    StoreLe16(&m[4], type);
    StoreLe16(&m[6], id);
    StoreLe32(&m[8], x);
    StoreLe32(&m[12], y);
    StoreLe16(&m[16], frame);
    StoreLe16(&m[18], hp);
    m[20] = mirrored;
    return m;
}
Bytes Removed(uint32_t id) {
    Bytes m = Kind(NET_UNIT_REMOVED, kNetUnitRemovedSize);
    StoreLe16(&m[4], id);
    return m;
}
// Record i of the block: the pixel (64 + i, 96 + i / 4), frame i, i hit
// points.
ObjectPos BlockRecord(uint32_t i) {
    ObjectPos pos{};
    pos.setX(64 + i);
    pos.setY(96 + i / 4);
    pos.setOnMap(true);
    pos.setFrame(i);
    pos.setHitPoints(i);
    return pos;
}
Bytes Block(uint32_t first, const std::function<ObjectPos(uint32_t)>& record = BlockRecord) {
    Bytes m = Kind(NET_UNIT_BLOCK, kNetUnitBlockSize);
    StoreLe16(&m[4], first);
    for (uint32_t i = 0; i < kIdsPerPlayer; ++i) {
        const ObjectPos pos = record(i);
        std::memcpy(&m[6 + 8 * i], &pos, sizeof pos);
    }
    return m;
}
Bytes Launch(uint16_t type, uint16_t x, uint16_t y, uint16_t h, uint16_t toX, uint16_t toY) {
    Bytes m = Kind(NET_PROJECTILE_LAUNCH, kNetProjectileLaunchSize);
    const uint16_t fields[] = {type, x, y, h, toX, toY};
    for (int i = 0; i < 6; ++i) StoreLe16(&m[4 + 2 * i], fields[i]);
    return m;
}

// The occupants of a cell in chain order; a chain that does not end within
// every id there is reported by a trailing 0.
std::vector<uint16_t> Chain(int col, int row) {
    std::vector<uint16_t> ids;
    for (uint32_t id = map[row][col].id_unit_1(); id != 0; id = g_cellNext[id]) {
        if (ids.size() > static_cast<size_t>(kMaxObjects)) {
            ids.push_back(0);
            break;
        }
        ids.push_back(static_cast<uint16_t>(id));
    }
    return ids;
}
// Every cell whose chain holds the id, as col + row * kMapColumns.
std::vector<int> CellsHolding(uint16_t id) {
    std::vector<int> cells;
    for (int row = 0; row < kMapRows; ++row) {
        for (int col = 0; col < kMapColumns; ++col) {
            for (uint16_t other : Chain(col, row)) {
                if (other == id) cells.push_back(col + row * kMapColumns);
            }
        }
    }
    return cells;
}

uint32_t TypeOfClass(uint8_t aiType) {
    for (uint32_t t = 1; t < kObjectTypeCount; ++t) {
        if (IsTypeOfClass(t, aiType)) return t;
    }
    return 0;
}

// Everything a receiver may write: the per-id tables and the map.
struct WorldCopy {
    std::vector<GameObject*> objects{g_objects, g_objects + kMaxObjects};
    std::vector<ObjectPos> pos{g_objectPos, g_objectPos + kMaxObjects};
    std::vector<uint16_t> flags, next{g_cellNext, g_cellNext + kMaxObjects};
    std::vector<uint64_t> cells;
    WorldCopy() {
        for (const ObjectFlags& f : g_objectFlags) flags.push_back(f.bits);
        for (const auto& row : map) {
            for (const MapCell& cell : row) cells.push_back(cell.bits);
        }
    }
    bool operator==(const WorldCopy& o) const {
        auto samePos = [](const ObjectPos& a, const ObjectPos& b) {
            return a.pos == b.pos && a.frameWord == b.frameWord && a.hitPointWord == b.hitPointWord;
        };
        return objects == o.objects && std::equal(pos.begin(), pos.end(), o.pos.begin(), samePos) &&
               flags == o.flags && next == o.next && cells == o.cells;
    }
};

}  // namespace

class NetGame : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        StartDefaultGame();
        ASSERT_EQ(g_game.started, 1) << "exit code " << g_exitCode;
        savedState = g_gameState;
        g_gameState = GAME_STATE_IN_GAME;
        slots = g_netSession.slots;
        std::memcpy(savedSlots, slots, kSlotTableSize);
        Take(0, 1, "alice");
        Take(1, kBob, "bob");
        g_netSession.ownSlot = 0;
        g_netSession.state = 4;
        RegisterNetGameMessages();
        UpdateNetGame();
        g_netSession.fromId = kBob;
    }
    void TearDown() override {
        g_netSession.state = 0;
        UpdateNetGame();
        std::memcpy(slots, savedSlots, kSlotTableSize);
        g_netSession.ownSlot = -1;
        g_netSession.fromId = 0;
        g_netSession.receivedSize = 0;
        g_gameState = savedState;
        ReleaseDefaultGamePictures();
        GameTest::TearDown();
    }

    void Take(int slot, uint32_t player, const char* name) {
        slots[slot].flags = SLOT_TAKEN;
        slots[slot].player = player;
        std::snprintf(slots[slot].name, sizeof slots[slot].name, "%s", name);
    }
    // Hands the message to the session's dispatch, as its receive loop
    // does.
    static HRESULT Receive(const Bytes& m) {
        g_netSession.receivedSize = static_cast<uint32_t>(m.size());
        return g_netSession.DispatchReceived(m.data(), g_netSession.receivedSize);
    }
    // The network players beyond the default data's two local ones go, and
    // the blocks are given again from the slots as they are now.
    void Relink() {
        g_netSession.state = 3;
        UpdateNetGame();
        while (g_playerCount > 2) {
            delete g_players[--g_playerCount];
            g_players[g_playerCount] = nullptr;
        }
        g_netSession.state = 4;
        UpdateNetGame();
    }
    // Nature's projectiles that came over the network.
    static std::vector<Projectile*> NetProjectiles() {
        std::vector<Projectile*> found;
        for (uint32_t id = kNaturePlayerSlot * kIdsPerPlayer; id < kMaxObjects; ++id) {
            auto* p = dynamic_cast<Projectile*>(g_objects[id]);
            if (p && p->fromNetwork) found.push_back(p);
        }
        return found;
    }

    // The session's own table, and what it held before the test.
    LobbySlot* slots = nullptr;
    LobbySlot savedSlots[kLobbySlots] = {};
    uint32_t savedState = 0;
};

// The default data's local players hold blocks 0 and 1; every other taken
// slot, in slot order, gets the lowest block left, whichever slot is ours.
TEST_P(NetGame, EveryOtherTakenSlotGetsTheLowestFreeBlockInSlotOrder) {
    ASSERT_EQ(g_playerCount, 3u);
    ASSERT_NE(g_players[2], nullptr);
    EXPECT_EQ(g_players[2]->firstId, kBobBase);
    EXPECT_EQ(NetBlockOf(kBob), 2);
    EXPECT_EQ(NetBlockOf(1), -1) << "our own player has no block";

    struct Case {
        int ownSlot;
        std::vector<std::pair<int, uint32_t>> taken;  // slot, player
        std::vector<std::pair<uint32_t, int>> blocks;  // player, block
    } cases[] = {
        {0, {{1, 2}, {3, 4}, {9, 3}}, {{2, 2}, {4, 3}, {3, 4}}},
        {2, {{0, 1}, {5, 3}}, {{1, 2}, {3, 3}, {7, -1}}},
        // Seven others and six blocks left: the last has none.
        {0, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 9}}, {{2, 2}, {6, 6}, {7, 7}, {9, -1}}},
        // A table naming a player twice, or nobody, in a taken slot: one
        // block for the player, none for nobody.
        {0, {{1, 0}, {2, 5}, {3, kNoPlayer}, {4, 5}, {6, 3}}, {{5, 2}, {3, 3}, {0, -1}, {kNoPlayer, -1}}},
    };
    for (const Case& c : cases) {
        std::memset(slots, 0, kSlotTableSize);
        Take(c.ownSlot, 99, "me");
        for (auto [slot, player] : c.taken) Take(slot, player, "other");
        slots[8].flags = SLOT_CLOSED;
        slots[8].player = 8;
        g_netSession.ownSlot = c.ownSlot;
        Relink();
        for (auto [player, block] : c.blocks) EXPECT_EQ(NetBlockOf(player), block) << "own slot " << c.ownSlot;
        EXPECT_EQ(NetBlockOf(8), -1) << "a closed slot has no player";
        EXPECT_EQ(NetBlockOf(99), -1);
    }
    // A game that no longer runs forgets the blocks.
    g_gameState = GAME_STATE_FRONT_END;
    UpdateNetGame();
    EXPECT_EQ(NetBlockOf(2), -1);
    EXPECT_EQ(g_netGameLink.linked, 0);
}

TEST_P(NetGame, AStatePutsTheReplicaIntoItsCellOnce) {
    Receive(State(50, 640, 320, 4, 7, 30, 1));
    const uint16_t id = kBobBase + 50;
    EXPECT_EQ(Chain(20, 10), std::vector<uint16_t>{id});
    EXPECT_EQ(g_objects[id], nullptr);
    const ObjectPos& pos = g_objectPos[id];
    EXPECT_FALSE(pos.onMap());
    EXPECT_EQ(pos.x(), 640u);
    EXPECT_EQ(pos.y(), 320u);
    EXPECT_TRUE(pos.mirrored());
    EXPECT_EQ(pos.frame(), 7u);
    EXPECT_EQ(pos.hitPoints(), 30u);
    EXPECT_EQ(g_objectFlags[id].typeId(), 4u);
    EXPECT_TRUE(g_objectFlags[id].changed());

    // Repeated: still linked once, and the chain ends.
    Receive(State(50, 640, 320));
    Receive(State(50, 650, 330));
    EXPECT_EQ(Chain(20, 10), std::vector<uint16_t>{id});
    // A second replica in the same cell, then the first moves on without a
    // removal: it is only in its new cell.
    Receive(State(51, 645, 321));
    Receive(State(50, 672, 320));
    EXPECT_EQ(Chain(20, 10), std::vector<uint16_t>{id + 1});
    EXPECT_EQ(Chain(21, 10), std::vector<uint16_t>{id});
}

// The blocks forgotten, the replicas leave the chains: a session started
// again over the same world links none of them twice.
TEST_P(NetGame, ForgettingTheBlocksTakesTheReplicasOutOfTheChains) {
    Receive(State(50, 640, 320));
    Receive(State(51, 640, 320));
    g_netSession.state = 3;
    UpdateNetGame();
    EXPECT_TRUE(Chain(20, 10).empty());
    g_netSession.state = 4;
    UpdateNetGame();
    const int block = NetBlockOf(kBob);
    ASSERT_GT(block, 0);
    Receive(State(50, 640, 320));
    EXPECT_EQ(Chain(20, 10), std::vector<uint16_t>{static_cast<uint16_t>(50 + 900 * block)});
}

TEST_P(NetGame, ARemovalTakesTheReplicaOutOfItsChain) {
    const uint16_t id = kBobBase + 50;
    g_objectPos[id].hitPointWord = 0x8000;
    Receive(State(50, 640, 320, 4, 7, 30));
    Receive(State(52, 650, 330));
    Receive(Removed(50));
    EXPECT_EQ(Chain(20, 10), std::vector<uint16_t>{id + 2});
    EXPECT_EQ(g_objectFlags[id].typeId(), 0u);
    EXPECT_EQ(g_objectPos[id].hitPoints(), 0u);
    EXPECT_EQ(g_objectPos[id].hitPointWord, 0x8000) << "bit 15 of the hit-point word stays";
    EXPECT_FALSE(g_objectPos[id].onMap());

    // Moved by a block, the replica leaves the cell it was moved to.
    Receive(Block(0, [](uint32_t i) {
        ObjectPos pos{};
        pos.setX(i == 52 ? 30 * 32 + 5 : 650);
        pos.setY(i == 52 ? 12 * 32 + 5 : 330);
        return pos;
    }));
    EXPECT_TRUE(Chain(20, 10).empty());
    EXPECT_EQ(Chain(30, 12), std::vector<uint16_t>{id + 2});
    Receive(Removed(52));
    EXPECT_TRUE(Chain(30, 12).empty());
}

TEST_P(NetGame, ABlockRewritesExactlyTheSendersRangeAndRelinksItsReplicas) {
    Receive(State(50, 640, 320));
    Receive(State(60, 640, 320));
    Receive(State(70, 100, 100));
    ObjectPos& before = g_objectPos[kBobBase - 1];
    ObjectPos& after = g_objectPos[kBobBase + kIdsPerPlayer];
    before.pos = 0x1234, after.pos = 0x5678;
    // An id that holds an object here keeps its record.
    Probe* local = new Probe();
    g_objects[kBobBase + 53] = local;
    const WorldCopy untouched;
    Receive(Block(0, [](uint32_t i) {
        if (i == 60) return g_objectPos[kBobBase + 60];  // stays where it is
        ObjectPos pos = BlockRecord(i);
        if (i == 70) pos.setY(kMapRows * 32);  // below the grid
        return pos;
    }));
    g_objects[kBobBase + 53] = nullptr;
    delete local;
    for (uint32_t i = 0; i < kIdsPerPlayer; ++i) {
        ObjectPos want = BlockRecord(i);
        if (i == 60 || i == 53) want = untouched.pos[kBobBase + i];
        if (i == 70) want.setY(kMapRows * 32);
        const ObjectPos& got = g_objectPos[kBobBase + i];
        ASSERT_EQ(got.pos, want.pos) << i;
        ASSERT_EQ(got.frameWord, want.frameWord) << i;
        ASSERT_EQ(got.hitPointWord, want.hitPointWord) << i;
    }
    EXPECT_EQ(before.pos, 0x1234u);
    EXPECT_EQ(after.pos, 0x5678u);
    EXPECT_EQ(std::string(g_log.Line(g_log.Count() - 1)), "S-au primit datele unui player cu prima unitate 1800 ...\n");
    // Record 50 is at (114, 108): cell (3, 3).
    EXPECT_EQ(Chain(20, 10), std::vector<uint16_t>{kBobBase + 60});
    EXPECT_EQ(CellsHolding(kBobBase + 50), std::vector<int>{3 + 3 * kMapColumns});
    EXPECT_TRUE(CellsHolding(kBobBase + 70).empty());
    // Only the replicas are linked; the other records join no chain.
    EXPECT_TRUE(CellsHolding(kBobBase + 1).empty());
}

TEST_P(NetGame, ALaunchFliesAsTheNaturePlayersProjectile) {
    const uint32_t type = TypeOfClass(AI_PROJECTILE);
    ASSERT_NE(type, 0u) << "the default data defines no projectile";
    Receive(Launch(static_cast<uint16_t>(type), 640, 320, 12, 900, 500));
    const std::vector<Projectile*> flying = NetProjectiles();
    ASSERT_EQ(flying.size(), 1u);
    const Projectile& p = *flying[0];
    EXPECT_EQ(p.owner, g_players[kNaturePlayerSlot]);
    EXPECT_EQ(p.typeId, type);
    EXPECT_EQ(p.frameTime, 10u);
    EXPECT_EQ(p.targetX, 900);
    EXPECT_EQ(p.targetY, 500);
    EXPECT_NE(p.shadowId, 0);
    EXPECT_EQ(g_objectPos[p.id].x(), 640u);
    EXPECT_EQ(g_objectPos[p.id].y(), 320u);

    // With the nature player's range full nothing is made.
    for (uint32_t id = kNaturePlayerSlot * kIdsPerPlayer; id < kMaxObjects; ++id) {
        if (!g_objects[id]) g_objectPos[id].setOnMap(true);
    }
    Receive(Launch(static_cast<uint16_t>(type), 640, 320, 12, 900, 500));
    EXPECT_EQ(NetProjectiles().size(), 1u);
}

// Messages a receiver must not apply leave every table and the map as they
// were.
TEST_P(NetGame, MessagesOutsideTheSendersRangeOrTheGameAreIgnored) {
    const uint16_t projectile = static_cast<uint16_t>(TypeOfClass(AI_PROJECTILE));
    const uint16_t soldier = static_cast<uint16_t>(TypeOfClass(AI_SOLDIER));
    ASSERT_NE(projectile, 0);
    ASSERT_NE(soldier, 0);
    Receive(State(50, 640, 320));
    Probe* local = new Probe();
    struct Case {
        const char* what;
        Bytes message;
        std::function<void()> setUp;
    } cases[] = {
        {"state for id 0", State(0, 640, 320), {}},
        {"state for id 899", State(899, 640, 320), {}},
        {"state for id 950", State(950, 640, 320), {}},
        {"removal of id 899", Removed(899), {}},
        {"removal of id 0", Removed(0), {}},
        {"block from 1", Block(1), {}},
        {"block from 900", Block(900), {}},
        {"state in row 800", State(51, 640, kMapRows * 32), {}},
        {"state in column 1024", State(51, kMapColumns * 32, 320), {}},
        {"state far past the grid", State(51, 0x100000u + 640, 320), {}},
        {"launch of a unit type", Launch(soldier, 640, 320, 12, 900, 500), {}},
        {"launch of type 0", Launch(0, 640, 320, 12, 900, 500), {}},
        {"launch from row 800", Launch(projectile, 640, kMapRows * 32, 12, 900, 500), {}},
        {"launch to column 1024", Launch(projectile, 640, 320, 12, kMapColumns * 32, 500), {}},
        {"state on a local object's id", State(53, 640, 320),
         [local] { g_objects[kBobBase + 53] = local; }},
        {"removal of a local object's id", Removed(53), [local] { g_objects[kBobBase + 53] = local; }},
        {"state from ourselves", State(51, 640, 320), [] { g_netSession.fromId = 1; }},
        {"state from a player without a slot", State(51, 640, 320), [] { g_netSession.fromId = 7; }},
        {"state from the system", State(51, 640, 320), [] { g_netSession.fromId = 0; }},
        {"state before the game started", State(51, 640, 320), [] { g_netSession.state = 3; }},
        {"state in the front end", State(51, 640, 320), [] { g_gameState = GAME_STATE_FRONT_END; }},
        {"state without a game", State(51, 640, 320), [] { g_game.started = 0; }},
        {"launch before the game started", Launch(projectile, 640, 320, 12, 900, 500),
         [] { g_netSession.state = 3; }},
        {"block without a game", Block(0), [] { g_game.started = 0; }},
    };
    for (Case& c : cases) {
        if (c.setUp) c.setUp();
        const WorldCopy before;
        const int lines = g_log.Count();
        EXPECT_EQ(Receive(c.message), 0) << c.what;
        EXPECT_TRUE(WorldCopy() == before) << c.what;
        EXPECT_EQ(g_log.Count(), lines) << c.what;
        EXPECT_TRUE(NetProjectiles().empty()) << c.what;
        g_objects[kBobBase + 53] = nullptr;
        g_netSession.fromId = kBob;
        g_netSession.state = 4;
        g_gameState = GAME_STATE_IN_GAME;
        g_game.started = 1;
    }
    delete local;
    // A message of another size than its kind's is not read, even when it
    // reaches the receiver.
    Bytes shortState = State(51, 640, 320);
    shortState.pop_back();
    const WorldCopy before;
    EXPECT_EQ(Receive(shortState), 0);
    EXPECT_EQ(OnNetUnitState(shortState.data(), 0, 0), 0);
    EXPECT_TRUE(WorldCopy() == before);
}

// The sends refuse what no receiver would take, before reaching the session.
TEST_P(NetGame, SendsNameOnlyTheSendersOwnIds) {
    struct Case {
        const char* what;
        std::function<HRESULT()> send;
    } refused[] = {
        {"state of id 0", [] { return SendNetUnitState(4, 0, 640, 320, 0, 1, 0); }},
        {"state of id 899", [] { return SendNetUnitState(4, 899, 640, 320, 0, 1, 0); }},
        {"state of another block's id", [] { return SendNetUnitState(4, 950, 640, 320, 0, 1, 0); }},
        {"removal of id 899", [] { return SendNetUnitRemoved(899); }},
        {"block from 1", [] { return SendNetUnitBlock(1); }},
        {"block from 900", [] { return SendNetUnitBlock(900); }},
    };
    for (const Case& c : refused) EXPECT_EQ(c.send(), NET_ERR_INVALIDPARAMS) << c.what;
    // Without a session the sends fail, and the block writes no line then.
    const int lines = g_log.Count();
    EXPECT_LT(SendNetUnitBlock(0), 0);
    EXPECT_LT(SendNetUnitState(4, 898, 640, 320, 0, 1, 0), 0);
    EXPECT_EQ(g_log.Count(), lines);
}

INSTANTIATE_TEST_SUITE_P(Formats, NetGame, testing::Values(false), FormatName);

// The same over the session service on 127.0.0.1: alice hosts the default
// game in g_netSession, bob joins from a second session in this process,
// the lobby fills the slots and alice starts the game, on a free port.
class NetGameOverSession : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        StartDefaultGame();
        ASSERT_EQ(g_game.started, 1) << "exit code " << g_exitCode;
        savedState = g_gameState;
        g_gameState = GAME_STATE_IN_GAME;
        g_settings.netListen = "127.0.0.1";
    }
    void TearDown() override {
        bob.Shutdown();
        g_netSession.Shutdown();
        UpdateNetGame();
        g_settings.netListen.clear();
        g_gameState = savedState;
        ReleaseDefaultGamePictures();
        GameTest::TearDown();
    }
    // Pumps the services until `done` or 3 s.
    template <typename Done>
    static bool PumpUntil(Done done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            PumpNetServices();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void StartNetGame() {
        const uint16_t port = FreeLoopbackPort();
        ASSERT_NE(port, 0);
        const std::string address = "127.0.0.1:" + std::to_string(port);
        NetSession& alice = g_netSession;
        ASSERT_EQ(alice.Initialize(), 0);
        RegisterNetGameMessages();
        ASSERT_EQ(alice.ConnectTcpIp(address.c_str()), 0);
        ASSERT_EQ(alice.HostSession("S", "alice", 10, nullptr), 0);
        ASSERT_EQ(bob.Initialize(), 0);
        ASSERT_EQ(bob.ConnectTcpIp(address.c_str()), 0);
        ASSERT_EQ(bob.EnumerateSessions(1000, false), 0);
        ASSERT_EQ(bob.JoinSession(0, "bob", nullptr), 0);
        ASSERT_TRUE(PumpUntil([&] {
            alice.ReceiveMessages();
            return (alice.slots[1].flags & SLOT_STATE_MASK) == SLOT_TAKEN;
        }));
        ASSERT_EQ(alice.StartGame(), 0);
        UpdateNetGame();
        ASSERT_EQ(NetBlockOf(bob.ownPlayerId), 2);
    }
    // The next game message bob's service hands him (the lobby's passed
    // over), or nothing after 3 s.
    Bytes BobReceives(uint32_t kind) {
        Bytes m(kNetMaxMessage);
        bool found = PumpUntil([&] {
            uint32_t from = 0, to = 0, size = kNetMaxMessage;
            if (bob.service->Receive(&from, &to, DPRECEIVE_ALL, m.data(), &size) < 0) return false;
            m.resize(size);
            if (from == kServerPlayerId && size >= 4 && LoadLe32(m.data()) == kind) return true;
            m.resize(kNetMaxMessage);
            return false;
        });
        if (!found) m.clear();
        return m;
    }

    NetSession bob{&kQvrApplicationGuid, 1, 10};
    uint32_t savedState = 0;
};

// Every send reaches the others in the layout the receivers read.
TEST_P(NetGameOverSession, TheSendsArriveAsTheReceiversReadThem) {
    StartNetGame();
    ASSERT_EQ(SendNetKind100(), 0);
    EXPECT_EQ(BobReceives(NET_KIND_100), Kind(NET_KIND_100, kNetKind100Size));
    ASSERT_EQ(SendNetKind101(), 0);
    Bytes ones = Kind(NET_KIND_101, kNetKind101Size);
    std::fill(ones.begin() + 4, ones.end(), 1);
    EXPECT_EQ(BobReceives(NET_KIND_101), ones);
    ASSERT_EQ(SendNetUnitState(4, 50, 640, 320, 7, 30, 1), 0);
    EXPECT_EQ(BobReceives(NET_UNIT_STATE), State(50, 640, 320, 4, 7, 30, 1));
    ASSERT_EQ(SendNetUnitRemoved(50), 0);
    EXPECT_EQ(BobReceives(NET_UNIT_REMOVED), Removed(50));
    ASSERT_EQ(SendNetUnitBlock(0), 0);
    EXPECT_EQ(BobReceives(NET_UNIT_BLOCK), Block(0, [](uint32_t i) { return g_objectPos[i]; }));
    EXPECT_EQ(std::string(g_log.Line(g_log.Count() - 1)), "Playerul cu prima unitate 0 a trimis datele de zbor...\n");
    ASSERT_EQ(SendNetProjectileLaunch(9, 640, 320, 12, 900, 500), 0);
    EXPECT_EQ(BobReceives(NET_PROJECTILE_LAUNCH), Launch(9, 640, 320, 12, 900, 500));
}

// Bob's messages, stamped with his id by the service, land in his block;
// one of another size than its kind's is passed over and the rest taken.
TEST_P(NetGameOverSession, BobsMessagesLandInHisBlockOnTheHost) {
    StartNetGame();
    Bytes longState = State(51, 640, 320);
    longState.push_back(0);
    ASSERT_EQ(bob.SendTo(kServerPlayerId, longState.data(), static_cast<uint32_t>(longState.size())), 0);
    const Bytes state = State(50, 640, 320);
    ASSERT_EQ(bob.SendTo(kServerPlayerId, state.data(), kNetUnitStateSize), 0);
    const Bytes block = Block(0);
    ASSERT_EQ(bob.SendTo(kServerPlayerId, block.data(), kNetUnitBlockSize), 0);
    ASSERT_TRUE(PumpUntil([] {
        g_netSession.ReceiveMessages();
        return g_objectPos[kBobBase + 899].pos == BlockRecord(899).pos;
    }));
    EXPECT_EQ(CellsHolding(kBobBase + 50), std::vector<int>{3 + 3 * kMapColumns});
    EXPECT_TRUE(CellsHolding(kBobBase + 51).empty());
    EXPECT_EQ(g_objects[kBobBase + 50], nullptr);
}

INSTANTIATE_TEST_SUITE_P(Formats, NetGameOverSession, testing::Values(false), FormatName);

}  // namespace qvr::test
