/*
 * Drives the platform layer headless and checks what a program sees through its Windows-style
 * calls. The parser tests hand text straight to ParseInputScript; the fixture tests fill
 * g_settings, start with PlatformInit and then step the world with PlatformBeginPass. A pass
 * advances the clock and may deliver scripted input, a close message or a screen shot, so results
 * are read back after the pass that should cause them. Settings come before PlatformInit, and
 * since they are global the fixture resets them after each test.
 */
#include "platform/harness.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/settings.h"
#include "platform/window.h"
#include "support/temp_folder.h"
#include "support/window.h"

namespace qvr {
namespace {

TEST(InputScript, ReadsEveryAction) {
    const char* text =
        "# a comment line\n"
        "\n"
        "pass 1 home\n"
        "pass 2 move 400 300   # to the middle\n"
        "pass 2 moveby -5 7\n"
        "time 0x10 down left\n"
        "time 40 up middle\n"
        "pass 3 keydown ESCAPE\n"
        "pass 3 keydown 0x1C\n"
        "pass 4 keyup dik_escape\n"
        "pass 4 keyup 28\n"
        "pass 5 pointer 12 -7\n";
    std::vector<ScriptAction> actions;
    std::string error;
    ASSERT_TRUE(ParseInputScript(text, &actions, &error)) << error;
    // Twelve lines of text give ten actions: the comment line and the blank line produce none, and
    // the trailing comment on the move line is dropped.
    ASSERT_EQ(actions.size(), 10u);
    EXPECT_EQ(actions[0].kind, ScriptAction::Home);
    EXPECT_EQ(actions[1].kind, ScriptAction::Move);
    EXPECT_EQ(actions[1].a, 400);
    EXPECT_EQ(actions[1].b, 300);
    EXPECT_EQ(actions[2].kind, ScriptAction::MoveBy);
    EXPECT_EQ(actions[2].a, -5);
    EXPECT_TRUE(actions[3].byTime);
    // Numbers may be hexadecimal, so 0x10 reads as 16. Times and passes are separate scales: this
    // script goes from "time 40" to "pass 3" and is still accepted.
    EXPECT_EQ(actions[3].when, 16u);
    EXPECT_EQ(actions[3].kind, ScriptAction::ButtonDown);
    // Button names become indices into the mouse state's button array: left is 0 and middle is 2.
    EXPECT_EQ(actions[3].a, 0);
    EXPECT_EQ(actions[4].a, 2);
    EXPECT_EQ(actions[5].a, DIK_ESCAPE);
    // A key may be given by name or by code, and 0x1C and 28 are the same key, DIK_RETURN.
    EXPECT_EQ(actions[6].a, DIK_RETURN);
    EXPECT_EQ(actions[7].kind, ScriptAction::KeyUp);
    EXPECT_EQ(actions[8].a, 28);
    EXPECT_EQ(actions[8].line, 11);
    EXPECT_EQ(actions[9].kind, ScriptAction::Pointer);
    EXPECT_EQ(actions[9].a, 12);
    EXPECT_EQ(actions[9].b, -7);
}

// Covers one reason for refusal per entry: an unknown action or unit, a pass below 1, too few or
// too many arguments, a bad button or key, a number beyond 32 bits, and a pass or time that runs
// backwards. Key codes must lie in 1 to 255, because 0 means no key and the key state array has
// 256 entries.
TEST(InputScript, RefusesMalformedLinesByNumber) {
    const struct {
        const char* text;
        const char* where;
    } bad[] = {
        {"pass 1 jump\n", "line 1"},
        {"pass 0 home\n", "line 1"},
        {"pass -1 home\n", "line 1"},
        {"pass x home\n", "line 1"},
        {"later 5 home\n", "line 1"},
        {"pass 1 home\npass 2 move 1\n", "line 2"},
        {"pass 1 move 1 2 3\n", "line 1"},
        {"pass 1 down sideways\n", "line 1"},
        {"pass 1 keydown 0\n", "line 1"},
        {"pass 1 keydown 256\n", "line 1"},
        {"pass 1 keydown NOKEY\n", "line 1"},
        {"pass 1 move 99999999999 0\n", "line 1"},
        {"pass 5 home\npass 4 home\n", "line 2"},
        {"time 50 home\ntime 10 home\n", "line 2"},
    };
    for (const auto& b : bad) {
        std::vector<ScriptAction> actions;
        std::string error;
        EXPECT_FALSE(ParseInputScript(b.text, &actions, &error)) << b.text;
        EXPECT_NE(error.find(b.where), std::string::npos) << error;
    }
}

// Turns the destruction of the window into a quit message, which is what makes GetMessage return 0
// in the closing test.
LRESULT Procedure(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
    if (m == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProc(w, m, wp, lp);
}

// A file that can't be opened gives an empty vector, not an error; the screen shot test relies on
// this to see that nothing has been written yet.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// PNG stores its lengths and sizes with the high byte first. The caller must provide four readable
// bytes.
uint32_t BigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

class Harness : public testing::Test {
protected:
    void SetUp() override { window_ = OpenHeadlessWindow(Procedure); }
    void TearDown() override {
        PlatformShutdown();
        ResetWindowsForTest();
        g_settings = Settings();
    }
    // Must run before PlatformInit, which reads the script. The unnamed stream is destroyed at the
    // end of its statement, so the text is flushed and the file closed before anyone opens it.
    void WriteScript(const std::string& text) {
        std::ofstream(folder_ / "input.txt") << text;
        g_settings.inputScript = folder_ / "input.txt";
    }
    TempFolder folder_;
    HWND window_ = nullptr;
};

TEST_F(Harness, TheClockStepsOncePerPass) {
    g_settings.clockStep = 25;
    g_settings.clockStepSet = true;
    std::string error;
    ASSERT_TRUE(PlatformInit(&error)) << error;
    // Starting doesn't advance the clock; only passes do. Two passes of 25 ms then give the offset
    // plus 50.
    EXPECT_EQ(GetTickCount(), kTickOffset);
    PlatformBeginPass();
    PlatformBeginPass();
    EXPECT_EQ(GetTickCount(), kTickOffset + 50);
    EXPECT_EQ(PassCount(), 2u);
    EXPECT_GT(GetTickCount(), 3000u);
}

// Headless on the real clock the passes are paced like a window's: five
// passes at 500 frames a second span at least four frame times.
TEST_F(Harness, TheRealClockIsPacedHeadlessToo) {
    g_settings.clockStepSet = true;
    // A step of 0 that is marked as set selects the real clock; left unset, a headless run takes
    // 10 ms per pass.
    g_settings.clockStep = 0;
    g_settings.fps = 500;
    std::string error;
    ASSERT_TRUE(PlatformInit(&error)) << error;
    PlatformBeginPass();
    // The time is taken after the first pass, so four paced passes follow. At 500 frames a second
    // each lasts 2000 microseconds, 8000 in all. Only a lower bound is checked, so a slow machine
    // can't fail the test.
    const uint64_t first = MonotonicMicros();
    for (int i = 0; i < 4; ++i) PlatformBeginPass();
    EXPECT_GE(MonotonicMicros() - first, 4u * 2000u);
}

TEST_F(Harness, ClosesTheWindowAfterTheGivenPasses) {
    g_settings.passes = 3;
    std::string error;
    ASSERT_TRUE(PlatformInit(&error)) << error;
    for (int i = 0; i < 3; ++i) {
        PlatformBeginPass();
        EXPECT_FALSE(PeekMessage(nullptr, nullptr, 0, 0, PM_NOREMOVE));
    }
    // The limit is noticed when the pass after the last allowed one begins: passes 1 to 3 leave
    // the queue empty and the fourth posts WM_CLOSE.
    PlatformBeginPass();
    MSG msg;
    ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_CLOSE);
    // Dispatching WM_CLOSE reaches DefWindowProc, which destroys the window; Procedure then posts
    // the quit message that the next GetMessage reports as 0.
    DispatchMessage(&msg);
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), 0);
    // A further pass must not ask for the close a second time.
    PlatformBeginPass();
    EXPECT_FALSE(PeekMessage(nullptr, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(Harness, ScriptedInputArrivesOnItsPassOrTime) {
    WriteScript("pass 2 keydown ESCAPE\n"
                "time 30 moveby 3 4\n"
                "pass 4 keyup ESCAPE\n");
    std::string error;
    ASSERT_TRUE(PlatformInit(&error)) << error;
    DirectInput* di = nullptr;
    DirectInputDevice *keyboard = nullptr, *mouse = nullptr;
    DirectInputCreate(nullptr, DIRECTINPUT_VERSION, &di, nullptr);
    di->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr);
    di->CreateDevice(GUID_SysMouse, &mouse, nullptr);
    keyboard->SetDataFormat(&c_dfDIKeyboard);
    mouse->SetDataFormat(&c_dfDIMouse);
    keyboard->Acquire();
    mouse->Acquire();
    uint8_t keys[256];
    DIMouseState m;
    std::vector<int> escape, moved;
    for (int pass = 1; pass <= 5; ++pass) {  // 10 ms per pass by default
        PlatformBeginPass();
        keyboard->GetDeviceState(256, keys);
        mouse->GetDeviceState(sizeof m, &m);
        escape.push_back(keys[DIK_ESCAPE] ? 1 : 0);
        moved.push_back(m.x == 3 && m.y == 4 ? 1 : 0);
    }
    // The key goes down on pass 2, stays held through pass 3 and is up again from pass 4.
    EXPECT_EQ(escape, (std::vector<int>{0, 1, 1, 0, 0}));
    // Pass n begins at n times 10 ms, so time 30 falls on pass 3. The motion is relative and the
    // read consumes it, so pass 4 sees none.
    EXPECT_EQ(moved, (std::vector<int>{0, 0, 1, 0, 0}));
    keyboard->Release();
    mouse->Release();
    di->Release();
}

// The pointer is unknown until the script shows it; from then on it is
// kept on the screen and the relative moves carry it.
TEST_F(Harness, ThePointerIsReportedOnceShownAndStaysOnTheScreen) {
    std::string error;
    ASSERT_TRUE(PlatformInit(&error)) << error;
    POINT p = {-1, -1};
    // A relative move has nothing to start from yet, so the position stays unknown.
    ApplyScriptAction(ScriptAction{false, 0, ScriptAction::MoveBy, 30, 40, 0});
    EXPECT_FALSE(GetCursorPos(&p));
    const struct {
        ScriptAction::Kind kind;
        int32_t a, b;
        POINT expect;
    } steps[] = {
        {ScriptAction::Pointer, 400, 307, {400, 307}},
        {ScriptAction::MoveBy, -5, 3, {395, 310}},
        {ScriptAction::Move, 900, 700, {799, 599}},
        {ScriptAction::Pointer, -3, 650, {0, 599}},
        {ScriptAction::Home, 0, 0, {0, 0}},
    };
    // Each step builds on the position the one before left: 400, 307 moved by -5, 3 gives 395,
    // 310. Absolute positions outside the 800 by 600 screen are clamped to its edges, so 900, 700
    // becomes 799, 599 and -3 becomes 0.
    for (const auto& step : steps) {
        ApplyScriptAction(ScriptAction{false, 0, step.kind, step.a, step.b, 0});
        ASSERT_TRUE(GetCursorPos(&p));
        EXPECT_EQ(p.x, step.expect.x) << step.a;
        EXPECT_EQ(p.y, step.expect.y) << step.b;
    }
    // A new start forgets it.
    ASSERT_TRUE(PlatformInit(&error)) << error;
    EXPECT_FALSE(GetCursorPos(&p));
}

TEST_F(Harness, AMalformedOrMissingScriptStopsTheStart) {
    WriteScript("pass 1 fly\n");
    std::string error;
    EXPECT_FALSE(PlatformInit(&error));
    // The parser's line number has to survive into the error PlatformInit reports.
    EXPECT_NE(error.find("line 1"), std::string::npos);
    g_settings.inputScript = folder_ / "absent.txt";
    EXPECT_FALSE(PlatformInit(&error));
}

TEST_F(Harness, WritesTheScreenAsPngAfterTheGivenPasses) {
    for (bool is555 : {false, true}) {
        g_settings.rgb555 = is555;
        std::string file = folder_ / (is555 ? "555.png" : "565.png");
        // Assigning the list replaces the shot of the previous round, and the pass count starts
        // afresh with PlatformInit, so 2 means two passes in both rounds.
        g_settings.shots = {ScreenShot{2, file}};
        std::string error;
        ASSERT_TRUE(PlatformInit(&error)) << error;
        DirectDraw* dd = nullptr;
        DirectDrawCreate(nullptr, &dd, nullptr);
        dd->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
        DDSurfaceDesc desc{};
        desc.flags = DDSD_CAPS;
        desc.caps = DDSCAPS_PRIMARYSURFACE;
        Surface* screen = nullptr;
        ASSERT_EQ(dd->CreateSurface(&desc, &screen, nullptr), DD_OK);
        PlatformBeginPass();
        PlatformBeginPass();
        // Red fills the top five colour bits, which start at bit 10 in the 555 format and at bit
        // 11 in 565. Both must come out as full 255 in the file.
        uint16_t white = is555 ? 0x7FFF : 0xFFFF, red = is555 ? 0x7C00 : 0xF800;
        screen->Pixels()[0] = white;
        screen->Pixels()[1] = red;
        EXPECT_TRUE(ReadFile(file).empty());  // not yet
        PlatformBeginPass();  // the third pass begins after two: the shot
        std::vector<uint8_t> png = ReadFile(file);
        // The signature takes 8 bytes and the header chunk 25: length 4, type 4, data 13 and
        // checksum 4. Width and height open the header data, at offsets 16 and 20, and the next
        // chunk starts at 33.
        ASSERT_GT(png.size(), 33u);
        const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        EXPECT_TRUE(std::equal(signature, signature + 8, png.begin()));
        EXPECT_EQ(BigEndian(&png[16]), 800u);
        EXPECT_EQ(BigEndian(&png[20]), 600u);
        // The pixel data: the first row starts with white, then red.
        size_t idat = 33;
        ASSERT_EQ(std::string(png.begin() + long(idat) + 4, png.begin() + long(idat) + 8), "IDAT");
        uint32_t length = BigEndian(&png[idat]);
        // Each row is one filter byte and 800 pixels of three bytes, 2401 bytes, so 600 rows make
        // 1440600. The whole stream is expected in a single IDAT chunk.
        std::vector<uint8_t> raw(600 * (800 * 3 + 1));
        uLongf rawSize = uLongf(raw.size());
        ASSERT_EQ(uncompress(raw.data(), &rawSize, &png[idat + 8], length), Z_OK);
        EXPECT_EQ(rawSize, raw.size());
        EXPECT_EQ(raw[0], 0);  // no filter
        EXPECT_EQ((std::vector<uint8_t>(raw.begin() + 1, raw.begin() + 7)),
                  (std::vector<uint8_t>{255, 255, 255, 255, 0, 0}));
        screen->Release();
        dd->Release();
        std::remove(file.c_str());
    }
}

}  // namespace
}  // namespace qvr
