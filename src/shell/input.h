// The input devices: the mouse, the keyboard and the first joystick, read
// once per main-loop step into one record, g_input, from which every other
// part of the program takes its input.
#pragma once

#include <cstdint>

#include "platform/input.h"
#include "platform/types.h"
#include "platform/window.h"

namespace qvr {

// Two presses of a button closer than this are a double click.
constexpr uint32_t kDoubleClickMs = 350;

class InputDevices {
public:
    InputDevices() = default;
    ~InputDevices();
    InputDevices(const InputDevices&) = delete;
    InputDevices& operator=(const InputDevices&) = delete;

    // Opens the devices: 1 on success (also without a joystick, and without
    // a mouse or keyboard that cannot be created), 0 when a device that
    // exists cannot be set up.
    int Init(HINSTANCE instance, HWND window);
    // Reads every ready device, then the press edges and double clicks.
    void Poll();
    // The press edges and double clicks from this poll's buttons, at g_now.
    void TrackButtons();

    DirectInput* directInput = nullptr;
    DirectInputDevice* keyboard = nullptr;
    DirectInputDevice* mouse = nullptr;
    DirectInputDevice* joystick = nullptr;
    int32_t mouseDX = 0, mouseDY = 0;
    int32_t joyX = 0, joyY = 0;             // -1000..1000
    uint32_t joyButton0 = 0, joyButton1 = 0;  // 0x80 while down
    uint32_t mouseLeft = 0, mouseMiddle = 0, mouseRight = 0;
    uint8_t keys[256] = {};                 // by key code (DIK_*), 0x80 while down
    uint32_t mouseOk = 0, keyboardOk = 0, joystickOk = 0;
    uint32_t prevMouseRight = 0;
    uint32_t rightClicked = 0;        // 1 on the poll the right button went down
    uint32_t prevMouseLeft = 0;
    uint32_t leftClicked = 0;         // 1 on the poll the left button went down
    uint32_t leftDoubleClicked = 0;   // 1 for one poll: a left press < 350 ms after the last
    uint32_t rightDoubleClicked = 0;
    uint32_t lastRightPressTick = 0, lastLeftPressTick = 0;

private:
    bool OpenMouse(HWND window);
    bool OpenKeyboard(HWND window);
    bool OpenJoystick(HWND window);
    void ReadMouse();
    void ReadKeyboard();
    void ReadJoystick();
};

extern InputDevices g_input;

// The software cursor in screen pixels: moved by the front end and the game
// by the polled mouse.
extern int32_t g_cursorX, g_cursorY;

// The cursor's last place on each axis: its top-left pixel stays on the
// screen, so it can always be seen.
constexpr int32_t kCursorMaxX = kScreenWidth - 1, kCursorMaxY = kScreenHeight - 1;

// Adds the polled mouse movement to the cursor, kept within 0..kCursorMaxX
// and 0..kCursorMaxY.
void MoveCursorByMouse();

}  // namespace qvr
