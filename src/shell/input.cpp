#include "shell/input.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "platform/message_box.h"
#include "shell/globals.h"
#include "shell/init_order.h"

namespace qvr {

InputDevices g_input QVR_INIT_ORDER(kInitInput);
int32_t g_cursorX = 0, g_cursorY = 0;

InputDevices::~InputDevices() {
    for (DirectInputDevice** device : {&keyboard, &mouse, &joystick})
        if (*device) {
            (*device)->Release();
            *device = nullptr;
        }
    if (directInput) {
        directInput->Release();
        directInput = nullptr;
    }
}

int InputDevices::Init(HINSTANCE instance, HWND window) {
    if (FAILED(DirectInputCreate(instance, DIRECTINPUT_VERSION, &directInput, nullptr))) return 0;
    if (!OpenMouse(window) || !OpenKeyboard(window) || !OpenJoystick(window)) return 0;
    return 1;
}

// Without a mouse device the program goes on; one that cannot be acquired
// fails, with a box for the reasons another program may cause.
bool InputDevices::OpenMouse(HWND window) {
    if (FAILED(directInput->CreateDevice(GUID_SysMouse, &mouse, nullptr))) {
        mouse = nullptr;
        return true;
    }
    mouse->SetDataFormat(&c_dfDIMouse);
    mouse->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    HRESULT result = mouse->Acquire();
    if (FAILED(result)) {
        const char* text = result == DIERR_OTHERAPPHASPRIO   ? "MOUSE : DIERR_OTHERAPPHASPRIO"
                           : result == DIERR_NOTINITIALIZED ? "MOUSE : DIERR_NOTINITIALIZED"
                           : result == DIERR_INVALIDPARAM   ? "MOUSE : DIERR_INVALIDPARAM"
                                                            : nullptr;
        if (text) MessageBox(g_hWnd, text, g_appName, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    mouseOk = 1;
    return true;
}

bool InputDevices::OpenKeyboard(HWND window) {
    if (FAILED(directInput->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr))) {
        keyboard = nullptr;
        return true;
    }
    keyboard->SetDataFormat(&c_dfDIKeyboard);
    keyboard->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    if (FAILED(keyboard->Acquire())) return false;
    keyboardOk = 1;
    return true;
}

// The enumeration hands over the first attached joystick and stops.
static DirectInputDevice* g_enumeratedJoystick = nullptr;

static int EnumJoystickCallback(const DeviceInstance* device, void* context) {
    auto* directInput = static_cast<DirectInput*>(context);
    if (FAILED(directInput->CreateDevice(device->instance, &g_enumeratedJoystick, nullptr)))
        g_enumeratedJoystick = nullptr;
    return DIENUM_STOP;
}

bool InputDevices::OpenJoystick(HWND window) {
    g_enumeratedJoystick = nullptr;
    directInput->EnumDevices(DIDEVTYPE_JOYSTICK, EnumJoystickCallback, directInput, DIEDFL_ATTACHEDONLY);
    if (!g_enumeratedJoystick) return true;
    joystick = g_enumeratedJoystick;
    if (FAILED(joystick->SetDataFormat(&c_dfDIJoystick))) return false;
    if (FAILED(joystick->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND))) return false;
    // Both axes -1000..1000 with a dead zone of 10 %.
    for (uint32_t axis : {DIJOFS_X, DIJOFS_Y}) {
        DIPropRange range = {{axis, DIPH_BYOFFSET}, -1000, 1000};
        DIPropDword deadZone = {{axis, DIPH_BYOFFSET}, 1000};
        if (FAILED(joystick->SetProperty(DIPROP_RANGE, &range.header))) return false;
        if (FAILED(joystick->SetProperty(DIPROP_DEADZONE, &deadZone.header))) return false;
    }
    if (FAILED(joystick->Acquire())) return false;
    joystickOk = 1;
    return true;
}

void InputDevices::Poll() {
    if (mouseOk) ReadMouse();
    if (keyboardOk) ReadKeyboard();
    if (joystickOk) ReadJoystick();
    TrackButtons();
}

// A device that lost its input is acquired again for the next poll.
static HRESULT ReadDevice(DirectInputDevice* device, uint32_t size, void* data) {
    HRESULT result = device->GetDeviceState(size, data);
    if (result == DIERR_INPUTLOST) device->Acquire();
    return result;
}

// A failed read reports no movement and no buttons for this poll. Once the
// system pointer has been over the window the movement is the way from the
// cursor to it, so the cursor the front end and the game move by it lands
// where the pointer is, however the pointer got there.
void InputDevices::ReadMouse() {
    DIMouseState state = {};
    POINT pointer;
    if (FAILED(ReadDevice(mouse, sizeof state, &state))) {
        state = {};
    } else if (GetCursorPos(&pointer)) {
        state.x = pointer.x - g_cursorX;
        state.y = pointer.y - g_cursorY;
    }
    mouseDX = state.x;
    mouseDY = state.y;
    mouseLeft = state.buttons[0];
    mouseMiddle = state.buttons[2];
    mouseRight = state.buttons[1];
}

// A failed read keeps the previous poll's keys.
void InputDevices::ReadKeyboard() {
    uint8_t state[256];
    if (SUCCEEDED(ReadDevice(keyboard, sizeof state, state))) std::memcpy(keys, state, sizeof keys);
}

void InputDevices::ReadJoystick() {
    DIJoyState state = {};
    joystick->Poll();
    if (FAILED(ReadDevice(joystick, sizeof state, &state))) state = {};
    joyX = state.x;
    joyY = state.y;
    joyButton0 = state.buttons[0];
    joyButton1 = state.buttons[1];
}

void MoveCursorByMouse() {
    g_cursorX = std::clamp(g_cursorX + g_input.mouseDX, 0, kCursorMaxX);
    g_cursorY = std::clamp(g_cursorY + g_input.mouseDY, 0, kCursorMaxY);
}

// Less than 350 ms since the last press; the tick only moves forward, so
// the unsigned difference also holds across its wrap.
static bool WithinDoubleClick(uint32_t now, uint32_t last) { return now - last < kDoubleClickMs; }

void InputDevices::TrackButtons() {
    rightClicked = mouseRight && !prevMouseRight;
    leftClicked = mouseLeft && !prevMouseLeft;
    prevMouseRight = mouseRight;
    prevMouseLeft = mouseLeft;
    rightDoubleClicked = 0;
    if (rightClicked) {
        if (WithinDoubleClick(g_now, lastRightPressTick)) rightDoubleClicked = 1;
        lastRightPressTick = g_now;
    }
    leftDoubleClicked = 0;
    if (leftClicked) {
        if (WithinDoubleClick(g_now, lastLeftPressTick)) leftDoubleClicked = 1;
        lastLeftPressTick = g_now;
    }
}

}  // namespace qvr
