#include "shell/globals.h"

namespace qvr {

uint32_t g_gameState = 0;
uint32_t g_now = 0;
uint8_t g_appActive = 0;

HWND g_hWnd = nullptr;
HINSTANCE g_hInstance = nullptr;
const char* const g_appName = "Qvr";

int g_exitCode = EXIT_CODE_OK;

}  // namespace qvr
