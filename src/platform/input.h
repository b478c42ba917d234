// The input devices, polled: the system mouse (relative motion and
// buttons), the system keyboard (256 key states by DirectInput key code,
// keys.h) and the first joystick.
//
// With a display the mouse's motion is the way the system pointer went over
// the 800 x 600 screen the window shows (GetCursorPos, window.h, gives its
// place), however it was moved: by the hand or by another program. A key
// reads as held only while it is physically down. The joystick is the
// first one SDL lists, its axes scaled to the range set (default
// -1000..1000) with the dead zone set (in 1/10,000 of the range).
// Headless, the harness's script drives all three (harness.h).
//
// A device is read with GetDeviceState after Acquire; the data size must
// match its format: DIMouseState, 256 bytes, DIJoyState.
#pragma once

#include <cstdint>

#include "platform/keys.h"
#include "platform/types.h"
#include "platform/window.h"

namespace qvr {

enum : HRESULT {
    DI_OK = 0,
    DIERR_INVALIDPARAM = -2001,
    DIERR_NOTINITIALIZED = -2002,
    DIERR_OTHERAPPHASPRIO = -2003,
    DIERR_INPUTLOST = -2004,
    DIERR_NOTACQUIRED = -2005,
    DIERR_DEVICENOTREG = -2006,
    DIERR_UNSUPPORTED = -2007,
};

constexpr uint32_t DIRECTINPUT_VERSION = 0x0300;

// Device identities and classes.
enum class GUID : uint32_t { SysMouse = 1, SysKeyboard = 2, Joystick = 3 };
constexpr GUID GUID_SysMouse = GUID::SysMouse;
constexpr GUID GUID_SysKeyboard = GUID::SysKeyboard;
enum : uint32_t { DIDEVTYPE_JOYSTICK = 4 };
enum : uint32_t { DIEDFL_ALLDEVICES = 0, DIEDFL_ATTACHEDONLY = 1 };
enum : int { DIENUM_STOP = 0, DIENUM_CONTINUE = 1 };

// Data formats.
enum class DataFormat : uint32_t { Mouse = 1, Keyboard = 2, Joystick = 3 };
extern const DataFormat c_dfDIMouse;
extern const DataFormat c_dfDIKeyboard;
extern const DataFormat c_dfDIJoystick;

// Cooperative levels.
enum : uint32_t {
    DISCL_EXCLUSIVE = 0x1,
    DISCL_NONEXCLUSIVE = 0x2,
    DISCL_FOREGROUND = 0x4,
    DISCL_BACKGROUND = 0x8,
};

struct DIMouseState {
    int32_t x, y, z;     // movement since the last read
    uint8_t buttons[4];  // 0 left, 1 right, 2 middle: 0x80 while down
};
static_assert(sizeof(DIMouseState) == 16);

struct DIJoyState {
    int32_t x, y, z;
    int32_t rx, ry, rz;
    int32_t sliders[2];
    uint32_t pov[4];
    uint8_t buttons[32];  // 0x80 while down
};
static_assert(sizeof(DIJoyState) == 80);

// Properties: the axis range and dead zone, one axis by its offset.
enum class Property : uint32_t { Range = 1, DeadZone = 2 };
constexpr Property DIPROP_RANGE = Property::Range;
constexpr Property DIPROP_DEADZONE = Property::DeadZone;
enum : uint32_t { DIPH_DEVICE = 0, DIPH_BYOFFSET = 1 };
enum : uint32_t { DIJOFS_X = 0, DIJOFS_Y = 4 };

struct DIPropHeader {
    uint32_t object;  // DIJOFS_*; ignored with DIPH_DEVICE
    uint32_t how;     // DIPH_*
};
struct DIPropRange {
    DIPropHeader header;
    int32_t min, max;
};
struct DIPropDword {
    DIPropHeader header;
    uint32_t data;  // the dead zone, 0..10000
};

struct DeviceInstance {
    GUID instance;
    char name[64];
};

class DirectInputDevice {
public:
    HRESULT SetDataFormat(const DataFormat* format);
    HRESULT SetCooperativeLevel(HWND window, uint32_t flags);
    HRESULT SetProperty(Property property, const DIPropHeader* header);
    HRESULT Acquire();
    HRESULT Unacquire();
    // Fills `data` with the device's state now; DIERR_NOTACQUIRED unless
    // acquired, DIERR_INVALIDPARAM when the size does not fit the format.
    HRESULT GetDeviceState(uint32_t size, void* data);
    HRESULT Poll();
    uint32_t Release();

    explicit DirectInputDevice(GUID kind) : kind_(kind) {}

private:
    ~DirectInputDevice();
    GUID kind_;
    bool formatSet_ = false;
    bool acquired_ = false;
    int32_t min_[2] = {-1000, -1000};
    int32_t max_[2] = {1000, 1000};
    uint32_t deadZone_[2] = {0, 0};
};

using LPDIENUMDEVICESCALLBACK = int (*)(const DeviceInstance* device, void* context);

class DirectInput {
public:
    // The system mouse, the system keyboard or a joystick from EnumDevices.
    HRESULT CreateDevice(GUID which, DirectInputDevice** device, void* outer);
    // Calls `callback` for each attached joystick (only the first is ever
    // listed) until it returns DIENUM_STOP.
    HRESULT EnumDevices(uint32_t type, LPDIENUMDEVICESCALLBACK callback, void* context,
                        uint32_t flags);
    uint32_t Release();
};

HRESULT DirectInputCreate(HINSTANCE instance, uint32_t version, DirectInput** out, void* outer);

// A joystick axis value -32768..32767 scaled to min..max with a dead zone
// in 1/10,000 of the half range around the centre (0 inside it).
int32_t ScaleJoystickAxis(int32_t raw, int32_t min, int32_t max, uint32_t deadZone);

}  // namespace qvr
