// The session service against what a peer may put on the wire: forged
// senders, frames over the cap or malformed, frames in pieces, a peer that
// dies or falls silent; and the frame reader itself.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "net_peers.h"
#include "platform/net/frames.h"
#include "platform/net/link.h"
#include "support/stepped_clock.h"

namespace qvr::test {
namespace {

std::vector<uint8_t> Encode(const Frame& f) {
    std::vector<uint8_t> out;
    EncodeFrame(f, &out);
    return out;
}

Frame Of(FrameType type) {
    Frame f;
    f.type = type;
    return f;
}

// A peer that speaks the frames itself, pumping the services of this
// process while it waits.
struct RawPeer {
    int fd = -1;
    FrameReader reader;

    explicit RawPeer(uint32_t port) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    ~RawPeer() {
        if (fd >= 0) close(fd);
    }
    void Write(const std::vector<uint8_t>& bytes) {
        EXPECT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    void Write(const Frame& f) { Write(Encode(f)); }
    // The next frame other than a ping, or false when the host closed the
    // connection or nothing came in `ms`.
    bool Read(Frame* f, uint32_t ms = 2000) {
        const uint64_t end = MonotonicMicros() + uint64_t(ms) * 1000;
        while (MonotonicMicros() < end) {
            FrameStatus status;
            while ((status = reader.Next(f)) == FRAME_OK)
                if (f->type != FRAME_PING) return true;
            if (status == FRAME_ERROR) return false;
            PumpNetServices();
            uint8_t chunk[4096];
            const ssize_t n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n == 0) return false;
            if (n > 0) reader.Feed(chunk, size_t(n));
        }
        return false;
    }
    // Whether the host has closed the connection (what it sent is read).
    bool Closed(uint32_t ms = 2000) {
        Frame f;
        while (Read(&f, ms)) {}
        uint8_t byte;
        return recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
    }
    // Joins the host's session and creates the player `name`; its id.
    uint32_t Join(const NetGuid& instance, const char* name) {
        Frame request = Of(FRAME_JOIN_REQUEST);
        request.application = kTestApp;
        request.instance = instance;
        Write(request);
        Frame accept;
        EXPECT_TRUE(Read(&accept));
        EXPECT_EQ(accept.type, FRAME_JOIN_ACCEPT);
        Frame create = Of(FRAME_CREATE);
        create.text = name;
        Write(create);
        return accept.id;
    }
};

struct HostAndBob {
    Peer host, bob;
    NetGuid instance;
    explicit HostAndBob(uint32_t port) {
        EXPECT_EQ(host.Host(port, "alice", 10), S_OK);
        instance = host.Desc().instance;
        EXPECT_EQ(bob.Join(port, instance, "bob"), S_OK);
        host.Settle(20);
        bob.Settle(0);
    }
};

TEST(NetRelay, EverySenderIsStampedWhateverItClaims) {
    const uint16_t port = FreeLoopbackPort();
    HostAndBob s(port);
    RawPeer mallory(port);
    const uint32_t id = mallory.Join(s.instance, "mallory");
    ASSERT_EQ(id, 3u);
    EXPECT_EQ(s.host.Next()->Kind(), uint32_t(DPSYS_CREATEPLAYERORGROUP));
    EXPECT_EQ(s.bob.Next()->Kind(), uint32_t(DPSYS_CREATEPLAYERORGROUP));

    const std::vector<uint8_t> body = U32s({100, 1});
    Frame forged = Of(FRAME_MESSAGE);
    forged.id = 1;  // claims to be the host's player
    forged.data = body.data(), forged.size = uint32_t(body.size());
    mallory.Write(forged);
    forged.id = 0;  // claims to be the service itself
    forged.to = s.bob.id;
    mallory.Write(forged);
    Frame chat = Of(FRAME_CHAT);
    chat.id = s.bob.id;
    chat.text = "I am bob";
    mallory.Write(chat);

    auto onHost = s.host.Settle(100), onBob = s.bob.Settle(0);
    ASSERT_EQ(onHost.size(), 2u);
    EXPECT_EQ(onHost[0].from, id);
    EXPECT_EQ(onHost[1].Field(1), id);  // the chat's sender
    ASSERT_EQ(onBob.size(), 3u);
    for (int i : {0, 1}) EXPECT_EQ(onBob[i].from, id);
    EXPECT_EQ(onBob[2].Field(1), id);
    // A client's data is its own, whatever id its frame names.
    const uint32_t value = 9;
    Frame data = Of(FRAME_DATA);
    data.id = 1;
    data.data = reinterpret_cast<const uint8_t*>(&value), data.size = 4;
    mallory.Write(data);
    s.bob.Settle(100);
    uint32_t got = 0, size = 4;
    EXPECT_EQ(s.bob.service->GetPlayerData(1, &got, &size, 0), S_OK);
    EXPECT_EQ(size, 0u);
    size = 4;
    EXPECT_EQ(s.bob.service->GetPlayerData(id, &got, &size, 0), S_OK);
    EXPECT_EQ(got, value);
}

TEST(NetRelay, AFrameOverTheCapOrMalformedDropsItsConnection) {
    const uint16_t port = FreeLoopbackPort();
    HostAndBob s(port);
    const NetGuid instance = s.instance;
    std::vector<std::vector<uint8_t>> bad;
    bad.push_back({0x41, 0x00, 0x01, 0x00});  // a length of kFrameMax + 1
    ASSERT_EQ(0x10041u, kFrameMax + 1);
    bad.push_back({0, 0, 0, 0});              // no type
    bad.push_back({1, 0, 0, 0, 0x7f});        // an unknown type
    bad.push_back({5, 0, 0, 0, FRAME_MESSAGE, 1, 2, 3, 4});  // a message cut short
    bad.push_back(Encode(Of(FRAME_JOIN_ACCEPT)));  // only the host sends it
    bad.push_back(Encode(Of(FRAME_DESTROY)));      // only the host sends it
    for (const auto& bytes : bad) {
        RawPeer raw(port);
        raw.Join(instance, "raw");
        auto created = s.host.Next();
        ASSERT_TRUE(created);
        ASSERT_EQ(created->Kind(), uint32_t(DPSYS_CREATEPLAYERORGROUP));
        const uint32_t id = created->Field(1);
        raw.Write(bytes);
        EXPECT_TRUE(raw.Closed());
        auto gone = s.host.Next();
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->bytes, U32s({DPSYS_DESTROYPLAYERORGROUP, id, 0}));
    }
    // The others go on.
    ASSERT_EQ(s.bob.SendTo(1, U32s({100})), S_OK);
    auto rest = s.host.Settle(100);
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.back().Kind(), 100u);
}

TEST(NetRelay, AFrameFedAByteAtATimeArrivesWhole) {
    const uint16_t port = FreeLoopbackPort();
    HostAndBob s(port);
    RawPeer raw(port);
    raw.Join(s.instance, "raw");
    s.host.Next();
    std::vector<uint8_t> body(300);
    for (size_t i = 0; i < body.size(); ++i) body[i] = uint8_t(i * 7);
    Frame m = Of(FRAME_MESSAGE);
    m.to = 1;
    m.data = body.data(), m.size = uint32_t(body.size());
    for (uint8_t byte : Encode(m)) {
        raw.Write(std::vector<uint8_t>{byte});
        PumpNetServices();
    }
    auto got = s.host.Next();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->bytes, body);
}

// Waits for a byte on `fd`, pumping the services of this process.
char AwaitByte(int fd) {
    for (;;) {
        PumpNetServices();
        pollfd p{fd, POLLIN, 0};
        char byte = 0;
        if (poll(&p, 1, 1) == 1) return read(fd, &byte, 1) == 1 ? byte : '?';
    }
}

TEST(NetRelay, AKilledClientIsAtOnceALeave) {
    const uint16_t port = FreeLoopbackPort();
    int hosted[2], ready[2], go[2];
    ASSERT_EQ(pipe(hosted), 0);
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    // The joiner's process starts before any service of this one exists:
    // it shares none of their sockets.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char byte;
        (void)!read(hosted[0], &byte, 1);
        Peer carol;
        carol.Connect(port);
        NetSessionDesc desc{}, found{};
        desc.application = kTestApp;
        auto take = [](const NetSessionDesc* d, uint32_t*, uint32_t flags, void* context) {
            if (!(flags & DPESC_TIMEDOUT)) *static_cast<NetSessionDesc*>(context) = *d;
            return false;
        };
        carol.service->EnumSessions(&desc, 0, take, &found, 0);
        const char result = carol.Join(port, found.instance, "carol") == S_OK ? 'y' : 'n';
        carol.Settle(20);
        (void)!write(ready[1], &result, 1);
        (void)!read(go[0], &byte, 1);
        _exit(0);  // without a word to the host
    }
    HostAndBob s(port);
    ASSERT_EQ(write(hosted[1], "x", 1), 1);
    ASSERT_EQ(AwaitByte(ready[0]), 'y');
    for (Peer* p : {&s.host, &s.bob}) ASSERT_EQ(p->Next()->Kind(), uint32_t(DPSYS_CREATEPLAYERORGROUP));
    const uint64_t killed = MonotonicMicros();
    ASSERT_EQ(write(go[1], "x", 1), 1);
    waitpid(child, nullptr, 0);
    for (Peer* p : {&s.host, &s.bob}) {
        auto gone = p->Next(5000);
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->Kind(), uint32_t(DPSYS_DESTROYPLAYERORGROUP));
        EXPECT_EQ(gone->Field(1), 3u);
    }
    // Long before the silence limit: the connection's end showed it.
    EXPECT_LT(MonotonicMicros() - killed, uint64_t(kLinkSilenceMs) * 1000 / 2);
    for (int fd : {hosted[0], hosted[1], ready[0], ready[1], go[0], go[1]}) close(fd);
}

// On a stepped clock: a peer silent for 30 s of ticks in a moment of real
// time stays; one silent for 10 s by both is dropped, while one whose
// service keeps it alive stays.
TEST(NetRelay, TenSecondsOfSilenceByTheTickAndTheClockDropAPeer) {
    const uint16_t port = FreeLoopbackPort();
    SteppedClock clock(1000, kTickOffset);
    HostAndBob s(port);
    RawPeer silent(port);
    const uint32_t id = silent.Join(s.instance, "silent");
    const uint64_t joined = MonotonicMicros();
    s.host.Next();
    s.bob.Next();
    for (int second = 0; second < 30; ++second) {
        AdvanceTickOnePass();
        ASSERT_TRUE(s.host.Settle(1).empty()) << second;
    }
    std::optional<Received> gone;
    while (!gone && MonotonicMicros() - joined < 15000000) {
        AdvanceTickOnePass();
        gone = s.host.Next(100);
    }
    ASSERT_TRUE(gone);
    EXPECT_GE(MonotonicMicros() - joined, uint64_t(kLinkSilenceMs) * 1000);
    EXPECT_EQ(gone->bytes, U32s({DPSYS_DESTROYPLAYERORGROUP, id, 0}));
    EXPECT_TRUE(silent.Closed());
    EXPECT_TRUE(s.host.Settle(5).empty());
    EXPECT_EQ(s.bob.SendTo(1, U32s({100})), S_OK);
    EXPECT_EQ(s.host.Next()->Kind(), 100u);
}

TEST(NetRelay, ASecondOfRoundTripsOnTheRealClockKeepsItsConnection) {
    const uint16_t port = FreeLoopbackPort();
    HostAndBob s(port);
    const uint64_t end = MonotonicMicros() + 1000000;
    uint32_t trips = 0;
    while (MonotonicMicros() < end) {
        ASSERT_EQ(s.bob.SendTo(1, U32s({100, trips})), S_OK);
        auto there = s.host.Next();
        ASSERT_TRUE(there);
        ASSERT_EQ(there->bytes, U32s({100, trips}));
        ASSERT_EQ(s.host.SendTo(s.bob.id, U32s({101, trips})), S_OK);
        auto back = s.bob.Next();
        ASSERT_TRUE(back);
        ASSERT_EQ(back->bytes, U32s({101, trips})) << "trip " << trips;
        ++trips;
    }
}

TEST(NetRelay, APeerThatLeavesOverAMebibyteUnreadIsDropped) {
    const uint16_t port = FreeLoopbackPort();
    HostAndBob s(port);
    RawPeer reader(port);
    const int small = 4096;
    setsockopt(reader.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const uint32_t id = reader.Join(s.instance, "reader");
    ASSERT_EQ(s.host.Next()->Kind(), uint32_t(DPSYS_CREATEPLAYERORGROUP));
    const std::vector<uint8_t> block(kNetMaxMessage, 1);
    // Far more than the sockets hold: the rest waits unread in the host.
    std::optional<Received> gone;
    for (int sent = 0; sent < 1000 && !gone; ++sent) {
        ASSERT_EQ(s.host.SendTo(id, block), S_OK);
        gone = s.host.Next(0);
    }
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->bytes, U32s({DPSYS_DESTROYPLAYERORGROUP, id, 0}));
    EXPECT_EQ(s.host.SendTo(id, block), NET_ERR_INVALIDPLAYER);
    // bob, who reads, stays: he saw the reader come and go, then the block.
    ASSERT_EQ(s.host.SendTo(s.bob.id, block), S_OK);
    auto got = s.bob.Settle(100);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].bytes, U32s({DPSYS_DESTROYPLAYERORGROUP, id, 0}));
    EXPECT_EQ(got[2].bytes, block);
}

// A listener on 127.0.0.1 that the test answers for by hand.
int ListenRaw(uint32_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0), one = 1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(listen(fd, 4), 0);
    return fd;
}

TEST(NetRelay, AHostThatBreaksTheProtocolIsALostSession) {
    const uint16_t port = FreeLoopbackPort();
    const int listener = ListenRaw(port);
    // The host's process: it admits the joiner and, once told, sends a
    // message cut short; it keeps the connection open until told again.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = accept(listener, nullptr, nullptr);
        uint8_t request[256];
        (void)!recv(fd, request, sizeof request, 0);
        Frame accept = Of(FRAME_JOIN_ACCEPT);
        accept.id = 2;
        const std::vector<uint8_t> answer = Encode(accept), cut = {5, 0, 0, 0, FRAME_MESSAGE, 1, 0, 0, 0};
        (void)!send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        char byte;
        (void)!read(go[0], &byte, 1);
        (void)!send(fd, cut.data(), cut.size(), MSG_NOSIGNAL);
        (void)!read(go[0], &byte, 1);
        _exit(0);
    }
    // However the test ends, the host's process ends with it.
    struct Ending {
        pid_t child;
        int fds[3];
        ~Ending() {
            (void)!write(fds[2], "xx", 2);
            waitpid(child, nullptr, 0);
            for (int fd : fds) close(fd);
        }
    } ending{child, {listener, go[0], go[1]}};
    Peer bob;
    ASSERT_EQ(bob.Join(port, NetGuid{}, "bob"), S_OK);
    EXPECT_EQ(bob.id, 2u);
    ASSERT_EQ(write(go[1], "x", 1), 1);
    auto lost = bob.Next();
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->bytes, U32s({DPSYS_SESSIONLOST}));
    EXPECT_EQ(bob.SendTo(0, U32s({100})), NET_ERR_SESSIONLOST);
}

TEST(NetRelay, AJoinThatGetsNoAnswerTimesOut) {
    const uint16_t port = FreeLoopbackPort();
    const int fd = ListenRaw(port);  // it takes the connection and never speaks
    Peer bob;
    EXPECT_EQ(bob.Join(port, NetGuid{}, "bob"), NET_ERR_TIMEOUT);
    close(fd);
}

TEST(NetFrames, EveryFrameReadsBackAsWrittenInAnyPieces) {
    const std::vector<uint8_t> payload = {1, 2, 3, 0, 5};
    std::vector<Frame> frames;
    for (int t = FRAME_ENUM_REQUEST; t <= FRAME_LAST; ++t) {
        Frame f = Of(FrameType(t));
        f.id = 7, f.to = 9, f.found = true, f.announce = true;
        f.application = kTestApp, f.instance = kOtherApp;
        f.flags = 0x420, f.maxPlayers = 10, f.currentPlayers = 2;
        f.text = t == FRAME_CHAT ? "<bob> hi" : "bob";
        f.data = payload.data(), f.size = uint32_t(payload.size());
        frames.push_back(f);
    }
    std::vector<uint8_t> stream;
    for (const Frame& f : frames) EncodeFrame(f, &stream);
    for (size_t piece : {size_t(1), size_t(3), stream.size()}) {
        FrameReader reader;
        std::vector<std::vector<uint8_t>> again;
        Frame f;
        for (size_t at = 0; at < stream.size(); at += piece) {
            reader.Feed(stream.data() + at, std::min(piece, stream.size() - at));
            while (reader.Next(&f) == FRAME_OK) again.push_back(Encode(f));
        }
        ASSERT_EQ(again.size(), frames.size()) << piece;
        for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(again[i], Encode(frames[i])) << i;
        EXPECT_EQ(reader.Next(&f), FRAME_NONE);
    }
}

// A player's creation with a name of `length` characters.
std::vector<uint8_t> NameFrame(size_t length) {
    std::vector<uint8_t> b(4 + 1 + length + 1, 'a');
    b[0] = uint8_t(b.size() - 4), b[1] = b[2] = b[3] = 0;
    b[4] = FRAME_CREATE;
    b.back() = 0;
    return b;
}

TEST(NetFrames, BadFramesAreErrorsAndStayErrors) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"over the cap", {0x41, 0x00, 0x01, 0x00}},
        {"empty", {0, 0, 0, 0}},
        {"unknown type", {1, 0, 0, 0, 0}},
        {"a field cut short", {3, 0, 0, 0, FRAME_DESTROY, 1, 2}},
        {"bytes behind the last field", {6, 0, 0, 0, FRAME_DESTROY, 1, 2, 3, 4, 5}},
        {"a name of 25 characters", NameFrame(25)},
        {"a text without its zero", {4, 0, 0, 0, FRAME_CREATE, 'a', 'b', 'c'}},
    };
    Frame f;
    const std::vector<uint8_t> longest = NameFrame(kNetMaxName);
    ASSERT_TRUE(DecodeFrame(longest.data() + 4, uint32_t(longest.size() - 4), &f));
    EXPECT_EQ(f.text, std::string(kNetMaxName, 'a'));
    for (const auto& c : cases) {
        FrameReader reader;
        reader.Feed(c.bytes.data(), c.bytes.size());
        const std::vector<uint8_t> good = Encode(Of(FRAME_PING));
        reader.Feed(good.data(), good.size());
        EXPECT_EQ(reader.Next(&f), FRAME_ERROR) << c.what;
        EXPECT_EQ(reader.Next(&f), FRAME_ERROR) << c.what;
    }
}

}  // namespace
}  // namespace qvr::test
