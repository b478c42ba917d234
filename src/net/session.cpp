// The session's life: construction, the service and its connections,
// hosting and joining, leaving, stepping back and shutting down.
#include "net/session.h"

#include <cstdlib>
#include <cstring>

#include "net/session_private.h"
#include "platform/sync.h"

namespace qvr {

// Drives one DirectPlay session from creating the service to releasing it, with `state` recording
// how far it has come. Initialize creates the service and lists its connections, SelectConnection
// or a Connect call initialises one and sets state 2, and HostSession or JoinSession then opens a
// session and creates the local player. The steps must come in that order, since later ones refuse
// to run without the service or outside state 2. CloseSession undoes only the session, while
// Shutdown also releases the lists, buffers and service. The constructor's handler tables and
// slots outlast a Shutdown, so Initialize can run again.
const NetGuid kQvrApplicationGuid{{0x51, 0x76, 0x72, 0x2D, 0x6E, 0x65, 0x74, 0x2D, 0x73, 0x65,
                                   0x73, 0x73, 0x69, 0x6F, 0x6E}};
HANDLE g_netEvent = nullptr;
// One extra system handler and ten extra application handlers give table capacities of 5 + 1 = 6
// and 10 + 10 = 20.
NetSession g_netSession(&kQvrApplicationGuid, 1, 10);
NetListener g_netListener;
NetHost g_netHost;

// Room for the lobby's five system handlers, and for its eight kinds with two
// places to spare, before the extras the session is built with.
static constexpr int kOwnSystemHandlers = 5;
static constexpr int kOwnAppHandlers = 10;

// `toSize` must be at least 1, or `toSize - 1` would wrap round. `from` needs no terminating zero
// within `limit`, because strnlen stops there. With toSize 8, limit 32 and a text of 20
// characters, n goes from 20 to 7 and the last byte is zeroed.
void CopyBoundedText(char* to, size_t toSize, const char* from, size_t limit) {
    size_t n = from ? strnlen(from, limit) : 0;
    if (n > toSize - 1) n = toSize - 1;
    if (n) std::memcpy(to, from, n);
    std::memset(to + n, 0, toSize - n);
}

NetSession::NetSession(const NetGuid* applicationGuid, int extraSystemHandlers,
                       int extraAppHandlers) {
    // The pointer is kept, not the id, so the id must outlive the session.
    this->applicationGuid = applicationGuid;
    if (!g_netEvent) {
        // The event resets itself when a wait on it succeeds and starts unsignalled. The session
        // that creates it is the one that closes it.
        g_netEvent = CreateEvent(nullptr, false, false, nullptr);
        ownsEvent_ = true;
    }
    systemCapacity = kOwnSystemHandlers + extraSystemHandlers;
    systemKinds = new uint32_t[systemCapacity];
    systemHandlers = new NetReceiveHandler[systemCapacity];
    appCapacity = kOwnAppHandlers + extraAppHandlers;
    appKinds = new uint32_t[appCapacity];
    appSendHandlers = new NetSendHandler[appCapacity];
    appReceiveHandlers = new NetReceiveHandler[appCapacity];
    appSizes = new uint32_t[appCapacity];
    // The parentheses zero the records; the handler tables above start with indeterminate
    // contents, so an entry must be written before it is read.
    slots = new LobbySlot[kLobbySlots]();
    slotCount = kLobbySlots;
    ownSlot = -1;
}

NetSession::~NetSession() {
    // Comes first because leaving the session destroys a player that was created with g_netEvent,
    // which is closed further down.
    Shutdown();
    delete[] slots;
    delete[] systemKinds;
    delete[] systemHandlers;
    delete[] appKinds;
    delete[] appSendHandlers;
    delete[] appReceiveHandlers;
    delete[] appSizes;
    if (ownsEvent_) {
        CloseHandle(g_netEvent);
        g_netEvent = nullptr;
    }
}

// The size given with each application kind must match what its send handler produces, as a
// message of another size is ignored on receipt.
static void RegisterLobbyHandlers(NetSession* s) {
    s->RegisterSystemHandler(DPSYS_CREATEPLAYERORGROUP, OnNetPlayerCreated);
    s->RegisterSystemHandler(DPSYS_DESTROYPLAYERORGROUP, OnNetPlayerDestroyed);
    s->RegisterSystemHandler(DPSYS_CHAT, OnNetChat);
    s->RegisterSystemHandler(DPSYS_HOST, OnNetHost);
    s->RegisterSystemHandler(DPSYS_SESSIONLOST, OnNetSessionLost);
    s->RegisterAppHandler(NET_SLOT_ASSIGNED, OnNetSlotAssigned, SendNetSlotAssigned,
                          kNetSlotMessageSize);
    s->RegisterAppHandler(NET_SLOT_TABLE, OnNetSlotTable, SendNetSlotTable,
                          kNetSlotTableMessageSize);
    s->RegisterAppHandler(NET_KICK, OnNetKicked, SendNetKick, kNetKindOnlySize);
    s->RegisterAppHandler(NET_READY, OnNetReady, SendNetReady, kNetSlotMessageSize);
    s->RegisterAppHandler(NET_NOT_READY, OnNetNotReady, SendNetNotReady, kNetSlotMessageSize);
    s->RegisterAppHandler(NET_GAME_START, OnNetGameStart, SendNetGameStart, kNetKindOnlySize);
    s->RegisterAppHandler(NET_KIND_7, OnNetKind7, SendNetKind7, kNetSlotMessageSize);
    s->RegisterAppHandler(NET_SLOT_VALUE, OnNetSlotValue, SendNetSlotValue, kNetSlotMessageSize);
}

// First pass of ListConnections: it counts what the service reports, and returning true asks for
// the next connection.
static bool CountConnection(const NetGuid*, const void*, uint32_t, const char*, uint32_t,
                            void* context) {
    ++*static_cast<int32_t*>(context);
    return true;
}

// Keeps a connection that a fresh service can initialise; at most the
// counted number are kept.
struct ConnectionList {
    NetSession* session;
    // The count from the first pass and the length of the allocated array. If 3 were counted and a
    // fourth turns up in the second pass, StoreConnection stops before writing past the end.
    int32_t capacity;
};

static bool StoreConnection(const NetGuid* provider, const void* data, uint32_t size,
                            const char* name, uint32_t, void* context) {
    ConnectionList* list = static_cast<ConnectionList*>(context);
    NetSession* s = list->session;
    if (s->connectionCount >= list->capacity) return false;
    // The connection is tried on a throwaway service, so the session's own stays uninitialised
    // until the player chooses.
    NetService* probe = nullptr;
    if (NetService::Create(&probe) < 0) return false;
    HRESULT r = probe->InitializeConnection(data, 0);
    probe->Release();
    // A connection that cannot be initialised is skipped and the enumeration goes on, so
    // connectionCount may end below the counted number.
    if (r < 0) return true;
    // One byte is asked for when the size is 0, since malloc(0) may return null and would pass for
    // a lack of memory. Shutdown frees the copy.
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!copy) return false;
    std::memcpy(copy, data, size);
    NetConnection& c = s->connections[s->connectionCount++];
    c.data = copy;
    c.dataSize = size;
    CopyBoundedText(c.name, sizeof c.name, name, sizeof c.name - 1);
    c.provider = *provider;
    return true;
}

// Enumerates twice, first to size the array and then to fill it. A failure may leave a partly
// filled list, which Initialize clears through Shutdown.
static HRESULT ListConnections(NetSession* s) {
    int32_t count = 0;
    HRESULT r = s->service->EnumConnections(s->applicationGuid, CountConnection, &count, 0);
    if (r < 0) return r;
    s->connections =
        static_cast<NetConnection*>(std::calloc(count ? count : 1, sizeof *s->connections));
    if (!s->connections) return E_OUTOFMEMORY;
    s->connectionCount = 0;
    ConnectionList list{s, count};
    return s->service->EnumConnections(s->applicationGuid, StoreConnection, &list, 0);
}

HRESULT NetSession::Initialize() {
    RegisterLobbyHandlers(this);
    // A second Initialize starts from nothing: the old service, its session and its lists go
    // before new ones are made.
    if (service) Shutdown();
    HRESULT r = NetService::Create(&service);
    if (r < 0) {
        service = nullptr;
        return r;
    }
    r = ListConnections(this);
    if (r < 0) {
        Shutdown();
        return r;
    }
    state = 1;
    return 0;
}

// `index` counts in the list Initialize built. Clearing addressConnected makes later session calls
// omit the flags that ask for a connecting status.
HRESULT NetSession::SelectConnection(int32_t index) {
    if (!service || index < 0 || index >= connectionCount) return E_FAIL;
    HRESULT r = service->InitializeConnection(connections[index].data, 0);
    if (r < 0) return r;
    state = 2;
    addressConnected = 0;
    return 0;
}

// Builds the compound address of `elements` (the size first, then the
// bytes) and initialises the connection with it.
static HRESULT ConnectAddress(NetSession* s, const NetAddressElement* elements, uint32_t count) {
    if (!s->service) return E_FAIL;
    uint32_t size = 0;
    // With no buffer this call only reports the size needed, so DPERR_BUFFERTOOSMALL is the
    // expected answer and not a failure.
    HRESULT r = CreateCompoundAddress(elements, count, nullptr, &size);
    if (r < 0 && r != DPERR_BUFFERTOOSMALL) return r;
    std::free(s->address);
    // Stays 0 until the new address is complete, so a failed build never leaves the old size
    // beside a new buffer.
    s->addressSize = 0;
    s->address = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!s->address) return E_FAIL;
    r = CreateCompoundAddress(elements, count, s->address, &size);
    if (r < 0) return r;
    s->addressSize = size;
    r = s->service->InitializeConnection(s->address, 0);
    if (r < 0) return r;
    s->state = 2;
    s->addressConnected = 1;
    return 0;
}

HRESULT NetSession::ConnectIpx() {
    NetAddressElement e[] = {{DPAID_ServiceProvider, &DPSPGUID_IPX, sizeof(NetGuid)}};
    return ConnectAddress(this, e, 1);
}

HRESULT NetSession::ConnectTcpIp(const char* host) {
    if (!host) host = "";
    // The length includes the terminating zero: "lan" is passed as 4 bytes and an empty or null
    // host as 1.
    NetAddressElement e[] = {{DPAID_ServiceProvider, &DPSPGUID_TCPIP, sizeof(NetGuid)},
                             {DPAID_INet, host, uint32_t(std::strlen(host) + 1)}};
    return ConnectAddress(this, e, 2);
}

HRESULT NetSession::ConnectModem(const char* phone) {
    if (!phone) phone = "";
    NetAddressElement e[] = {{DPAID_ServiceProvider, &DPSPGUID_MODEM, sizeof(NetGuid)},
                             {DPAID_Phone, phone, uint32_t(std::strlen(phone) + 1)}};
    return ConnectAddress(this, e, 2);
}

HRESULT NetSession::ConnectSerial(uint32_t port, uint32_t baudRate) {
    // Port, baud rate, one stop bit, no parity, RTS flow control.
    uint32_t comPort[5] = {port, baudRate, 0, 0, 2};
    NetAddressElement e[] = {{DPAID_ServiceProvider, &DPSPGUID_SERIAL, sizeof(NetGuid)},
                             {DPAID_ComPort, comPort, sizeof comPort}};
    return ConnectAddress(this, e, 2);
}

// The local player, with g_netEvent; a player that cannot be created leaves
// the session it would have been in.
static HRESULT CreateOwnPlayer(NetSession* s, const char* playerName, uint32_t flags) {
    char name[kNetMaxName + 1];
    CopyBoundedText(name, sizeof name, playerName, kNetMaxName);
    HRESULT r = s->service->CreatePlayer(&s->ownPlayerId, name, g_netEvent, nullptr, 0, flags);
    if (r < 0) {
        // The session is already open here, and inSession is still 0, so CloseSession would not
        // close it later.
        s->service->Close();
        return r;
    }
    // Once in a session there is no need to go on searching for others.
    s->StopSessionTimer();
    std::memcpy(s->playerName, name, sizeof name);
    // From here on CloseSession has a player to destroy and a session to close.
    s->inSession = 1;
    return 0;
}

HRESULT NetSession::HostSession(const char* sessionName, const char* playerName,
                                uint32_t maxPlayers, const char* password) {
    // Needs an initialised connection and a player limit from 1 to kLobbySlots, the number of slot
    // records.
    if (!service || state != 2 || maxPlayers < 1 || maxPlayers > kLobbySlots) return E_FAIL;
    NetSessionDesc desc{};
    desc.size = sizeof desc;
    desc.flags = DPSESSION_KEEPALIVE | DPSESSION_MIGRATEHOST | DPSESSION_OPTIMIZELATENCY;
    if (useProtocol) desc.flags |= DPSESSION_DIRECTPLAYPROTOCOL;
    desc.application = *applicationGuid;
    desc.maxPlayers = maxPlayers;
    CopyBoundedText(desc.name, sizeof desc.name, sessionName, sizeof desc.name - 1);
    CopyBoundedText(desc.password, sizeof desc.password, password, sizeof desc.password - 1);
    uint32_t flags = DPOPEN_CREATE | (addressConnected ? uint32_t(DPOPEN_RETURNSTATUS) : 0u);
    // With DPOPEN_RETURNSTATUS the service may answer DPERR_CONNECTING while the link is being
    // made, so the call is repeated for a limited time.
    HRESULT r = RetryWhileConnecting([&] { return service->Open(&desc, flags); });
    // Wiped before the result is looked at, so the password does not stay on the stack after a
    // failure either.
    std::memset(desc.password, 0, sizeof desc.password);
    if (r < 0) return r;
    r = CreateOwnPlayer(this, playerName, DPPLAYER_SERVERPLAYER);
    if (r < 0) return r;
    this->maxPlayers = maxPlayers;
    isHost = 1;
    InitLobbySlots();
    return 0;
}

// `index` refers to the list as last enumerated, and a refresh may put another session there. The
// instance id copied from the entry picks the session to open.
HRESULT NetSession::JoinSession(int32_t index, const char* playerName, const char* password) {
    if (!service || state != 2 || index < 0 || index >= sessionCount) return E_FAIL;
    NetSessionDesc desc{};
    desc.size = sizeof desc;
    desc.instance = sessions[index].instance;
    desc.application = *applicationGuid;
    CopyBoundedText(desc.password, sizeof desc.password, password, sizeof desc.password - 1);
    HRESULT r = service->Open(&desc, DPOPEN_JOIN);
    std::memset(desc.password, 0, sizeof desc.password);
    if (r < 0) return r;
    r = CreateOwnPlayer(this, playerName, 0);
    if (r < 0) return r;
    isHost = 0;
    InitLobbySlots();
    return 0;
}

// Leaves the session even when the service reports a failure on the way
// (the host gone, the connection dropped), so the session is never left half
// closed; the first failure is returned.
HRESULT NetSession::CloseSession() {
    if (!service) return E_FAIL;
    StopPlayerTimer();
    HRESULT r = 0;
    if (inSession) {
        // The player goes before the session it belongs to. If DestroyPlayer fails and Close
        // succeeds, the first result is still the one returned.
        r = service->DestroyPlayer(ownPlayerId);
        HRESULT closed = service->Close();
        if (r >= 0) r = closed;
    }
    isHost = 0;
    inSession = 0;
    ownPlayerId = 0;
    // The host's text belongs to the session left: a session joined next
    // shows none until its own is fetched.
    serverData[0] = '\0';
    state = 1;
    // Success codes other than 0 are turned into 0.
    return r < 0 ? r : 0;
}

// A nonzero `all` drops everything at once; otherwise the current state decides what is undone.
void NetSession::StepBack(uint8_t all) {
    if (all) {
        Shutdown();
        return;
    }
    switch (state) {
    case 1: Shutdown(); break;
    case 2: Shutdown(); state = 1; break;
    // CloseSession leaves state 1, but the connection is still initialised, so 2 must be set after
    // the call.
    case 3: CloseSession(); state = 2; break;
    case 4: state = 3; break;
    default: break;
    }
}

// The timers stop first: nothing they call may run on what is released.
void NetSession::Shutdown() {
    StopSessionTimer();
    StopPlayerTimer();
    // Must precede the release below, as leaving the session calls the service.
    if (service) CloseSession();
    for (int32_t i = 0; i < connectionCount; ++i) std::free(connections[i].data);
    std::free(connections);
    // Cleared pointers and counts let Shutdown run repeatedly, as when the destructor follows an
    // earlier call.
    connections = nullptr;
    connectionCount = 0;
    std::free(sessions);
    sessions = nullptr;
    sessionCount = 0;
    sessionCapacity = 0;
    std::free(players);
    players = nullptr;
    playerCount = 0;
    playerCapacity = 0;
    std::free(address);
    address = nullptr;
    addressSize = 0;
    std::free(receiveBuffer);
    receiveBuffer = nullptr;
    receiveCapacity = 0;
    receivedSize = 0;
    ClearChat();
    if (service) service->Release();
    service = nullptr;
    addressConnected = 0;
    // CloseSession has reset these already if there was a service; without one it was skipped.
    isHost = 0;
    inSession = 0;
    ownPlayerId = 0;
    // Set last, because CloseSession above sets state 1.
    state = 0;
}

bool NetSession::SetGuaranteed(bool guaranteed) {
    sendFlags = guaranteed ? uint32_t(DPSEND_GUARANTEED) : 0u;
    return guaranteed;
}

// A timed search therefore ends with the first enumeration that finds a change. StartSessionTimer
// must be called to search again.
void NetListener::OnSessionsChanged(uint32_t, uint32_t) { g_netSession.StopSessionTimer(); }

void NetListener::OnPlayersChanged(uint32_t, uint32_t) {}

void NetListener::OnGameStart(uint32_t, uint32_t) {
    if (g_netHost.gameStart) g_netHost.gameStart();
}

}  // namespace qvr
