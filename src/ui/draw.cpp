// Stand-in until the user-interface toolkit is built.
#include "ui/draw.h"

namespace qvr {

Surface* g_drawSurface = nullptr;

void SetDrawSurface(Surface* surface) { g_drawSurface = surface; }

}  // namespace qvr
