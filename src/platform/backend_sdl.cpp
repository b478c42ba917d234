// The SDL side: the window, the screen texture, events and devices.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/presentation.h"
#include "platform/settings.h"

namespace qvr {

namespace {

bool g_sdlOpen = false;
SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
SDL_Joystick* g_joystick = nullptr;
std::vector<uint16_t> g_shown;  // the screen as last presented
// SDL's software renderer stretches fast only between equal pixel formats:
// it gets a texture in 32-bit pixels, converted through a table.
std::vector<uint32_t> g_wide;   // the screen in those pixels; empty: 16-bit texture
uint32_t g_toWide[65536];
bool g_mustPresent = true;      // the window lost its contents
Presentation g_presentation;    // where the screen sits in the window
std::chrono::steady_clock::time_point g_lastCheck;

}  // namespace

SDL_Window* SdlWindow() { return g_window; }

static const DisplayBackend* SdlDisplay();

// SDL's stand-ins for a display, which it falls back to when no display
// server answers: a game started on them shows nothing to anybody.
static bool InvisibleDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

static bool OnlyAnInvisibleDisplay() {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return !(asked && *asked) && InvisibleDriver();
}

bool OpenSdlBackend(std::string* error) {
    if (g_sdlOpen) return true;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_JOYSTICK) != 0) {
        *error = std::string("cannot start SDL: ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    if (OnlyAnInvisibleDisplay()) {
        *error = "no display found: run the game on a desktop, or use --headless";
        SDL_Quit();
        return false;
    }
    g_sdlOpen = true;
    g_display = SdlDisplay();
    // A paced loop presents on the vertical blank where the renderer can;
    // the pacer's due times are absolute, so that wait and its own sleep
    // do not add up.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, PacedFrameRate() != 0 ? "1" : "0");
    if (SDL_NumJoysticks() > 0) g_joystick = SDL_JoystickOpen(0);
    return true;
}

void CloseSdlBackend() {
    if (!g_sdlOpen) return;
    CloseSdlWindow();
    if (g_joystick) SDL_JoystickClose(g_joystick);
    g_joystick = nullptr;
    SDL_Quit();
    g_sdlOpen = false;
    g_display = nullptr;
}

// Whether the renderer is OpenGL drawn by a CPU rasteriser (no graphics
// card, as on a virtual X server).
static bool RendersGlOnTheCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned kGlRenderer = 0x1F01;
    const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") ||
                    std::strstr(name, "Software Rasterizer"));
}

// On a CPU-drawn OpenGL, SDL's own software renderer straight into the
// window costs a fraction of it (about a fifth of a core less at 60 frames
// a second on a virtual X server). A renderer the user chose (SDL_RENDER_DRIVER)
// is kept.
static void PreferSoftwareRendererOnCpuGl() {
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if ((chosen && *chosen) || !RendersGlOnTheCpu(g_renderer)) return;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_DestroyRenderer(g_renderer);
    g_renderer = SDL_CreateRenderer(g_window, -1, 0);
}

// The screen's place from the window's size and its drawable's, which
// change with every resize.
static void UpdatePresentation() {
    int windowW = 0, windowH = 0, drawableW = 0, drawableH = 0;
    SDL_GetWindowSize(g_window, &windowW, &windowH);
    if (SDL_GetRendererOutputSize(g_renderer, &drawableW, &drawableH) != 0) {
        drawableW = windowW;
        drawableH = windowH;
    }
    g_presentation = MakePresentation(windowW, windowH, drawableW, drawableH);
    g_mustPresent = true;
}

bool OpenSdlWindow(const char* title) {
    if (g_window) return false;
    // Full screen the window is made the desktop's size from the start: a
    // desktop without a window manager never resizes it, while SDL takes it
    // to be full-screen all the same.
    int w = kScreenWidth, h = kScreenHeight;
    uint32_t flags = SDL_WINDOW_HIDDEN;
    SDL_DisplayMode desktop;
    if (g_settings.windowed) {
        flags |= SDL_WINDOW_RESIZABLE;
    } else {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
            w = desktop.w;
            h = desktop.h;
        }
    }
    g_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!g_window) return false;
    g_renderer = SDL_CreateRenderer(g_window, -1, 0);
    if (g_renderer) PreferSoftwareRendererOnCpuGl();
    if (!g_renderer) {
        CloseSdlWindow();
        return false;
    }
    // Full screen the pointer stays on the window while it has the focus,
    // so the screen's edges scroll on a desktop of several monitors too.
    if (!g_settings.windowed) SDL_SetWindowGrab(g_window, SDL_TRUE);
    UpdatePresentation();
    g_rawMouse.placed = false;
    return true;
}

void CloseSdlWindow() {
    DestroyScreenTexture();
    if (g_renderer) SDL_DestroyRenderer(g_renderer);
    if (g_window) SDL_DestroyWindow(g_window);
    g_renderer = nullptr;
    g_window = nullptr;
}

void ShowSdlWindow(bool show) {
    if (!g_window) return;
    if (!show) {
        SDL_HideWindow(g_window);
        return;
    }
    SDL_ShowWindow(g_window);
    SDL_RestoreWindow(g_window);
    SDL_RaiseWindow(g_window);
    g_mustPresent = true;
}

// The invisible drivers never give a window the focus, and nothing else
// could have it there.
bool SdlWindowHasFocus() {
    return g_window && ((SDL_GetWindowFlags(g_window) & SDL_WINDOW_INPUT_FOCUS) != 0 || InvisibleDriver());
}

void SetSdlCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

// Whether the renderer draws with SDL's software rasteriser.
static bool RendersInSoftware() {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(g_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

static void BuildWidePixels(bool is555) {
    for (uint32_t p = 0; p < 65536; ++p) {
        COLORREF c = PixelToColour(uint16_t(p), is555);
        g_toWide[p] = uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    }
    g_wide.assign(size_t(kScreenWidth) * kScreenHeight, 0);
}

// Copies the screen's pixels into the texture.
static void UploadScreen(const Surface* primary) {
    if (g_wide.empty()) {
        SDL_UpdateTexture(g_texture, nullptr, primary->Pixels(), primary->PitchPixels() * 2);
        return;
    }
    const int width = std::min(kScreenWidth, primary->Width()), height = std::min(kScreenHeight, primary->Height());
    for (int y = 0; y < height; ++y) {
        const uint16_t* row = primary->Pixels() + size_t(y) * size_t(primary->PitchPixels());
        uint32_t* out = g_wide.data() + size_t(y) * kScreenWidth;
        for (int x = 0; x < width; ++x) out[x] = g_toWide[row[x]];
    }
    SDL_UpdateTexture(g_texture, nullptr, g_wide.data(), kScreenWidth * 4);
}

bool CreateScreenTexture(bool is555) {
    if (!g_renderer) return false;
    DestroyScreenTexture();
    uint32_t format = is555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
    if (RendersInSoftware()) {
        BuildWidePixels(is555);
        format = SDL_PIXELFORMAT_RGB888;
    }
    g_texture = SDL_CreateTexture(g_renderer, format, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    g_shown.clear();
    g_mustPresent = true;
    return g_texture != nullptr;
}

void DestroyScreenTexture() {
    if (g_texture) SDL_DestroyTexture(g_texture);
    g_texture = nullptr;
    g_shown.clear();
    g_wide.clear();
}

// True when the screen's pixels differ from the copy last shown; the copy
// then takes them.
static bool TakeChanges(const Surface* primary) {
    size_t count = size_t(primary->PitchPixels()) * size_t(primary->Height());
    const uint16_t* pixels = primary->Pixels();
    if (g_shown.size() == count && std::memcmp(g_shown.data(), pixels, count * 2) == 0)
        return false;
    g_shown.assign(pixels, pixels + count);
    return true;
}

void PresentScreenIfChanged(const Surface* primary) {
    if (!g_texture || !primary) return;
    auto now = std::chrono::steady_clock::now();
    if (now - g_lastCheck < std::chrono::milliseconds(4) && !g_mustPresent) return;
    g_lastCheck = now;
    if (!TakeChanges(primary) && !g_mustPresent) return;
    g_mustPresent = false;
    UploadScreen(primary);
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
    const RECT& r = g_presentation.picture;
    SDL_Rect picture = {r.left, r.top, r.right - r.left, r.bottom - r.top};
    SDL_RenderCopy(g_renderer, g_texture, nullptr, &picture);
    SDL_RenderPresent(g_renderer);
}

static int ButtonIndex(uint8_t button) {
    if (button == SDL_BUTTON_LEFT) return 0;
    if (button == SDL_BUTTON_RIGHT) return 1;
    if (button == SDL_BUTTON_MIDDLE) return 2;
    return -1;
}

static void HandleWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Motion while away must not throw the cursor on return.
        g_rawMouse.dx = g_rawMouse.dy = 0;
        OnFocusChange(e.event == SDL_WINDOWEVENT_FOCUS_GAINED);
        break;
    case SDL_WINDOWEVENT_CLOSE: OnWindowManagerClose(); break;
    case SDL_WINDOWEVENT_ENTER: OnPointerEnter(); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: UpdatePresentation(); break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED: g_mustPresent = true; break;
    default: break;
    }
}

// The pointer at a window point: its place on the screen, and the way it
// went there since it was last seen, as the mouse's motion.
static void PointerAt(int32_t x, int32_t y) {
    POINT p = ScreenFromWindow(g_presentation, x, y);
    if (g_rawMouse.placed) {
        g_rawMouse.dx += p.x - g_rawMouse.x;
        g_rawMouse.dy += p.y - g_rawMouse.y;
    }
    g_rawMouse.moved = g_rawMouse.moved || !g_rawMouse.placed || p.x != g_rawMouse.x || p.y != g_rawMouse.y;
    g_rawMouse.placed = true;
    g_rawMouse.x = p.x;
    g_rawMouse.y = p.y;
}

void PumpSdlEvents() {
    if (!g_sdlOpen) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: OnWindowManagerClose(); break;
        case SDL_WINDOWEVENT: HandleWindowEvent(e.window); break;
        case SDL_MOUSEMOTION: PointerAt(e.motion.x, e.motion.y); break;
        case SDL_MOUSEBUTTONDOWN:
            if (int b = ButtonIndex(e.button.button); b >= 0) g_rawMouse.latched[b] = 1;
            break;
        case SDL_KEYDOWN:
            if (uint8_t k = DikFromScancode(e.key.keysym.scancode)) g_rawKeys.latched[k] = 1;
            break;
        case SDL_JOYDEVICEADDED:
            if (!g_joystick) g_joystick = SDL_JoystickOpen(0);
            break;
        default: break;
        }
    }
}

void PushSdlPointer(int32_t screenX, int32_t screenY) {
    if (!g_window) return;
    POINT at = WindowFromScreen(g_presentation, screenX, screenY);
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(g_window);
    e.motion.x = at.x;
    e.motion.y = at.y;
    SDL_PushEvent(&e);
}

void PushSdlButton(int button, bool down) {
    static const uint8_t kButtons[3] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    if (!g_window || button < 0 || button > 2) return;
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(g_window);
    e.button.button = kButtons[button];
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

void PushSdlKey(uint8_t keyCode, bool down) {
    if (!g_window) return;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        if (DikFromScancode(scancode) != keyCode) continue;
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(g_window);
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = SDL_Scancode(scancode);
        SDL_PushEvent(&e);
        return;
    }
}

void WaitSdlEvent(int ms) {
    if (g_sdlOpen) SDL_WaitEventTimeout(nullptr, ms);
}

void ReadSdlDevices() {
    if (!g_sdlOpen) return;
    uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
    g_rawMouse.down[0] = (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
    g_rawMouse.down[1] = (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) != 0;
    g_rawMouse.down[2] = (buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) != 0;
    int count = 0;
    const uint8_t* state = SDL_GetKeyboardState(&count);
    KeysFromSdlState(state, count, g_rawKeys.down);
}

bool JoystickAttached() { return g_joystick && SDL_JoystickGetAttached(g_joystick); }

void ReadJoystick(int32_t axes[2], uint8_t buttons[2]) {
    SDL_JoystickUpdate();
    for (int i = 0; i < 2; ++i) {
        axes[i] = i < SDL_JoystickNumAxes(g_joystick) ? SDL_JoystickGetAxis(g_joystick, i) : 0;
        buttons[i] = i < SDL_JoystickNumButtons(g_joystick) ? SDL_JoystickGetButton(g_joystick, i)
                                                            : 0;
    }
}

static uint32_t SdlBoxKind(unsigned flags) {
    switch (flags & 0xF0) {
    case MB_ICONHAND: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

static bool ShowSdlBox(NativeWindow* owner, const char* text, const char* caption, unsigned flags,
                       int* answer) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"},
    };
    const bool okCancel = (flags & 0xF) == MB_OKCANCEL;
    SDL_MessageBoxData box = {};
    box.flags = SdlBoxKind(flags);
    box.window = owner && owner == MainWindow() ? g_window : nullptr;
    box.title = caption;
    box.message = text;
    box.numbuttons = okCancel ? 2 : 1;
    box.buttons = buttons;
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return false;
    // Closed without a button: Cancel where there is one.
    *answer = pressed == IDOK || !okCancel ? IDOK : IDCANCEL;
    return true;
}

static const DisplayBackend kSdlDisplay = {
    OpenSdlWindow,   CloseSdlWindow,       ShowSdlWindow,       SdlWindowHasFocus,
    SetSdlCursorVisible, CreateScreenTexture, DestroyScreenTexture, PumpSdlEvents,
    WaitSdlEvent,    ReadSdlDevices,       JoystickAttached,    ReadJoystick,
    ShowSdlBox,
};

static const DisplayBackend* SdlDisplay() { return &kSdlDisplay; }

}  // namespace qvr
