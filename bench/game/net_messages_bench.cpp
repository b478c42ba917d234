// Applying the in-game network messages on the default data set, on the
// host, as the session hands them to their receivers: bob's object states
// (kind 102), each moving its replica to the next cell, and his position
// blocks (kind 104) moving all 898 replicas to another cell at once, each
// through the session's dispatch to its receiver.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "game/game.h"
#include "game/net_messages.h"
#include "net/session.h"
#include "platform/wave_format.h"
#include "shell/globals.h"
#include "world/map.h"
#include "world/objects.h"

#include "default_game.h"

namespace qvr {

namespace {

constexpr uint32_t kBob = 2;

// What the scene changes of the session and the game, as it found them.
struct Before {
    LobbySlot slots[2];
    uint8_t state;
    int32_t ownSlot;
    uint32_t fromId, receivedSize, gameState;
} before;

// On the game just started: session state 4, with bob in slot 1 linked to
// his block.
bool JoinBob() {
    before = {{g_netSession.slots[0], g_netSession.slots[1]}, g_netSession.state, g_netSession.ownSlot,
              g_netSession.fromId, g_netSession.receivedSize, g_gameState};
    g_gameState = GAME_STATE_IN_GAME;
    g_netSession.slots[0] = {SLOT_TAKEN, "alice", 1, 0};
    g_netSession.slots[1] = {SLOT_TAKEN, "bob", kBob, 0};
    g_netSession.ownSlot = 0;
    g_netSession.state = 4;
    RegisterNetGameMessages();
    UpdateNetGame();
    g_netSession.fromId = kBob;
    return NetBlockOf(kBob) > 0;
}

// The session and the game's state as before, bob's replicas unlinked.
void LeaveSession() {
    g_netSession.slots[0] = before.slots[0];
    g_netSession.slots[1] = before.slots[1];
    g_netSession.state = before.state;
    g_netSession.ownSlot = before.ownSlot;
    g_netSession.fromId = before.fromId;
    g_netSession.receivedSize = before.receivedSize;
    g_gameState = before.gameState;
    UpdateNetGame();
}

const GameScene kBobJoined{JoinBob, LeaveSession};

std::vector<uint8_t> State(uint32_t id, uint32_t x, uint32_t y) {
    std::vector<uint8_t> m(kNetUnitStateSize, 0);
    StoreLe32(m.data(), NET_UNIT_STATE);
    StoreLe16(&m[4], 4);
    StoreLe16(&m[6], id);
    StoreLe32(&m[8], x);
    StoreLe32(&m[12], y);
    StoreLe16(&m[18], 20);
    return m;
}

// Own id i at one of 40 x 30 cells of the map's middle, shifted by
// `shift` cells to the right.
uint32_t PixelX(uint32_t i, uint32_t shift) { return (200 + i % 40 + shift) * 32 + 16; }
uint32_t PixelY(uint32_t i) { return (200 + i / 40 % 30) * 32 + (i & 31); }

void BM_ApplyUnitState(benchmark::State& state) {
    if (!StartDefaultGame(false, kBobJoined)) {
        state.SkipWithError("no game on the default data");
        return;
    }
    // Each id twice, the second time one cell further on.
    std::vector<std::vector<uint8_t>> messages;
    for (uint32_t shift = 0; shift < 2; ++shift) {
        for (uint32_t i = 1; i <= kNetLastOwnId; ++i) messages.push_back(State(i, PixelX(i, shift), PixelY(i)));
    }
    g_netSession.receivedSize = kNetUnitStateSize;
    size_t next = 0;
    for (auto _ : state) {
        g_netSession.DispatchReceived(messages[next].data(), kNetUnitStateSize);
        if (++next == messages.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("target >= 100,000/s");
}
BENCHMARK(BM_ApplyUnitState);

void BM_ApplyUnitBlock(benchmark::State& state) {
    if (!StartDefaultGame(false, kBobJoined)) {
        state.SkipWithError("no game on the default data");
        return;
    }
    g_netSession.receivedSize = kNetUnitStateSize;
    for (uint32_t i = 1; i <= kNetLastOwnId; ++i) OnNetUnitState(State(i, PixelX(i, 0), PixelY(i)).data(), 0, 0);
    // Two blocks, each moving every replica one cell from where the other
    // left it.
    std::vector<uint8_t> blocks[2];
    for (uint32_t shift = 0; shift < 2; ++shift) {
        std::vector<uint8_t>& m = blocks[shift];
        m.assign(kNetUnitBlockSize, 0);
        StoreLe32(m.data(), NET_UNIT_BLOCK);
        for (uint32_t i = 0; i < kIdsPerPlayer; ++i) {
            ObjectPos pos{};
            pos.setX(PixelX(i, 1 - shift));
            pos.setY(PixelY(i));
            pos.setHitPoints(20);
            std::memcpy(&m[6 + 8 * i], &pos, sizeof pos);
        }
    }
    g_netSession.receivedSize = kNetUnitBlockSize;
    uint32_t next = 0;
    for (auto _ : state) {
        g_netSession.DispatchReceived(blocks[next].data(), kNetUnitBlockSize);
        next ^= 1;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("target >= 2,000/s");
}
BENCHMARK(BM_ApplyUnitBlock);

}  // namespace

}  // namespace qvr
