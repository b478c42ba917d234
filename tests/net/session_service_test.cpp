// The session over the session service in one process: connections, the
// session list and its timer, hosting and joining with their checks. A
// second NetSession hosts; g_netSession is the client. Each test listens
// on a port the kernel picks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "net/session.h"
#include "platform/settings.h"
#include "platform/timers.h"
#include "support/loopback_port.h"
#include "support/net_peers.h"

namespace qvr {
namespace {

std::string Local(uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

class SessionOverService : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(port, 0);
        g_settings.netListen = "127.0.0.1";
    }
    void TearDown() override {
        g_netSession.Shutdown();
        host.Shutdown();
        g_settings.netListen.clear();
    }
    void Host(uint32_t maxPlayers, const char* password) {
        ASSERT_EQ(test::ConnectLocal(host, port), 0);
        ASSERT_EQ(host.HostSession("S", "alice", maxPlayers, password), 0);
    }
    void Connect() {
        ASSERT_EQ(test::ConnectLocal(g_netSession, port), 0);
    }
    // Pumps the services and the timers until `done` or 10 s.
    template <typename Done>
    bool PumpUntil(Done done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            PumpNetServices();
            RunTimers();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    NetSession host{&kQvrApplicationGuid, 1, 10};
    const uint16_t port = test::FreeLoopbackPort();
};

TEST_F(SessionOverService, OneConnectionTcpIpTheOthersUnavailable) {
    NetSession& s = g_netSession;
    ASSERT_EQ(s.Initialize(), 0);
    EXPECT_EQ(s.state, 1);
    ASSERT_EQ(s.connectionCount, 1);
    EXPECT_STREQ(s.connections[0].name, "TCP/IP");
    EXPECT_EQ(s.connections[0].provider, DPSPGUID_TCPIP);
    for (int32_t index : {-1, 1, 7}) {
        EXPECT_EQ(s.SelectConnection(index), E_FAIL);
        EXPECT_EQ(s.state, 1);
    }
    EXPECT_EQ(s.StartSessionTimer(100), E_FAIL);
    EXPECT_EQ(s.ConnectIpx(), NET_ERR_UNAVAILABLE);
    EXPECT_EQ(s.ConnectModem("555"), NET_ERR_UNAVAILABLE);
    EXPECT_EQ(s.ConnectSerial(1, 57600), NET_ERR_UNAVAILABLE);
    EXPECT_EQ(s.state, 1);
    EXPECT_EQ(s.SelectConnection(0), 0);
    EXPECT_EQ(s.state, 2);
    EXPECT_EQ(s.addressConnected, 0);
    EXPECT_EQ(s.ConnectTcpIp(Local(port).c_str()), 0);
    EXPECT_EQ(s.addressConnected, 1);
    s.Shutdown();
    EXPECT_EQ(s.state, 0);
    EXPECT_EQ(s.ConnectTcpIp(Local(port).c_str()), E_FAIL);
}

TEST_F(SessionOverService, HostingChecksItsMaximumAndClosesTheSlotsAboveIt) {
    ASSERT_EQ(test::ConnectLocal(host, port), 0);
    EXPECT_EQ(host.HostSession("S", "alice", 0, nullptr), E_FAIL);
    EXPECT_EQ(host.HostSession("S", "alice", 11, nullptr), E_FAIL);
    EXPECT_EQ(host.state, 2);
    ASSERT_EQ(host.HostSession("S", "alice", 4, nullptr), 0);
    EXPECT_EQ(host.state, 3);
    EXPECT_EQ(host.ownPlayerId, kServerPlayerId);
    EXPECT_EQ(host.openSlots, 4);
    EXPECT_EQ(host.usedSlots, 1);
    for (int i = 0; i < kLobbySlots; ++i)
        EXPECT_EQ(uint32_t(host.slots[i].flags), i == 0 ? SLOT_TAKEN : i < 4 ? SLOT_OPEN : SLOT_CLOSED);
    // The first change of the description keeps the maximum asked for.
    ASSERT_EQ(host.SetJoinDisabled(false), 0);
    Connect();
    ASSERT_EQ(g_netSession.EnumerateSessions(1000, false), 0);
    ASSERT_EQ(g_netSession.sessionCount, 1);
    EXPECT_STREQ(g_netSession.sessions[0].name, "S");
    EXPECT_EQ(g_netSession.sessions[0].maxPlayers, 4u);
    EXPECT_EQ(g_netSession.sessions[0].currentPlayers, 1u);
}

// The third argument of JoinSession is the session's password; an index
// past the list fails and changes nothing.
TEST_F(SessionOverService, JoiningChecksTheIndexAndGivesThePassword) {
    Host(10, "secret");
    Connect();
    ASSERT_EQ(g_netSession.EnumerateSessions(1000, false), 0);
    ASSERT_EQ(g_netSession.sessionCount, 1);
    for (int32_t index : {-1, 1}) {
        EXPECT_EQ(g_netSession.JoinSession(index, "bob", "secret"), E_FAIL);
        EXPECT_EQ(g_netSession.state, 2);
    }
    EXPECT_EQ(g_netSession.JoinSession(0, "bob", nullptr), NET_ERR_PASSWORD);
    EXPECT_EQ(g_netSession.JoinSession(0, "bob", "wrong"), NET_ERR_PASSWORD);
    EXPECT_EQ(g_netSession.state, 2);
    EXPECT_EQ(g_netSession.inSession, 0);
    ASSERT_EQ(g_netSession.JoinSession(0, "bob", "secret"), 0);
    EXPECT_EQ(g_netSession.state, 3);
    EXPECT_EQ(g_netSession.isHost, 0);
    EXPECT_EQ(g_netSession.ownPlayerId, 2u);
    EXPECT_STREQ(g_netSession.playerName, "bob");
    EXPECT_EQ(g_netSession.ownSlot, -1);
    EXPECT_EQ(g_netSession.StartSessionTimer(100), E_FAIL);

    ASSERT_EQ(g_netSession.StartPlayerTimer(1), 0);
    EXPECT_TRUE(PumpUntil([] { return g_netSession.playerCount == 2; }));
    EXPECT_STREQ(g_netSession.players[0].name, "alice");
    EXPECT_STREQ(g_netSession.players[1].name, "bob");
    g_netSession.StepBack(0);
    EXPECT_EQ(g_netSession.state, 2);
    EXPECT_EQ(g_netSession.inSession, 0);
    EXPECT_EQ(g_netSession.playerTimer, 0u);
}

// The session timer lists the sessions on the main thread; the first list
// that changes stops it.
TEST_F(SessionOverService, TheSessionTimerStopsOnceTheListChanges) {
    Host(10, nullptr);
    Connect();
    ASSERT_EQ(g_netSession.StartSessionTimer(0), 0);
    EXPECT_NE(g_netSession.sessionTimer, 0u);
    EXPECT_TRUE(PumpUntil([] { return g_netSession.sessionTimer == 0; }));
    ASSERT_EQ(g_netSession.sessionCount, 1);
    EXPECT_STREQ(g_netSession.sessions[0].name, "S");
}

// The host's text reaches the clients cut to 29 characters and terminated,
// however the host's data was set; each lobby operation refuses the wrong
// role and changes nothing.
TEST_F(SessionOverService, ServerDataBoundedAndLobbyRolesChecked) {
    Host(10, nullptr);
    Connect();
    NetSession& s = g_netSession;
    ASSERT_EQ(s.EnumerateSessions(1000, false), 0);
    ASSERT_EQ(s.JoinSession(0, "bob", nullptr), 0);
    EXPECT_EQ(host.FetchServerData(), E_FAIL);
    std::string table(reinterpret_cast<const char*>(s.slots), kSlotTableSize);
    EXPECT_EQ(s.SetServerData("mine"), E_FAIL);
    EXPECT_EQ(s.ToggleSlot(3), E_FAIL);
    EXPECT_EQ(s.SetJoinDisabled(true), E_FAIL);
    EXPECT_EQ(s.StartGame(), E_FAIL);
    EXPECT_EQ(s.state, 3);
    EXPECT_STREQ(s.serverData, "");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.slots), kSlotTableSize), table);
    EXPECT_EQ(host.ToggleSlot(-1), E_FAIL);
    EXPECT_EQ(host.ToggleSlot(10), E_FAIL);
    EXPECT_EQ(host.ToggleSlot(0), E_FAIL);
    EXPECT_EQ(uint32_t(host.slots[0].flags), uint32_t(SLOT_TAKEN));

    const std::string text(40, 't');
    ASSERT_EQ(host.SetServerData(text.c_str()), 0);
    EXPECT_EQ(std::string(host.serverData), text.substr(0, 29));
    EXPECT_TRUE(PumpUntil([&] {
        return s.FetchServerData() == 0 && std::string(s.serverData) == text.substr(0, 29);
    }));
    // Thirty bytes without an end, then more than thirty.
    const std::string unended(30, 'u');
    ASSERT_EQ(host.service->SetPlayerData(kServerPlayerId, unended.data(), 30, DPSET_GUARANTEED),
              0);
    EXPECT_TRUE(PumpUntil([&] {
        return s.FetchServerData() == 0 && std::string(s.serverData) == unended.substr(0, 29);
    }));
    ASSERT_EQ(host.service->SetPlayerData(kServerPlayerId, text.data(), 40, DPSET_GUARANTEED), 0);
    EXPECT_TRUE(PumpUntil([&] { return s.FetchServerData() == E_FAIL; }));
    EXPECT_EQ(std::string(s.serverData), unended.substr(0, 29));
    // Leaving the session forgets its host's text, on both sides.
    EXPECT_EQ(s.CloseSession(), 0);
    EXPECT_EQ(host.CloseSession(), 0);
    EXPECT_STREQ(s.serverData, "");
    EXPECT_STREQ(host.serverData, "");
}

// A new name marks the list changed; the same list listed again does not.
TEST_F(SessionOverService, ARenamedSessionMarksTheListChanged) {
    Host(10, nullptr);
    Connect();
    NetSession& s = g_netSession;
    ASSERT_EQ(s.EnumerateSessions(1000, false), 0);
    EXPECT_EQ(s.sessionsChanged, 1);
    ASSERT_EQ(s.EnumerateSessions(1000, false), 0);
    EXPECT_EQ(s.sessionsChanged, 0);
    NetSessionDesc desc{};
    uint32_t size = sizeof desc;
    ASSERT_EQ(host.service->GetSessionDesc(&desc, &size), 0);
    std::snprintf(desc.name, sizeof desc.name, "T");
    ASSERT_EQ(host.service->SetSessionDesc(&desc, 0), 0);
    ASSERT_EQ(s.EnumerateSessions(1000, false), 0);
    EXPECT_EQ(s.sessionsChanged, 1);
    ASSERT_EQ(s.sessionCount, 1);
    EXPECT_STREQ(s.sessions[0].name, "T");
}

}  // namespace
}  // namespace qvr
