// The main window and its message queue.
//
// Messages are posted into one queue per program and taken by PeekMessage /
// GetMessage; DispatchMessage hands each to its window's procedure, which
// passes what it does not handle to DefWindowProc:
//   WM_SYSCOMMAND SC_CLOSE  -> posts WM_CLOSE
//   WM_CLOSE                -> DestroyWindow: the procedure gets WM_DESTROY,
//                              then WM_NCDESTROY, and the window is gone
// The quit message (PostQuitMessage) is taken only once no other message is
// waiting; GetMessage then returns 0.
//
// With a display, the window system's events are turned into messages by
// the per-pass hook and by PeekMessage/GetMessage: a change of input focus
// posts WM_ACTIVATEAPP (wParam 1 gained, 0 lost) followed by WM_SETCURSOR;
// the window manager's close posts WM_SYSCOMMAND with SC_CLOSE. ShowWindow of
// the new window posts the first activation when it has input focus
// already (headless: always), so a window manager that never reports focus
// does not leave the game inactive.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace qvr {

struct NativeWindow;
using HWND = NativeWindow*;

// Message numbers (our own values).
enum : uint32_t {
    WM_NULL = 0,
    WM_ACTIVATEAPP = 1,
    WM_SETCURSOR = 2,
    WM_CLOSE = 3,
    WM_DESTROY = 4,
    WM_NCDESTROY = 5,
    WM_SYSCOMMAND = 6,
    WM_QUIT = 7,
    WM_USER = 0x400,  // the first number free for the program's own messages
};

// wParam of WM_SYSCOMMAND.
enum : WPARAM {
    SC_CLOSE = 0xF060,
    SC_KEYMENU = 0xF100,
};

struct MSG {
    HWND hwnd;  // null for the quit message
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
};

using WNDPROC = LRESULT (*)(HWND, uint32_t, WPARAM, LPARAM);

struct Cursor;
using HCURSOR = Cursor*;
extern const char* const IDC_ARROW;

// Window class styles, window styles and show commands; they are accepted
// and have no further effect here.
enum : uint32_t { CS_VREDRAW = 0x1, CS_HREDRAW = 0x2 };
enum : uint32_t { WS_POPUP = 0x80000000u, WS_SYSMENU = 0x00080000u };
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5 };
enum : int { SM_CXSCREEN = 0, SM_CYSCREEN = 1 };
enum : int { BLACK_BRUSH = 4 };

struct WNDCLASSEX {
    uint32_t style;
    WNDPROC proc;
    HINSTANCE instance;
    HCURSOR cursor;
    int background;  // a stock brush number
    const char* className;
};

// Registers a class by name; false when the name is taken or missing.
bool RegisterClassEx(const WNDCLASSEX* wc);

// Creates the one top-level window of a registered class: with a display a
// window showing the 800 x 600 screen, full-screen desktop unless the
// settings ask for a window; headless a window record only. Null when the
// class is unknown, a window already exists or the display cannot open
// one. The window stays hidden until ShowWindow.
HWND CreateWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style,
                    int x, int y, int width, int height, HWND parent, void* menu,
                    HINSTANCE instance, void* param);

// The logical screen the program draws: 800 x 600.
int GetSystemMetrics(int index);

// Shows (SW_SHOWNORMAL, SW_SHOW: restores and raises) or hides a window.
// On the stand-in FindWindow gives for another running copy it asks that
// copy to show its window. Returns whether it was visible before.
bool ShowWindow(HWND hwnd, int command);
bool UpdateWindow(HWND hwnd);

// Sends WM_DESTROY and WM_NCDESTROY to the procedure, then closes the
// window. The record stays valid memory: later posts to it are refused.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

// The window of another running copy of the program whose class and title
// are `className` and `title`, asked through the single-instance socket
// (sync.h); null when no copy answers. Only ShowWindow works on it.
HWND FindWindow(const char* className, const char* title);

bool PostMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

enum : uint32_t { PM_NOREMOVE = 0, PM_REMOVE = 1 };
// True when a message is waiting (the filters must be null / 0, 0: any).
bool PeekMessage(MSG* msg, HWND filter, uint32_t first, uint32_t last, uint32_t remove);
// Takes the next message, waiting for one with a display; returns 0 for
// the quit message, -1 when nothing can ever arrive (headless, empty).
int GetMessage(MSG* msg, HWND filter, uint32_t first, uint32_t last);
bool TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
LRESULT DefWindowProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam);

// Cursors: the system arrow, or none (hidden) over the window.
HCURSOR LoadCursor(HINSTANCE instance, const char* name);
HCURSOR SetCursor(HCURSOR cursor);
// The system pointer's place on the 800 x 600 screen, within 0..799 and
// 0..599: with a display, where the pointer is over the window's picture
// (scaled, through the black bars of a window of another shape; a pointer
// outside the picture is taken to its nearest edge), and where it left the
// window when it is outside. False while it has not been over the window
// yet, and headless until the script shows it (harness.h).
bool GetCursorPos(POINT* point);

// Test support: closes every window, empties the queue and forgets the
// registered classes.
void ResetWindowsForTest();

}  // namespace qvr
