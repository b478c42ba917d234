// The in-game network messages: the sends build kinds 100 to 105, the
// receivers apply them to the per-id tables, and UpdateNetGame links every
// other participant of the session to the block of ids its objects take
// here.
#include "game/net_messages.h"

#include <bit>
#include <cstring>

#include "game/game.h"
#include "net/lobby.h"
#include "net/session.h"
#include "platform/net/net_errors.h"
#include "platform/wave_format.h"  // LoadLe16, LoadLe32, StoreLe16, StoreLe32
#include "script/tables.h"
#include "shell/globals.h"
#include "shell/log.h"
#include "world/map.h"
#include "world/objects.h"
#include "world/objects/effects.h"
#include "world/objects/game_object.h"
#include "world/player.h"

namespace qvr {

// The position block is sent and applied as g_objectPos holds it.
static_assert(std::endian::native == std::endian::little && sizeof(ObjectPos) == 8);
static_assert(kNetLastOwnId == kIdsPerPlayer - 2);

NetGameLink g_netGameLink;
uint64_t g_netGameApplied[6];

namespace {

// The session state once the game has been started.
constexpr uint8_t kSessionInGame = 4;
// The ids a sender names its single objects by: those of a player of
// index 0, whose range begins at 1 (and ends at kNetLastOwnId).
constexpr uint32_t kFirstOwnId = 1;
constexpr uint32_t kFirstBlock = 1, kLastBlock = 7;

// The cell whose occupant chain holds each replica, as row x 1024 + column
// + 1; 0 when it is in none. The receivers alone put replicas into chains,
// so this tells where each one has to leave from.
uint32_t s_chainedCell[kMaxObjects];

void ForgetChains() { std::memset(s_chainedCell, 0, sizeof s_chainedCell); }

void Unchain(uint16_t id) {
    const uint32_t cell = s_chainedCell[id];
    if (cell == 0) return;
    CellRemoveObject(static_cast<int>((cell - 1) % kMapColumns), static_cast<int>((cell - 1) / kMapColumns), id);
    s_chainedCell[id] = 0;
}

// The id must be in no chain (Unchain first), so that it is never linked
// twice or to itself.
void Chain(uint16_t id, uint32_t col, uint32_t row) {
    CellInsertObject(static_cast<int>(col), static_cast<int>(row), id);
    s_chainedCell[id] = row * kMapColumns + col + 1;
}

// Whether a new record moves a replica in the chains: to another cell, or
// to another place in its cell's order (kept by the y offset).
bool MovesInChain(const ObjectPos& before, const ObjectPos& after) {
    return before.cellX() != after.cellX() || before.y() != after.y();
}

bool GameRunsInSession() {
    return g_netSession.state == kSessionInGame && g_gameState == GAME_STATE_IN_GAME && g_game.started;
}

// The first id of the local player's block: the sends name their ids from
// there, so that what arrives is in the sender's own numbering whatever its
// slot. A player of index 0 (the local one on every machine) starts its
// block at 0, which leaves the ids as they are.
uint32_t OwnBlockBase() {
    const Player* local = g_players[0];
    return local ? local->firstId / kIdsPerPlayer * kIdsPerPlayer : 0;
}

// The block the sender of the message being received stores its objects
// in, or -1 when the message is not taken. The in-game kinds are taken only
// while the game runs in session state 4 (before, the tables belong to no
// game or to another one), at their one size, and only from a participant
// that has a block, so that nobody writes into the local players' ids.
int SenderBlock(uint32_t size) {
    if (!GameRunsInSession() || g_netSession.receivedSize != size) return -1;
    return NetBlockOf(g_netSession.fromId);
}

// The local id of the sender's own id `ownId`, or 0 when the message is
// not applied: the sender names only ids 1..898 (its range; anything else
// would reach the next block or id 0), and an id that holds an object here
// is never overwritten (the object would keep running on a replica's
// fields, or be dropped while it lives).
uint16_t ReplicaId(int block, uint32_t ownId) {
    if (ownId < kFirstOwnId || ownId > kNetLastOwnId) return 0;
    const uint32_t id = ownId + kIdsPerPlayer * static_cast<uint32_t>(block);
    return g_objects[id] ? 0 : static_cast<uint16_t>(id);
}

bool BlockHeld(uint32_t block) {
    for (uint32_t i = 0; i < g_playerCount; ++i) {
        if (g_players[i] && g_players[i]->firstId / kIdsPerPlayer == block) return true;
    }
    return false;
}

int LowestFreeBlock() {
    for (uint32_t block = kFirstBlock; block <= kLastBlock; ++block) {
        if (!BlockHeld(block)) return static_cast<int>(block);
    }
    return -1;
}

// Every other taken slot, in slot order, gets the lowest free block and a
// network player holding it. A participant for whom no block or player is
// left gets none: its messages are ignored. So does a slot naming nobody
// or a player already linked (a table the host sent wrong).
void LinkPeers() {
    g_netGameLink = NetGameLink{};
    g_netGameLink.linked = 1;
    ForgetChains();
    const LobbySlot* slots = g_netSession.slots;
    for (int32_t i = 0; slots && i < kLobbySlots; ++i) {
        if (i == g_netSession.ownSlot || (slots[i].flags & SLOT_STATE_MASK) != SLOT_TAKEN) continue;
        const uint32_t player = slots[i].player;
        if (player == 0 || player == kNoPlayer || NetBlockOf(player) >= 0) continue;
        const int block = LowestFreeBlock();
        if (block < 0) return;
        g_game.AddNetPlayer(static_cast<uint32_t>(block));
        if (!BlockHeld(static_cast<uint32_t>(block))) return;
        g_netGameLink.peers[g_netGameLink.count++] = {player, static_cast<uint8_t>(block)};
    }
}

// The replicas leave the chains as the blocks are forgotten, so that a
// session started again over the same world links none of them twice. An
// id that holds an object by now belongs to a new game's world and is left
// alone.
void UnlinkPeers() {
    for (uint32_t id = 0; id < kMaxObjects; ++id) {
        if (!g_objects[id]) Unchain(static_cast<uint16_t>(id));
    }
    g_netGameLink = NetGameLink{};
    ForgetChains();
}

HRESULT SendToAll(const uint8_t* message, uint32_t size) { return g_netSession.SendTo(0, message, size); }

}  // namespace

void RegisterNetGameMessages() {
    g_netSession.RegisterAppHandler(NET_KIND_100, OnNetKind100, nullptr, kNetKind100Size);
    g_netSession.RegisterAppHandler(NET_KIND_101, OnNetKind101, nullptr, kNetKind101Size);
    g_netSession.RegisterAppHandler(NET_UNIT_STATE, OnNetUnitState, nullptr, kNetUnitStateSize);
    g_netSession.RegisterAppHandler(NET_UNIT_REMOVED, OnNetUnitRemoved, nullptr, kNetUnitRemovedSize);
    g_netSession.RegisterAppHandler(NET_UNIT_BLOCK, OnNetUnitBlock, nullptr, kNetUnitBlockSize);
    g_netSession.RegisterAppHandler(NET_PROJECTILE_LAUNCH, OnNetProjectileLaunch, nullptr,
                                    kNetProjectileLaunchSize);
}

void UpdateNetGame() {
    if (!GameRunsInSession()) {
        if (g_netGameLink.linked) UnlinkPeers();
        return;
    }
    if (!g_netGameLink.linked) LinkPeers();
}

int NetBlockOf(uint32_t player) {
    for (int32_t i = 0; i < g_netGameLink.count; ++i) {
        if (g_netGameLink.peers[i].player == player) return g_netGameLink.peers[i].block;
    }
    return -1;
}

HRESULT SendNetKind100() { return g_netSession.SendKindTo(0, NET_KIND_100); }

HRESULT SendNetKind101() {
    uint8_t message[kNetKind101Size];
    StoreLe32(message, NET_KIND_101);
    std::memset(message + 4, 1, sizeof message - 4);
    return SendToAll(message, sizeof message);
}

// A local id of the local player's block in the sender's own numbering,
// false when it falls outside 1..898 there.
static bool SenderId(uint16_t id, uint32_t* ownId) {
    const uint32_t base = OwnBlockBase();
    *ownId = id - base;
    return id >= base && *ownId >= kFirstOwnId && *ownId <= kNetLastOwnId;
}

// The id is a local one of the local player's block; it goes out in the
// sender's own numbering, and one outside 1..898 there is not sent (every
// receiver would ignore it).
HRESULT SendNetUnitState(uint16_t typeId, uint16_t id, uint32_t x, uint32_t y, uint16_t frame,
                         uint16_t hitPoints, uint8_t mirrored) {
    uint32_t ownId;
    if (!SenderId(id, &ownId)) return NET_ERR_INVALIDPARAMS;
    uint8_t message[kNetUnitStateSize];
    StoreLe32(message, NET_UNIT_STATE);
    StoreLe16(message + 4, typeId);
    StoreLe16(message + 6, ownId);
    StoreLe32(message + 8, x);
    StoreLe32(message + 12, y);
    StoreLe16(message + 16, frame);
    StoreLe16(message + 18, hitPoints);
    message[20] = mirrored;
    return SendToAll(message, sizeof message);
}

// The sender that the receiver's layout {103, u16 id} asks for.
HRESULT SendNetUnitRemoved(uint16_t id) {
    uint32_t ownId;
    if (!SenderId(id, &ownId)) return NET_ERR_INVALIDPARAMS;
    uint8_t message[kNetUnitRemovedSize];
    StoreLe32(message, NET_UNIT_REMOVED);
    StoreLe16(message + 4, ownId);
    return SendToAll(message, sizeof message);
}

// `firstId` is the first id of the local player's block (0 for the player
// of index 0); the block goes out named from 0. Any other first id is not
// sent: a receiver takes a block only from 0, since from 1 its 900 records
// would reach the sender's next block.
HRESULT SendNetUnitBlock(uint16_t firstId) {
    if (firstId != OwnBlockBase()) return NET_ERR_INVALIDPARAMS;
    uint8_t message[kNetUnitBlockSize];
    StoreLe32(message, NET_UNIT_BLOCK);
    StoreLe16(message + 4, 0);
    std::memcpy(message + 6, &g_objectPos[firstId], kIdsPerPlayer * sizeof(ObjectPos));
    const HRESULT result = SendToAll(message, sizeof message);
    if (SUCCEEDED(result)) LogPrintf(&g_log, "Playerul cu prima unitate %d a trimis datele de zbor...\n", firstId);
    return result;
}

HRESULT SendNetProjectileLaunch(uint16_t type, uint16_t x, uint16_t y, uint16_t height, uint16_t targetX,
                                uint16_t targetY) {
    uint8_t message[kNetProjectileLaunchSize];
    StoreLe32(message, NET_PROJECTILE_LAUNCH);
    StoreLe16(message + 4, type);
    StoreLe16(message + 6, x);
    StoreLe16(message + 8, y);
    StoreLe16(message + 10, height);
    StoreLe16(message + 12, targetX);
    StoreLe16(message + 14, targetY);
    return g_netSession.SendAsync(0, message, sizeof message, 0, 0, false);
}

HRESULT OnNetKind100(const uint8_t*, uint32_t, uint32_t) { return 0; }
HRESULT OnNetKind101(const uint8_t*, uint32_t, uint32_t) { return 0; }

// The replica takes the sender's state and stands in its cell's chain.
// Mended: a repeated state (or a move sent without a removal) used to link
// the id a second time, to itself when it headed its chain, and every walk
// of that chain went on for ever; the replica now leaves the chain it is in
// first. A cell outside the grid is ignored: it would address past the map.
HRESULT OnNetUnitState(const uint8_t* message, uint32_t, uint32_t) {
    const int block = SenderBlock(kNetUnitStateSize);
    if (block < 0) return 0;
    const uint16_t id = ReplicaId(block, LoadLe16(message + 6));
    const uint32_t x = LoadLe32(message + 8), y = LoadLe32(message + 12);
    if (id == 0 || !InGrid(int(x >> 5), int(y >> 5))) return 0;
    Unchain(id);
    ObjectFlags& flags = g_objectFlags[id];
    flags.setSelected(false);
    flags.setEffect(false);
    flags.setChanged(true);
    flags.setGroundOnly(false);
    flags.setTypeId(LoadLe16(message + 4));
    ObjectPos& pos = g_objectPos[id];
    pos.setOnMap(false);
    pos.setMirrored(message[20] & 1);
    pos.setX(x);
    pos.setY(y);
    pos.setFrame(LoadLe16(message + 16));
    pos.setHitPoints(LoadLe16(message + 18));
    Chain(id, x >> 5, y >> 5);
    ++g_netGameApplied[NET_UNIT_STATE - NET_KIND_100];
    return 0;
}

// Mended: the replica leaves the chain it was linked into, as this module
// keeps it, rather than the cell its position names: a block may have
// written a position outside the grid, and a removal may come before any
// state linked the id anywhere.
HRESULT OnNetUnitRemoved(const uint8_t* message, uint32_t, uint32_t) {
    const int block = SenderBlock(kNetUnitRemovedSize);
    if (block < 0) return 0;
    const uint16_t id = ReplicaId(block, LoadLe16(message + 4));
    if (id == 0) return 0;
    Unchain(id);
    g_objectFlags[id].setTypeId(0);
    g_objectPos[id].setOnMap(false);
    g_objectPos[id].setHitPoints(0);
    ++g_netGameApplied[NET_UNIT_REMOVED - NET_KIND_100];
    return 0;
}

// Mended: a block is taken only from first id 0 (from 1 its records would
// reach the sender's next block, here the next player's ids); ids with an
// object here keep their records; and a replica the block moves to another
// cell, or within its cell, is linked again there, so that the chains keep
// telling where each replica stands and stay in their order. A replica moved
// below the grid leaves its chain.
HRESULT OnNetUnitBlock(const uint8_t* message, uint32_t, uint32_t) {
    const int block = SenderBlock(kNetUnitBlockSize);
    if (block < 0 || LoadLe16(message + 4) != 0) return 0;
    const uint32_t first = kIdsPerPlayer * static_cast<uint32_t>(block);
    LogPrintf(&g_log, "S-au primit datele unui player cu prima unitate %d ...\n", first);
    const uint8_t* records = message + 6;
    for (uint32_t i = 0; i < kIdsPerPlayer; ++i, records += sizeof(ObjectPos)) {
        const uint16_t id = static_cast<uint16_t>(first + i);
        if (g_objects[id]) continue;
        ObjectPos& pos = g_objectPos[id];
        const ObjectPos before = pos;
        std::memcpy(&pos, records, sizeof pos);
        if (s_chainedCell[id] == 0 || !MovesInChain(before, pos)) continue;
        Unchain(id);
        if (InGrid(int(pos.cellX()), int(pos.cellY()))) Chain(id, pos.cellX(), pos.cellY());
    }
    ++g_netGameApplied[NET_UNIT_BLOCK - NET_KIND_100];
    return 0;
}

// A launch seen on another machine flies here as the nature player's.
// Mended: a type that is not a projectile, and a start or a target outside
// the grid, are ignored: the flight reads the cells it crosses without
// checking them.
HRESULT OnNetProjectileLaunch(const uint8_t* message, uint32_t, uint32_t) {
    if (SenderBlock(kNetProjectileLaunchSize) < 0) return 0;
    const uint16_t type = LoadLe16(message + 4);
    const uint32_t x = LoadLe16(message + 6), y = LoadLe16(message + 8);
    const uint32_t targetX = LoadLe16(message + 12), targetY = LoadLe16(message + 14);
    if (!InGrid(int(x >> 5), int(y >> 5)) || !InGrid(int(targetX >> 5), int(targetY >> 5))) return 0;
    Projectile* projectile = ThrowProjectile(type, static_cast<int32_t>(x), static_cast<int32_t>(y),
                                             LoadLe16(message + 10), 0, static_cast<int32_t>(targetX),
                                             static_cast<int32_t>(targetY));
    if (!projectile) return 0;
    projectile->SetNetworkFlag(1);
    ++g_netGameApplied[NET_PROJECTILE_LAUNCH - NET_KIND_100];
    return 0;
}

}  // namespace qvr
