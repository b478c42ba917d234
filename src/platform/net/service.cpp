// The session service's calls: connections and addresses, players and their
// data, sending and receiving. The host's and the client's sides are in
// host.cpp and client.cpp, the enumeration in enumerate.cpp.
#include "platform/net/service.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/clock.h"
#include "platform/net/service_state.h"
#include "platform/settings.h"
#include "platform/wave_format.h"

namespace qvr {

// Carries out the calls a game makes on its session service, all working on the state behind
// state_: a role, a player list sorted by id and a queue of incoming messages. A service goes
// through Create, InitializeConnection, Open and CreatePlayer before it may send; Close takes it
// back to idle but keeps its address. Outgoing calls check that state, fill a Frame and pass it to
// SendFrame, which picks the route by role. Incoming messages enter the queue through Deliver,
// which signals the player's event, and leave it through Receive. Pump drives the sockets by role,
// and PumpUntil turns that into a bounded wait.
const NetGuid DPSPGUID_TCPIP{{0x36, 0xe9, 0x5e, 0xe0, 0x71, 0x4a, 0x4f, 0x6e, 0x9d, 0x10, 0x51, 0x54, 0x43, 0x50, 0x49, 0x50}};
const NetGuid DPSPGUID_IPX{{0x36, 0xe9, 0x5e, 0xe0, 0x71, 0x4a, 0x4f, 0x6e, 0x9d, 0x10, 0x51, 0x49, 0x50, 0x58, 0x00, 0x00}};
const NetGuid DPSPGUID_MODEM{{0x36, 0xe9, 0x5e, 0xe0, 0x71, 0x4a, 0x4f, 0x6e, 0x9d, 0x10, 0x51, 0x4d, 0x4f, 0x44, 0x45, 0x4d}};
const NetGuid DPSPGUID_SERIAL{{0x36, 0xe9, 0x5e, 0xe0, 0x71, 0x4a, 0x4f, 0x6e, 0x9d, 0x10, 0x51, 0x53, 0x45, 0x52, 0x49, 0x41}};
const NetGuid DPAID_ServiceProvider{{0x36, 0xe9, 0x5e, 0xe0, 0x71, 0x4a, 0x4f, 0x6e, 0x9d, 0x10, 0x41, 0x53, 0x50, 0x00, 0x00, 0x00}};
const NetGuid DPAID_INet{{0x36, 0xe9, 0x5e, 0xe0, 0x71, 0x4a, 0x4f, 0x6e, 0x9d, 0x10, 0x41, 0x49, 0x4e, 0x45, 0x54, 0x00}};
const NetGuid DPAID_Phone{{0x36, 0xe9, 0x5e, 0xe0, 0x71, 0x4a, 0x4f, 0x6e, 0x9d, 0x10, 0x41, 0x50, 0x48, 0x4f, 0x4e, 0x45}};
const NetGuid DPAID_ComPort{{0x36, 0xe9, 0x5e, 0xe0, 0x71, 0x4a, 0x4f, 0x6e, 0x9d, 0x10, 0x41, 0x43, 0x4f, 0x4d, 0x00, 0x00}};

bool operator==(const NetGuid& a, const NetGuid& b) {
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

// Every live service, for PumpNetServices and the waiting calls. Never
// destroyed: the session's global releases its service from its own
// destructor at exit, which may run after this file's statics are gone.
static std::vector<NetService*>& g_services = *new std::vector<NetService*>;

// ---- Compound addresses: a u32 total size, then per element its kind, a
// u32 size and its bytes.

static bool KnownElement(const NetGuid& kind) {
    return kind == DPAID_ServiceProvider || kind == DPAID_INet || kind == DPAID_Phone || kind == DPAID_ComPort;
}

// Works in two passes: the first checks the elements and adds up the size, the second writes, so a
// refused call leaves the buffer untouched. *size is the room on entry and the bytes needed on
// return, also when the room was too small.
HRESULT CreateCompoundAddress(const NetAddressElement* elements, uint32_t count, void* buffer,
                              uint32_t* size) {
    if (!size || (count && !elements)) return NET_ERR_INVALIDPARAMS;
    // Summed in 64 bits because element sizes come from the caller and could wrap a u32. One
    // provider element needs 4 + 20 + 16 = 40 bytes. The limit below keeps the later casts to u32
    // exact.
    uint64_t needed = 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (!KnownElement(elements[i].kind) || (elements[i].size && !elements[i].data)) return NET_ERR_INVALIDPARAMS;
        needed += 20 + uint64_t(elements[i].size);
    }
    if (needed > kNetMaxMessage) return NET_ERR_INVALIDPARAMS;
    const uint32_t room = *size;
    *size = uint32_t(needed);
    if (!buffer || room < needed) return DPERR_BUFFERTOOSMALL;
    // Each element takes 16 bytes of kind, 4 of size, then its data, unpadded. ReadAddress walks
    // the same layout, so the two must change together.
    uint8_t* at = static_cast<uint8_t*>(buffer);
    StoreLe32(at, uint32_t(needed));
    at += 4;
    for (uint32_t i = 0; i < count; ++i) {
        std::memcpy(at, elements[i].kind.bytes, 16);
        StoreLe32(at + 16, elements[i].size);
        if (elements[i].size) std::memcpy(at + 20, elements[i].data, elements[i].size);
        at += 20 + elements[i].size;
    }
    return S_OK;
}

// The provider and the host text of a compound address; false when it is
// malformed (an element past its end, an unknown kind, no provider, a host
// text without its zero).
static bool ReadAddress(const uint8_t* address, NetGuid* provider, std::string* host) {
    // The total counts its own four bytes, so 4 is the smallest value and means no elements, which
    // fails at the end for want of a provider.
    const uint32_t total = LoadLe32(address);
    if (total < 4 || total > kNetMaxMessage) return false;
    bool haveProvider = false;
    for (uint32_t at = 4; at < total;) {
        // at is below total here, so the subtraction cannot wrap. It must come before the size
        // check, which subtracts the 20 header bytes as well. With a total of 40, at 4 leaves 36,
        // a size of 16 just fits and at ends on 40.
        if (total - at < 20) return false;
        NetGuid kind;
        std::memcpy(kind.bytes, address + at, 16);
        const uint32_t size = LoadLe32(address + at + 16);
        const uint8_t* data = address + at + 20;
        if (!KnownElement(kind) || size > total - at - 20) return false;
        if (kind == DPAID_ServiceProvider) {
            if (size != 16) return false;
            std::memcpy(provider->bytes, data, 16);
            haveProvider = true;
        } else if (kind == DPAID_INet) {
            // The last byte has to be zero so that the string assignment below stops inside the
            // element. If a kind occurs twice, the later element wins.
            if (size == 0 || data[size - 1] != 0) return false;
            *host = reinterpret_cast<const char*>(data);
        }
        at += 20 + size;
    }
    return haveProvider;
}

// ---- Life.

HRESULT NetService::Create(NetService** out) {
    // Both allocations are nothrow, so a shortage comes back as E_OUTOFMEMORY with *out null. The
    // service is registered only once it has its state, because PumpNetServices pumps whatever is
    // in the list.
    if (!out) return NET_ERR_INVALIDPARAMS;
    *out = nullptr;
    NetService* service = new (std::nothrow) NetService;
    if (!service) return E_OUTOFMEMORY;
    service->state_ = new (std::nothrow) State;
    if (!service->state_) {
        delete service;
        return E_OUTOFMEMORY;
    }
    g_services.push_back(service);
    *out = service;
    return S_OK;
}

// Close and EnumStop still use the state, so they run before it is deleted, and the service leaves
// g_services before its memory goes, or a later pump would reach a dead pointer. The caller's
// pointer is invalid afterwards.
void NetService::Release() {
    Close();
    EnumStop(state_);
    g_services.erase(std::find(g_services.begin(), g_services.end(), this));
    delete state_;
    delete this;
}

HRESULT NetService::EnumConnections(const NetGuid*, NetConnectionCallback callback, void* context,
                                    uint32_t) {
    if (!callback) return NET_ERR_INVALIDPARAMS;
    const NetAddressElement provider{DPAID_ServiceProvider, &DPSPGUID_TCPIP, 16};
    // Exactly the 40 bytes of an address with a single 16-byte provider element. It lives on the
    // stack, so a callback that wants to keep it must copy it. The callback's answer is ignored,
    // there being no second entry.
    uint8_t address[40];
    uint32_t size = sizeof address;
    CreateCompoundAddress(&provider, 1, address, &size);
    callback(&DPSPGUID_TCPIP, address, size, "TCP/IP", 0, context);
    return S_OK;
}

// Everything is parsed before any state changes, so a refused address leaves the earlier
// connection in place. The address can be changed only while idle.
HRESULT NetService::InitializeConnection(const void* address, uint32_t) {
    if (!address) return NET_ERR_INVALIDPARAMS;
    if (state_->role != NET_IDLE) return NET_ERR_INVALIDPARAMS;
    NetGuid provider{};
    std::string host;
    if (!ReadAddress(static_cast<const uint8_t*>(address), &provider, &host)) return NET_ERR_INVALIDPARAMS;
    // The provider is judged before the host text is parsed: a known one of another kind answers
    // NET_ERR_UNAVAILABLE whatever its address says, an unknown one NET_ERR_INVALIDPARAMS.
    if (!(provider == DPSPGUID_TCPIP)) {
        const bool known = provider == DPSPGUID_IPX || provider == DPSPGUID_MODEM || provider == DPSPGUID_SERIAL;
        return known ? NET_ERR_UNAVAILABLE : NET_ERR_INVALIDPARAMS;
    }
    sockaddr_in where;
    if (!ParseNetAddress(host, g_settings.netPort, &where)) return NET_ERR_INVALIDPARAMS;
    // An enumeration under way was meant for the old address, and so was its answer. Both are
    // dropped, so that sessions of the former host are not taken for those of the new one.
    EnumStop(state_);
    state_->address = where;
    state_->connected = true;
    state_->enumAnswered = false;
    return S_OK;
}

HRESULT NetService::Open(const NetSessionDesc* desc, uint32_t flags) {
    if (!desc) return NET_ERR_INVALIDPARAMS;
    if (!state_->connected) return NET_ERR_NOCONNECTION;
    if (state_->role != NET_IDLE) return NET_ERR_INVALIDPARAMS;
    // With both flags given, creating wins over joining.
    if (flags & DPOPEN_CREATE) return HostOpen(state_, desc);
    if (flags & DPOPEN_JOIN) return ClientOpen(state_, desc);
    return NET_ERR_INVALIDPARAMS;
}

// The role-specific side closes first, while role, players and description are still set; then the
// shared state is emptied. The address and the connected flag stay, so Open can follow without
// another InitializeConnection. On an idle service this does no harm and answers S_OK.
HRESULT NetService::Close() {
    if (state_->role == NET_HOST) HostClose(state_);
    if (state_->role == NET_CLIENT) ClientClose(state_);
    ServiceState* s = state_;
    s->role = NET_IDLE;
    s->lost = false;
    s->players.clear();
    s->queue.clear();
    s->ownId = 0;
    s->ownCreated = false;
    s->password.clear();
    s->desc = NetSessionDesc{};
    return S_OK;
}

HRESULT NetService::GetSessionDesc(void* buffer, uint32_t* size) {
    if (!size) return NET_ERR_INVALIDPARAMS;
    if (state_->role == NET_IDLE) return NET_ERR_NOCONNECTION;
    const uint32_t room = *size;
    *size = sizeof(NetSessionDesc);
    if (!buffer || room < sizeof(NetSessionDesc)) return DPERR_BUFFERTOOSMALL;
    // The password is blanked in a copy: the caller does not see it, and the session's own
    // description keeps it.
    NetSessionDesc d = state_->desc;
    std::memset(d.password, 0, sizeof d.password);
    std::memcpy(buffer, &d, sizeof d);
    return S_OK;
}

HRESULT NetService::SetSessionDesc(const NetSessionDesc* desc, uint32_t) {
    if (!desc) return NET_ERR_INVALIDPARAMS;
    if (state_->role != NET_HOST) return NET_ERR_NOCONNECTION;
    NetSessionDesc& d = state_->desc;
    // A maximum below the players there are (one may be joining while the
    // lobby counts its slots) becomes theirs: nobody more joins, nobody is
    // turned out.
    d.maxPlayers = desc->maxPlayers == 0 ? 0 : std::max(desc->maxPlayers, d.currentPlayers);
    // Only the join-disabled bit is taken from the caller. Current flags of 0x440 and a given 0x20
    // make 0x460; a given 0x4 would change nothing but clear 0x20.
    d.flags = (d.flags & ~uint32_t(DPSESSION_JOINDISABLED)) | (desc->flags & DPSESSION_JOINDISABLED);
    // Copies 255 of the 256 bytes and sets the last to zero, so a name without a terminator is cut
    // rather than overrun.
    std::memcpy(d.name, desc->name, sizeof d.name - 1);
    d.name[sizeof d.name - 1] = 0;
    // Called last, once the maximum, flags and name all hold their new values.
    HostDescChanged(state_);
    return S_OK;
}

// A maximum of 0 means no limit. With a maximum of 4, a session of 3 players can be joined and one
// of 4 cannot.
bool Joinable(const NetSessionDesc& d) {
    return !(d.flags & DPSESSION_JOINDISABLED) && (d.maxPlayers == 0 || d.currentPlayers < d.maxPlayers);
}

// Fills in what a frame tells of a session and leaves the application and password alone. strncpy
// writes at most 255 bytes and adds no zero to a longer name, so the last byte of d->name must
// already be zero.
void TakeSession(NetSessionDesc* d, const Frame& f) {
    d->instance = f.instance;
    d->flags = f.flags;
    d->maxPlayers = f.maxPlayers;
    d->currentPlayers = f.currentPlayers;
    std::strncpy(d->name, f.text.c_str(), sizeof d->name - 1);
}

// ---- Players.

NetPlayer* FindPlayer(ServiceState* s, uint32_t id) {
    for (NetPlayer& p : s->players)
        if (p.id == id) return &p;
    return nullptr;
}

// Inserts before the first larger id, which keeps the list in id order for EnumPlayers; null means
// the id is taken. The pointer returned lies inside the vector and holds only until the list next
// changes.
NetPlayer* AddPlayer(ServiceState* s, uint32_t id, const std::string& name) {
    if (FindPlayer(s, id)) return nullptr;
    auto at = std::find_if(s->players.begin(), s->players.end(), [id](const NetPlayer& p) { return p.id > id; });
    NetPlayer* p = &*s->players.insert(at, NetPlayer());
    p->id = id;
    // Copies at most 24 characters. For a longer name the terminator is the 25th byte, left zero
    // by the fresh NetPlayer().
    std::strncpy(p->name, name.c_str(), kNetMaxName);
    return p;
}

void RemovePlayer(ServiceState* s, uint32_t id) {
    s->players.erase(std::remove_if(s->players.begin(), s->players.end(), [id](const NetPlayer& p) { return p.id == id; }),
                     s->players.end());
}

// To the host's clients, or from a client to its host.
static void SendFrame(ServiceState* s, const Frame& f) {
    // Any role but host goes to the client's link, so callers must have ruled out an idle service.
    if (s->role == NET_HOST)
        HostSend(s, f);
    else
        LinkSend(&s->host, f);
}

// The id is not chosen here: ownId was settled when the session was opened, and this call adds the
// player under it, once per service. Name and data are stored in the list first, and the frame is
// then filled from the stored copy, so a name cut to 24 characters is also sent that way.
HRESULT NetService::CreatePlayer(uint32_t* id, const char* shortName, HANDLE event, const void* data,
                                 uint32_t dataSize, uint32_t) {
    ServiceState* s = state_;
    if (!id || (dataSize && !data) || dataSize > kNetMaxMessage) return NET_ERR_INVALIDPARAMS;
    if (s->role == NET_IDLE || s->lost) return s->lost ? NET_ERR_SESSIONLOST : NET_ERR_NOCONNECTION;
    if (s->ownCreated) return NET_ERR_INVALIDPARAMS;
    NetPlayer* p = AddPlayer(s, s->ownId, shortName ? shortName : "");
    if (!p) return NET_ERR_INVALIDPARAMS;
    p->remote = Bytes(data, dataSize);
    s->ownCreated = true;
    s->event = event;
    *id = s->ownId;
    Frame f;
    // The host announces its player directly, while a client asks its host to create one.
    f.type = s->role == NET_HOST ? FRAME_PLAYER : FRAME_CREATE;
    f.id = s->ownId;
    f.announce = true;
    f.text = p->name;
    f.data = p->remote.data();
    f.size = uint32_t(p->remote.size());
    SendFrame(s, f);
    // Messages may have been queued before there was an event to signal, so it is set now, or a
    // caller waiting on it would miss them.
    if (!s->queue.empty() && s->event) SetEvent(s->event);
    return S_OK;
}

// Accepts only this service's own player. The role is left as it is: the session itself ends with
// Close.
HRESULT NetService::DestroyPlayer(uint32_t id) {
    ServiceState* s = state_;
    if (!s->ownCreated || id != s->ownId) return NET_ERR_INVALIDPLAYER;
    if (s->role == NET_CLIENT) {
        Frame leave;
        leave.type = FRAME_LEAVE;
        LinkSend(&s->host, leave);
    }
    RemovePlayer(s, id);
    s->ownCreated = false;
    return S_OK;
}

HRESULT NetService::EnumPlayers(NetPlayerCallback callback, void* context, uint32_t) {
    if (!callback) return NET_ERR_INVALIDPARAMS;
    // Takes in what has arrived, so that recent joins and departures show in the list.
    Pump();
    if (state_->role == NET_IDLE) return NET_ERR_NOCONNECTION;
    const std::vector<NetPlayer> players = state_->players;  // a callback may change the list
    for (const NetPlayer& p : players)
        if (!callback(p.id, 0, p.name, p.id == 1 ? uint32_t(DPPLAYER_SERVERPLAYER) : 0, context)) break;
    return S_OK;
}

HRESULT NetService::SetPlayerData(uint32_t id, const void* data, uint32_t size, uint32_t flags) {
    ServiceState* s = state_;
    if ((size && !data) || size > kNetMaxMessage) return NET_ERR_INVALIDPARAMS;
    if (s->lost) return NET_ERR_SESSIONLOST;
    NetPlayer* p = FindPlayer(s, id);
    if (!p) return NET_ERR_INVALIDPLAYER;
    // Local data may be attached to any listed player, not just the own one, because it is not
    // sent.
    if (flags & DPSET_LOCAL) {
        p->local = Bytes(data, size);
        return S_OK;
    }
    // Only a player's own service says what every other player sees of it.
    if (!s->ownCreated || id != s->ownId) return NET_ERR_INVALIDPLAYER;
    p->remote = Bytes(data, size);
    Frame f;
    f.type = FRAME_DATA;
    f.id = id;
    f.data = p->remote.data();
    f.size = size;
    SendFrame(s, f);
    return S_OK;
}

// The player is looked up after the pump, since pumping may add or remove players and so move or
// free the records. Empty data answers S_OK with *size 0, even without a buffer.
HRESULT NetService::GetPlayerData(uint32_t id, void* buffer, uint32_t* size, uint32_t flags) {
    if (!size) return NET_ERR_INVALIDPARAMS;
    // Only what the wire brings can change a player's remote data.
    if (!(flags & DPGET_LOCAL)) Pump();
    const NetPlayer* p = FindPlayer(state_, id);
    if (!p) return NET_ERR_INVALIDPLAYER;
    const std::vector<uint8_t>& data = flags & DPGET_LOCAL ? p->local : p->remote;
    const uint32_t room = *size;
    *size = uint32_t(data.size());
    if (data.empty()) return S_OK;
    if (!buffer || room < data.size()) return DPERR_BUFFERTOOSMALL;
    std::memcpy(buffer, data.data(), data.size());
    return S_OK;
}

// ---- Messages.

std::vector<uint8_t> Bytes(const void* data, uint32_t size) {
    // A size of 0 gives an empty vector without touching data, which may then be null.
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return size ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>();
}

// A system message: its record as the receiver reads it, then `size` bytes.
template <typename Record>
static std::vector<uint8_t> SystemMessage(const Record& r, const void* tail, size_t size) {
    // The records are packed, so the tail follows with no gap: a chat of "hi" is 12 bytes of
    // record plus 3 of text with its zero, 15 in all.
    std::vector<uint8_t> m(sizeof r + size);
    std::memcpy(m.data(), &r, sizeof r);
    if (size) std::memcpy(m.data() + sizeof r, tail, size);
    return m;
}

std::vector<uint8_t> CreatePlayerMessage(const NetPlayer& p) {
    NetMsgCreatePlayer r;
    r.kind = DPSYS_CREATEPLAYERORGROUP;
    r.id = p.id;
    static_assert(sizeof r.name == sizeof p.name);
    std::memcpy(r.name, p.name, sizeof r.name);
    return SystemMessage(r, nullptr, 0);
}

// Carries the local data held here for the departing player, so it has to be built before
// RemovePlayer discards the record.
std::vector<uint8_t> DestroyPlayerMessage(const NetPlayer& p) {
    NetMsgDestroyPlayer r;
    r.kind = DPSYS_DESTROYPLAYERORGROUP;
    r.id = p.id;
    r.localDataSize = uint32_t(p.local.size());
    return SystemMessage(r, p.local.data(), p.local.size());
}

std::vector<uint8_t> ChatMessage(uint32_t from, uint32_t to, const std::string& text) {
    NetMsgChat r;
    r.kind = DPSYS_CHAT;
    r.from = from;
    r.to = to;
    return SystemMessage(r, text.c_str(), text.size() + 1);
}

// The queue takes over the bytes. Without an event the message simply waits until Receive asks for
// it or CreatePlayer supplies one.
void Deliver(ServiceState* s, uint32_t from, std::vector<uint8_t> bytes) {
    s->queue.push_back(NetMessage{from, std::move(bytes)});
    if (s->event) SetEvent(s->event);
}

// What every send checks first: a session, the own player, a receiver.
static HRESULT CheckSend(ServiceState* s, uint32_t from, uint32_t to, uint32_t size) {
    if (s->role == NET_IDLE) return NET_ERR_NOCONNECTION;
    if (s->lost) return NET_ERR_SESSIONLOST;
    if (size > kNetMaxMessage) return NET_ERR_TOOBIG;
    if (!s->ownCreated || from != s->ownId) return NET_ERR_INVALIDPLAYER;
    // 0 addresses everyone else and needs no lookup. Sending to oneself is refused like an unknown
    // id.
    if (to != 0 && (to == s->ownId || !FindPlayer(s, to))) return NET_ERR_INVALIDPLAYER;
    return S_OK;
}

HRESULT NetService::Send(uint32_t from, uint32_t to, uint32_t, const void* data, uint32_t size) {
    if (size && !data) return NET_ERR_INVALIDPARAMS;
    const HRESULT checked = CheckSend(state_, from, to, size);
    if (checked != S_OK) return checked;
    Frame f;
    f.type = FRAME_MESSAGE;
    f.id = from;
    f.to = to;
    f.data = static_cast<const uint8_t*>(data);
    f.size = size;
    SendFrame(state_, f);
    return S_OK;
}

HRESULT NetService::SendEx(uint32_t from, uint32_t to, uint32_t flags, const void* data, uint32_t size,
                           uint32_t, uint32_t, void*, uint32_t* messageId) {
    const HRESULT sent = Send(from, to, flags, data, size);
    // The counter moves on only for a message that was sent and whose caller asked for an id.
    if (sent == S_OK && messageId) *messageId = ++state_->messageIds;
    return sent;
}

HRESULT NetService::SendChatMessage(uint32_t from, uint32_t to, uint32_t, const char* text) {
    if (!text) return NET_ERR_INVALIDPARAMS;
    // Looks at no more than one byte past the limit, enough to tell that a text is too long
    // without reading all of it. Such a text is passed to CheckSend as kNetMaxMessage + 1 bytes,
    // which yields NET_ERR_TOOBIG, but only after the session checks have passed.
    const size_t length = strnlen(text, kFrameMaxChat + 1);
    const HRESULT checked = CheckSend(state_, from, to, length > kFrameMaxChat ? kNetMaxMessage + 1 : 0);
    if (checked != S_OK) return checked;
    Frame f;
    f.type = FRAME_CHAT;
    f.id = from;
    f.to = to;
    f.text.assign(text, length);
    SendFrame(state_, f);
    return S_OK;
}

HRESULT NetService::Receive(uint32_t* from, uint32_t* to, uint32_t, void* buffer, uint32_t* size) {
    if (!size) return NET_ERR_INVALIDPARAMS;
    // Messages already queued come first; the wire is read once they are gone.
    if (state_->queue.empty()) Pump();
    ServiceState* s = state_;
    if (s->queue.empty()) return DPERR_NOMESSAGES;
    NetMessage& m = s->queue.front();
    // On a small buffer the message stays at the front, so the caller can ask with a null buffer,
    // allocate *size bytes and call again.
    const uint32_t room = *size;
    *size = uint32_t(m.bytes.size());
    if (!buffer || room < m.bytes.size()) return DPERR_BUFFERTOOSMALL;
    if (!m.bytes.empty()) std::memcpy(buffer, m.bytes.data(), m.bytes.size());
    if (from) *from = m.from;
    if (to) *to = s->ownId;
    // m refers into the queue, so its bytes and sender must be copied out before this.
    s->queue.pop_front();
    // Brings the event in line with the queue: reset after the last message, set while others
    // wait.
    if (s->event) s->queue.empty() ? ResetEvent(s->event) : SetEvent(s->event);
    return S_OK;
}

// ---- Pumping.

void NetService::Pump() {
    ServiceState* s = state_;
    if (s->role == NET_HOST) HostPump(s);
    if (s->role == NET_CLIENT) ClientPump(s);
    // Runs in every role, idle included, because an enumeration takes place before any session is
    // open.
    EnumPump(s);
    // Signals again as long as something is queued, so a wait that used up the earlier signal does
    // not leave messages unnoticed.
    if (!s->queue.empty() && s->event) SetEvent(s->event);
}

void PumpNetServices() {
    // A service may be released by what a pump delivers: pump a copy.
    const std::vector<NetService*> services = g_services;
    // Each pointer of the copy is looked up in the live list just before use, since an earlier
    // pump in this loop may have released that service.
    for (NetService* service : services)
        if (std::find(g_services.begin(), g_services.end(), service) != g_services.end()) service->Pump();
}

// Pumps every service, not only this one, so a host in the same process can answer a client that
// waits here. The condition is tested before the deadline: even with ms at 0 there is one pump and
// one test, and an answer arriving in the last pass counts.
bool PumpUntil(ServiceState* s, uint32_t ms, bool (*done)(ServiceState*)) {
    const uint64_t end = MonotonicMicros() + uint64_t(ms) * 1000;
    for (;;) {
        PumpNetServices();
        if (done(s)) return true;
        if (MonotonicMicros() >= end) return false;
        // Polls no descriptors and merely sleeps for a millisecond, which keeps the wait from
        // spinning.
        poll(nullptr, 0, 1);
    }
}

void Note(const std::string& line) { std::fprintf(stderr, "qvr: network: %s\n", line.c_str()); }

}  // namespace qvr
