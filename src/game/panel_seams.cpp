// Stand-ins for the toolbar, minimap, command-menu icons, voices,
// screenshots and the world-map picker: they draw and play nothing.
#include "game/panel_seams.h"

#include "platform/display.h"
#include "script/tables.h"
#include "shell/init_order.h"
#include "shell/input.h"
#include "shell/loaders.h"

namespace qvr {

Toolbar g_toolbar QVR_INIT_ORDER(kInitToolbar);
MiniMap* g_miniMap = nullptr;
uint8_t g_bigMapMode = 0;

void Toolbar::Init(const char*) {}
void Toolbar::Release() {}
void Toolbar::Draw() {}
uint16_t Toolbar::Update() { return 0; }
bool Toolbar::IsMouseOverPanel() const { return g_cursorY >= kViewHeight; }
void Toolbar::SetMenu(uint16_t) {}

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

void ReleaseMenuIcons() {
    for (IconEntry& icon : g_icons) {
        if (icon.surface) icon.surface->Release();
        icon.surface = nullptr;
    }
}


}  // namespace qvr
