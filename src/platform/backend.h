// Inside the platform: the SDL side of the window, the screen and the
// input devices, and the raw device state both backends feed. Nothing
// outside src/platform/ and its tests includes this.
//
// The platform's core (qvr_platform) links no SDL: it reaches the display
// through g_display, which the SDL backend (qvr_platform_sdl) sets while it
// is open. A program that never opens a display, as qvr-lisp, so starts
// without loading SDL and the libraries it brings.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

struct SDL_Window;

namespace qvr {

class Surface;
struct NativeWindow;

// The raw devices as the input layer reads them: the SDL backend fills them
// from SDL, the harness from its script.
struct RawMouse {
    int32_t dx = 0, dy = 0;        // motion not read yet
    uint8_t down[3] = {};          // left, right, middle
    uint8_t latched[3] = {};       // pressed since the last read
    // A press that comes with the system pointer's motion in one read is
    // put off to the next read (held); scripted motion does not set moved.
    bool moved = false;            // the system pointer moved since the last read
    uint8_t held[3] = {};
    // The system pointer on the screen, within 0..799 and 0..599, once it
    // has been over the window (GetCursorPos).
    bool placed = false;
    int32_t x = 0, y = 0;
};

struct RawKeyboard {
    uint8_t down[256] = {};
    uint8_t latched[256] = {};
};

// The last pixel of the screen the pointer can be on.
constexpr int32_t kPointerMaxX = kScreenWidth - 1, kPointerMaxY = kScreenHeight - 1;

extern RawMouse g_rawMouse;
extern RawKeyboard g_rawKeys;

// Starts SDL's video, events and joystick, and closes them again. Refuses
// to start, with the reason, when SDL finds no display but its invisible
// stand-ins (unless SDL_VIDEODRIVER asks for one).
bool OpenSdlBackend(std::string* error);
void CloseSdlBackend();

// What the core asks of an open display (window.cpp, display.cpp,
// input.cpp, message_box.cpp); backend_sdl.cpp gives SDL's.
struct DisplayBackend {
    bool (*openWindow)(const char* title);
    void (*closeWindow)();
    void (*showWindow)(bool show);
    bool (*windowHasFocus)();
    void (*setCursorVisible)(bool visible);
    bool (*createScreenTexture)(bool is555);
    void (*destroyScreenTexture)();
    void (*pumpEvents)();
    void (*waitEvent)(int ms);
    void (*readDevices)();
    bool (*joystickAttached)();
    void (*readJoystick)(int32_t axes[2], uint8_t buttons[2]);
    // A message box over the main window (`owner`, when it is that window);
    // false when it could not be shown.
    bool (*showBox)(NativeWindow* owner, const char* text, const char* caption, unsigned flags,
                    int* answer);
};

// The open display; null while headless.
extern const DisplayBackend* g_display;

// Whether SDL's video is open (not headless, PlatformInit succeeded).
inline bool HasDisplay() { return g_display != nullptr; }
SDL_Window* SdlWindow();

bool OpenSdlWindow(const char* title);
void CloseSdlWindow();
void ShowSdlWindow(bool show);
bool SdlWindowHasFocus();
void SetSdlCursorVisible(bool visible);

// The streaming texture the primary surface is shown through.
bool CreateScreenTexture(bool is555);
void DestroyScreenTexture();
void PresentScreenIfChanged(const Surface* primary);

// Turns waiting SDL events into raw input and window messages.
void PumpSdlEvents();
// Waits up to `ms` for an SDL event (GetMessage).
void WaitSdlEvent(int ms);

// Scripted input with a display, put into SDL's event queue as the window
// system sends it: the pointer onto a screen pixel (moved there, with no
// motion of its own), a mouse button (0 left, 1 right, 2 middle) or a key
// (by key code) going down or up.
void PushSdlPointer(int32_t screenX, int32_t screenY);
void PushSdlButton(int button, bool down);
void PushSdlKey(uint8_t keyCode, bool down);

// Refreshes g_rawMouse.down and g_rawKeys.down from SDL's state.
void ReadSdlDevices();

// Copies SDL's keyboard state (by scancode, `count` entries) into 256
// key states by key code, 1 while down (keys.cpp).
void KeysFromSdlState(const uint8_t* sdlState, int count, uint8_t down[256]);

// The first joystick: whether one is open, its raw axes and buttons.
bool JoystickAttached();
void ReadJoystick(int32_t axes[2], uint8_t buttons[2]);

// Drawing contexts on surfaces (gdi.cpp).
struct DC;
DC* CreateSurfaceDC(Surface* surface);
void DestroySurfaceDC(DC* dc);

// Window-message side, called by the SDL event pump (window.cpp).
void OnFocusChange(bool focused);
void OnWindowManagerClose();
void OnPointerEnter();
// Restores and raises the main window (a second copy's request).
void ShowMainWindowOnRequest();
// The main window while it exists, else null.
NativeWindow* MainWindow();

}  // namespace qvr
