#include "shell/globals.h"

namespace qvr {

uint32_t g_gameState = 0;
uint32_t g_now = 0;
uint8_t g_appActive = 0;

}  // namespace qvr
