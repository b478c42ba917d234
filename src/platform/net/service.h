// The session service: players of one game meeting in a session over TCP.
//
// It offers what a session layer needs of its transport, in the shape the
// game's session (src/net/) was written against: connections by provider,
// sessions of one application listed at an address, a host that creates a
// session with its server player and clients that join it, every player's
// messages and the service's own system messages, and per-player data.
//
// Transport. The one connection offered is "TCP/IP" (provider
// DPSPGUID_TCPIP); IPX, modem and serial cable answer NET_ERR_UNAVAILABLE.
// Its address is `HOST[:PORT]` (empty: 127.0.0.1; port: the settings'
// --net-port, 28700 by default). The host listens (--net-listen, every
// interface by default) and holds one TCP connection (TCP_NODELAY) to each
// client: a star. Every frame on a connection is a u32 little-endian length
// followed by that many bytes; the host relays between clients and stamps
// every frame with the sender's id, so a client cannot speak for another.
// TCP delivers every send once and in order, guaranteed or not. A frame over
// the cap or malformed, more than 1 MiB waiting unread, or 10 s of silence
// drops the connection (a quiet connection is kept alive by the service).
//
// Players. The host's player is the server player, id 1; joiners get 2, 3,
// ... in the order they join, never reused within a session.
//
// System messages arrive with sender 0, in order with the others:
//   DPSYS_CREATEPLAYERORGROUP {u32 kind 3, u32 id, char name[25]} to every
//       other player when one joins;
//   DPSYS_DESTROYPLAYERORGROUP {u32 kind 5, u32 id, u32 size, the receiver's
//       own local data of that player, `size` bytes} to every other player
//       when one leaves, is dropped or its connection dies;
//   DPSYS_CHAT {u32 kind 265, u32 from, u32 to, the NUL-ended text} to the
//       chat's receivers, never to its sender;
//   DPSYS_SESSIONLOST {u32 kind 49} to the clients when the host goes: their
//       sends answer NET_ERR_SESSIONLOST from then on.
// No host migration: DPSYS_HOST (257) is never sent.
//
// No threads. Every call pumps the sockets without waiting, and so does
// PumpNetServices(), which the platform's per-pass hook calls; a service
// sets the event its local player was created with whenever a message waits
// for it. Waiting calls (a synchronous enumeration, a join) pump until their
// answer or their time-out.
#pragma once

#include <cstdint>

#include "platform/net/net_errors.h"
#include "platform/sync.h"
#include "platform/types.h"

namespace qvr {

// A 16-byte identifier: of the application, of a session instance, of a
// provider or of an address element.
struct NetGuid {
    uint8_t bytes[16];
};
bool operator==(const NetGuid& a, const NetGuid& b);

// The providers, and the kinds of a compound address's elements.
extern const NetGuid DPSPGUID_TCPIP, DPSPGUID_IPX, DPSPGUID_MODEM, DPSPGUID_SERIAL;
extern const NetGuid DPAID_ServiceProvider, DPAID_INet, DPAID_Phone, DPAID_ComPort;

// The largest message a player may send, in bytes.
constexpr uint32_t kNetMaxMessage = 65536;
// The longest short name a player has, without its terminating zero.
constexpr uint32_t kNetMaxName = 24;
// System message kinds.
enum : uint32_t {
    DPSYS_CREATEPLAYERORGROUP = 3,
    DPSYS_DESTROYPLAYERORGROUP = 5,
    DPSYS_SESSIONLOST = 49,
    DPSYS_HOST = 257,
    DPSYS_CHAT = 265,
};
// The records of the system messages, as they lie in the receive buffer.
#pragma pack(push, 1)
struct NetMsgCreatePlayer {
    uint32_t kind;  // DPSYS_CREATEPLAYERORGROUP
    uint32_t id;
    char name[kNetMaxName + 1];  // always terminated
};
struct NetMsgDestroyPlayer {
    uint32_t kind;  // DPSYS_DESTROYPLAYERORGROUP
    uint32_t id;
    uint32_t localDataSize;
    // followed by localDataSize bytes
};
struct NetMsgChat {
    uint32_t kind;  // DPSYS_CHAT
    uint32_t from, to;
    // followed by the text and its terminating zero
};
#pragma pack(pop)

// A session's description (fixed texts, always terminated).
struct NetSessionDesc {
    uint32_t size;  // sizeof (NetSessionDesc)
    uint32_t flags;
    NetGuid instance;     // the session's own id, given by the host
    NetGuid application;  // the game's
    uint32_t maxPlayers;
    uint32_t currentPlayers;
    char name[256];
    char password[256];  // empty: none
};

enum : uint32_t {
    // NetSessionDesc flags.
    DPSESSION_MIGRATEHOST = 0x4,  // accepted, not acted on: no migration
    DPSESSION_JOINDISABLED = 0x20,
    DPSESSION_KEEPALIVE = 0x40,
    DPSESSION_PASSWORDREQUIRED = 0x400,  // set by the service when a password is set
    DPSESSION_DIRECTPLAYPROTOCOL = 0x2000,
    DPSESSION_OPTIMIZELATENCY = 0x8000,
    // Open.
    DPOPEN_JOIN = 0x1,
    DPOPEN_CREATE = 0x2,
    DPOPEN_RETURNSTATUS = 0x80,
    // EnumSessions.
    DPENUMSESSIONS_AVAILABLE = 0x2,
    DPENUMSESSIONS_ASYNC = 0x10,
    DPENUMSESSIONS_RETURNSTATUS = 0x80,
    // The session callback's flags.
    DPESC_TIMEDOUT = 0x1,
    // CreatePlayer.
    DPPLAYER_SERVERPLAYER = 0x100,
    // Send and SendEx.
    DPSEND_GUARANTEED = 0x1,
    DPSEND_ASYNC = 0x200,
    // Receive.
    DPRECEIVE_ALL = 0x1,
    // SetPlayerData and GetPlayerData: local data stays on this machine,
    // remote data (the default) reaches every player, later joiners too.
    DPSET_REMOTE = 0x0,
    DPSET_LOCAL = 0x1,
    DPSET_GUARANTEED = 0x2,
    DPGET_REMOTE = 0x0,
    DPGET_LOCAL = 0x1,
};

// One element of a compound address.
struct NetAddressElement {
    NetGuid kind;  // DPAID_...
    const void* data;
    uint32_t size;
};

// Builds a compound address from its elements into `buffer` of *size bytes.
// A null buffer or one too small: DPERR_BUFFERTOOSMALL with *size the bytes
// needed. An element of an unknown kind: NET_ERR_INVALIDPARAMS.
HRESULT CreateCompoundAddress(const NetAddressElement* elements, uint32_t count, void* buffer,
                              uint32_t* size);

// Callbacks; each returns true to be called again with the next entry.
using NetConnectionCallback = bool (*)(const NetGuid* provider, const void* connection,
                                       uint32_t connectionSize, const char* name,
                                       uint32_t flags, void* context);
using NetSessionCallback = bool (*)(const NetSessionDesc* desc, uint32_t* timeoutMs,
                                    uint32_t flags, void* context);
using NetPlayerCallback = bool (*)(uint32_t id, uint32_t type, const char* shortName,
                                   uint32_t flags, void* context);

class NetService {
public:
    // A new service, not yet connected: S_OK and *out, or E_OUTOFMEMORY.
    static HRESULT Create(NetService** out);
    // Closes any session (as Close does) and frees the service.
    void Release();

    // The connections offered to `application`: one, "TCP/IP", whose
    // connection data is a compound address with only the provider.
    HRESULT EnumConnections(const NetGuid* application, NetConnectionCallback callback,
                            void* context, uint32_t flags);
    // Takes a compound address (a connection's data, or one built by
    // CreateCompoundAddress). Another provider than TCP/IP:
    // NET_ERR_UNAVAILABLE. Malformed: NET_ERR_INVALIDPARAMS.
    HRESULT InitializeConnection(const void* address, uint32_t flags);

    // Asks the host at the connection's address for its sessions of
    // desc->application and calls `callback` for each known one (with
    // DPENUMSESSIONS_AVAILABLE only the joinable ones), then once with
    // DPESC_TIMEDOUT. Synchronous: waits for the answer or `timeoutMs`
    // (0: 1,000 ms). DPENUMSESSIONS_ASYNC: reports what the last answer
    // said, at once, and asks again. No connection: NET_ERR_NOCONNECTION;
    // nobody listening (synchronous): NET_ERR_NOSESSION.
    HRESULT EnumSessions(const NetSessionDesc* desc, uint32_t timeoutMs,
                         NetSessionCallback callback, void* context, uint32_t flags);
    // DPOPEN_CREATE: hosts a session described by `desc` (listening on the
    // connection's port). DPOPEN_JOIN: joins the session whose instance
    // desc->instance names, at the connection's address, giving
    // desc->password; waits at most 3 s. Refusals: NET_ERR_NOSESSION (no
    // such session, or another application), NET_ERR_FULL (full, or join
    // disabled), NET_ERR_PASSWORD, NET_ERR_TIMEOUT.
    HRESULT Open(const NetSessionDesc* desc, uint32_t flags);
    // Leaves the session: a client's connection closes (the others receive
    // its DPSYS_DESTROYPLAYERORGROUP); the host's going ends it for all.
    HRESULT Close();
    // The session's description as the host holds it: *size is set to the
    // bytes needed; with a buffer at least that big it is filled.
    HRESULT GetSessionDesc(void* buffer, uint32_t* size);
    // The host only: a new maximum (one below the current players becomes
    // their number; 0: no limit), the join-disabled flag, the name.
    HRESULT SetSessionDesc(const NetSessionDesc* desc, uint32_t flags);

    // The local player of this service (one per service): on the host the
    // server player (DPPLAYER_SERVERPLAYER, id 1), on a client its id from
    // the host. `event` is set whenever a message waits.
    HRESULT CreatePlayer(uint32_t* id, const char* shortName, HANDLE event, const void* data,
                         uint32_t dataSize, uint32_t flags);
    HRESULT DestroyPlayer(uint32_t id);
    // Every player of the session, in the order of their ids.
    HRESULT EnumPlayers(NetPlayerCallback callback, void* context, uint32_t flags);
    HRESULT SetPlayerData(uint32_t id, const void* data, uint32_t size, uint32_t flags);
    // *size is set to the data's size; a null or small buffer:
    // DPERR_BUFFERTOOSMALL.
    HRESULT GetPlayerData(uint32_t id, void* buffer, uint32_t* size, uint32_t flags);

    // From the local player to player `to`, or to every other player (0).
    // Unknown `to`: NET_ERR_INVALIDPLAYER; over kNetMaxMessage bytes:
    // NET_ERR_TOOBIG; after the host has gone: NET_ERR_SESSIONLOST.
    HRESULT Send(uint32_t from, uint32_t to, uint32_t flags, const void* data, uint32_t size);
    // The same; with DPSEND_ASYNC it answers 0 once the message is queued.
    HRESULT SendEx(uint32_t from, uint32_t to, uint32_t flags, const void* data, uint32_t size,
                   uint32_t priority, uint32_t timeoutMs, void* context, uint32_t* messageId);
    // A chat line, received as DPSYS_CHAT by everyone else (to 0) or by `to`.
    HRESULT SendChatMessage(uint32_t from, uint32_t to, uint32_t flags, const char* text);
    // The oldest waiting message for the local player: its sender (0 for a
    // system message) and receiver, its bytes into `buffer` and *size.
    // Nothing waits: DPERR_NOMESSAGES. The buffer is null or smaller:
    // DPERR_BUFFERTOOSMALL with *size the message's size (it stays waiting).
    HRESULT Receive(uint32_t* from, uint32_t* to, uint32_t flags, void* buffer, uint32_t* size);

    // Sends and receives what the sockets allow, without waiting.
    void Pump();

private:
    NetService() = default;
    ~NetService() = default;
    struct State;
    State* state_ = nullptr;
};

// Pumps every live service; the platform's per-pass hook calls it.
void PumpNetServices();

}  // namespace qvr
