#include "platform/input.h"

#include <cstdlib>
#include <cstring>

#include "platform/backend.h"

namespace qvr {

const DataFormat c_dfDIMouse = DataFormat::Mouse;
const DataFormat c_dfDIKeyboard = DataFormat::Keyboard;
const DataFormat c_dfDIJoystick = DataFormat::Joystick;

const DisplayBackend* g_display = nullptr;
RawMouse g_rawMouse;
RawKeyboard g_rawKeys;

int32_t ScaleJoystickAxis(int32_t raw, int32_t min, int32_t max, uint32_t deadZone) {
    const int64_t full = 32767;
    int64_t centre = (int64_t(min) + max) / 2;
    int64_t half = (int64_t(max) - min) / 2;
    int64_t magnitude = raw < 0 ? -int64_t(raw) : raw;
    if (magnitude > full) magnitude = full;
    int64_t dead = full * (deadZone > 10000 ? 10000 : deadZone) / 10000;
    if (magnitude <= dead) return int32_t(centre);
    int64_t scaled = (magnitude - dead) * half / (full - dead);
    return int32_t(raw < 0 ? centre - scaled : centre + scaled);
}

HRESULT DirectInputCreate(HINSTANCE, uint32_t version, DirectInput** out, void*) {
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (version > 0x0800) return DIERR_INVALIDPARAM;
    *out = new DirectInput;
    return DI_OK;
}

uint32_t DirectInput::Release() {
    delete this;
    return 0;
}

HRESULT DirectInput::CreateDevice(GUID which, DirectInputDevice** device, void*) {
    if (!device) return DIERR_INVALIDPARAM;
    *device = nullptr;
    if (which == GUID::Joystick && !(HasDisplay() && g_display->joystickAttached()))
        return DIERR_DEVICENOTREG;
    *device = new DirectInputDevice(which);
    return DI_OK;
}

HRESULT DirectInput::EnumDevices(uint32_t type, LPDIENUMDEVICESCALLBACK callback, void* context,
                                 uint32_t) {
    if (!callback) return DIERR_INVALIDPARAM;
    if (type == DIDEVTYPE_JOYSTICK && HasDisplay() && g_display->joystickAttached()) {
        DeviceInstance device{GUID::Joystick, "joystick"};
        callback(&device, context);
    }
    return DI_OK;
}

DirectInputDevice::~DirectInputDevice() = default;

uint32_t DirectInputDevice::Release() {
    delete this;
    return 0;
}

// The one data format each device reads in.
static DataFormat FormatOf(GUID kind) {
    if (kind == GUID::SysMouse) return DataFormat::Mouse;
    if (kind == GUID::SysKeyboard) return DataFormat::Keyboard;
    return DataFormat::Joystick;
}

HRESULT DirectInputDevice::SetDataFormat(const DataFormat* format) {
    if (!format || *format != FormatOf(kind_)) return DIERR_INVALIDPARAM;
    formatSet_ = true;
    return DI_OK;
}

// The mouse is never taken from the desktop: the game's cursor follows the
// system pointer, which the SDL side hides over the window.
HRESULT DirectInputDevice::SetCooperativeLevel(HWND, uint32_t) { return DI_OK; }

HRESULT DirectInputDevice::SetProperty(Property property, const DIPropHeader* header) {
    if (!header || kind_ != GUID::Joystick) return DIERR_UNSUPPORTED;
    bool both = header->how == DIPH_DEVICE;
    int axis = header->object == DIJOFS_X ? 0 : header->object == DIJOFS_Y ? 1 : -1;
    if (!both && (header->how != DIPH_BYOFFSET || axis < 0)) return DIERR_INVALIDPARAM;
    for (int a = 0; a < 2; ++a) {
        if (!both && a != axis) continue;
        if (property == DIPROP_RANGE) {
            const auto* range = reinterpret_cast<const DIPropRange*>(header);
            if (range->min >= range->max) return DIERR_INVALIDPARAM;
            min_[a] = range->min;
            max_[a] = range->max;
        } else {
            const auto* dead = reinterpret_cast<const DIPropDword*>(header);
            if (dead->data > 10000) return DIERR_INVALIDPARAM;
            deadZone_[a] = dead->data;
        }
    }
    return DI_OK;
}

HRESULT DirectInputDevice::Acquire() {
    if (!formatSet_) return DIERR_INVALIDPARAM;
    acquired_ = true;
    return DI_OK;
}

HRESULT DirectInputDevice::Unacquire() {
    acquired_ = false;
    return DI_OK;
}

HRESULT DirectInputDevice::Poll() { return acquired_ ? DI_OK : DIERR_NOTACQUIRED; }

// Reports a button or key as down while it is, or once after a press that
// ended before this read.
static uint8_t TakeState(uint8_t* down, uint8_t* latched) {
    uint8_t state = (*down || *latched) ? 0x80 : 0;
    *latched = 0;
    return state;
}

// A press that comes in the same read as the system pointer's motion is
// reported at the next read, once. A paced loop often reads a quick move
// and click in one frame; put apart, the cursor reaches its place first, so
// a view that takes the focus when the cursor arrives also sees the press.
// The latch keeps the press however soon the button went up again.
static uint8_t TakeButton(int b, bool moved) {
    if (g_rawMouse.latched[b] && moved && !g_rawMouse.held[b]) {
        g_rawMouse.held[b] = 1;
        return 0;
    }
    g_rawMouse.held[b] = 0;
    return TakeState(&g_rawMouse.down[b], &g_rawMouse.latched[b]);
}

HRESULT DirectInputDevice::GetDeviceState(uint32_t size, void* data) {
    if (!data) return DIERR_INVALIDPARAM;
    if (!acquired_) return DIERR_NOTACQUIRED;
    if (HasDisplay()) g_display->readDevices();
    switch (kind_) {
    case GUID::SysMouse: {
        if (size != sizeof(DIMouseState)) return DIERR_INVALIDPARAM;
        DIMouseState state = {};
        state.x = g_rawMouse.dx;
        state.y = g_rawMouse.dy;
        g_rawMouse.dx = g_rawMouse.dy = 0;
        const bool moved = g_rawMouse.moved;
        g_rawMouse.moved = false;
        for (int b = 0; b < 3; ++b) state.buttons[b] = TakeButton(b, moved);
        std::memcpy(data, &state, sizeof state);
        return DI_OK;
    }
    case GUID::SysKeyboard: {
        if (size != 256) return DIERR_INVALIDPARAM;
        auto* keys = static_cast<uint8_t*>(data);
        for (int k = 0; k < 256; ++k) keys[k] = TakeState(&g_rawKeys.down[k], &g_rawKeys.latched[k]);
        return DI_OK;
    }
    case GUID::Joystick: {
        if (size != sizeof(DIJoyState)) return DIERR_INVALIDPARAM;
        DIJoyState state = {};
        int32_t axes[2] = {0, 0};
        uint8_t buttons[2] = {0, 0};
        if (HasDisplay() && g_display->joystickAttached()) g_display->readJoystick(axes, buttons);
        state.x = ScaleJoystickAxis(axes[0], min_[0], max_[0], deadZone_[0]);
        state.y = ScaleJoystickAxis(axes[1], min_[1], max_[1], deadZone_[1]);
        state.buttons[0] = buttons[0] ? 0x80 : 0;
        state.buttons[1] = buttons[1] ? 0x80 : 0;
        std::memcpy(data, &state, sizeof state);
        return DI_OK;
    }
    }
    return DIERR_INVALIDPARAM;
}

}  // namespace qvr
