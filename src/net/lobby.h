// The lobby: ten slots kept by the host, the lobby's messages (kinds 1 to
// 8), the handlers of the service's system messages and the chat history.
//
// The host is the only keeper of the slot table; after every change it sends
// the whole table to everybody (kind 2). A participant takes kinds 1, 2, 3
// and 6 only from the host's player (id 1); the host takes kinds 4, 5 and 8
// only for the sender's own slot. The lobby's operations are NetSession's
// (session.h); the records and the handlers are here.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace qvr {

constexpr int kLobbySlots = 10;
constexpr int kChatLines = 5;
constexpr int kServerDataSize = 30;
constexpr uint32_t kNoPlayer = 0xFFFFFFFFu;
constexpr uint32_t kServerPlayerId = 1;

// Slot flags: bits 0-3 the state, bit 4 ready.
enum : uint32_t {
    SLOT_OPEN = 0,
    SLOT_CLOSED = 1,
    SLOT_TAKEN = 2,
    SLOT_STATE_MASK = 0xF,
    SLOT_READY = 0x10,
};

// One slot, 37 bytes, little-endian, packed: also its layout in kind 2.
#pragma pack(push, 1)
struct LobbySlot {
    uint32_t flags;
    char name[25];    // zero-terminated, at most 24 characters
    uint32_t player;  // the slot's player id, kNoPlayer when none
    uint32_t value;   // the number its player chose
};
#pragma pack(pop)
static_assert(sizeof(LobbySlot) == 37);
constexpr uint32_t kSlotTableSize = kLobbySlots * sizeof(LobbySlot);  // 370

// The lobby's kinds and the only size each is taken at.
enum : uint32_t {
    NET_SLOT_ASSIGNED = 1,  // {kind, slot index}, host to the new player
    NET_SLOT_TABLE = 2,     // {kind, the 370-byte table}, host to all
    NET_KICK = 3,           // {kind}, host to one player
    NET_READY = 4,          // {kind, the sender's slot}, client to host
    NET_NOT_READY = 5,      // {kind, the sender's slot}, client to host
    NET_GAME_START = 6,     // {kind}, host to all
    NET_KIND_7 = 7,         // nothing is ever sent
    NET_SLOT_VALUE = 8,     // {kind, value}, client to host
};
constexpr uint32_t kNetSlotMessageSize = 8;  // kinds 1, 4, 5, 8 (and 7)
constexpr uint32_t kNetSlotTableMessageSize = 4 + kSlotTableSize;  // 374
constexpr uint32_t kNetKindOnlySize = 4;  // kinds 3, 6

// Receive handlers of the lobby's kinds.
HRESULT OnNetSlotAssigned(const uint8_t* message, uint32_t context1, uint32_t context2);
HRESULT OnNetSlotTable(const uint8_t* message, uint32_t context1, uint32_t context2);
HRESULT OnNetKicked(const uint8_t* message, uint32_t context1, uint32_t context2);
HRESULT OnNetReady(const uint8_t* message, uint32_t context1, uint32_t context2);
HRESULT OnNetNotReady(const uint8_t* message, uint32_t context1, uint32_t context2);
HRESULT OnNetGameStart(const uint8_t* message, uint32_t context1, uint32_t context2);
HRESULT OnNetKind7(const uint8_t* message, uint32_t context1, uint32_t context2);
HRESULT OnNetSlotValue(const uint8_t* message, uint32_t context1, uint32_t context2);

// Send handlers (to, kind, a, b).
HRESULT SendNetSlotAssigned(uint32_t to, uint32_t kind, uint32_t a, uint32_t b);
HRESULT SendNetSlotTable(uint32_t to, uint32_t kind, uint32_t a, uint32_t b);
HRESULT SendNetKick(uint32_t to, uint32_t kind, uint32_t a, uint32_t b);
HRESULT SendNetReady(uint32_t to, uint32_t kind, uint32_t a, uint32_t b);
HRESULT SendNetNotReady(uint32_t to, uint32_t kind, uint32_t a, uint32_t b);
HRESULT SendNetGameStart(uint32_t to, uint32_t kind, uint32_t a, uint32_t b);
HRESULT SendNetKind7(uint32_t to, uint32_t kind, uint32_t a, uint32_t b);
HRESULT SendNetSlotValue(uint32_t to, uint32_t kind, uint32_t a, uint32_t b);

// Handlers of the service's system messages (sender 0); the message's size
// is g_netSession.receivedSize.
HRESULT OnNetPlayerCreated(const uint8_t* message, uint32_t context1, uint32_t context2);
HRESULT OnNetPlayerDestroyed(const uint8_t* message, uint32_t context1, uint32_t context2);
HRESULT OnNetChat(const uint8_t* message, uint32_t context1, uint32_t context2);
HRESULT OnNetHost(const uint8_t* message, uint32_t context1, uint32_t context2);
HRESULT OnNetSessionLost(const uint8_t* message, uint32_t context1, uint32_t context2);

}  // namespace qvr
