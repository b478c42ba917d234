// The lobby's slot table and the host's and the clients' operations on it.
// The host keeps the master table and sends the whole of it to everybody
// after every change.
#include <cstdlib>
#include <cstring>

#include "net/session.h"
#include "net/session_private.h"

namespace qvr {

static void ClearSlot(LobbySlot* slot, uint32_t flags) {
    slot->flags = flags;
    std::memset(slot->name, 0, sizeof slot->name);
    slot->player = kNoPlayer;
    slot->value = 0;
}

static bool InLobby(const NetSession& s) { return s.service && s.inSession; }

HRESULT BroadcastSlotTable() { return g_netSession.CallSendHandler(0, NET_SLOT_TABLE, 0, 0); }

void SetSlotReady(LobbySlot& slot, bool ready) {
    if (ready)
        slot.flags |= SLOT_READY;
    else
        slot.flags &= ~uint32_t(SLOT_READY);
}

// The host opens the slots up to the session's maximum and closes the rest,
// so the maximum the service is given (openSlots) is the one asked for.
void NetSession::InitLobbySlots() {
    for (int i = 0; i < kLobbySlots; ++i) ClearSlot(&slots[i], SLOT_OPEN);
    ownReady = 0;
    ownSlot = -1;
    // A client counts nothing: its table, the host's copy, tells.
    usedSlots = 0;
    openSlots = 0;
    if (isHost) {
        usedSlots = 1;
        joinAllowed = 1;
        openSlots = int32_t(maxPlayers);
        for (int i = openSlots; i < kLobbySlots; ++i) slots[i].flags = SLOT_CLOSED;
        ownSlot = 0;
        slots[0].flags = SLOT_TAKEN;
        slots[0].player = ownPlayerId;
        std::memcpy(slots[0].name, playerName, sizeof slots[0].name);
    }
    state = 3;
}

HRESULT NetSession::AssignSlot(const NetMsgCreatePlayer* message) {
    int32_t i = 0;
    while (i < kLobbySlots && (slots[i].flags & SLOT_STATE_MASK) != SLOT_OPEN) ++i;
    if (i == kLobbySlots) return CallSendHandler(message->id, NET_KICK, 0, 0);
    LobbySlot& slot = slots[i];
    slot.flags = SLOT_TAKEN;
    slot.player = message->id;
    CopyBoundedText(slot.name, sizeof slot.name, message->name, kNetMaxName);
    slot.value = 0;
    usedSlots += 1;
    HRESULT r = CallSendHandler(message->id, NET_SLOT_ASSIGNED, uint32_t(i), 0);
    if (r < 0) return r;
    uint32_t index = uint32_t(i);
    r = service->SetPlayerData(message->id, &index, sizeof index, DPSET_LOCAL);
    if (r < 0) return r;
    return BroadcastSlotTable();
}

// The destroyed player's local data holds the slot AssignSlot gave it. The
// slot is freed only while that player still holds it: after a kick the
// slot may already belong to a newcomer.
HRESULT NetSession::FreeSlot(const NetMsgDestroyPlayer* message, uint32_t size) {
    if (size < sizeof *message || message->localDataSize != 4 ||
        size - sizeof *message < message->localDataSize)
        return 0;
    uint32_t index;
    std::memcpy(&index, reinterpret_cast<const uint8_t*>(message) + sizeof *message, 4);
    if (index >= uint32_t(kLobbySlots)) return 0;
    LobbySlot& slot = slots[index];
    if ((slot.flags & SLOT_STATE_MASK) != SLOT_TAKEN || slot.player != message->id) return 0;
    ClearSlot(&slot, SLOT_OPEN);
    usedSlots -= 1;
    return BroadcastSlotTable();
}

// Closes an open slot, reopens a closed one or removes the player of a
// taken one (never the host's own).
HRESULT NetSession::ToggleSlot(int32_t index) {
    if (!isHost || !InLobby(*this) || index < 0 || index >= kLobbySlots) return E_FAIL;
    LobbySlot& slot = slots[index];
    HRESULT r = 0;
    switch (slot.flags & SLOT_STATE_MASK) {
    case SLOT_OPEN:
        slot.flags = SLOT_CLOSED;
        openSlots -= 1;
        r = UpdateSessionDesc();
        break;
    case SLOT_CLOSED:
        slot.flags = SLOT_OPEN;
        openSlots += 1;
        r = UpdateSessionDesc();
        break;
    default:
        if (slot.player == ownPlayerId) return E_FAIL;
        r = CallSendHandler(slot.player, NET_KICK, 0, 0);
        ClearSlot(&slot, SLOT_OPEN);
        usedSlots -= 1;
        break;
    }
    if (r < 0) return r;
    return BroadcastSlotTable();
}

HRESULT NetSession::SetJoinDisabled(bool disabled) {
    if (!isHost || !InLobby(*this)) return E_FAIL;
    joinAllowed = !disabled;
    return UpdateSessionDesc();
}

// Gives the service the lobby's maximum (the slots not closed) and whether
// it takes more players.
HRESULT NetSession::UpdateSessionDesc() {
    if (!isHost || !InLobby(*this)) return E_FAIL;
    uint32_t size = 0;
    HRESULT r = service->GetSessionDesc(nullptr, &size);
    if (r < 0 && r != DPERR_BUFFERTOOSMALL) return r;
    if (size < sizeof(NetSessionDesc)) return E_FAIL;
    NetSessionDesc* desc = static_cast<NetSessionDesc*>(std::malloc(size));
    if (!desc) return E_OUTOFMEMORY;
    r = service->GetSessionDesc(desc, &size);
    if (r >= 0) {
        desc->maxPlayers = uint32_t(openSlots);
        if (joinAllowed)
            desc->flags &= ~uint32_t(DPSESSION_JOINDISABLED);
        else
            desc->flags |= DPSESSION_JOINDISABLED;
        r = service->SetSessionDesc(desc, 0);
    }
    std::free(desc);
    return r < 0 ? r : 0;
}

HRESULT NetSession::SetServerData(const char* text) {
    if (!isHost || !InLobby(*this)) return E_FAIL;
    CopyBoundedText(serverData, sizeof serverData, text, sizeof serverData - 1);
    return PublishServerData();
}

HRESULT NetSession::PublishServerData() {
    if (!isHost || !InLobby(*this)) return E_FAIL;
    HRESULT r =
        service->SetPlayerData(kServerPlayerId, serverData, sizeof serverData, DPSET_GUARANTEED);
    return r < 0 ? r : 0;
}

// The host's text as it published it, cut to what serverData holds and
// always terminated.
HRESULT NetSession::FetchServerData() {
    if (isHost || !InLobby(*this)) return E_FAIL;
    char data[kServerDataSize] = {};
    uint32_t size = sizeof data;
    if (service->GetPlayerData(kServerPlayerId, data, &size, DPGET_REMOTE) < 0) return E_FAIL;
    CopyBoundedText(serverData, sizeof serverData, data, size < sizeof data ? size : sizeof data);
    return 0;
}

HRESULT NetSession::StartGame() {
    if (!isHost || !InLobby(*this) || state != 3) return E_FAIL;
    openSlots = usedSlots;
    joinAllowed = 0;
    HRESULT r = UpdateSessionDesc();
    if (r < 0) return r;
    r = CallSendHandler(0, NET_GAME_START, 0, 0);
    if (r < 0) return r;
    state = 4;
    return 0;
}

HRESULT NetSession::SetReady(bool ready) {
    if (!InLobby(*this)) return E_FAIL;
    ownReady = ready;
    if (!isHost) return CallSendHandler(kServerPlayerId, ready ? NET_READY : NET_NOT_READY, 0, 0);
    SetSlotReady(slots[ownSlot], ready);
    return BroadcastSlotTable();
}

HRESULT NetSession::SetSlotValue(uint32_t value) {
    if (!InLobby(*this)) return E_FAIL;
    if (!isHost) return CallSendHandler(kServerPlayerId, NET_SLOT_VALUE, value, 0);
    slots[ownSlot].value = value;
    return BroadcastSlotTable();
}

}  // namespace qvr
