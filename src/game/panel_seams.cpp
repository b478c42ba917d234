// Stand-ins for the minimap, voices, screenshots and the world-map picker:
// they draw and play nothing.
#include "game/panel_seams.h"

#include "platform/display.h"
#include "script/tables.h"
#include "shell/init_order.h"
#include "shell/input.h"
#include "shell/loaders.h"

namespace qvr {

MiniMap* g_miniMap = nullptr;
uint8_t g_bigMapMode = 0;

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

void BigMap::Frame() { ++frames; }

void SelectionVoice(uint32_t) {}
void GroupVoice(uint32_t, uint32_t) {}
void MoveVoice(uint32_t) {}
void BuildVoice(uint32_t) {}
void ChopVoice(uint32_t) {}
void AttackVoice(uint32_t) {}

bool SaveScreenshot() { return false; }

}  // namespace qvr
