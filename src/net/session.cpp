// Placeholder bodies: the session does nothing yet.
#include "net/session.h"

#include <cstring>

namespace qvr {

const NetGuid kQvrApplicationGuid{{0x51, 0x76, 0x72}};
HANDLE g_netEvent = nullptr;
NetSession g_netSession(&kQvrApplicationGuid, 1, 10);
NetListener g_netListener;
NetHost g_netHost;

NetSession::NetSession(const NetGuid* applicationGuid, int, int) {
    std::memset(static_cast<void*>(&service), 0,
                reinterpret_cast<char*>(&joinAllowed + 1) - reinterpret_cast<char*>(&service));
    this->applicationGuid = applicationGuid;
}

NetSession::~NetSession() = default;

HRESULT NetSession::Initialize() { return E_FAIL; }
HRESULT NetSession::SelectConnection(int32_t) { return E_FAIL; }
HRESULT NetSession::ConnectIpx() { return E_FAIL; }
HRESULT NetSession::ConnectTcpIp(const char*) { return E_FAIL; }
HRESULT NetSession::ConnectModem(const char*) { return E_FAIL; }
HRESULT NetSession::ConnectSerial(uint32_t, uint32_t) { return E_FAIL; }
HRESULT NetSession::StartSessionTimer(int32_t) { return E_FAIL; }
void NetSession::StopSessionTimer() {}
HRESULT NetSession::EnumerateSessions(uint32_t, bool) { return E_FAIL; }
HRESULT NetSession::HostSession(const char*, const char*, uint32_t, const char*) { return E_FAIL; }
HRESULT NetSession::JoinSession(int32_t, const char*, const char*) { return E_FAIL; }
HRESULT NetSession::StartPlayerTimer(int32_t) { return E_FAIL; }
void NetSession::StopPlayerTimer() {}
HRESULT NetSession::EnumeratePlayers() { return E_FAIL; }
HRESULT NetSession::ReceiveMessages() { return E_FAIL; }
HRESULT NetSession::SendTo(uint32_t, const void*, uint32_t) { return E_FAIL; }
HRESULT NetSession::SendKindTo(uint32_t, uint32_t) { return E_FAIL; }
HRESULT NetSession::SendAsync(uint32_t, const void*, uint32_t, uint32_t, uint32_t, bool) { return E_FAIL; }
HRESULT NetSession::SendValueAsync(uint32_t, uint32_t, uint32_t, uint32_t, bool) { return E_FAIL; }
HRESULT NetSession::CallSendHandler(uint32_t, uint32_t, uint32_t, uint32_t) { return E_FAIL; }
bool NetSession::RegisterSystemHandler(uint32_t, NetReceiveHandler) { return false; }
bool NetSession::RegisterAppHandler(uint32_t, NetReceiveHandler, NetSendHandler, uint32_t) { return false; }
HRESULT NetSession::CloseSession() { return E_FAIL; }
void NetSession::StepBack(uint8_t) {}
void NetSession::Shutdown() {}
bool NetSession::SetGuaranteed(bool) { return false; }
void NetSession::InitLobbySlots() {}
HRESULT NetSession::AssignSlot(const NetMsgCreatePlayer*) { return E_FAIL; }
HRESULT NetSession::FreeSlot(const NetMsgDestroyPlayer*, uint32_t) { return E_FAIL; }
HRESULT NetSession::ToggleSlot(int32_t) { return E_FAIL; }
HRESULT NetSession::SetJoinDisabled(bool) { return E_FAIL; }
HRESULT NetSession::UpdateSessionDesc() { return E_FAIL; }
HRESULT NetSession::SetServerData(const char*) { return E_FAIL; }
HRESULT NetSession::PublishServerData() { return E_FAIL; }
HRESULT NetSession::FetchServerData() { return E_FAIL; }
HRESULT NetSession::StartGame() { return E_FAIL; }
HRESULT NetSession::SetReady(bool) { return E_FAIL; }
HRESULT NetSession::SetSlotValue(uint32_t) { return E_FAIL; }
HRESULT NetSession::SendChat(const char*) { return E_FAIL; }
void NetSession::AddChatLine(char*) {}
void NetSession::ClearChat() {}

void NetListener::OnSessionsChanged(uint32_t, uint32_t) {}
void NetListener::OnPlayersChanged(uint32_t, uint32_t) {}
void NetListener::OnGameStart(uint32_t, uint32_t) {}

}  // namespace qvr
