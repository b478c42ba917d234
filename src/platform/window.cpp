/*
 * Runs one real window on a class table and a message queue. RegisterClassEx stores a procedure
 * under a name, CreateWindowEx binds it to the window, and PostMessage queues what GetMessage or
 * PeekMessage returns and DispatchMessage passes to that procedure. Focus changes and close
 * requests take the same queue, while DestroyWindow calls the procedure directly. A class must be
 * registered before its window is created, and the shared state has no lock of its own.
 */
#include "platform/window.h"

#include <deque>
#include <map>
#include <string>

#include "platform/backend.h"
#include "platform/sync.h"

namespace qvr {

struct NativeWindow {
    std::string className;
    std::string title;
    WNDPROC proc = nullptr;
    bool alive = false;
    bool visible = false;
    bool remote = false;  // the stand-in for another copy's window
};

struct Cursor {
    int unused;
};

const char* const IDC_ARROW = "arrow";
static Cursor g_arrow;

static std::map<std::string, WNDPROC> g_classes;
static NativeWindow g_mainWindow;
// Never alive, so IsWindow rejects it; ShowWindow knows it by its address alone.
static NativeWindow g_remoteWindow;
static std::deque<MSG> g_queue;
static bool g_quitPosted = false;
static int g_quitCode = 0;
static bool g_reportedActive = false;  // the last activation posted
static bool g_everActivated = false;

bool RegisterClassEx(const WNDCLASSEX* wc) {
    if (!wc || !wc->className || !wc->proc) return false;
    // emplace keeps an existing entry, so a second registration of a name returns false and the
    // first procedure stays.
    return g_classes.emplace(wc->className, wc->proc).second;
}

HWND CreateWindowEx(uint32_t, const char* className, const char* title, uint32_t, int, int, int,
                    int, HWND, void*, HINSTANCE, void*) {
    auto cls = className ? g_classes.find(className) : g_classes.end();
    if (cls == g_classes.end() || g_mainWindow.alive) return nullptr;
    // Opened before any state changes, so a failure leaves no live window behind.
    if (HasDisplay() && !g_display->openWindow(title ? title : "")) return nullptr;
    g_mainWindow = NativeWindow();
    g_mainWindow.className = className;
    g_mainWindow.title = title ? title : "";
    g_mainWindow.proc = cls->second;
    g_mainWindow.alive = true;
    g_reportedActive = false;
    g_everActivated = false;
    // The result is ignored: a process that does not own the lock gets false and still has its
    // window.
    ListenForShowRequests();
    return &g_mainWindow;
}

int GetSystemMetrics(int index) {
    if (index == SM_CXSCREEN) return kScreenWidth;
    if (index == SM_CYSCREEN) return kScreenHeight;
    return 0;
}

static void PostActivation(bool active) {
    // Recorded on posting, not on delivery, so a repeated focus report posts nothing more while
    // the first is still queued.
    g_reportedActive = active;
    g_everActivated = true;
    PostMessage(&g_mainWindow, WM_ACTIVATEAPP, active ? 1 : 0, 0);
    PostMessage(&g_mainWindow, WM_SETCURSOR, 0, 0);
}

bool ShowWindow(HWND hwnd, int command) {
    if (hwnd == &g_remoteWindow) return SendShowRequest();
    if (!IsWindow(hwnd)) return false;
    bool was = hwnd->visible;
    hwnd->visible = command != SW_HIDE;
    if (HasDisplay()) g_display->showWindow(hwnd->visible);
    // Without a display the window counts as focused, so showing it still activates it.
    bool focused = !HasDisplay() || g_display->windowHasFocus();
    if (hwnd->visible && focused && !g_reportedActive) PostActivation(true);
    return was;
}

bool UpdateWindow(HWND hwnd) { return IsWindow(hwnd); }

bool IsWindow(HWND hwnd) { return hwnd == &g_mainWindow && g_mainWindow.alive; }

bool DestroyWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) return false;
    // The window is still alive during both calls, so the procedure may use it; whatever it posts
    // to it is erased below.
    hwnd->proc(hwnd, WM_DESTROY, 0, 0);
    hwnd->proc(hwnd, WM_NCDESTROY, 0, 0);
    hwnd->alive = false;
    hwnd->visible = false;
    // Messages still queued for it would reach a window that is gone.
    for (auto it = g_queue.begin(); it != g_queue.end();)
        it = it->hwnd == hwnd ? g_queue.erase(it) : it + 1;
    if (HasDisplay()) g_display->closeWindow();
    return true;
}

HWND FindWindow(const char*, const char*) {
    return ShowRequestListenerExists() ? &g_remoteWindow : nullptr;
}

bool PostMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(hwnd)) return false;
    g_queue.push_back(MSG{hwnd, message, wParam, lParam});
    return true;
}

void PostQuitMessage(int exitCode) {
    g_quitPosted = true;
    g_quitCode = exitCode;
}

// Lets the window system's events in: focus, the close button, a second
// copy's show request, and a first activation a window manager never sent.
static void PumpWindowSystem() {
    if (!HasDisplay()) return;
    g_display->pumpEvents();
    if (IsWindow(&g_mainWindow) && g_mainWindow.visible && !g_everActivated &&
        g_display->windowHasFocus())
        PostActivation(true);
}

static bool TakeMessage(MSG* msg, bool remove) {
    if (!g_queue.empty()) {
        if (msg) *msg = g_queue.front();
        if (remove) g_queue.pop_front();
        return true;
    }
    // Quit is a flag, not a queue entry, so it waits for the queue to empty and survives
    // DestroyWindow's purge. After PostQuitMessage(3) with two messages queued, both come first,
    // then WM_QUIT with wParam 3.
    if (!g_quitPosted) return false;
    if (msg) *msg = MSG{nullptr, WM_QUIT, WPARAM(g_quitCode), 0};
    if (remove) g_quitPosted = false;
    return true;
}

bool PeekMessage(MSG* msg, HWND, uint32_t, uint32_t, uint32_t remove) {
    PumpWindowSystem();
    return TakeMessage(msg, remove == PM_REMOVE);
}

int GetMessage(MSG* msg, HWND, uint32_t, uint32_t) {
    MSG local;
    if (!msg) msg = &local;
    for (;;) {
        PumpWindowSystem();
        if (TakeMessage(msg, true)) return msg->message == WM_QUIT ? 0 : 1;
        // With no display there are no window events to wait for, so an empty queue returns -1
        // instead of looping forever.
        if (!HasDisplay()) return -1;
        g_display->waitEvent(10);
    }
}

bool TranslateMessage(const MSG* msg) { return msg != nullptr; }

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg || !IsWindow(msg->hwnd)) return 0;
    return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM) {
    // Closing takes two steps, SC_CLOSE to a queued WM_CLOSE to DestroyWindow, and the window's
    // procedure can stop either by not passing it on.
    if (message == WM_SYSCOMMAND && wParam == SC_CLOSE) PostMessage(hwnd, WM_CLOSE, 0, 0);
    if (message == WM_CLOSE) DestroyWindow(hwnd);
    return 0;
}

HCURSOR LoadCursor(HINSTANCE, const char* name) { return name ? &g_arrow : nullptr; }

HCURSOR SetCursor(HCURSOR cursor) {
    static HCURSOR current = &g_arrow;
    HCURSOR previous = current;
    current = cursor;
    // A null cursor hides the pointer.
    if (HasDisplay()) g_display->setCursorVisible(cursor != nullptr);
    return previous;
}

bool GetCursorPos(POINT* point) {
    if (!point || !g_rawMouse.placed) return false;
    *point = POINT{g_rawMouse.x, g_rawMouse.y};
    return true;
}

void OnFocusChange(bool focused) {
    if (IsWindow(&g_mainWindow) && focused != g_reportedActive) PostActivation(focused);
}

void OnWindowManagerClose() { PostMessage(&g_mainWindow, WM_SYSCOMMAND, SC_CLOSE, 0); }

void OnPointerEnter() { PostMessage(&g_mainWindow, WM_SETCURSOR, 0, 0); }

void ShowMainWindowOnRequest() {
    if (IsWindow(&g_mainWindow)) ShowWindow(&g_mainWindow, SW_SHOWNORMAL);
}

NativeWindow* MainWindow() { return IsWindow(&g_mainWindow) ? &g_mainWindow : nullptr; }

void ResetWindowsForTest() {
    // Closes the display's window without sending WM_DESTROY, so no procedure runs during a reset.
    if (g_mainWindow.alive && HasDisplay()) g_display->closeWindow();
    g_mainWindow = NativeWindow();
    g_classes.clear();
    g_queue.clear();
    g_quitPosted = false;
    g_quitCode = 0;
    g_reportedActive = false;
    g_everActivated = false;
}

}  // namespace qvr
