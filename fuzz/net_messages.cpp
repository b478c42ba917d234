// Feeds arbitrary message streams to the session's dispatch during a
// network game on a small open map: every kind a participant receives (the
// lobby's 1 to 8, the service's system messages, the game's 100 to 105),
// from any sender, at its size or another, on the host or on a client, with
// the session's state and the game's run switched between messages. After
// each input the occupant chains must end, no id may stand in two chains,
// and the local players' objects must hold what they held.
//
// Input: one role byte (bit 0: host), then records of three bytes and a
// payload. Record: sender (0 the system, 1 the host, 2 bob, 3 carol, 4 a
// stranger, 5 a switch), kind (an index into kKinds; for a switch, what to
// switch), size (0x00-0x7F the kind's own size, 0x80-0xBF the size in bits
// 0-5, 0xC0-0xFF the kind's size - 32 + bits 0-5); then the payload, the
// size less the kind's four bytes, zero-filled past the input's end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/game.h"
#include "game/net_messages.h"
#include "net/session.h"
#include "script/tables.h"
#include "shell/globals.h"
#include "world/map.h"
#include "world/objects.h"
#include "world/objects/factory.h"
#include "world/objects/game_object.h"
#include "world/player.h"

#include "small_world.h"

namespace {

struct KindSize {
    uint32_t kind, size;
};
const KindSize kKinds[] = {
    {qvr::NET_SLOT_ASSIGNED, qvr::kNetSlotMessageSize},
    {qvr::NET_SLOT_TABLE, qvr::kNetSlotTableMessageSize},
    {qvr::NET_KICK, qvr::kNetKindOnlySize},
    {qvr::NET_READY, qvr::kNetSlotMessageSize},
    {qvr::NET_NOT_READY, qvr::kNetSlotMessageSize},
    {qvr::NET_GAME_START, qvr::kNetKindOnlySize},
    {qvr::NET_KIND_7, qvr::kNetSlotMessageSize},
    {qvr::NET_SLOT_VALUE, qvr::kNetSlotMessageSize},
    {qvr::NET_KIND_100, qvr::kNetKind100Size},
    {qvr::NET_KIND_101, qvr::kNetKind101Size},
    {qvr::NET_UNIT_STATE, qvr::kNetUnitStateSize},
    {qvr::NET_UNIT_REMOVED, qvr::kNetUnitRemovedSize},
    {qvr::NET_UNIT_BLOCK, qvr::kNetUnitBlockSize},
    {qvr::NET_PROJECTILE_LAUNCH, qvr::kNetProjectileLaunchSize},
    {qvr::DPSYS_CREATEPLAYERORGROUP, sizeof(qvr::NetMsgCreatePlayer)},
    {qvr::DPSYS_DESTROYPLAYERORGROUP, 12 + 4},
    {qvr::DPSYS_CHAT, 12 + 8},
    {qvr::DPSYS_SESSIONLOST, 4},
    {qvr::DPSYS_HOST, 4},
};
constexpr uint32_t kSenders[] = {0, qvr::kServerPlayerId, 2, 3, 9};
constexpr uint32_t kSwitch = 5;

// A local object as it stood before the input.
struct Local {
    uint16_t id;
    qvr::GameObject* object;
    qvr::ObjectPos pos;
    uint16_t flags;
};

// Alice hosts in slot 0, bob and carol in slots 1 and 2; this machine is
// alice's (host) or bob's. The default data's two local players, a few of
// their soldiers and the nature player's animals stand on the map.
std::vector<Local> StartGame(bool host) {
    fuzz::ResetSmallWorld();
    qvr::AddLocalPlayer();
    qvr::AddOtherPlayer();
    qvr::CreateNaturePlayer();
    const uint32_t owners[] = {0, 1, qvr::kNaturePlayerSlot};
    for (int i = 0; i < 12; ++i) {
        const uint32_t type = i % 3 == 2 ? qvr::AI_ANIMAL : qvr::AI_SOLDIER;
        qvr::GameObject* object = qvr::CreateObjectOfType(type);
        if (object) qvr::AddUnit(qvr::g_players[owners[i % 3]], object, 5 + i, 5 + i % 4, 8, 8 + i, 0, 0);
    }
    qvr::NetSession& s = qvr::g_netSession;
    for (int i = 0; i < qvr::kLobbySlots; ++i) s.slots[i] = {qvr::SLOT_OPEN, "", qvr::kNoPlayer, 0};
    s.slots[0] = {qvr::SLOT_TAKEN, "alice", qvr::kServerPlayerId, 0};
    s.slots[1] = {qvr::SLOT_TAKEN, "bob", 2, 0};
    s.slots[2] = {qvr::SLOT_TAKEN, "carol", 3, 0};
    s.isHost = host;
    s.inSession = 1;
    s.ownPlayerId = host ? qvr::kServerPlayerId : 2;
    s.ownSlot = host ? 0 : 1;
    s.state = 4;
    qvr::g_gameState = qvr::GAME_STATE_IN_GAME;
    qvr::g_game.started = 1;
    qvr::UpdateNetGame();
    std::vector<Local> locals;
    for (uint32_t id = 1; id < qvr::kMaxObjects; ++id) {
        if (qvr::GameObject* object = qvr::g_objects[id]) {
            locals.push_back({static_cast<uint16_t>(id), object, qvr::g_objectPos[id], qvr::g_objectFlags[id].bits});
        }
    }
    return locals;
}

void Switch(uint8_t what) {
    switch (what % 3) {
        case 0: qvr::g_netSession.state = qvr::g_netSession.state == 4 ? 3 : 4; break;
        case 1: qvr::g_game.started ^= 1; break;
        default: qvr::g_gameState = qvr::g_gameState == qvr::GAME_STATE_IN_GAME ? qvr::GAME_STATE_FRONT_END
                                                                                : qvr::GAME_STATE_IN_GAME;
    }
    qvr::UpdateNetGame();
}

void Deliver(uint32_t from, uint32_t kind, const uint8_t* payload, size_t available, uint32_t size) {
    std::vector<uint8_t> message(size, 0);
    if (size >= 4) {
        std::memcpy(message.data(), &kind, 4);
        std::memcpy(message.data() + 4, payload, available < size - 4 ? available : size - 4);
    }
    qvr::g_netSession.fromId = from;
    qvr::g_netSession.receivedSize = size;
    qvr::g_netSession.DispatchReceived(message.data(), size);
}

// Every chain ends, no id is in two of them (nor twice in one), and every
// local object keeps its record, its flags and its place in its cell.
void CheckWorld(const std::vector<Local>& locals) {
    static uint8_t seen[qvr::kMaxObjects];
    std::memset(seen, 0, sizeof seen);
    for (int row = 0; row < qvr::kMapRows; ++row) {
        for (int col = 0; col < qvr::kMapColumns; ++col) {
            for (uint32_t id = qvr::map[row][col].id_unit_1(); id != 0; id = qvr::g_cellNext[id]) {
                if (id >= qvr::kMaxObjects || seen[id]) __builtin_trap();
                seen[id] = 1;
            }
        }
    }
    for (const Local& l : locals) {
        const qvr::ObjectPos& pos = qvr::g_objectPos[l.id];
        if (qvr::g_objects[l.id] != l.object || pos.pos != l.pos.pos || pos.frameWord != l.pos.frameWord ||
            pos.hitPointWord != l.pos.hitPointWord || qvr::g_objectFlags[l.id].bits != l.flags ||
            !qvr::CellContainsObject(static_cast<int>(pos.cellX()), static_cast<int>(pos.cellY()), l.id))
            __builtin_trap();
    }
}

// The session's tables hold the lobby's handlers (entered by Initialize)
// and the game's; no service stays behind them, so nothing is sent and no
// socket is opened.
bool Ready() {
    fuzz::DefineSmallWorldTypes(0);
    qvr::g_netSession.Initialize();
    qvr::g_netSession.Shutdown();
    qvr::RegisterNetGameMessages();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Ready();
    (void)ready;
    if (size < 1) return 0;
    const std::vector<Local> locals = StartGame(data[0] & 1);
    size_t at = 1;
    while (at + 3 <= size) {
        const uint8_t sender = data[at] % 6, pick = data[at + 1], length = data[at + 2];
        at += 3;
        if (sender == kSwitch) {
            Switch(pick);
            continue;
        }
        const KindSize& kind = kKinds[pick % (sizeof kKinds / sizeof kKinds[0])];
        const uint32_t near = kind.size + (length & 0x3F) < 32 ? 0 : kind.size + (length & 0x3F) - 32;
        const uint32_t messageSize = length < 0x80 ? kind.size : length < 0xC0 ? length & 0x3F : near;
        const size_t payload = messageSize > 4 ? messageSize - 4 : 0;
        Deliver(kSenders[sender], kind.kind, data + at, size - at, messageSize);
        at += payload < size - at ? payload : size - at;
    }
    CheckWorld(locals);
    return 0;
}
