/*
 * Checks the input layer in two halves: pure lookups and scaling, and the mouse and keyboard
 * devices read through DirectInput calls. The device tests feed events with ApplyScriptAction and
 * read them back with GetDeviceState, with no pass loop in between. That input state is shared by
 * the process, so the fixture drains it before each test. Reading is itself part of the behaviour,
 * because it uses up motion and short presses.
 */
#include "platform/input.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include "platform/harness.h"
#include "platform/keys.h"

namespace qvr {
namespace {

// Spells the expected codes as numbers, so a mistake in the DIK constants can't hide one in the
// mapping. Several keys off the number pad are their pad twin plus 0x80: keypad 7 is 0x47 and Home
// is 0xC7. Print Screen and SysRq share 0xB7, so the mapping can't be inverted to a single
// scancode.
TEST(KeyTable, EveryKeyTheGameReadsHasItsDirectInputCode) {
    const struct {
        int scancode;
        uint8_t code;
    } keys[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_9, 0x0A},
        {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C}, {SDL_SCANCODE_EQUALS, 0x0D},
        {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F}, {SDL_SCANCODE_Q, 0x10},
        {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_LCTRL, 0x1D}, {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_D, 0x20},
        {SDL_SCANCODE_F, 0x21}, {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23},
        {SDL_SCANCODE_K, 0x25}, {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_GRAVE, 0x29},
        {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D},
        {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
        {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F8, 0x42},
        {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_MINUS, 0x4A},
        {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D},
        {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50},
        {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_PRINTSCREEN, 0xB7},
        {SDL_SCANCODE_SYSREQ, 0xB7}, {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_HOME, 0xC7},
        {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_PAGEUP, 0xC9}, {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_END, 0xCF}, {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2},
        {SDL_SCANCODE_DELETE, 0xD3},
    };
    for (const auto& k : keys) EXPECT_EQ(DikFromScancode(k.scancode), k.code) << k.scancode;
    EXPECT_EQ(DikFromScancode(SDL_SCANCODE_UNKNOWN), 0);
    // Every code maps from exactly the keys it names.
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        // Zero means the key has no DirectInput code and is passed over. A nonzero code without a
        // name would be one that scripts could only give by number.
        uint8_t code = DikFromScancode(s);
        if (code) {
            EXPECT_NE(DikName(code), nullptr) << s;
        }
    }
}

// The DIK_ prefix is optional and lower case is accepted. An unknown name gives 0 and an unnamed
// code gives a null pointer, so callers must test before using either.
TEST(KeyTable, NamesReadBothWays) {
    EXPECT_EQ(DikFromName("ESCAPE"), DIK_ESCAPE);
    EXPECT_EQ(DikFromName("dik_numpad7"), DIK_NUMPAD7);
    EXPECT_EQ(DikFromName("F12"), DIK_F12);
    EXPECT_EQ(DikFromName("NOSUCHKEY"), 0);
    EXPECT_STREQ(DikName(DIK_PRIOR), "PRIOR");
    EXPECT_EQ(DikName(0xFF), nullptr);
}

// The dead zone is in ten-thousandths of full throw: 1000 is a tenth, about 3276.7 of 32767, so
// 3276 still reads 0. Beyond it the scale starts again from zero: 9174 is 5897 past the edge out
// of 29490, which gives 200 of 1000. The raw minimum -32768 has no positive twin and must still
// stop at -1000. A difference of 1 is allowed for rounding.
TEST(Joystick, AxesScaleToTheRangeWithADeadZone) {
    const struct {
        int32_t raw;
        int32_t expect;
    } cases[] = {
        {0, 0}, {3276, 0}, {-3276, 0}, {32767, 1000}, {-32768, -1000}, {-32767, -1000},
        {9174, 200}, {-9174, -200},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ScaleJoystickAxis(c.raw, -1000, 1000, 1000), c.expect, 1) << c.raw;
    // A dead zone of 10000 covers the full throw and leaves no live span to scale over.
    EXPECT_EQ(ScaleJoystickAxis(20000, 0, 100, 10000), 50);  // all dead: the centre
}

// Gives each test an acquired mouse and keyboard with no input pending. The data format is set
// before Acquire, as DirectInput requires, and Drain comes last because an unacquired device can't
// be read.
class Devices : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(DirectInputCreate(nullptr, DIRECTINPUT_VERSION, &di_, nullptr), DI_OK);
        ASSERT_EQ(di_->CreateDevice(GUID_SysMouse, &mouse_, nullptr), DI_OK);
        ASSERT_EQ(di_->CreateDevice(GUID_SysKeyboard, &keyboard_, nullptr), DI_OK);
        ASSERT_EQ(mouse_->SetDataFormat(&c_dfDIMouse), DI_OK);
        ASSERT_EQ(keyboard_->SetDataFormat(&c_dfDIKeyboard), DI_OK);
        mouse_->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
        ASSERT_EQ(mouse_->Acquire(), DI_OK);
        ASSERT_EQ(keyboard_->Acquire(), DI_OK);
        Drain();
    }
    void TearDown() override {
        mouse_->Release();
        keyboard_->Release();
        di_->Release();
    }
    // Releases first and reads second: a press stays pending until it is read, so the read must
    // come after the releases to clear it along with any leftover motion.
    void Drain() {
        ApplyScriptAction(ScriptAction{false, 0, ScriptAction::ButtonUp, 0, 0, 0});
        ApplyScriptAction(ScriptAction{false, 0, ScriptAction::KeyUp, DIK_ESCAPE, 0, 0});
        DIMouseState m;
        uint8_t k[256];
        mouse_->GetDeviceState(sizeof m, &m);
        keyboard_->GetDeviceState(256, k);
    }
    static ScriptAction Act(ScriptAction::Kind kind, int32_t a, int32_t b = 0) {
        return ScriptAction{false, 0, kind, a, b, 0};
    }
    DirectInput* di_ = nullptr;
    DirectInputDevice* mouse_ = nullptr;
    DirectInputDevice* keyboard_ = nullptr;
};

TEST_F(Devices, TheMouseReportsMotionSinceTheLastRead) {
    ApplyScriptAction(Act(ScriptAction::Home, 0));
    DIMouseState m;
    // This read throws away whatever motion the jump to the corner caused, so that counting starts
    // at 0, 0.
    ASSERT_EQ(mouse_->GetDeviceState(sizeof m, &m), DI_OK);
    ApplyScriptAction(Act(ScriptAction::Move, 30, 40));
    ApplyScriptAction(Act(ScriptAction::MoveBy, -5, 2));
    ASSERT_EQ(mouse_->GetDeviceState(sizeof m, &m), DI_OK);
    // Absolute and relative moves add up between reads: 30 - 5 is 25 and 40 + 2 is 42. The next
    // read finds nothing left.
    EXPECT_EQ(m.x, 25);
    EXPECT_EQ(m.y, 42);
    ASSERT_EQ(mouse_->GetDeviceState(sizeof m, &m), DI_OK);
    EXPECT_EQ(m.x, 0);
    // The size must match the data format; one byte short is refused.
    EXPECT_EQ(mouse_->GetDeviceState(sizeof m - 1, &m), DIERR_INVALIDPARAM);
}

// Press and release both happen before the read, as with a quick tap between two frames. The press
// is kept for one read, marked by the high bit 0x80, and the second read shows the button and key
// up.
TEST_F(Devices, APressIsSeenOnceEvenWhenReleasedBeforeTheRead) {
    ApplyScriptAction(Act(ScriptAction::ButtonDown, 1));  // right
    ApplyScriptAction(Act(ScriptAction::ButtonUp, 1));
    ApplyScriptAction(Act(ScriptAction::KeyDown, DIK_ESCAPE));
    ApplyScriptAction(Act(ScriptAction::KeyUp, DIK_ESCAPE));
    DIMouseState m;
    uint8_t keys[256];
    ASSERT_EQ(mouse_->GetDeviceState(sizeof m, &m), DI_OK);
    ASSERT_EQ(keyboard_->GetDeviceState(256, keys), DI_OK);
    EXPECT_EQ(m.buttons[1], 0x80);
    EXPECT_EQ(m.buttons[0], 0);
    EXPECT_EQ(keys[DIK_ESCAPE], 0x80);
    mouse_->GetDeviceState(sizeof m, &m);
    keyboard_->GetDeviceState(256, keys);
    EXPECT_EQ(m.buttons[1], 0);
    EXPECT_EQ(keys[DIK_ESCAPE], 0);
    // Held keys read as held on every read.
    ApplyScriptAction(Act(ScriptAction::KeyDown, DIK_ESCAPE));
    keyboard_->GetDeviceState(256, keys);
    // The second read is the one that counts: reading clears a finished press but not a key that
    // is still down.
    keyboard_->GetDeviceState(256, keys);
    EXPECT_EQ(keys[DIK_ESCAPE], 0x80);
}

TEST_F(Devices, NoJoystickWithoutADisplayAndUnacquiredDevicesReadNothing) {
    int found = 0;
    // The callback has no captures, so it converts to a plain function pointer and reaches the
    // counter through the context argument. Stopping at the first device is enough to prove that
    // one exists.
    auto count = [](const DeviceInstance*, void* c) {
        ++*static_cast<int*>(c);
        return int(DIENUM_STOP);
    };
    EXPECT_EQ(di_->EnumDevices(DIDEVTYPE_JOYSTICK, count, &found, DIEDFL_ATTACHEDONLY), DI_OK);
    EXPECT_EQ(found, 0);
    DirectInputDevice* joystick = nullptr;
    EXPECT_NE(di_->CreateDevice(GUID::Joystick, &joystick, nullptr), DI_OK);
    // Losing acquisition makes the read fail outright, so a caller can tell it from an idle mouse.
    // TearDown can still release the device.
    mouse_->Unacquire();
    DIMouseState m;
    EXPECT_EQ(mouse_->GetDeviceState(sizeof m, &m), DIERR_NOTACQUIRED);
}

}  // namespace
}  // namespace qvr
