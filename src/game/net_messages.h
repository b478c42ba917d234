// The in-game network messages: kinds 100 to 105, by which the players of a
// network game replicate their objects to each other.
//
// A replicated object of another player exists here only as entries of the
// per-id tables and of a cell's occupant chain, without a game object. The
// messages carry no turn: each one overwrites the tables or launches a
// projectile at once.
//
// Ids. A sender names its own objects by their place in its range: ids
// 1..898 for kinds 102 and 103, and a position block from 0 for kind 104.
// Once the game runs in session state 4, each participant gives every
// other taken lobby slot, in slot order, the lowest block 1..7 that no local
// player holds (Game::AddNetPlayer), and stores what that slot's player
// sends at its id + 900 x block. Kinds 100 to 105 are taken only then, and
// only from a player that has a block.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace qvr {

// The kinds and the only size each is taken at.
enum : uint32_t {
    NET_KIND_100 = 100,
    NET_KIND_101 = 101,
    NET_UNIT_STATE = 102,
    NET_UNIT_REMOVED = 103,
    NET_UNIT_BLOCK = 104,
    NET_PROJECTILE_LAUNCH = 105,
};
constexpr uint32_t kNetKind100Size = 4;
constexpr uint32_t kNetKind101Size = 4004;
constexpr uint32_t kNetUnitStateSize = 21;
constexpr uint32_t kNetUnitRemovedSize = 6;
constexpr uint32_t kNetUnitBlockSize = 7206;
constexpr uint32_t kNetProjectileLaunchSize = 16;
// The last id a sender names a single object by (kinds 102 and 103): its
// range's last id but one, 898.
constexpr uint32_t kNetLastOwnId = 898;

// Which block holds each remote player's objects here.
struct NetPeerBlock {
    uint32_t player;  // the sender's id in the session
    uint8_t block;    // 1..7: its objects are at id + 900 x block
};
struct NetGameLink {
    uint8_t linked;  // the blocks are given for this game
    int32_t count;
    NetPeerBlock peers[7];
};
extern NetGameLink g_netGameLink;
// The messages of kinds 100 + i the receivers applied since start-up; an
// ignored one is not counted (the network script's check reports them).
extern uint64_t g_netGameApplied[6];

// Enters kinds 100 to 105 in the session's application table (the first
// registration of a kind is kept).
void RegisterNetGameMessages();
// Once per main-loop pass from session state 3 on: when the game runs in
// state 4 and the blocks are not yet given, gives them; when it no longer
// runs, forgets them.
void UpdateNetGame();
// The block of session player `player`, or -1.
int NetBlockOf(uint32_t player);

// Sends, each to every other player; 0 or the send's failure. The ids are
// this machine's, of the local player's block (g_players[0]); they go out
// less that block's first id (0 for the player of index 0), so 1..898 for a
// state or a removal and 0 for the block. An id outside those, or a block
// not the local player's, is not sent: NET_ERR_INVALIDPARAMS.
HRESULT SendNetKind100();
HRESULT SendNetKind101();
HRESULT SendNetUnitState(uint16_t typeId, uint16_t id, uint32_t x, uint32_t y, uint16_t frame,
                         uint16_t hitPoints, uint8_t mirrored);
HRESULT SendNetUnitRemoved(uint16_t id);
HRESULT SendNetUnitBlock(uint16_t firstId);
HRESULT SendNetProjectileLaunch(uint16_t type, uint16_t x, uint16_t y, uint16_t height,
                                uint16_t targetX, uint16_t targetY);

// Receive handlers; the sender is g_netSession.fromId.
HRESULT OnNetKind100(const uint8_t* message, uint32_t context1, uint32_t context2);
HRESULT OnNetKind101(const uint8_t* message, uint32_t context1, uint32_t context2);
HRESULT OnNetUnitState(const uint8_t* message, uint32_t context1, uint32_t context2);
HRESULT OnNetUnitRemoved(const uint8_t* message, uint32_t context1, uint32_t context2);
HRESULT OnNetUnitBlock(const uint8_t* message, uint32_t context1, uint32_t context2);
HRESULT OnNetProjectileLaunch(const uint8_t* message, uint32_t context1, uint32_t context2);

}  // namespace qvr
