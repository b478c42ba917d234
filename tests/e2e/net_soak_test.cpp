// The soak: in a running network game bob sends 2,000 object states (kind
// 102) and 20 position blocks (kind 104) a second. The host must apply
// every one of them, its occupant chains must stay sound, and neither
// copy's memory may grow by more than 4 MiB from early in the run to its
// end. Both copies run on the real clock, their passes as fast as they go.
//
// 10 s here; `make soak` runs it for 60 s (QVR_SOAK_SECONDS).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "net_run.h"
#include "support/loopback_port.h"

using namespace e2e;

namespace {

// Under AddressSanitizer freed memory waits in its quarantine before it is
// used again, so the resident size grows with every allocation: the copies'
// memory is then not checked.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryIsTheProgramsOwn = false;
#else
constexpr bool kMemoryIsTheProgramsOwn = true;
#endif

int SoakSeconds() {
    const char* v = std::getenv("QVR_SOAK_SECONDS");
    int s = v ? std::atoi(v) : 0;
    return s > 0 ? s : 10;
}

Child StartSoaker(const std::string& dir, const std::string& script, const std::string& tag) {
    return Start(dir, {"--data", QVR_GAME_DIR, "--clock-step", "0", "--fps", "0", "--no-single-instance",
                       "--net-listen", "127.0.0.1", "--net-script", script},
                 tag);
}

}  // namespace

TEST(NetSoak, TheHostAppliesEveryMessageWithSoundChainsAndSteadyMemory) {
    const int seconds = SoakSeconds();
    // The first memory reading: after 10 s, or a fifth of a shorter run.
    const int early = std::min(10000, seconds * 200);
    const std::string address = "connect 127.0.0.1:" + std::to_string(qvr::test::FreeLoopbackPort()) + "\n";
    const std::string limit = std::to_string(seconds * 1000 + 60000);
    std::string dir = MakeFolder("net_soak");
    std::string host = WriteScript(dir, "host.txt",
                                      "init\n" + address +
                                          "host S alice 10\nwait slot 1 taken 20000\nstart\nwait ingame 20000\n"
                                          "quiet 1\nchat go\nwait chat mark " + limit + "\nrss\nwait chat done " +
                                          limit + "\nrss\ncheck\nquit\n");
    std::string join = WriteScript(dir, "join.txt",
                                      "init\n" + address +
                                          "enumerate 2000\njoin 0 bob\nwait ingame 20000\nwait chat go 20000\n"
                                          "quiet 1\nsoak " + std::to_string(early) + " 2000 20\nrss\nchat mark\n"
                                          "soak " + std::to_string(seconds * 1000 - early) +
                                          " 2000 20\nrss\nchat done\nwait lost " + limit + "\nquit\n");
    Child alice = StartSoaker(dir, host, "alice");
    Reaper aliceReaper{alice.pid};
    ASSERT_TRUE(WaitForOutput(alice, "net: host S alice 10: ok", 20)) << ReadFile(alice.stderrPath);
    Child bob = StartSoaker(dir, join, "bob");
    Reaper bobReaper{bob.pid};
    EXPECT_EQ(WaitExit(alice, seconds + 120), 0);
    EXPECT_EQ(WaitExit(bob, 30), 0);
    std::string a = ReadFile(alice.stderrPath), b = ReadFile(bob.stderrPath);
    // Bob sent at the rates asked, none refused.
    long long sent102 = 0, sent104 = 0, failed = 0;
    int soaks = 0;
    std::istringstream lines(b);
    for (std::string line; std::getline(lines, line);) {
        long long n102 = 0, n104 = 0, f = 0;
        size_t at = line.find(": sent ");
        if (line.rfind("net: soak ", 0) != 0 || at == std::string::npos ||
            std::sscanf(line.c_str() + at, ": sent %lld kind 102 and %lld kind 104, %lld failed", &n102, &n104, &f) != 3)
            continue;
        sent102 += n102, sent104 += n104, failed += f, ++soaks;
    }
    const long long states = 2000ll * seconds, blocks = 20ll * seconds;
    EXPECT_EQ(soaks, 2) << b;
    EXPECT_EQ(sent102, states) << b;
    EXPECT_EQ(sent104, blocks) << b;
    EXPECT_EQ(failed, 0) << b;
    // The host applied exactly those, and its chains are sound.
    EXPECT_EQ(NumberAfter(a, "net: applied kind 102: "), states) << a;
    EXPECT_EQ(NumberAfter(a, "net: applied kind 104: "), blocks) << a;
    EXPECT_NE(a.find("net: chains valid, "), std::string::npos) << a;
    // Memory from the early reading to the end, on both sides.
    for (const std::string* err : {&a, &b}) {
        size_t first = err->find("net: rss ");
        ASSERT_NE(first, std::string::npos) << *err;
        long long at = NumberAfter(*err, "net: rss "), end = NumberAfter(err->substr(first + 1), "net: rss ");
        ASSERT_GT(at, 0) << *err;
        ASSERT_GT(end, 0) << *err;
        if (kMemoryIsTheProgramsOwn) EXPECT_LE(end - at, 4096) << *err;
    }
}
