// Stand-in for the minimap: it draws nothing.
#include "game/panel_seams.h"

namespace qvr {

MiniMap* g_miniMap = nullptr;

MiniMap::MiniMap(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void MiniMap::BuildTileColours(const uint16_t*) {}
void MiniMap::SetMode(int32_t) {}
void MiniMap::SetRegion(int32_t, int32_t, int32_t, int32_t) {}
void MiniMap::RedrawTerrain() { ++redrawCount; }
void MiniMap::Reblit() { ++reblitCount; }
void MiniMap::BlitToPanel(int32_t) {
    forceBlit = 0;
    ++panelBlitCount;
}
void MiniMap::DrawViewFrame() {}
int32_t MiniMap::HandleMouse() { return 0; }
void MiniMap::ReleaseSurfaces() {}


}  // namespace qvr
