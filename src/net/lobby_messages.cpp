// The lobby's messages, kinds 1 to 8, and the service's player messages.
//
// Whom each is taken from: a participant takes kinds 1, 2, 3 and 6 only from
// the host's player; the host takes kinds 4, 5 and 8 only, and only for the
// slot the sender holds. Everything else is ignored (0), so a forged message
// changes nothing and the receiving goes on. The sizes were checked by the
// dispatch (receive.cpp); the sender is g_netSession.fromId.
#include <cstring>

#include "net/session.h"
#include "net/session_private.h"
#include "platform/wave_format.h"

namespace qvr {

static bool FromHost() { return g_netSession.fromId == kServerPlayerId && !g_netSession.isHost; }

// The slot the message's second word names, when the sender holds it, on
// the host; null otherwise.
static LobbySlot* SendersSlot(uint32_t index) {
    NetSession& s = g_netSession;
    if (!s.isHost || index >= uint32_t(kLobbySlots)) return nullptr;
    LobbySlot* slot = &s.slots[index];
    if ((slot->flags & SLOT_STATE_MASK) != SLOT_TAKEN || slot->player != s.fromId) return nullptr;
    return slot;
}

HRESULT OnNetSlotAssigned(const uint8_t* message, uint32_t, uint32_t) {
    uint32_t index = LoadLe32(message + 4);
    if (FromHost() && index < uint32_t(kLobbySlots)) g_netSession.ownSlot = int32_t(index);
    return 0;
}

// A table with a slot in no known state is not the host's: it is dropped
// whole. Every name is kept terminated.
HRESULT OnNetSlotTable(const uint8_t* message, uint32_t, uint32_t) {
    if (!FromHost()) return 0;
    LobbySlot table[kLobbySlots];
    std::memcpy(table, message + 4, sizeof table);
    for (LobbySlot& slot : table) {
        if ((slot.flags & SLOT_STATE_MASK) > SLOT_TAKEN) return 0;
        slot.name[sizeof slot.name - 1] = 0;
    }
    std::memcpy(g_netSession.slots, table, sizeof table);
    return 0;
}

HRESULT OnNetKicked(const uint8_t*, uint32_t, uint32_t) {
    if (FromHost()) g_netSession.StepBack(0);
    return 0;
}

static HRESULT MarkReady(const uint8_t* message, bool ready) {
    LobbySlot* slot = SendersSlot(LoadLe32(message + 4));
    if (!slot) return 0;
    SetSlotReady(*slot, ready);
    return BroadcastSlotTable();
}

HRESULT OnNetReady(const uint8_t* message, uint32_t, uint32_t) { return MarkReady(message, true); }

HRESULT OnNetNotReady(const uint8_t* message, uint32_t, uint32_t) {
    return MarkReady(message, false);
}

HRESULT OnNetGameStart(const uint8_t*, uint32_t, uint32_t) {
    if (!FromHost()) return 0;
    g_netSession.state = 4;
    g_netListener.OnGameStart(g_netSession.listenerContext[0], g_netSession.listenerContext[1]);
    return 0;
}

HRESULT OnNetKind7(const uint8_t*, uint32_t, uint32_t) { return 0; }

// The value a client wants in its own slot: the slot is the one AssignSlot
// stored as the sender's local data, and the sender must still hold it.
HRESULT OnNetSlotValue(const uint8_t* message, uint32_t, uint32_t) {
    NetSession& s = g_netSession;
    if (!s.isHost || !s.service) return 0;
    uint32_t index = kNoPlayer;
    uint32_t size = sizeof index;
    if (s.service->GetPlayerData(s.fromId, &index, &size, DPGET_LOCAL) < 0 || size != 4) return 0;
    LobbySlot* slot = SendersSlot(index);
    if (!slot) return 0;
    slot->value = LoadLe32(message + 4);
    BroadcastSlotTable();
    return 0;
}

// {kind, a} to `to`.
static HRESULT SendKindAndWord(uint32_t to, uint32_t kind, uint32_t word) {
    uint8_t message[kNetSlotMessageSize];
    StoreLe32(message, kind);
    StoreLe32(message + 4, word);
    return g_netSession.SendTo(to, message, sizeof message);
}

HRESULT SendNetSlotAssigned(uint32_t to, uint32_t, uint32_t a, uint32_t) {
    return SendKindAndWord(to, NET_SLOT_ASSIGNED, a);
}

HRESULT SendNetSlotTable(uint32_t to, uint32_t, uint32_t, uint32_t) {
    uint8_t message[kNetSlotTableMessageSize];
    StoreLe32(message, NET_SLOT_TABLE);
    std::memcpy(message + 4, g_netSession.slots, kSlotTableSize);
    return g_netSession.SendTo(to, message, sizeof message);
}

HRESULT SendNetKick(uint32_t to, uint32_t, uint32_t, uint32_t) {
    return g_netSession.SendKindTo(to, NET_KICK);
}

HRESULT SendNetReady(uint32_t to, uint32_t kind, uint32_t, uint32_t) {
    return SendKindAndWord(to, kind, uint32_t(g_netSession.ownSlot));
}

HRESULT SendNetNotReady(uint32_t to, uint32_t kind, uint32_t, uint32_t) {
    return SendKindAndWord(to, kind, uint32_t(g_netSession.ownSlot));
}

HRESULT SendNetGameStart(uint32_t to, uint32_t, uint32_t, uint32_t) {
    HRESULT r = g_netSession.SendKindTo(to, NET_GAME_START);
    if (r < 0) return r;
    g_netListener.OnGameStart(g_netSession.listenerContext[0], g_netSession.listenerContext[1]);
    return 0;
}

HRESULT SendNetKind7(uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }

HRESULT SendNetSlotValue(uint32_t to, uint32_t kind, uint32_t a, uint32_t) {
    return SendKindAndWord(to, kind, a);
}

// The service's player messages matter only to the host, which keeps the
// table. Each is taken only when it holds its whole record.
HRESULT OnNetPlayerCreated(const uint8_t* message, uint32_t, uint32_t) {
    NetSession& s = g_netSession;
    if (!s.isHost || !s.inSession || s.receivedSize < sizeof(NetMsgCreatePlayer)) return 0;
    NetMsgCreatePlayer created;
    std::memcpy(&created, message, sizeof created);
    created.name[kNetMaxName] = 0;
    return s.AssignSlot(&created);
}

HRESULT OnNetPlayerDestroyed(const uint8_t* message, uint32_t, uint32_t) {
    NetSession& s = g_netSession;
    if (!s.isHost || !s.inSession) return 0;
    return s.FreeSlot(reinterpret_cast<const NetMsgDestroyPlayer*>(message), s.receivedSize);
}

HRESULT OnNetHost(const uint8_t*, uint32_t, uint32_t) { return 0; }

HRESULT OnNetSessionLost(const uint8_t*, uint32_t, uint32_t) { return 0; }

}  // namespace qvr
