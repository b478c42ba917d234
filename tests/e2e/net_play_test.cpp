// Network play through two real copies of the game, headless, each driven
// by its network script: alice hosts, bob joins and chats, the host starts
// and both enter the game; waits that fail, passwords and two copies
// without the single-instance lock.
#include <gtest/gtest.h>

#include <string>

#include "net_run.h"
#include "support/front_end_data.h"
#include "support/loopback_port.h"

using namespace e2e;
using qvr::test::FreeLoopbackPort;

namespace {

// The host's script up to the game start, on `port`.
std::string HostScript(int port, const std::string& password = "") {
    return "init\nconnect 127.0.0.1:" + std::to_string(port) + "\nhost S alice 10" +
           (password.empty() ? "" : " " + password) + "\n";
}

std::string Connect(int port) { return "init\nconnect 127.0.0.1:" + std::to_string(port) + "\nenumerate 2000\n"; }

// A copy on the default data set, its game messages on stderr.
Child StartGame(const std::string& dir, const std::string& script, const std::string& tag, int port) {
    return Start(dir, {"--data", QVR_GAME_DIR, "--log-stderr", "--no-single-instance", "--net-port",
                       std::to_string(port), "--net-listen", "127.0.0.1", "--net-script", script},
                 tag);
}

}  // namespace

TEST(NetPlay, BothCopiesEnterTheGameAndBobsChatReachesTheHost) {
    const int port = FreeLoopbackPort();
    std::string dir = MakeFolder("net_play");
    std::string host = WriteScript(dir, "host.txt",
                                      HostScript(port) +
                                          "wait slot 1 taken 20000\ntoggle 5\nwait slot 5 closed 100\ntoggle 5\n"
                                          "wait slot 5 open 100\nwait players 2 5000\nstart\nwait ingame 20000\nchat go\n"
                                          "wait chat hi 20000\nwait chat sent 20000\nsleep 300\ndump\ncheck\nquit\n");
    // In the game bob sends an object state of his id 50, the same kind cut
    // a byte short, and whole for his id 51.
    std::string join = WriteScript(dir, "join.txt",
                                      Connect(port) +
                                          "join 0 bob\nchat hi\nwait ingame 20000\nwait state 4 100\nwait chat go 20000\n"
                                          "send 102 1 50 640 320 0 100 1\n"
                                          "raw 0 66000000 0100 3300 80020000 40010000 0000 6400\n"
                                          "raw 1 66000000 0100 3300 80020000 40010000 0000 6400 01\n"
                                          "chat sent\nsleep 300\ndump\nwait lost 20000\nquit\n");
    Child alice = StartGame(dir, host, "alice", port);
    Reaper aliceReaper{alice.pid};
    ASSERT_TRUE(WaitForOutput(alice, "net: host S alice 10: ok", 20)) << ReadFile(alice.stderrPath);
    Child bob = StartGame(dir, join, "bob", port);
    Reaper bobReaper{bob.pid};
    EXPECT_EQ(WaitExit(alice, 60), 0);
    EXPECT_EQ(WaitExit(bob, 60), 0);
    std::string a = ReadFile(alice.stderrPath), b = ReadFile(bob.stderrPath);
    // Bob found the session, joined it and took slot 1.
    EXPECT_NE(b.find("net: session 0 \"S\" 1/10 players"), std::string::npos) << b;
    EXPECT_NE(b.find("net: join 0 bob: ok"), std::string::npos) << b;
    EXPECT_NE(a.find("net: received player 2 \"bob\" joined"), std::string::npos) << a;
    // The waits on the lobby's slots, its players and the session's state.
    for (const char* met : {"net: wait slot 5 closed 100: met", "net: wait slot 5 open 100: met",
                            "net: wait players 2 5000: met"})
        EXPECT_NE(a.find(met), std::string::npos) << a;
    EXPECT_NE(b.find("net: wait state 4 100: met"), std::string::npos) << b;
    // The game start: the host's own, kind 6 from the host on bob's side.
    EXPECT_NE(a.find("net: start: ok"), std::string::npos) << a;
    EXPECT_NE(b.find("net: received kind 6 from 1 (4 bytes)"), std::string::npos) << b;
    for (const std::string* err : {&a, &b}) {
        EXPECT_NE(err->find("net: wait ingame 20000: met"), std::string::npos) << *err;
        // Each gave the other its block, and the game frame ran after it.
        EXPECT_NE(err->find("log: Net Player("), std::string::npos) << *err;
        EXPECT_GT(NumberAfter(*err, "net: in game, last simulation step at tick "), 1000000) << *err;
        EXPECT_NE(err->find("net: state 4, "), std::string::npos) << *err;
        EXPECT_NE(err->find("net: slot 0 taken \"alice\" player 1 value 0"), std::string::npos) << *err;
        EXPECT_NE(err->find("net: slot 1 taken \"bob\" player 2 value 0"), std::string::npos) << *err;
        EXPECT_NE(err->find("net: slot 2 open \"\" player -1 value 0"), std::string::npos) << *err;
        EXPECT_NE(err->find("net: chat 0: <bob> hi"), std::string::npos) << *err;
        EXPECT_EQ(LastLine(*err), "PROGRAM STOPPED NORMAL") << *err;
    }
    // The chat line reached the host as a chat of bob's.
    EXPECT_NE(a.find("net: received chat from 2: <bob> hi"), std::string::npos) << a;
    // Of bob's three object states the host applied the two whole ones.
    EXPECT_NE(b.find("net: send 102 1 50 640 320 0 100 1: ok"), std::string::npos) << b;
    EXPECT_NE(a.find("net: received kind 102 from 2 (20 bytes)"), std::string::npos) << a;
    EXPECT_NE(a.find("net: applied kind 102: 2\n"), std::string::npos) << a;
    EXPECT_NE(a.find("net: chains valid, 2 replicas in them"), std::string::npos) << a;
    // The host's leaving ends the session for bob.
    EXPECT_NE(b.find("net: received session lost"), std::string::npos) << b;
    EXPECT_NE(b.find("net: wait lost 20000: met"), std::string::npos) << b;
}

TEST(NetPlay, AWaitNotMetEndsTheProgramWithItsOwnCode) {
    std::string dir = MakeFolder("net_wait");
    qvr::test::WriteFrontEndData(dir);
    std::string script = WriteScript(dir, "host.txt", HostScript(FreeLoopbackPort()) + "wait slot 1 taken 300\nchat never\n");
    Child alice = Start(dir, {"--log-stderr", "--net-listen", "127.0.0.1", "--net-script", script}, "alice");
    Reaper reaper{alice.pid};
    EXPECT_EQ(WaitExit(alice, 30), 9);
    std::string err = ReadFile(alice.stderrPath);
    EXPECT_NE(err.find("net: wait slot 1 taken 300: not met in 300 ms\n"), std::string::npos) << err;
    // The script stopped there, and the program closed in order.
    EXPECT_EQ(err.find("chat never"), std::string::npos) << err;
    EXPECT_EQ(LastLine(err), "PROGRAM STOPPED NORMAL") << err;
}

TEST(NetPlay, EachResultIsSaidAndTheScriptGoesOnAfterAFailure) {
    std::string dir = MakeFolder("net_results");
    qvr::test::WriteFrontEndData(dir);
    std::string script = WriteScript(dir, "results.txt",
                                        "chat early\ninit\nconnect ipx\nconnect modem 555-0100\n"
                                        "connect serial 1 57600\nselect 1\njoin 0 bob\nselect 0\ndump\nquit\n");
    Child run = Start(dir, {"--net-script", script}, "results");
    EXPECT_EQ(WaitExit(run, 30), 0);
    std::string err = ReadFile(run.stderrPath);
    EXPECT_EQ(err.substr(0, err.find("PROGRAM STOPPED NORMAL")),
              "net: chat early: E_FAIL (-2147467259)\n"
              "net: init: ok\n"
              "net: connection 0 \"TCP/IP\"\n"
              "net: connect ipx: NET_ERR_UNAVAILABLE (-2001)\n"
              "net: connect modem 555-0100: NET_ERR_UNAVAILABLE (-2001)\n"
              "net: connect serial 1 57600: NET_ERR_UNAVAILABLE (-2001)\n"
              "net: select 1: E_FAIL (-2147467259)\n"
              "net: join 0 bob: E_FAIL (-2147467259)\n"
              "net: select 0: ok\n"
              "net: state 2, host 0, own slot -1, own player 0 \"\", ready 0\n"
              "net: quit\n");
}

TEST(NetPlay, AMalformedScriptIsRefusedWithItsLineBeforeAnythingStarts) {
    std::string dir = MakeFolder("net_bad");
    qvr::test::WriteFrontEndData(dir);
    std::string script = WriteScript(dir, "bad.txt", "init\n\nhost S alice ten secret\n");
    Child run = Start(dir, {"--log-stderr", "--net-script", script}, "bad");
    EXPECT_EQ(WaitExit(run, 30), 8);
    EXPECT_EQ(ReadFile(run.stderrPath), "qvr: network script " + script +
                                            ", line 3: expected \"host NAME PLAYER MAX [PASSWORD]\"\n");
    Child missing = Start(dir, {"--net-script", dir + "/none.txt"}, "missing");
    EXPECT_EQ(WaitExit(missing, 30), 8);
    EXPECT_EQ(ReadFile(missing.stderrPath), "qvr: cannot read the network script " + dir + "/none.txt\n");
    Child folder = Start(dir, {"--net-script", dir}, "folder");
    EXPECT_EQ(WaitExit(folder, 30), 8);
    EXPECT_EQ(ReadFile(folder.stderrPath), "qvr: cannot read the network script " + dir + "\n");
    // An empty script is no mistake: the program runs as without one.
    Child empty = Start(dir, {"--net-script", WriteScript(dir, "empty.txt", ""), "--passes", "20"}, "empty");
    EXPECT_EQ(WaitExit(empty, 30), 0);
    EXPECT_EQ(ReadFile(empty.stderrPath), "");
}

TEST(NetPlay, APasswordIsAskedForAndNeverShownNorAnotherPlayersControlCharacters) {
    const int port = FreeLoopbackPort();
    std::string dir = MakeFolder("net_password");
    qvr::test::WriteFrontEndData(dir);
    std::string host = WriteScript(dir, "host.txt", HostScript(port, "Sesame42") + "wait chat bye 20000\nquit\n");
    std::string join = WriteScript(dir, "join.txt",
                                      Connect(port) + "join 0 bob Wrong99\njoin 0 bob\njoin 0 bob Sesame42\nchat bye\x1b[2J\nquit\n");
    auto start = [&](const std::string& script, const std::string& tag) {
        return Start(dir, {"--log-stderr", "--no-single-instance", "--net-listen", "127.0.0.1", "--net-script", script},
                     tag);
    };
    Child alice = start(host, "alice");
    Reaper aliceReaper{alice.pid};
    ASSERT_TRUE(WaitForOutput(alice, "net: host S alice 10 ***: ok", 20)) << ReadFile(alice.stderrPath);
    Child bob = start(join, "bob");
    Reaper bobReaper{bob.pid};
    EXPECT_EQ(WaitExit(bob, 30), 0);
    EXPECT_EQ(WaitExit(alice, 30), 0);
    std::string a = ReadFile(alice.stderrPath), b = ReadFile(bob.stderrPath);
    EXPECT_NE(b.find("net: join 0 bob ***: NET_ERR_PASSWORD"), std::string::npos) << b;
    EXPECT_NE(b.find("net: join 0 bob: NET_ERR_PASSWORD"), std::string::npos) << b;
    EXPECT_NE(b.find("net: join 0 bob ***: ok"), std::string::npos) << b;
    // A control character of another player's is not passed to the terminal.
    EXPECT_NE(a.find("net: received chat from 2: <bob> bye?[2J\n"), std::string::npos) << a;
    for (const std::string& err : {a, b}) {
        EXPECT_EQ(err.find("Sesame42"), std::string::npos) << err;
        EXPECT_EQ(err.find("Wrong99"), std::string::npos) << err;
    }
}

TEST(NetPlay, TwoCopiesRunSideBySideWithoutTheSingleInstanceLock) {
    std::string dir = MakeFolder("net_two");
    qvr::test::WriteFrontEndData(dir);
    std::string script = WriteScript(dir, "idle.txt", "dump\nsleep 2000\nquit\n");
    Child first = Start(dir, {"--log-stderr", "--no-single-instance", "--net-script", script}, "first");
    Reaper firstReaper{first.pid};
    Child second = Start(dir, {"--log-stderr", "--no-single-instance", "--net-script", script}, "second");
    Reaper secondReaper{second.pid};
    // Both show the menu at once, and neither holds the lock or its socket.
    ASSERT_TRUE(WaitForOutput(first, "net: state 0,", 20)) << ReadFile(first.stderrPath);
    ASSERT_TRUE(WaitForOutput(second, "net: state 0,", 20)) << ReadFile(second.stderrPath);
    EXPECT_EQ(waitpid(first.pid, nullptr, WNOHANG), 0);
    EXPECT_EQ(waitpid(second.pid, nullptr, WNOHANG), 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/QVR_UNIQUE_MUTEX.lock"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/QVR_UNIQUE_MUTEX.sock"));
    EXPECT_EQ(WaitExit(first, 30), 0);
    EXPECT_EQ(WaitExit(second, 30), 0);
    for (const Child* run : {&first, &second}) {
        std::string err = ReadFile(run->stderrPath);
        EXPECT_NE(err.find("net: sleep 2000: ok\nnet: quit\n"), std::string::npos) << err;
        EXPECT_EQ(LastLine(err), "PROGRAM STOPPED NORMAL") << err;
    }
}
