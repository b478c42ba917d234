/*
 * Holds the shared generator's state, which is 1 until Srand replaces it.
 */
#include "shell/random.h"

namespace qvr {

static uint32_t g_randState = 1;

void Srand(uint32_t seed) { g_randState = seed; }

int Rand() { return NextRandom(g_randState); }

}  // namespace qvr
