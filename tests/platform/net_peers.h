// Services of one process meeting over 127.0.0.1: a host with its server
// player, clients that join it, and what each receives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/net/service.h"
#include "platform/settings.h"
#include "platform/sync.h"
#include "support/bytes.h"
#include "support/loopback_port.h"

namespace qvr::test {

// Two different application ids: Host always uses kTestApp and Join defaults to it, so passing
// kOtherApp to Join asks for a session under the wrong application.
inline const NetGuid kTestApp{{0x51, 0x76, 0x72, 0x54, 0x65, 0x73, 0x74, 0x41, 0x70, 0x70, 1, 2, 3, 4, 5, 6}};
inline const NetGuid kOtherApp{{0x51, 0x76, 0x72, 0x4f, 0x74, 0x68, 0x65, 0x72, 0x41, 0x70, 1, 2, 3, 4, 5, 6}};

inline std::vector<uint8_t> Address(const std::string& host, const NetGuid& provider = DPSPGUID_TCPIP) {
    const NetAddressElement elements[] = {{DPAID_ServiceProvider, &provider, 16},
                                          {DPAID_INet, host.c_str(), uint32_t(host.size() + 1)}};
    uint32_t size = 0;
    // Called twice: without a buffer it only reports the size needed, then it fills a buffer of
    // that size. The host's length includes the terminating zero.
    CreateCompoundAddress(elements, 2, nullptr, &size);
    std::vector<uint8_t> address(size);
    EXPECT_EQ(CreateCompoundAddress(elements, 2, address.data(), &size), S_OK);
    return address;
}

// One delivered message and its sender. Kind reads the first four bytes and treats missing ones as
// zero, while Field gives 0 unless all four of its bytes are there: in an 8-byte message Field(1)
// is readable and Field(2) is 0.
struct Received {
    uint32_t from;
    std::vector<uint8_t> bytes;
    uint32_t Kind() const {
        uint8_t k[4] = {};
        std::memcpy(k, bytes.data(), std::min<size_t>(4, bytes.size()));
        return Get32(k);
    }
    uint32_t Field(size_t i) const { return bytes.size() >= 4 * i + 4 ? Get32(&bytes[4 * i]) : 0; }
};

// Owns one service and one event, hence no copies: a second owner would release both again. The id
// stays 0 until Host or Join has created the player.
struct Peer {
    NetService* service = nullptr;
    uint32_t id = 0;
    HANDLE event = nullptr;

    Peer() {
        EXPECT_EQ(NetService::Create(&service), S_OK);
        // Auto-reset and initially unsignalled, so a successful wait also clears it.
        event = CreateEvent(nullptr, false, false, nullptr);
    }
    ~Peer() {
        // The service goes first, since CreatePlayer gave it the event handle.
        if (service) service->Release();
        CloseHandle(event);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    HRESULT Connect(uint32_t port) {
        // The temporary address lives until the end of this statement, so its pointer is good only
        // during the call.
        return service->InitializeConnection(Address("127.0.0.1:" + std::to_string(port)).data(), 0);
    }
    // Hosts "S" with the server player `name`.
    HRESULT Host(uint32_t port, const char* name, uint32_t maxPlayers, const char* password = "",
                 uint32_t flags = 0) {
        if (HRESULT r = Connect(port); r != S_OK) return r;
        NetSessionDesc desc{};
        desc.size = sizeof desc;
        desc.flags = flags;
        desc.application = kTestApp;
        desc.maxPlayers = maxPlayers;
        std::strcpy(desc.name, "S");
        // The description starts zeroed and the last byte is never written, so a password that is
        // too long is cut but stays terminated.
        std::strncpy(desc.password, password, sizeof desc.password - 1);
        // The tests' hosts listen on the loopback interface only.
        const std::string listen = g_settings.netListen;
        g_settings.netListen = "127.0.0.1";
        const HRESULT opened = service->Open(&desc, DPOPEN_CREATE);
        // Restored before the result is looked at, so a failed Open can't leak the loopback
        // setting into other tests.
        g_settings.netListen = listen;
        if (opened != S_OK) return opened;
        return service->CreatePlayer(&id, name, event, nullptr, 0, DPPLAYER_SERVERPLAYER);
    }
    // Joins the session `instance` at the port as `name`.
    HRESULT Join(uint32_t port, const NetGuid& instance, const char* name, const char* password = "",
                 const NetGuid& application = kTestApp) {
        if (HRESULT r = Connect(port); r != S_OK) return r;
        NetSessionDesc desc{};
        desc.size = sizeof desc;
        desc.application = application;
        desc.instance = instance;
        std::strncpy(desc.password, password, sizeof desc.password - 1);
        // The player is created only in an open session. A refusal returns the service's own code,
        // which lets tests compare the reason.
        if (HRESULT r = service->Open(&desc, DPOPEN_JOIN); r != S_OK) return r;
        return service->CreatePlayer(&id, name, event, nullptr, 0, 0);
    }
    NetSessionDesc Desc() {
        NetSessionDesc d{};
        uint32_t size = sizeof d;
        EXPECT_EQ(service->GetSessionDesc(&d, &size), S_OK);
        return d;
    }
    HRESULT SendTo(uint32_t to, std::vector<uint8_t> bytes) {
        // Sends under this peer's own id, so Host or Join must have succeeded first.
        return service->Send(id, to, DPSEND_GUARANTEED, bytes.data(), uint32_t(bytes.size()));
    }
    // The next message, pumping every service for up to `ms` of real time.
    std::optional<Received> Next(uint32_t ms = 2000) {
        const uint64_t end = MonotonicMicros() + uint64_t(ms) * 1000;
        std::vector<uint8_t> buffer(kNetMaxMessage + 16);
        // The body runs at least once, so even a wait of 0 pumps and checks the queue. Pumping
        // covers all services because host and clients share this thread.
        do {
            PumpNetServices();
            Received r;
            // Set again on each try, because Receive takes the buffer's capacity here and returns
            // the message length in it.
            uint32_t to = 0, size = uint32_t(buffer.size());
            if (service->Receive(&r.from, &to, DPRECEIVE_ALL, buffer.data(), &size) == S_OK) {
                r.bytes.assign(buffer.begin(), buffer.begin() + size);
                return r;
            }
        } while (MonotonicMicros() < end);
        return std::nullopt;
    }
    // Pumps every service for `ms` and gives what arrived meanwhile.
    std::vector<Received> Settle(uint32_t ms = 100) {
        // Waits out the full time before collecting, which also makes it fit for showing that
        // nothing arrives. Next(0) then empties the queue without waiting.
        const uint64_t end = MonotonicMicros() + uint64_t(ms) * 1000;
        while (MonotonicMicros() < end) PumpNetServices();
        std::vector<Received> all;
        while (auto r = Next(0)) all.push_back(*r);
        return all;
    }
};

// Builds a message that Received can take apart: U32s({7, 9}) is 8 bytes, with Kind() 7 and
// Field(1) 9.
inline std::vector<uint8_t> U32s(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> bytes;
    for (uint32_t v : values) Put32(bytes, v);
    return bytes;
}

}  // namespace qvr::test
