/*
 * Checks the names given to DirectDraw error codes, then the report that prints a name, sets the
 * exit code and asks the window to close. The report test works on process-wide state (windows,
 * messages and g_exitCode), so it resets that before and after.
 */
#include "shell/dderror.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/display.h"
#include "platform/window.h"
#include "shell/globals.h"

namespace qvr {

TEST(DirectDrawErrorName, NamesEveryCodeAndNothingElse) {
    struct Case {
        HRESULT code;
        const char* name;
    } cases[] = {
        {DDERR_ALREADYINITIALIZED, "DDERR_ALREADYINITIALIZED"},
        {DDERR_SURFACELOST, "DDERR_SURFACELOST"},
        {DDERR_OVERLAYCOLORKEYONLYONEACTIVE, "DDERR_OVERLAYCOLORKEYONLYONEACTIVE"},
        {DDERR_WASSTILLDRAWING, "DDERR_WASSTILLDRAWING"},
        {DDERR_XALIGN, "DDERR_XALIGN"},
        {DD_OK, "Unknown Error"},
        {E_FAIL, "Unknown Error"},
        {12345, "Unknown Error"},
    };
    for (const Case& c : cases) EXPECT_STREQ(DirectDrawErrorName(c.code), c.name);
    // Each of the 100 codes has its own name.
    std::set<std::string> names;
    // The codes are consecutive, with DDERR_XALIGN the lowest. A gap would give "Unknown Error"
    // and fail the prefix check, and the set drops repeated names, so 100 entries mean 100
    // different ones.
    for (HRESULT code = DDERR_XALIGN; code <= DDERR_ALREADYINITIALIZED; ++code) {
        std::string name = DirectDrawErrorName(code);
        EXPECT_EQ(name.rfind("DDERR_", 0), 0u) << code;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 100u);
}

TEST(ReportDirectDrawError, ShowsTheNameAndClosesThroughTheWindow) {
    ResetWindowsForTest();
    WNDCLASSEX wc = {};
    wc.proc = DefWindowProc;
    wc.className = "ErrorTest";
    ASSERT_TRUE(RegisterClassEx(&wc));
    HWND window = CreateWindowEx(0, "ErrorTest", "ErrorTest", 0, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    g_exitCode = EXIT_CODE_OK;
    testing::internal::CaptureStderr();
    ReportDirectDrawError(DDERR_SURFACELOST, window);
    // A code without a name, here 0, is still reported and printed.
    ReportDirectDrawError(0, window);
    std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Error: DirectDraw Error DDERR_SURFACELOST"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Error: DirectDraw Error Unknown Error"), std::string::npos) << shown;
    EXPECT_EQ(g_exitCode, EXIT_CODE_DISPLAY_ERROR);
    // The close message comes first, so the window is destroyed in order.
    MSG msg = {};
    // The test has not pumped messages yet, so the request to close is still queued for the
    // window.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CLOSE);
    EXPECT_EQ(msg.hwnd, window);
    g_exitCode = EXIT_CODE_OK;
    ResetWindowsForTest();
}

}  // namespace qvr
