// The session without a network: its handler tables, the dispatch by kind
// and size, the calls that need a service, and stepping back.
#include "net/session.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/bytes.h"
#include "support/net_peers.h"

namespace qvr {
namespace {

// What the recording handlers saw.
std::vector<int> g_calls;

// Each recording handler pushes its own number, 1, 2 or 3, so g_calls shows which handlers ran and
// how often.
HRESULT HandlerA(const uint8_t*, uint32_t, uint32_t) {
    g_calls.push_back(1);
    return 0;
}
HRESULT HandlerB(const uint8_t*, uint32_t, uint32_t) {
    g_calls.push_back(2);
    return 0;
}
HRESULT Failing(const uint8_t*, uint32_t, uint32_t) {
    g_calls.push_back(3);
    return E_FAIL;
}
HRESULT SendA(uint32_t, uint32_t, uint32_t, uint32_t) { return 1; }
HRESULT SendFailing(uint32_t, uint32_t, uint32_t, uint32_t) { return NET_ERR_TOOBIG; }

// The buffer starts with at least 4 bytes so that Put32 has room for the kind, then takes the size
// asked for. Size 7 gives the kind and three zero bytes.
std::vector<uint8_t> Message(uint32_t kind, uint32_t size) {
    std::vector<uint8_t> m(size < 4 ? 4 : size);
    Put32(&m, 0, kind);
    m.resize(size);
    return m;
}

class SessionTables : public ::testing::Test {
protected:
    // g_calls is a global that outlives the fixture, so each test has to start by emptying it.
    void SetUp() override { g_calls.clear(); }
    HRESULT Deliver(uint32_t from, const std::vector<uint8_t>& m) {
        return test::Deliver(s, from, m);
    }
    // With these arguments the first test expects room for 20 application kinds and 6 system
    // kinds.
    NetSession s{&kQvrApplicationGuid, 1, 10};
};

TEST_F(SessionTables, KindsSortedFirstRegistrationKeptAndCapacityBounded) {
    // Registered as 30, 10, 20, so that the sorted order below can't come from the order of the
    // calls.
    EXPECT_TRUE(s.RegisterAppHandler(30, HandlerA, SendA, 4));
    EXPECT_TRUE(s.RegisterAppHandler(10, HandlerA, SendA, 4));
    EXPECT_TRUE(s.RegisterAppHandler(20, HandlerA, SendA, 4));
    // The duplicate differs in handler, send handler and size, so a partial overwrite would show
    // in one of the checks below.
    EXPECT_FALSE(s.RegisterAppHandler(20, HandlerB, SendFailing, 8));
    ASSERT_EQ(s.appCount, 3);
    EXPECT_EQ(std::vector<uint32_t>(s.appKinds, s.appKinds + 3),
              (std::vector<uint32_t>{10, 20, 30}));
    // Size 4 belongs to the registration that was kept and reaches HandlerA. Size 8 belongs to the
    // refused one and reaches nothing, which leaves a single 1 in g_calls.
    Deliver(2, Message(20, 4));
    Deliver(2, Message(20, 8));
    EXPECT_EQ(g_calls, std::vector<int>{1});
    // SendA returns 1, yet the caller gets 0: a positive result is not passed on. SendFailing in
    // its place would give NET_ERR_TOOBIG.
    EXPECT_EQ(s.CallSendHandler(0, 20, 0, 0), 0);

    // 10 + 10 application kinds, 5 + 1 system kinds.
    for (uint32_t kind = 40; s.appCount < 20; ++kind)
        ASSERT_TRUE(s.RegisterAppHandler(kind, HandlerA, SendA, 4));
    // The loop added 17 kinds, 40 to 56, to the first three. A full table refuses a kind that
    // would sort last, 99, as well as one that would sort first, 1.
    EXPECT_FALSE(s.RegisterAppHandler(99, HandlerA, SendA, 4));
    EXPECT_FALSE(s.RegisterAppHandler(1, HandlerA, SendA, 4));
    // The system table has its own capacity, so a full application table doesn't stop these six.
    for (uint32_t kind = 1; kind <= 6; ++kind) EXPECT_TRUE(s.RegisterSystemHandler(kind, HandlerB));
    EXPECT_FALSE(s.RegisterSystemHandler(7, HandlerB));
    for (int i = 1; i < s.appCount; ++i) EXPECT_LT(s.appKinds[i - 1], s.appKinds[i]);
}

// Sender 0 selects the system table, any other sender tried here the application table. Kind 4 is
// in both with different handlers, so the number recorded tells which table was used.
TEST_F(SessionTables, GameKindsTakenOnlyAtTheirSizeSystemKindsByTheirOwnTable) {
    s.RegisterAppHandler(4, HandlerA, SendA, 8);
    s.RegisterSystemHandler(4, HandlerB);
    struct Case {
        uint32_t from, kind, size;
        std::vector<int> calls;
    } cases[] = {
        {2, 4, 8, {1}}, {2, 4, 7, {}},  {2, 4, 9, {}},  {2, 4, 4, {}},
        {2, 5, 8, {}},  {0, 4, 8, {2}}, {0, 4, 40, {2}}, {0, 5, 8, {}},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        // An unknown kind or a wrong size is dropped with result 0, not reported as a failure.
        EXPECT_EQ(Deliver(c.from, Message(c.kind, c.size)), 0);
        EXPECT_EQ(g_calls, c.calls)
            << "from " << c.from << " kind " << c.kind << " size " << c.size;
    }
    // Under 4 bytes nothing is read, whatever the bytes say.
    for (uint32_t size = 0; size < 4; ++size) {
        g_calls.clear();
        // The bytes spell kind 4, known to both tables. Shrinking the vector leaves them in its
        // storage, so a read past the size would likely still find a handler and show up in
        // g_calls.
        std::vector<uint8_t> m = {4, 0, 0, 0};
        m.resize(size);
        EXPECT_EQ(Deliver(2, m), 0);
        EXPECT_EQ(Deliver(0, m), 0);
        EXPECT_TRUE(g_calls.empty());
    }
}

TEST_F(SessionTables, FailuresOfHandlersComeBack) {
    // A kind registered with null handlers is still a known kind: using it gives E_FAIL, while the
    // unregistered 77 below gives 0.
    s.RegisterAppHandler(5, nullptr, nullptr, 4);
    s.RegisterAppHandler(6, Failing, SendFailing, 4);
    EXPECT_EQ(Deliver(2, Message(5, 4)), E_FAIL);
    EXPECT_EQ(Deliver(2, Message(6, 4)), E_FAIL);
    // Only kind 6 had a function to run, so the E_FAIL for kind 5 came from the dispatch itself.
    EXPECT_EQ(g_calls, std::vector<int>{3});
    EXPECT_EQ(s.CallSendHandler(0, 5, 0, 0), E_FAIL);
    EXPECT_EQ(s.CallSendHandler(0, 6, 0, 0), NET_ERR_TOOBIG);
    EXPECT_EQ(s.CallSendHandler(0, 77, 0, 0), 0);
}

// Everything that needs the service fails, and changes nothing, before
// Initialize and after Shutdown.
TEST_F(SessionTables, CallsWithoutTheServiceFail) {
    // Each entry calls the fixture's session through a reference, so both rounds run against the
    // same object. The name only labels a failed check.
    std::vector<std::pair<const char*, std::function<HRESULT()>>> calls = {
        {"SelectConnection", [&] { return s.SelectConnection(0); }},
        {"ConnectTcpIp", [&] { return s.ConnectTcpIp("127.0.0.1"); }},
        {"ConnectIpx", [&] { return s.ConnectIpx(); }},
        {"EnumerateSessions", [&] { return s.EnumerateSessions(0, false); }},
        {"HostSession", [&] { return s.HostSession("S", "alice", 10, nullptr); }},
        {"JoinSession", [&] { return s.JoinSession(0, "bob", nullptr); }},
        {"EnumeratePlayers", [&] { return s.EnumeratePlayers(); }},
        {"ReceiveMessages", [&] { return s.ReceiveMessages(); }},
        {"SendTo", [&] { return s.SendTo(0, "abcd", 4); }},
        {"SendKindTo", [&] { return s.SendKindTo(0, 6); }},
        {"SendAsync", [&] { return s.SendAsync(0, "abcd", 4, 0, 0, true); }},
        {"CloseSession", [&] { return s.CloseSession(); }},
        {"StartSessionTimer", [&] { return s.StartSessionTimer(100); }},
        {"StartPlayerTimer", [&] { return s.StartPlayerTimer(100); }},
        {"ToggleSlot", [&] { return s.ToggleSlot(3); }},
        {"StartGame", [&] { return s.StartGame(); }},
        {"SetReady", [&] { return s.SetReady(true); }},
        {"SetSlotValue", [&] { return s.SetSlotValue(7); }},
        {"SendChat", [&] { return s.SendChat("hi"); }},
        {"FetchServerData", [&] { return s.FetchServerData(); }},
    };
    // Round 0 runs on a session never initialized, round 1 after Shutdown. The last pass also
    // shuts down a session that is already down.
    for (int round = 0; round < 2; ++round) {
        for (auto& [name, call] : calls) {
            EXPECT_EQ(call(), E_FAIL) << name;
            EXPECT_EQ(s.state, 0) << name;
        }
        s.Shutdown();
    }
    EXPECT_EQ(s.sessionTimer, 0u);
    EXPECT_EQ(s.playerTimer, 0u);
    // A chat line that could not be sent must not be counted as chat either.
    EXPECT_EQ(s.chatCount, 0);
}

// In state 4 a step back only leaves the game: the session stays open.
TEST_F(SessionTables, StepBackFromTheGameKeepsTheSession) {
    // The fields are set by hand because no service exists here to host or start a game.
    s.state = 4;
    s.inSession = 1;
    s.isHost = 1;
    s.StepBack(0);
    EXPECT_EQ(s.state, 3);
    EXPECT_EQ(s.inSession, 1);
    EXPECT_EQ(s.isHost, 1);
    // The argument decides how far the step goes: 1 takes state 3 straight down to 0, while 0
    // above went down by one.
    s.StepBack(1);
    EXPECT_EQ(s.state, 0);
}

}  // namespace
}  // namespace qvr
