/*
 * Checks the event waits, the named lock and the show-request socket that stand in for their
 * Windows counterparts on a Unix system. The event tests poll with a zero timeout, so each result
 * shows what the calls before it left set. The lock tests run in a temporary runtime folder, where
 * a lock's name becomes a `.lock` file and its listener a `.sock` beside it. One process plays
 * both owner and second copy: a client connects, then `ServeShowRequest` is called by hand to take
 * what is waiting. The lock must be created before the listener starts, and closing the owner's
 * handle removes both files.
 */
#include "platform/sync.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace qvr {
namespace {

TEST(Events, AutoResetAndTheLowestSetEventFirst) {
    HANDLE events[2] = {CreateEvent(nullptr, false, false, nullptr),
                        CreateEvent(nullptr, false, false, nullptr)};
    EXPECT_EQ(WaitForMultipleObjects(2, events, false, 0), WAIT_TIMEOUT);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(2, events, false, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(2, events, false, 0), WAIT_TIMEOUT);
    // With both set, a wait takes index 0 and resets that event alone, so event 1 is still set for
    // the wait after it.
    SetEvent(events[0]);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(2, events, false, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(2, events, false, 0), WAIT_OBJECT_0 + 1);
    // A reset withdraws a set that no wait has consumed yet.
    SetEvent(events[0]);
    ResetEvent(events[0]);
    EXPECT_EQ(WaitForMultipleObjects(2, events, false, 0), WAIT_TIMEOUT);
    CloseHandle(events[0]);
    CloseHandle(events[1]);
}

// A null handle or a null array is reported as a failure, not as a timeout, so a caller can tell a
// broken wait from a quiet one.
TEST(Events, ClearedOrMissingEventsFailTheWait) {
    HANDLE events[2] = {nullptr, nullptr};
    EXPECT_EQ(WaitForMultipleObjects(2, events, false, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(2, nullptr, false, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(nullptr));
}

TEST(Events, AnotherThreadWakesAWait) {
    HANDLE events[2] = {CreateEvent(nullptr, false, false, nullptr),
                        CreateEvent(nullptr, false, false, nullptr)};
    // The set may land before or during the wait; an event stays set until a wait consumes it, so
    // both orders pass. The join comes before the handles are closed, because the thread still
    // uses one.
    std::thread setter([&] { SetEvent(events[1]); });
    EXPECT_EQ(WaitForMultipleObjects(2, events, false, INFINITE), WAIT_OBJECT_0 + 1);
    setter.join();
    CloseHandle(events[0]);
    CloseHandle(events[1]);
}

// Points the runtime folder at a private temporary one for a test.
class InstanceLock : public testing::Test {
protected:
    void SetUp() override {
        // Copied into a string because `setenv` may invalidate the pointer `getenv` returned. An
        // empty string stands for "was not set", which `TearDown` turns back into an unset
        // variable.
        saved_ = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
    }
    void TearDown() override {
        if (saved_.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    }
    TempFolder folder_;
    std::string saved_;
};

TEST_F(InstanceLock, TheSecondLockFindsTheFirst) {
    Mutex* first = CreateMutex(nullptr, true, "QVR UNIQUE MUTEX");
    ASSERT_NE(first, nullptr);
    // `CreateMutex` gives a handle to the owner and to a latecomer alike; the last error is what
    // tells them apart, so it is read before any other call can change it.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    struct stat st;
    // The spaces of the name become underscores in the file name.
    ASSERT_EQ(stat((folder_ / "QVR_UNIQUE_MUTEX.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    Mutex* second = CreateMutex(nullptr, true, "QVR UNIQUE MUTEX");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(second);
    EXPECT_EQ(stat((folder_ / "QVR_UNIQUE_MUTEX.lock").c_str(), &st), 0);  // not the owner's
    CloseHandle(first);
    EXPECT_NE(stat((folder_ / "QVR_UNIQUE_MUTEX.lock").c_str(), &st), 0);  // the owner's goes
    Mutex* third = CreateMutex(nullptr, true, "QVR UNIQUE MUTEX");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(third);
}

TEST_F(InstanceLock, ALinkAtTheLockIsNotFollowed) {
    std::string target = folder_ / "elsewhere";
    // The link's target does not exist. An open that followed the link and created the file would
    // make it, which the last check of this test rules out.
    ASSERT_EQ(symlink(target.c_str(), (folder_ / "Q.lock").c_str()), 0);
    EXPECT_EQ(CreateMutex(nullptr, true, "Q"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(LockProblem(), (folder_ / "Q.lock") + ": it is a symbolic link");
    EXPECT_NE(access(target.c_str(), F_OK), 0);
}

TEST_F(InstanceLock, ARuntimeFolderOpenToOthersIsNotUsed) {
    // Mode 0755 lets other users read and enter the folder, so the choice falls to the cache
    // folder under `HOME`, which is created with mode 0700.
    chmod(folder_.path().c_str(), 0755);
    TempFolder home;
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    std::string savedCache = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
    setenv("HOME", home.path().c_str(), 1);
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(RuntimeFolder(), home / ".cache/qvr");
    struct stat st;
    ASSERT_EQ(stat((home / ".cache/qvr").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    setenv("HOME", savedHome.c_str(), 1);
    if (!savedCache.empty()) setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
}

// Connects to the owner's socket and sends `bytes` raw.
int SendRaw(const std::string& path, const char* bytes) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address is zeroed and the copy stops one byte short, so the path always ends in a zero.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    // A Unix stream connection succeeds once it is queued, before the owner accepts it. That lets
    // one thread connect, send and only then serve. The caller closes the returned descriptor.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    send(fd, bytes, std::strlen(bytes), 0);
    // Ends the stream after the bytes, so the owner sees a finished request even when it is empty
    // or lacks its newline.
    shutdown(fd, SHUT_WR);
    return fd;
}

TEST_F(InstanceLock, TheOwnerActsOnlyOnTheShowRequest) {
    Mutex* owner = CreateMutex(nullptr, true, "Q");
    ASSERT_TRUE(ListenForShowRequests());
    std::string socketPath = folder_ / "Q.sock";
    // Nothing sent, no newline, text after the word, wrong case, and another word: only the exact
    // line "show\n" counts.
    for (const char* hostile : {"", "show", "show\nmore", "SHOW\n", "quit\n"}) {
        int fd = SendRaw(socketPath, hostile);
        ASSERT_GE(fd, 0);
        EXPECT_FALSE(ServeShowRequest()) << hostile;
        close(fd);
    }
    int fd = SendRaw(socketPath, "show\n");
    EXPECT_TRUE(ServeShowRequest());
    close(fd);
    EXPECT_FALSE(ServeShowRequest());  // nothing waiting
    // The second copy's side.
    Mutex* second = CreateMutex(nullptr, true, "Q");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(ShowRequestListenerExists());
    EXPECT_FALSE(ServeShowRequest());  // that probe asked for nothing
    // Sent from a second thread while this one plays the owner. The request may arrive after any
    // pass, so the loop repeats until one reports it.
    std::thread sender([] { EXPECT_TRUE(SendShowRequest()); });
    bool served = false;
    while (!served) served = ServeShowRequest();
    sender.join();
    CloseHandle(second);
    CloseHandle(owner);
    EXPECT_NE(access(socketPath.c_str(), F_OK), 0);
    Mutex* other = CreateMutex(nullptr, true, "Q2");
    CloseHandle(other);
    EXPECT_FALSE(ShowRequestListenerExists());  // Q's owner is gone
}

// Connections that send nothing are taken at once and dropped after a
// short silence: however many there are, a show request is served on the
// pass it arrives.
TEST_F(InstanceLock, IdleConnectionsDoNotHoldUpAShowRequest) {
    Mutex* owner = CreateMutex(nullptr, true, "Q");
    ASSERT_TRUE(ListenForShowRequests());
    const std::string socketPath = folder_ / "Q.sock";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    std::vector<int> idle;
    for (int i = 0; i < 24; ++i) {
        // Without waiting: a full queue fails the connection instead.
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << i;
        idle.push_back(fd);
        // One pass for each connection takes it off the listen queue, so the next connect finds
        // room; a silent connection must not count as a request.
        EXPECT_FALSE(ServeShowRequest());
    }
    int fd = SendRaw(socketPath, "show\n");
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(ServeShowRequest());
    close(fd);
    // Each idle one is closed by the owner within moments.
    bool allClosed = false;
    // The passes themselves drop the silent connections, so the loop keeps serving. With a sleep
    // of 1 ms between them, 5000 passes allow at least five seconds.
    for (int pass = 0; pass < 5000 && !allClosed; ++pass) {
        ServeShowRequest();
        allClosed = true;
        for (int c : idle) {
            char byte;
            // `recv` gives 0 once the owner has closed its end and -1 while it is open with
            // nothing to read. The 0 repeats on later calls, so every pass can test all the
            // connections afresh.
            allClosed &= recv(c, &byte, 1, MSG_DONTWAIT) == 0;
        }
        if (!allClosed) usleep(1000);
    }
    EXPECT_TRUE(allClosed);
    for (int c : idle) close(c);
    CloseHandle(owner);
}

}  // namespace
}  // namespace qvr
