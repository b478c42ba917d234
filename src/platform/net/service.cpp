// Placeholder bodies: the service is not offered yet.
#include "platform/net/service.h"

#include <cstring>

namespace qvr {

const NetGuid DPSPGUID_TCPIP{{1}}, DPSPGUID_IPX{{2}}, DPSPGUID_MODEM{{3}}, DPSPGUID_SERIAL{{4}};
const NetGuid DPAID_ServiceProvider{{5}}, DPAID_INet{{6}}, DPAID_Phone{{7}}, DPAID_ComPort{{8}};

bool operator==(const NetGuid& a, const NetGuid& b) {
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

HRESULT CreateCompoundAddress(const NetAddressElement*, uint32_t, void*, uint32_t*) {
    return NET_ERR_UNAVAILABLE;
}
HRESULT NetService::Create(NetService** out) {
    *out = nullptr;
    return NET_ERR_UNAVAILABLE;
}
void NetService::Release() {}
HRESULT NetService::EnumConnections(const NetGuid*, NetConnectionCallback, void*, uint32_t) {
    return NET_ERR_UNAVAILABLE;
}
HRESULT NetService::InitializeConnection(const void*, uint32_t) { return NET_ERR_UNAVAILABLE; }
HRESULT NetService::EnumSessions(const NetSessionDesc*, uint32_t, NetSessionCallback, void*,
                                 uint32_t) {
    return NET_ERR_UNAVAILABLE;
}
HRESULT NetService::Open(const NetSessionDesc*, uint32_t) { return NET_ERR_UNAVAILABLE; }
HRESULT NetService::Close() { return NET_ERR_UNAVAILABLE; }
HRESULT NetService::GetSessionDesc(void*, uint32_t*) { return NET_ERR_UNAVAILABLE; }
HRESULT NetService::SetSessionDesc(const NetSessionDesc*, uint32_t) { return NET_ERR_UNAVAILABLE; }
HRESULT NetService::CreatePlayer(uint32_t*, const char*, HANDLE, const void*, uint32_t, uint32_t) {
    return NET_ERR_UNAVAILABLE;
}
HRESULT NetService::DestroyPlayer(uint32_t) { return NET_ERR_UNAVAILABLE; }
HRESULT NetService::EnumPlayers(NetPlayerCallback, void*, uint32_t) { return NET_ERR_UNAVAILABLE; }
HRESULT NetService::SetPlayerData(uint32_t, const void*, uint32_t, uint32_t) {
    return NET_ERR_UNAVAILABLE;
}
HRESULT NetService::GetPlayerData(uint32_t, void*, uint32_t*, uint32_t) {
    return NET_ERR_UNAVAILABLE;
}
HRESULT NetService::Send(uint32_t, uint32_t, uint32_t, const void*, uint32_t) {
    return NET_ERR_UNAVAILABLE;
}
HRESULT NetService::SendEx(uint32_t, uint32_t, uint32_t, const void*, uint32_t, uint32_t, uint32_t,
                           void*, uint32_t*) {
    return NET_ERR_UNAVAILABLE;
}
HRESULT NetService::SendChatMessage(uint32_t, uint32_t, uint32_t, const char*) {
    return NET_ERR_UNAVAILABLE;
}
HRESULT NetService::Receive(uint32_t*, uint32_t*, uint32_t, void*, uint32_t*) {
    return DPERR_NOMESSAGES;
}
void NetService::Pump() {}
void PumpNetServices() {}

}  // namespace qvr
