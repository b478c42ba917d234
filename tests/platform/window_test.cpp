/*
 * Drives the window and message calls without a display and checks which messages reach the window
 * procedure, and in what order. `Procedure` logs each message in `g_seen` before acting on it, and
 * `RunLoop` pumps the queue as the main loop does. Each test starts from a fresh window in
 * headless mode, posts or calls something, runs the loop, then compares the log and the loop's
 * result.
 */
#include "platform/window.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/settings.h"

namespace qvr {
namespace {

std::vector<uint32_t> g_seen;
// Chooses whether `Procedure` swallows the key-menu command or leaves it to `DefWindowProc`.
// `SetUp` does not reset it, so a test that clears it must set it again.
bool g_handleKeyMenu = true;

LRESULT Procedure(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
    g_seen.push_back(m);
    // This is where the 0 that `RunLoop` returns after a close comes from.
    if (m == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    if (m == WM_SYSCOMMAND && wp == SC_KEYMENU && g_handleKeyMenu) return 0;
    return DefWindowProc(w, m, wp, lp);
}

class Messages : public testing::Test {
protected:
    void SetUp() override {
        g_settings = Settings();
        // Set before the window is created, so that no display is needed.
        g_settings.headless = true;
        ResetWindowsForTest();
        // Cleared before the window is created, so the exact lists in the tests also show that
        // creation leaves no message in the log.
        g_seen.clear();
        WNDCLASSEX wc{CS_HREDRAW | CS_VREDRAW, Procedure, nullptr, LoadCursor(nullptr, IDC_ARROW),
                      BLACK_BRUSH, "Qvr"};
        ASSERT_TRUE(RegisterClassEx(&wc));
        EXPECT_FALSE(RegisterClassEx(&wc));
        window_ = CreateWindowEx(0, "Qvr", "Qvr", WS_POPUP | WS_SYSMENU, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        ResetWindowsForTest();
        g_settings = Settings();
    }
    // The main loop's message handling until the quit message: returns its
    // parameter, or -1 when the queue ran dry first.
    int RunLoop() {
        MSG msg;
        // Peeking first keeps `GetMessage` off an empty queue, where it returns -1 in headless
        // mode. A pending quit counts as a message here, and `GetMessage` then answers 0 for it.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (GetMessage(&msg, nullptr, 0, 0) == 0) return int(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return -1;
    }
    HWND window_ = nullptr;
};

TEST_F(Messages, ShowingTheWindowActivatesIt) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    ShowWindow(window_, SW_SHOWNORMAL);
    EXPECT_EQ(RunLoop(), -1);
    EXPECT_EQ(g_seen, (std::vector<uint32_t>{WM_ACTIVATEAPP, WM_SETCURSOR}));
    // A second show does not activate again.
    ShowWindow(window_, SW_SHOWNORMAL);
    EXPECT_FALSE(PeekMessage(nullptr, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(Messages, CloseDestroysThenQuitEndsTheLoop) {
    ASSERT_TRUE(PostMessage(window_, WM_CLOSE, 0, 0));
    EXPECT_EQ(RunLoop(), 0);
    // The default handling of `WM_CLOSE` destroys the window, and `WM_DESTROY` posts the quit that
    // ends the loop.
    EXPECT_EQ(g_seen, (std::vector<uint32_t>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_FALSE(PostMessage(window_, WM_CLOSE, 0, 0));
    EXPECT_FALSE(PeekMessage(nullptr, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(Messages, TheWindowManagersCloseGoesThroughTheSystemCommand) {
    ASSERT_TRUE(PostMessage(window_, WM_SYSCOMMAND, SC_CLOSE, 0));
    EXPECT_EQ(RunLoop(), 0);
    EXPECT_EQ(g_seen,
              (std::vector<uint32_t>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(Messages, QuitComesAfterEveryPostedMessage) {
    // Posted first yet delivered last: the quit waits until both user messages have been taken.
    PostQuitMessage(7);
    PostMessage(window_, WM_USER, 1, 2);
    PostMessage(window_, WM_USER + 1, 3, 4);
    MSG msg;
    ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(msg.lParam, 2);
    ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_USER + 1);
    ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), -1);  // headless, nothing can come
}

TEST_F(Messages, MessagesForADestroyedWindowAreDropped) {
    PostMessage(window_, WM_USER, 0, 0);
    DestroyWindow(window_);
    EXPECT_EQ(g_seen, (std::vector<uint32_t>{WM_DESTROY, WM_NCDESTROY}));
    // The queued `WM_USER` never reaches `Procedure`, so the log stays at two entries; the 0 is
    // the quit posted during `WM_DESTROY`.
    EXPECT_EQ(RunLoop(), 0);
    EXPECT_EQ(g_seen.size(), 2u);
    EXPECT_FALSE(DestroyWindow(window_));
}

TEST_F(Messages, TheKeyMenuCommandDoesNothingByDefault) {
    g_handleKeyMenu = false;
    PostMessage(window_, WM_SYSCOMMAND, SC_KEYMENU, 0);
    // -1 means the queue ran dry without a quit, so the default handling did not close the window.
    EXPECT_EQ(RunLoop(), -1);
    EXPECT_TRUE(IsWindow(window_));
    g_handleKeyMenu = true;
}

TEST_F(Messages, OneWindowAtATimeOfARegisteredClass) {
    // The window from `SetUp` still exists, so this asks for a second one of the same class; the
    // next call names a class that was never registered.
    EXPECT_EQ(CreateWindowEx(0, "Qvr", "Qvr", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(CreateWindowEx(0, "Other", "Qvr", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
}

}  // namespace
}  // namespace qvr
