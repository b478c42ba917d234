// Stand-ins for the toolbar, minimap, command-menu icons, voices,
// screenshots and the world-map picker: they draw and play nothing.
#include "game/panel_seams.h"

#include "game/big_map.h"

#include "platform/display.h"
#include "script/tables.h"
#include "shell/init_order.h"
#include "shell/input.h"
#include "shell/loaders.h"

namespace qvr {

Toolbar g_toolbar QVR_INIT_ORDER(kInitToolbar);
MiniMap* g_miniMap = nullptr;

void Toolbar::Init(const char*) {}
void Toolbar::Release() {}
void Toolbar::Draw() {}
// Stand-in: of the panel's buttons only the BIG MAP switch (120, 575),
// 50 x 22, answers a left click; no command is ever clicked (0).
uint16_t Toolbar::Update() {
    if (g_input.leftClicked && g_cursorX >= 120 && g_cursorX < 170 && g_cursorY >= 575 && g_cursorY < 597) {
        g_bigMapMode = 1;
    }
    return 0;
}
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

void ReleaseMenuIcons() {
    for (IconEntry& icon : g_icons) {
        if (icon.surface) icon.surface->Release();
        icon.surface = nullptr;
    }
}


}  // namespace qvr
