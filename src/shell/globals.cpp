#include "shell/globals.h"

namespace qvr {

uint32_t g_gameState = 0;
uint32_t g_now = 0;
uint8_t g_appActive = 0;

HWND g_hWnd = nullptr;
HINSTANCE g_hInstance = nullptr;
const char* const g_appName = "Qvr";

int g_exitCode = EXIT_CODE_OK;

void CloseAfterFailure(int exitCode) {
    if (g_exitCode == EXIT_CODE_OK) g_exitCode = exitCode;
    // Without a window to close, the main loop ends at once.
    if (!PostMessage(g_hWnd, WM_CLOSE, 0, 0)) PostQuitMessage(g_exitCode);
}

}  // namespace qvr
