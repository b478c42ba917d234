// The SDL side of the pointer, on SDL's offscreen video driver with events
// put into SDL's queue as the window system would send them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/harness.h"
#include "platform/input.h"
#include "platform/settings.h"
#include "platform/window.h"

namespace qvr {
namespace {

LRESULT Procedure(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class SdlPointer : public testing::Test {
protected:
    void Open(bool windowed) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // SDL's software renderer alone: no GL library is loaded, which
        // needs no GPU and leaves the leak checker only our own memory.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        g_settings = Settings();
        g_settings.windowed = windowed;
        ResetWindowsForTest();
        std::string error;
        ASSERT_TRUE(PlatformInit(&error)) << error;
        WNDCLASSEX wc{0, Procedure, nullptr, nullptr, BLACK_BRUSH, "Qvr"};
        RegisterClassEx(&wc);
        window_ = CreateWindowEx(0, "Qvr", "Qvr", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        ShowWindow(window_, SW_SHOWNORMAL);
        Pump();
    }
    // The polled mouse, as the game opens it.
    void OpenMouse() {
        ASSERT_EQ(DirectInputCreate(nullptr, DIRECTINPUT_VERSION, &di_, nullptr), DI_OK);
        ASSERT_EQ(di_->CreateDevice(GUID_SysMouse, &mouse_, nullptr), DI_OK);
        mouse_->SetDataFormat(&c_dfDIMouse);
        mouse_->Acquire();
    }
    void TearDown() override {
        if (mouse_) mouse_->Release();
        if (di_) di_->Release();
        ResetWindowsForTest();
        PlatformShutdown();
        g_settings = Settings();
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_RENDER_DRIVER");
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    }
    // One main-loop pass's look at the window system, messages dropped.
    void Pump() {
        PlatformBeginPass();
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) messages_.push_back(msg.message);
    }
    // A pointer moved to a window point: relative motion 0, as when another
    // program warps it there.
    void PointerTo(int x, int y) {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(SdlWindow());
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        Pump();
    }
    void WindowEvent(uint8_t event) {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(SdlWindow());
        e.window.event = event;
        SDL_PushEvent(&e);
        Pump();
    }
    POINT Screen() {
        POINT p = {-1, -1};
        EXPECT_TRUE(GetCursorPos(&p));
        return p;
    }
    HWND window_ = nullptr;
    std::vector<uint32_t> messages_;
    DirectInput* di_ = nullptr;
    DirectInputDevice* mouse_ = nullptr;
};

TEST_F(SdlPointer, UnknownUntilThePointerComesOverTheWindowThenScreenPixels) {
    Open(true);
    POINT p;
    EXPECT_FALSE(GetCursorPos(&p));
    const struct {
        int x, y;
        POINT screen;
    } cases[] = {{400, 230, {400, 230}}, {0, 0, {0, 0}}, {799, 599, {799, 599}}, {850, -30, {799, 0}}};
    for (const auto& c : cases) {
        PointerTo(c.x, c.y);
        p = Screen();
        EXPECT_EQ(p.x, c.screen.x) << c.x;
        EXPECT_EQ(p.y, c.screen.y) << c.y;
    }
}

// A resized window shows the screen between bars; the pointer is taken
// through them.
TEST_F(SdlPointer, AResizedWindowMapsThePointerThroughTheBars) {
    Open(true);
    SDL_SetWindowSize(SdlWindow(), 1600, 1000);
    Pump();
    const struct {
        int x, y;
        POINT screen;
    } cases[] = {{800, 500, {400, 300}}, {133, 0, {0, 0}}, {60, 999, {0, 599}}, {1466, 250, {799, 150}}};
    for (const auto& c : cases) {
        PointerTo(c.x, c.y);
        POINT p = Screen();
        EXPECT_EQ(p.x, c.screen.x) << c.x;
        EXPECT_EQ(p.y, c.screen.y) << c.y;
    }
}

// The pointer leaves and comes back elsewhere: the place is the new one at
// once, and the mouse reports the whole way as motion.
TEST_F(SdlPointer, LeavingAndComingBackElsewhereResynchronises) {
    Open(true);
    OpenMouse();
    DIMouseState m;
    PointerTo(100, 100);
    mouse_->GetDeviceState(sizeof m, &m);
    WindowEvent(SDL_WINDOWEVENT_LEAVE);
    messages_.clear();
    WindowEvent(SDL_WINDOWEVENT_ENTER);
    PointerTo(700, 500);
    POINT p = Screen();
    EXPECT_EQ(p.x, 700);
    EXPECT_EQ(p.y, 500);
    ASSERT_EQ(mouse_->GetDeviceState(sizeof m, &m), DI_OK);
    EXPECT_EQ(m.x, 600);
    EXPECT_EQ(m.y, 400);
    // Coming back over the window hides the system pointer again.
    EXPECT_NE(std::find(messages_.begin(), messages_.end(), uint32_t(WM_SETCURSOR)), messages_.end());
}

// A click that comes with the pointer's motion in one read (a quick move
// and click between two frames) is reported at the next read, so the
// cursor is over the button before the press; a press with no motion, or
// one already put off once while the pointer keeps moving, comes at once.
TEST_F(SdlPointer, APressThatComesWithMotionIsReportedAtTheNextRead) {
    Open(true);
    OpenMouse();
    auto click = [&](bool withMotion, int x) {
        SDL_Event e = {};
        if (withMotion) {
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = SDL_GetWindowID(SdlWindow());
            e.motion.x = x;
            e.motion.y = 100;
            SDL_PushEvent(&e);
        }
        for (bool down : {true, false}) PushSdlButton(0, down);
        Pump();
    };
    auto readLeft = [&]() {
        DIMouseState m = {};
        EXPECT_EQ(mouse_->GetDeviceState(sizeof m, &m), DI_OK);
        return m.buttons[0];
    };
    PointerTo(100, 100);
    readLeft();
    click(true, 300);
    EXPECT_EQ(readLeft(), 0);  // the motion first
    EXPECT_EQ(readLeft(), 0x80);
    EXPECT_EQ(readLeft(), 0);
    click(false, 0);
    EXPECT_EQ(readLeft(), 0x80);
    click(true, 400);
    EXPECT_EQ(readLeft(), 0);
    PointerTo(500, 100);
    EXPECT_EQ(readLeft(), 0x80);  // put off once only
}

// Full screen the window is the desktop's size and a pointer put anywhere
// is seen there, as in a window (it used to count only the mouse's own
// relative motion, so a moved pointer left the cursor behind).
TEST_F(SdlPointer, FullScreenTakesThePointerWhereverItIsPut) {
    Open(false);
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(SdlWindow(), &w, &h);
    EXPECT_EQ(w, desktop.w);
    EXPECT_EQ(h, desktop.h);
    PointerTo(w / 2, h / 2);
    POINT p = Screen();
    EXPECT_EQ(p.x, 400);
    EXPECT_EQ(p.y, 300);
    PointerTo(w - 1, h - 1);
    p = Screen();
    EXPECT_EQ(p.x, 799);
    EXPECT_EQ(p.y, 599);
}

// Without any display server SDL would open its invisible stand-in; the
// start refuses with the reason instead, unless a driver was asked for.
TEST(SdlDisplay, OnlyAnInvisibleDisplayRefusesTheStart) {
    std::string saved = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    std::string savedWayland = getenv("WAYLAND_DISPLAY") ? getenv("WAYLAND_DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    g_settings = Settings();
    std::string error;
    if (PlatformInit(&error)) {
        // A console display (KMS) opened: a real one.
        std::string driver = SDL_GetCurrentVideoDriver();
        EXPECT_TRUE(driver != "offscreen" && driver != "dummy") << driver;
    } else {
        EXPECT_EQ(error, "no display found: run the game on a desktop, or use --headless");
    }
    PlatformShutdown();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_TRUE(PlatformInit(&error)) << error;
    PlatformShutdown();
    unsetenv("SDL_VIDEODRIVER");
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
    if (!savedWayland.empty()) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
    g_settings = Settings();
}

}  // namespace
}  // namespace qvr
