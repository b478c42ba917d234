// The session service's own record, shared by its host side, its client
// side and its enumeration (service.cpp, host.cpp, client.cpp,
// enumerate.cpp).
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/link.h"
#include "platform/net/service.h"

namespace qvr {

// One player of the session as this service knows it.
struct NetPlayer {
    uint32_t id = 0;
    char name[kNetMaxName + 1] = {};
    std::vector<uint8_t> remote;  // its data for every player
    std::vector<uint8_t> local;   // this service's own data of it, never sent
};

// A message waiting for the local player.
struct NetMessage {
    uint32_t from;
    std::vector<uint8_t> bytes;
};

enum NetRole { NET_IDLE, NET_HOST, NET_CLIENT };

struct ServiceState {
    bool connected = false;  // InitializeConnection took an address
    sockaddr_in address{};
    NetRole role = NET_IDLE;
    NetSessionDesc desc{};  // the host's master; a client's copy
    std::string password;   // the host's; never logged
    uint32_t nextId = 2;    // the host's next joiner
    int listenFd = -1;
    std::vector<std::unique_ptr<Link>> links;  // the host's clients and askers
    Link host;                                 // a client's link to the host
    bool joining = false;                      // a client waiting for its answer
    HRESULT joinAnswer = S_OK;
    bool lost = false;                         // a client whose host has gone
    std::vector<NetPlayer> players;            // in the order of their ids
    uint32_t ownId = 0;                        // 0 until joined or hosted
    bool ownCreated = false;
    HANDLE event = nullptr;
    std::deque<NetMessage> queue;
    uint32_t messageIds = 0;
    // Enumeration: the asking link, and the last answer for the application.
    Link asking;
    NetGuid enumApplication{};
    bool enumAnswered = false;  // an answer came, or nobody listened
    bool enumHasSession = false;
    NetSessionDesc enumFound{};
};

struct NetService::State : ServiceState {};

NetPlayer* FindPlayer(ServiceState* s, uint32_t id);
NetPlayer* AddPlayer(ServiceState* s, uint32_t id, const std::string& name);
void RemovePlayer(ServiceState* s, uint32_t id);
void Deliver(ServiceState* s, uint32_t from, std::vector<uint8_t> bytes);
// The system messages as the receiver gets them.
std::vector<uint8_t> CreatePlayerMessage(const NetPlayer& p);
std::vector<uint8_t> DestroyPlayerMessage(const NetPlayer& p);
std::vector<uint8_t> ChatMessage(uint32_t from, uint32_t to, const std::string& text);
std::vector<uint8_t> Bytes(const void* data, uint32_t size);
// Whether one more player may join the session.
bool Joinable(const NetSessionDesc& d);
// The session fields of a frame (an answer, an acceptance, a change) into `d`.
void TakeSession(NetSessionDesc* d, const Frame& f);
// Waits up to `ms` of real time for `done`, pumping every service.
bool PumpUntil(ServiceState* s, uint32_t ms, bool (*done)(ServiceState*));
void Note(const std::string& line);

// The host side (host.cpp).
HRESULT HostOpen(ServiceState* s, const NetSessionDesc* desc);
void HostPump(ServiceState* s);
void HostClose(ServiceState* s);
void HostSend(ServiceState* s, const Frame& frame);
void HostDescChanged(ServiceState* s);
// The client side (client.cpp).
HRESULT ClientOpen(ServiceState* s, const NetSessionDesc* desc);
void ClientPump(ServiceState* s);
void ClientClose(ServiceState* s);
// Enumeration (enumerate.cpp).
void EnumPump(ServiceState* s);
void EnumStop(ServiceState* s);

}  // namespace qvr
