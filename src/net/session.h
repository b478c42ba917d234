// The network session: one session object, g_netSession, over the session
// service (platform/net/service.h), and one receiver of its notifications,
// g_netListener.
//
// It lists the connections, connects to an address, lists the sessions of
// this game there, hosts or joins one, lists its players and hands every
// received message to the handler registered for its kind: the service's
// system messages (sender 0) to the system table, the game's own to the
// application table. The lobby and chat (lobby.h) and the in-game messages
// (game/net_messages.h) stand on it.
//
// States: 0 nothing set up; 1 the service created and its connections
// listed; 2 a connection initialised; 3 in a session (hosting or joined);
// 4 the game has been started.
//
// Both objects live from start-up to exit. No screen or game step calls the
// session: the network command script (app/net_script.h) does. Everything
// runs on the main thread, the session and player timers included
// (platform/timers.h). An operation that needs the service answers E_FAIL
// before Initialize and after Shutdown, and so does an index outside the
// connection or session list.
#pragma once

#include <cstdint>

#include "net/lobby.h"
#include "platform/net/service.h"

namespace qvr {

// A receive handler takes the message's bytes and the two receive-context
// values; a send handler takes (destination id, kind, a, b). Negative
// results are failures.
using NetReceiveHandler = HRESULT (*)(const uint8_t* message, uint32_t context1,
                                      uint32_t context2);
using NetSendHandler = HRESULT (*)(uint32_t to, uint32_t kind, uint32_t a, uint32_t b);

// One listed connection.
struct NetConnection {
    uint8_t* data;  // a copy of the connection's data
    uint32_t dataSize;
    char name[256];
    NetGuid provider;
};

// One session found.
struct NetSessionEntry {
    char name[256];
    NetGuid instance;
    uint32_t maxPlayers;
    uint32_t currentPlayers;
};

// One player of the session.
struct NetPlayerEntry {
    char name[kNetMaxName + 1];
    uint32_t id;
};

// The game's application id, which names its sessions to the service.
extern const NetGuid kQvrApplicationGuid;

class NetSession {
public:
    NetSession(const NetGuid* applicationGuid, int extraSystemHandlers, int extraAppHandlers);
    virtual ~NetSession();

    HRESULT Initialize();
    HRESULT SelectConnection(int32_t index);
    HRESULT ConnectIpx();
    HRESULT ConnectTcpIp(const char* host);
    HRESULT ConnectModem(const char* phone);
    HRESULT ConnectSerial(uint32_t port, uint32_t baudRate);
    HRESULT StartSessionTimer(int32_t periodMs);
    void StopSessionTimer();
    HRESULT EnumerateSessions(uint32_t timeoutMs, bool asynchronous);
    HRESULT HostSession(const char* sessionName, const char* playerName, uint32_t maxPlayers,
                        const char* password);
    // `password` is given to the host; it is never logged or printed.
    HRESULT JoinSession(int32_t index, const char* playerName, const char* password);
    HRESULT StartPlayerTimer(int32_t periodMs);
    void StopPlayerTimer();
    HRESULT EnumeratePlayers();
    HRESULT ReceiveMessages();
    // Hands one received message, from fromId, to the handler of its kind:
    // what ReceiveMessages does with each message it takes. A message under
    // 4 bytes, of a kind without an entry or (a game message) of another
    // size than its kind's is ignored (0).
    HRESULT DispatchReceived(const uint8_t* message, uint32_t size);
    HRESULT SendTo(uint32_t to, const void* data, uint32_t size);
    HRESULT SendKindTo(uint32_t to, uint32_t kind);
    HRESULT SendAsync(uint32_t to, const void* data, uint32_t size, uint32_t priority,
                      uint32_t timeoutMs, bool guaranteed);
    HRESULT SendValueAsync(uint32_t to, uint32_t value, uint32_t priority, uint32_t timeoutMs,
                           bool guaranteed);
    HRESULT CallSendHandler(uint32_t to, uint32_t kind, uint32_t a, uint32_t b);
    bool RegisterSystemHandler(uint32_t kind, NetReceiveHandler handler);
    // `size` is the only size a message of `kind` is taken at; a message of
    // another size is ignored and the receiving goes on.
    bool RegisterAppHandler(uint32_t kind, NetReceiveHandler receive, NetSendHandler send,
                            uint32_t size);
    HRESULT CloseSession();
    void StepBack(uint8_t all);
    void Shutdown();
    bool SetGuaranteed(bool guaranteed);
    void SetProtocolFlag(uint8_t flag) { useProtocol = flag; }
    void SetReceiveContext(uint32_t a, uint32_t b) { receiveContext[0] = a, receiveContext[1] = b; }
    void SetListenerContext(uint32_t a, uint32_t b) {
        listenerContext[0] = a, listenerContext[1] = b;
    }
    uint8_t IsHost() const { return isHost; }
    uint8_t IsReady() const { return ownReady; }
    int32_t GetOwnSlot() const { return ownSlot; }

    // The lobby (lobby.cpp).
    void InitLobbySlots();
    HRESULT AssignSlot(const NetMsgCreatePlayer* message);
    HRESULT FreeSlot(const NetMsgDestroyPlayer* message, uint32_t size);
    HRESULT ToggleSlot(int32_t slot);
    HRESULT SetJoinDisabled(bool disabled);
    HRESULT UpdateSessionDesc();
    HRESULT SetServerData(const char* text);
    HRESULT PublishServerData();
    HRESULT FetchServerData();
    HRESULT StartGame();
    HRESULT SetReady(bool ready);
    HRESULT SetSlotValue(uint32_t value);
    HRESULT SendChat(const char* text);
    // Takes ownership of `line` (allocated with new[]).
    void AddChatLine(char* line);
    void ClearChat();

    NetService* service = nullptr;  // null before Initialize
    uint8_t state = 0;
    NetConnection* connections = nullptr;
    int32_t connectionCount = 0;
    NetSessionEntry* sessions = nullptr;
    int32_t sessionCount = 0;
    NetPlayerEntry* players = nullptr;
    int32_t playerCount = 0;
    uint32_t ownPlayerId = 0;
    char playerName[kNetMaxName + 1]{};
    uint32_t fromId = 0, toId = 0;  // of the last message received
    uint8_t* receiveBuffer = nullptr;
    uint32_t receiveCapacity = 0;
    uint32_t receivedSize = 0;
    uint32_t receiveContext[2]{};
    uint32_t listenerContext[2]{};
    LobbySlot* slots = nullptr;  // kLobbySlots records
    int32_t slotCount = 0;
    char serverData[kServerDataSize]{};
    char* chatLines[kChatLines]{};
    int32_t chatCount = 0;
    uint32_t playerCapacity = 0, sessionCapacity = 0;
    const NetGuid* applicationGuid = nullptr;
    uint8_t useProtocol = 0;
    uint8_t addressConnected = 0;
    uint8_t* address = nullptr;
    uint32_t addressSize = 0;
    uint32_t playerTimer = 0, sessionTimer = 0;
    uint8_t sessionsChanged = 0, playersChanged = 0;
    uint32_t sendFlags = 0;
    uint32_t* systemKinds = nullptr;
    NetReceiveHandler* systemHandlers = nullptr;
    int32_t systemCapacity = 0, systemCount = 0;
    uint32_t* appKinds = nullptr;
    NetSendHandler* appSendHandlers = nullptr;
    NetReceiveHandler* appReceiveHandlers = nullptr;
    uint32_t* appSizes = nullptr;
    int32_t appCapacity = 0, appCount = 0;
    uint8_t inSession = 0;
    uint8_t isHost = 0;
    uint32_t maxPlayers = 0;
    int32_t openSlots = 0, usedSlots = 0, ownSlot = 0;
    uint8_t ownReady = 0;
    uint8_t joinAllowed = 0;

private:
    // g_netEvent is the first session's (the program has one); another
    // session, a test's, shares it.
    bool ownsEvent_ = false;
};

// What the session tells the rest of the program. OnGameStart reaches the
// front end through g_netHost (below).
class NetListener {
public:
    virtual ~NetListener() = default;
    // Stops the session timer of g_netSession.
    void OnSessionsChanged(uint32_t context1, uint32_t context2);
    void OnPlayersChanged(uint32_t context1, uint32_t context2);
    // Calls g_netHost.gameStart, which makes the front end leave its screens
    // and start a game.
    void OnGameStart(uint32_t context1, uint32_t context2);
};

// What the session must ask of the layers above it; an empty field does
// nothing. The front end fills it when it is built.
struct NetHost {
    void (*gameStart)();
    // Told of every message ReceiveMessages takes, before it is handled:
    // its sender (0: the service), its bytes and its size.
    void (*received)(uint32_t from, const uint8_t* message, uint32_t size);
};

extern NetSession g_netSession;
extern NetListener g_netListener;
extern NetHost g_netHost;
// Set by the service whenever a message waits for the local player.
extern HANDLE g_netEvent;

}  // namespace qvr
