// The session service between services of one process on 127.0.0.1:
// joining and its refusals, the ids, the order of the system messages and
// the messages, the relay's stamping, and the data of players.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net_peers.h"

namespace qvr::test {
namespace {

// The first word of a creation message is its kind and the second the player's id, so the name
// starts at byte 8. It is read up to its zero, so the message must hold a terminated text there. A
// message of eight bytes or fewer gives an empty name.
std::string Name(const Received& r) {
    return r.bytes.size() > 8 ? std::string(reinterpret_cast<const char*>(&r.bytes[8])) : std::string();
}

TEST(NetConnection, TcpIpIsTheOneConnectionAndOtherProvidersAreUnavailable) {
    Peer peer;
    struct Seen {
        int count = 0;
        std::string name;
        std::vector<uint8_t> data;
    } seen;
    // The lambda captures nothing, so it can be passed as a plain function pointer, and what it
    // sees travels through the context. It copies the address bytes because the test uses them
    // after the enumeration has returned.
    auto each = [](const NetGuid* provider, const void* data, uint32_t size, const char* name, uint32_t,
                   void* context) {
        auto* s = static_cast<Seen*>(context);
        EXPECT_TRUE(*provider == DPSPGUID_TCPIP);
        s->count++, s->name = name;
        s->data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return true;
    };
    ASSERT_EQ(peer.service->EnumConnections(&kTestApp, each, &seen, 0), S_OK);
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.name, "TCP/IP");
    // The bytes told by the enumeration must be usable as they are: they go back unchanged as the
    // address to initialize with.
    EXPECT_EQ(peer.service->InitializeConnection(seen.data.data(), 0), S_OK);

    // The host may be left out, or stand with or without a port. Once a colon is there, a port
    // from 1 to 65535 must follow: nothing, 0, 65536 and 29x are refused. The providers that are
    // known but not offered give another error than an id that names no provider.
    const struct {
        NetGuid provider;
        std::string host;
        HRESULT result;
    } cases[] = {
        {DPSPGUID_IPX, "", NET_ERR_UNAVAILABLE},
        {DPSPGUID_MODEM, "", NET_ERR_UNAVAILABLE},
        {DPSPGUID_SERIAL, "", NET_ERR_UNAVAILABLE},
        {DPSPGUID_TCPIP, "", S_OK},
        {DPSPGUID_TCPIP, "127.0.0.1", S_OK},
        {DPSPGUID_TCPIP, "localhost:29100", S_OK},
        {DPSPGUID_TCPIP, "127.0.0.1:", NET_ERR_INVALIDPARAMS},
        {DPSPGUID_TCPIP, "127.0.0.1:0", NET_ERR_INVALIDPARAMS},
        {DPSPGUID_TCPIP, "127.0.0.1:65536", NET_ERR_INVALIDPARAMS},
        {DPSPGUID_TCPIP, "127.0.0.1:29x", NET_ERR_INVALIDPARAMS},
        {DPAID_INet, "", NET_ERR_INVALIDPARAMS},  // not a provider
    };
    // One peer runs through all the rows, so the refusals of the first three must not keep the
    // later TCP/IP addresses from being accepted.
    for (const auto& c : cases)
        EXPECT_EQ(peer.service->InitializeConnection(Address(c.host, c.provider).data(), 0), c.result) << c.host;
}

TEST(NetConnection, CompoundAddressesAskForTheirSizeAndRefuseUnknownElements) {
    const char host[] = "10.0.0.1";
    NetAddressElement elements[] = {{DPAID_ServiceProvider, &DPSPGUID_TCPIP, 16}, {DPAID_INet, host, sizeof host}};
    uint32_t size = 0;
    // Without a buffer the call fails but writes the size needed, which the next line allocates.
    EXPECT_EQ(CreateCompoundAddress(elements, 2, nullptr, &size), DPERR_BUFFERTOOSMALL);
    std::vector<uint8_t> buffer(size);
    // One byte too few is refused as well, and the call replaces the short size with the full one,
    // so a caller can allocate and try again.
    uint32_t small = size - 1;
    EXPECT_EQ(CreateCompoundAddress(elements, 2, buffer.data(), &small), DPERR_BUFFERTOOSMALL);
    EXPECT_EQ(small, size);
    EXPECT_EQ(CreateCompoundAddress(elements, 2, buffer.data(), &size), S_OK);
    // This id is valid as a provider, the value of an element, but not as the kind of one.
    elements[1].kind = DPSPGUID_TCPIP;
    EXPECT_EQ(CreateCompoundAddress(elements, 2, buffer.data(), &size), NET_ERR_INVALIDPARAMS);
    // A host text cut before its zero is malformed.
    elements[1] = {DPAID_INet, host, sizeof host - 1};
    // The host array is nine bytes with its zero, so the element now carries eight. The result of
    // building is not checked here: the refusal expected is that of InitializeConnection, which
    // reads the address.
    CreateCompoundAddress(elements, 2, buffer.data(), &size);
    Peer peer;
    EXPECT_EQ(peer.service->InitializeConnection(buffer.data(), 0), NET_ERR_INVALIDPARAMS);
}

// What one enumeration told; Store fills it through the context pointer.
struct Listed {
    std::vector<NetSessionDesc> sessions;
    int timedOut = 0;
};

// The call flagged DPESC_TIMEDOUT is counted and answered with false before the description is
// touched, so desc is read only for a real session. The description is copied, so the list does
// not depend on the service's memory after the callback.
bool Store(const NetSessionDesc* desc, uint32_t*, uint32_t flags, void* context) {
    auto* l = static_cast<Listed*>(context);
    if (flags & DPESC_TIMEDOUT) return l->timedOut++, false;
    l->sessions.push_back(*desc);
    return true;
}

// Connects the peer anew on each call, so one asker can ask several ports and games in turn. The
// description names just the application and leaves the instance zero. The context is a local of
// this function, so Store has to be called before EnumSessions returns, with DPENUMSESSIONS_ASYNC
// too.
Listed Enumerate(Peer& peer, uint32_t port, const NetGuid& app, uint32_t flags, HRESULT* result = nullptr) {
    Listed l;
    EXPECT_EQ(peer.Connect(port), S_OK);
    NetSessionDesc desc{};
    desc.size = sizeof desc;
    desc.application = app;
    const HRESULT r = peer.service->EnumSessions(&desc, 0, Store, &l, flags);
    if (result) *result = r;
    return l;
}

TEST(NetEnumeration, TheHostTellsItsSessionToItsOwnGameOnly) {
    const uint16_t port = FreeLoopbackPort();
    Peer host, asker;
    ASSERT_EQ(host.Host(port, "alice", 4, "secret"), S_OK);
    Listed l = Enumerate(asker, port, kTestApp, 0);
    ASSERT_EQ(l.sessions.size(), 1u);
    EXPECT_EQ(l.timedOut, 1);
    const NetSessionDesc& s = l.sessions[0];
    EXPECT_STREQ(s.name, "S");
    EXPECT_TRUE(s.instance == host.Desc().instance);
    EXPECT_TRUE(s.application == kTestApp);
    EXPECT_EQ(s.maxPlayers, 4u);
    EXPECT_EQ(s.currentPlayers, 1u);
    // The mask keeps two bits, so this one comparison shows both that a password is required and
    // that joining is not disabled.
    EXPECT_EQ(s.flags & (DPSESSION_PASSWORDREQUIRED | DPSESSION_JOINDISABLED), uint32_t(DPSESSION_PASSWORDREQUIRED));
    EXPECT_STREQ(s.password, "");

    EXPECT_TRUE(Enumerate(asker, port, kOtherApp, 0).sessions.empty());
    HRESULT nobody = S_OK;
    const uint16_t emptyPort = FreeLoopbackPort();  // picked while the host listens
    EXPECT_TRUE(Enumerate(asker, emptyPort, kTestApp, 0, &nobody).sessions.empty());
    EXPECT_EQ(nobody, NET_ERR_NOSESSION);
}

TEST(NetEnumeration, AvailableListsOnlyJoinableSessionsAsTheHostDescribesThem) {
    const uint16_t port = FreeLoopbackPort();
    Peer host, bob, asker;
    ASSERT_EQ(host.Host(port, "alice", 3), S_OK);
    ASSERT_EQ(bob.Join(port, host.Desc().instance, "bob"), S_OK);
    // With an empty list, at(0) throws and the test fails, where an index would read past the end.
    EXPECT_EQ(Enumerate(asker, port, kTestApp, DPENUMSESSIONS_AVAILABLE).sessions.at(0).currentPlayers, 2u);

    NetSessionDesc d = host.Desc();
    d.maxPlayers = 2;  // full now
    ASSERT_EQ(host.service->SetSessionDesc(&d, 0), S_OK);
    EXPECT_TRUE(Enumerate(asker, port, kTestApp, DPENUMSESSIONS_AVAILABLE).sessions.empty());
    // The full session is still there: it is the AVAILABLE flag that hides it, not the host that
    // stops answering.
    EXPECT_EQ(Enumerate(asker, port, kTestApp, 0).sessions.size(), 1u);

    d.maxPlayers = 1;  // below the players there are: theirs
    ASSERT_EQ(host.service->SetSessionDesc(&d, 0), S_OK);
    // The host asked for 1, but alice and bob are in the session, so the limit becomes 2.
    EXPECT_EQ(host.Desc().maxPlayers, 2u);
    // Ten places for two players leave room, so the empty list below can come only from the
    // disabled joining and not from a full session.
    d.maxPlayers = 10;
    d.flags |= DPSESSION_JOINDISABLED;
    ASSERT_EQ(host.service->SetSessionDesc(&d, 0), S_OK);
    EXPECT_TRUE(Enumerate(asker, port, kTestApp, DPENUMSESSIONS_AVAILABLE).sessions.empty());
    // The description is one the host has just accepted; it is refused here because bob is a
    // client of the session and not its host.
    EXPECT_EQ(bob.service->SetSessionDesc(&d, 0), NET_ERR_NOCONNECTION);
    uint32_t size = 0;
    EXPECT_EQ(host.service->GetSessionDesc(nullptr, &size), DPERR_BUFFERTOOSMALL);
    EXPECT_EQ(size, sizeof(NetSessionDesc));
    // The client's copy follows the host's.
    bob.Settle(50);
    EXPECT_EQ(bob.Desc().maxPlayers, 10u);
    EXPECT_TRUE(bob.Desc().flags & DPSESSION_JOINDISABLED);
}

TEST(NetEnumeration, AsynchronousTellsWhatIsKnownAndAsksAgain) {
    const uint16_t port = FreeLoopbackPort();
    Peer host, asker;
    ASSERT_EQ(host.Host(port, "alice", 4), S_OK);
    // The first asynchronous call has no answer to tell yet, but it sends the question. The answer
    // comes in while the asker settles, and the next call tells it. Without the settling that call
    // would find nothing either.
    EXPECT_TRUE(Enumerate(asker, port, kTestApp, DPENUMSESSIONS_ASYNC).sessions.empty());
    asker.Settle(100);
    NetSessionDesc desc{};
    desc.application = kTestApp;
    Listed l;
    ASSERT_EQ(asker.service->EnumSessions(&desc, 0, Store, &l, DPENUMSESSIONS_ASYNC), S_OK);
    ASSERT_EQ(l.sessions.size(), 1u);
    EXPECT_STREQ(l.sessions[0].name, "S");
    // The host goes: the next answer says so.
    host.service->Close();
    asker.Settle(100);
    Listed after;
    asker.service->EnumSessions(&desc, 0, Store, &after, DPENUMSESSIONS_ASYNC);
    EXPECT_TRUE(after.sessions.empty());
}

TEST(NetJoin, RefusalsSayWhyAndNoPasswordIsEverPrinted) {
    const uint16_t port = FreeLoopbackPort();
    // The capture starts before the first service exists and ends after bob's has been released,
    // so it holds what is printed on hosting, joining, refusing and leaving.
    testing::internal::CaptureStderr();
    Peer host, bob;
    ASSERT_EQ(host.Host(port, "alice", 2, "swordfish"), S_OK);
    const NetGuid instance = host.Desc().instance;
    ASSERT_EQ(bob.Join(port, instance, "bob", "swordfish"), S_OK);
    EXPECT_EQ(bob.id, 2u);

    // One flipped bit gives an instance that is sure to differ from the host's.
    NetGuid otherInstance = instance;
    otherInstance.bytes[0] ^= 1;
    // The session has two places, taken by alice and bob, so it is full in all three rows. The
    // wrong game and the wrong instance still answer that there is no session: that answer goes
    // before the one for a full session.
    const struct {
        const char* what;
        NetGuid instance, application;
        const char* password;
        HRESULT result;
    } cases[] = {
        {"full", instance, kTestApp, "swordfish", NET_ERR_FULL},
        {"another game", instance, kOtherApp, "swordfish", NET_ERR_NOSESSION},
        {"another session", otherInstance, kTestApp, "swordfish", NET_ERR_NOSESSION},
    };
    for (const auto& c : cases) {
        Peer carol;
        EXPECT_EQ(carol.Join(port, c.instance, "carol", c.password, c.application), c.result) << c.what;
    }
    // A third place is opened so that the joins below fail for their password and not for want of
    // room.
    NetSessionDesc d = host.Desc();
    d.maxPlayers = 3;
    ASSERT_EQ(host.service->SetSessionDesc(&d, 0), S_OK);
    // The password must match exactly: another case is refused, and so is a longer text that
    // begins with the right one.
    for (const char* wrong : {"", "SWORDFISH", "swordfish2"}) {
        Peer carol;
        EXPECT_EQ(carol.Join(port, instance, "carol", wrong), NET_ERR_PASSWORD) << wrong;
    }
    // Two of three places are taken and the password below is right, so the flag alone causes the
    // refusal. It is reported with the same code as a full session.
    d.flags |= DPSESSION_JOINDISABLED;
    ASSERT_EQ(host.service->SetSessionDesc(&d, 0), S_OK);
    {
        Peer carol;
        EXPECT_EQ(carol.Join(port, instance, "carol", "swordfish"), NET_ERR_FULL);
    }
    Peer nobody;
    const uint16_t emptyPort = FreeLoopbackPort();  // picked while the host listens
    EXPECT_EQ(nobody.Join(emptyPort, instance, "dave"), NET_ERR_NOSESSION);
    // None of the refused ones became a player.
    EXPECT_EQ(host.Desc().currentPlayers, 2u);
    // A refused join must not show on the host even for a moment: a player created and removed
    // again would leave two more messages here.
    auto seen = host.Settle(50);
    ASSERT_EQ(seen.size(), 1u);  // bob's arrival only
    EXPECT_EQ(Name(seen[0]), "bob");
    // bob leaves while stderr is still captured, so what his going prints is searched too. The
    // pointer is cleared because the service may not be used after its release.
    bob.service->Release();
    bob.service = nullptr;
    host.Settle(20);
    const std::string printed = testing::internal::GetCapturedStderr();
    // This search also finds the wrong password "swordfish2", which contains the right one; the
    // capitals need a search of their own.
    EXPECT_EQ(printed.find("swordfish"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("SWORDFISH"), std::string::npos) << printed;
}

TEST(NetJoin, IdsFollowTheJoinsAndAreNeverReused) {
    const uint16_t port = FreeLoopbackPort();
    Peer host;
    ASSERT_EQ(host.Host(port, "alice", 10), S_OK);
    const NetGuid instance = host.Desc().instance;
    EXPECT_EQ(host.id, 1u);
    std::vector<uint32_t> ids;
    {
        // Both peers end with this block, and the host then settles to take in their leaves. Ids 2
        // and 3 are free when dave joins, yet he gets 4.
        Peer bob, carol;
        ASSERT_EQ(bob.Join(port, instance, "bob"), S_OK);
        ASSERT_EQ(carol.Join(port, instance, "carol"), S_OK);
        ids = {bob.id, carol.id};
    }
    host.Settle(50);
    Peer dave;
    ASSERT_EQ(dave.Join(port, instance, "dave"), S_OK);
    ids.push_back(dave.id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{2, 3, 4}));

    // Writes a player as id, name and a star for the server player, so alice becomes "1alice*".
    // Comparing the lists thus checks the order, the names and the flag at once.
    auto list = [](uint32_t id, uint32_t, const char* name, uint32_t flags, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(std::to_string(id) + name +
                                                                   (flags & DPPLAYER_SERVERPLAYER ? "*" : ""));
        return true;
    };
    host.Settle(50);
    std::vector<std::string> onHost, onDave;
    host.service->EnumPlayers(list, &onHost, 0);
    dave.service->EnumPlayers(list, &onDave, 0);
    EXPECT_EQ(onHost, (std::vector<std::string>{"1alice*", "4dave"}));
    EXPECT_EQ(onDave, onHost);
}

TEST(NetMessages, ArrivalsMessagesAndLeavesComeInOrderToEveryOtherPlayer) {
    const uint16_t port = FreeLoopbackPort();
    Peer host, bob;
    ASSERT_EQ(host.Host(port, "alice", 10), S_OK);
    const NetGuid instance = host.Desc().instance;
    ASSERT_EQ(bob.Join(port, instance, "bob"), S_OK);
    // The host keeps its own data of bob: the receiver's, in bob's leave.
    const uint32_t slot = 7;
    // Takes bob's arrival out of the host's queue. Left there, it would stand before carol's in
    // the comparison below.
    ASSERT_EQ(host.Next()->Kind(), uint32_t(DPSYS_CREATEPLAYERORGROUP));
    ASSERT_EQ(host.service->SetPlayerData(bob.id, &slot, 4, DPSET_LOCAL), S_OK);
    {
        Peer carol;
        ASSERT_EQ(carol.Join(port, instance, "carol"), S_OK);
        for (uint32_t i = 0; i < 3; ++i) ASSERT_EQ(carol.SendTo(0, U32s({100, i})), S_OK);
        // carol's player is destroyed first and her peer ends right after, yet the others must see
        // a single leave.
        ASSERT_EQ(carol.service->DestroyPlayer(carol.id), S_OK);
    }
    // A line reads sender:kind,second word. System messages come from 0, with 3 for an arrival and
    // 5 for a leave, and their second word is the player's id. So "3:100,2" is carol's last
    // message and "0:5,3" her leave, which must not overtake it.
    for (Peer* p : {&host, &bob}) {
        std::vector<std::string> seen;
        for (const Received& r : p->Settle(100)) {
            std::string line = std::to_string(r.from) + ":" + std::to_string(r.Kind()) + "," + std::to_string(r.Field(1));
            if (r.Kind() == DPSYS_CREATEPLAYERORGROUP) line += "," + Name(r);
            seen.push_back(line);
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"0:3,3,carol", "3:100,0", "3:100,1", "3:100,2", "0:5,3"}));
    }
    // bob's leave carries the slot the host stored for him, and only there.
    ASSERT_EQ(bob.service->DestroyPlayer(bob.id), S_OK);
    bob.service->Close();
    auto left = host.Next();
    ASSERT_TRUE(left);
    // The four words are the kind, bob's id 2, the length 4 of the data and the data itself, the 7
    // stored above.
    EXPECT_EQ(left->bytes, U32s({DPSYS_DESTROYPLAYERORGROUP, 2, 4, slot}));
}

TEST(NetMessages, NoPlayerReceivesItsOwnSend) {
    const uint16_t port = FreeLoopbackPort();
    Peer host, bob, carol;
    ASSERT_EQ(host.Host(port, "alice", 10), S_OK);
    ASSERT_EQ(bob.Join(port, host.Desc().instance, "bob"), S_OK);
    ASSERT_EQ(carol.Join(port, host.Desc().instance, "carol"), S_OK);
    // Takes the arrivals out of the queues, so that the counts below are of the sends alone.
    for (Peer* p : {&host, &bob, &carol}) p->Settle(20);

    Peer* all[] = {&host, &bob, &carol};
    for (Peer* sender : all) {
        // The sender's id is in the body too, so a message delivered under the wrong sender would
        // not match.
        ASSERT_EQ(sender->SendTo(0, U32s({101, sender->id})), S_OK);
        ASSERT_EQ(sender->service->SendChatMessage(sender->id, 0, 0, "hi"), S_OK);
        for (Peer* p : all) {
            // The sender waits like the others, so an echo that comes late is still noticed.
            auto got = p->Settle(50);
            if (p == sender) {
                EXPECT_TRUE(got.empty()) << "echo to " << p->id;
                continue;
            }
            ASSERT_EQ(got.size(), 2u);
            EXPECT_EQ(got[0].from, sender->id);
            EXPECT_EQ(got[0].bytes, U32s({101, sender->id}));
            // A chat arrives as a system message: its sender is 0, and the player who spoke is in
            // the second word. Three words and "hi" with its zero make 15 bytes.
            std::vector<uint8_t> chat = U32s({DPSYS_CHAT, sender->id, 0});
            chat.insert(chat.end(), {'h', 'i', 0});
            EXPECT_EQ(got[1].from, 0u);
            EXPECT_EQ(got[1].bytes, chat);
        }
    }
    // One receiver: only it.
    ASSERT_EQ(bob.SendTo(carol.id, U32s({102})), S_OK);
    EXPECT_TRUE(host.Settle(50).empty());
    // No further wait is needed: the host's settling has pumped all the services of this process,
    // carol's included.
    auto got = carol.Settle(0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].from, bob.id);
    EXPECT_EQ(bob.SendTo(bob.id, U32s({102})), NET_ERR_INVALIDPLAYER);
}

TEST(NetMessages, SendsAndReceivesCheckTheirArguments) {
    const uint16_t port = FreeLoopbackPort();
    Peer host, bob;
    ASSERT_EQ(host.Host(port, "alice", 10), S_OK);
    ASSERT_EQ(bob.Join(port, host.Desc().instance, "bob"), S_OK);
    host.Settle(20);
    // The largest message allowed and one a byte longer. The fill is not zero, so the comparison
    // with the zeroed receive buffer would show bytes that were not copied.
    std::vector<uint8_t> cap(kNetMaxMessage, 0xab), over(kNetMaxMessage + 1);
    EXPECT_EQ(bob.SendTo(9, U32s({100})), NET_ERR_INVALIDPLAYER);
    EXPECT_EQ(bob.service->Send(host.id, 0, 0, cap.data(), 4), NET_ERR_INVALIDPLAYER);  // not bob's own
    EXPECT_EQ(bob.SendTo(0, over), NET_ERR_TOOBIG);
    uint32_t messageId = 0;
    EXPECT_EQ(bob.service->SendEx(bob.id, 1, DPSEND_ASYNC, cap.data(), uint32_t(cap.size()), 0, 0, nullptr, &messageId),
              S_OK);
    EXPECT_NE(messageId, 0u);

    uint32_t from = 0, to = 0, size = 0;
    // Waits at most two seconds. Receive without a buffer reports the size and leaves the message
    // in the queue, so the loop can poll without taking what the next lines examine.
    const uint64_t end = MonotonicMicros() + 2000000;
    HRESULT r;
    while ((r = host.service->Receive(&from, &to, 0, nullptr, &size)) == DPERR_NOMESSAGES && MonotonicMicros() < end)
        PumpNetServices();
    ASSERT_EQ(r, DPERR_BUFFERTOOSMALL);
    EXPECT_EQ(size, kNetMaxMessage);
    std::vector<uint8_t> buffer(size);
    // A buffer one byte short must not cost the message: the same call with the full size still
    // gets it. The size is set anew before each call because Receive writes to it.
    size = kNetMaxMessage - 1;
    EXPECT_EQ(host.service->Receive(&from, &to, 0, buffer.data(), &size), DPERR_BUFFERTOOSMALL);
    size = kNetMaxMessage;
    ASSERT_EQ(host.service->Receive(&from, &to, 0, buffer.data(), &size), S_OK);
    EXPECT_EQ(buffer, cap);
    EXPECT_EQ(from, bob.id);
    EXPECT_EQ(to, host.id);
    EXPECT_EQ(host.service->Receive(&from, &to, 0, buffer.data(), &size), DPERR_NOMESSAGES);
}

TEST(NetMessages, TheEventIsSetWhileAMessageWaits) {
    const uint16_t port = FreeLoopbackPort();
    Peer host, bob;
    ASSERT_EQ(host.Host(port, "alice", 10), S_OK);
    ASSERT_EQ(bob.Join(port, host.Desc().instance, "bob"), S_OK);
    // A successful wait resets the event, so this loop ends once it is clear. It runs again after
    // the arrival has been taken, so that the wait below can succeed only for bob's messages.
    while (WaitForMultipleObjects(1, &host.event, false, 0) == WAIT_OBJECT_0) {}
    host.Settle(20);  // bob's arrival, taken
    while (WaitForMultipleObjects(1, &host.event, false, 0) == WAIT_OBJECT_0) {}
    ASSERT_EQ(bob.SendTo(1, U32s({100})), S_OK);
    ASSERT_EQ(bob.SendTo(1, U32s({101})), S_OK);
    const uint64_t end = MonotonicMicros() + 2000000;
    while (WaitForMultipleObjects(1, &host.event, false, 0) != WAIT_OBJECT_0 && MonotonicMicros() < end)
        PumpNetServices();
    ASSERT_EQ(host.Next(0)->Kind(), 100u);
    // One still waits: the event says so again.
    PumpNetServices();
    // The wait above has used up the signal, though two messages were sent. Pumping with 101 still
    // in the queue must set it again, or a game that takes one message per wake would leave the
    // rest lying. Once 101 is taken, pumping leaves it clear.
    EXPECT_EQ(WaitForMultipleObjects(1, &host.event, false, 0), WAIT_OBJECT_0);
    ASSERT_EQ(host.Next(0)->Kind(), 101u);
    PumpNetServices();
    EXPECT_EQ(WaitForMultipleObjects(1, &host.event, false, 0), WAIT_TIMEOUT);
}

TEST(NetPlayerData, LocalDataStaysLocalAndTheServerPlayersDataReachesEveryoneLaterJoinersToo) {
    const uint16_t port = FreeLoopbackPort();
    Peer host, bob;
    ASSERT_EQ(host.Host(port, "alice", 10), S_OK);
    const NetGuid instance = host.Desc().instance;
    ASSERT_EQ(bob.Join(port, instance, "bob"), S_OK);
    // The whole array is sent, so the size to get back is 30 and not the 8 of the text with its
    // zero.
    const char text[30] = "Welcome";
    ASSERT_EQ(host.service->SetPlayerData(1, text, sizeof text, DPSET_GUARANTEED), S_OK);
    const uint32_t mine = 5;
    // The local data is a store of its own: setting it after the remote data must not replace
    // "Welcome", which the host too reads back below.
    ASSERT_EQ(host.service->SetPlayerData(1, &mine, 4, DPSET_LOCAL), S_OK);
    EXPECT_EQ(bob.service->SetPlayerData(1, text, sizeof text, 0), NET_ERR_INVALIDPLAYER);  // not bob's
    bob.Settle(50);
    Peer carol;
    // carol was not there when the data was set, so she can have it only from her joining.
    ASSERT_EQ(carol.Join(port, instance, "carol"), S_OK);
    for (Peer* p : {&host, &bob, &carol}) {
        char got[30] = {};
        uint32_t size = sizeof got;
        ASSERT_EQ(p->service->GetPlayerData(1, got, &size, DPGET_REMOTE), S_OK);
        EXPECT_EQ(size, sizeof text);
        EXPECT_STREQ(got, "Welcome");
        size = 0;
        EXPECT_EQ(p->service->GetPlayerData(1, nullptr, &size, DPGET_REMOTE), DPERR_BUFFERTOOSMALL);
        EXPECT_EQ(size, sizeof text);
        size = sizeof got;
        ASSERT_EQ(p->service->GetPlayerData(1, got, &size, DPGET_LOCAL), S_OK);
        // The others have no local data for alice, which is a success with size 0 and not an
        // error. The host finds its four bytes.
        EXPECT_EQ(size, p == &host ? 4u : 0u);
    }
    // A client's own remote data reaches the others with its id, whatever
    // it names.
    const uint32_t value = 77;
    ASSERT_EQ(bob.service->SetPlayerData(bob.id, &value, 4, 0), S_OK);
    carol.Settle(50);
    uint32_t got = 0, size = 4;
    ASSERT_EQ(carol.service->GetPlayerData(bob.id, &got, &size, DPGET_REMOTE), S_OK);
    EXPECT_EQ(got, value);
    EXPECT_EQ(carol.service->GetPlayerData(42, &got, &size, 0), NET_ERR_INVALIDPLAYER);
}

TEST(NetSessionEnd, TheHostsGoingIsLostSessionForItsClientsAfterWhatItSent) {
    const uint16_t port = FreeLoopbackPort();
    Peer host, bob;
    ASSERT_EQ(host.Host(port, "alice", 10), S_OK);
    ASSERT_EQ(bob.Join(port, host.Desc().instance, "bob"), S_OK);
    host.Settle(20);
    // The host is released right after the send, with no pumping by the test in between, so the
    // message must still go out before the connection ends.
    ASSERT_EQ(host.SendTo(bob.id, U32s({100})), S_OK);
    host.service->Release();
    host.service = nullptr;
    std::vector<uint32_t> kinds;
    for (const Received& r : bob.Settle(100)) kinds.push_back(r.Kind());
    // The message comes first and the loss last: the end of the session must not discard what had
    // already been sent.
    EXPECT_EQ(kinds, (std::vector<uint32_t>{100, DPSYS_SESSIONLOST}));
    EXPECT_EQ(bob.SendTo(0, U32s({100})), NET_ERR_SESSIONLOST);
    EXPECT_EQ(bob.service->SendChatMessage(bob.id, 0, 0, "hi"), NET_ERR_SESSIONLOST);
    // The loss is told once: the failed sends above do not queue it again.
    EXPECT_TRUE(bob.Settle(20).empty());
    // Closing it leaves the service ready for another session.
    EXPECT_EQ(bob.service->Close(), S_OK);
    // The new host takes the same port as the one released, and bob joins it with the service that
    // had lost its session.
    Peer again;
    ASSERT_EQ(again.Host(port, "carol", 10), S_OK);
    EXPECT_EQ(bob.Join(port, again.Desc().instance, "bob"), S_OK);
}

}  // namespace
}  // namespace qvr::test
