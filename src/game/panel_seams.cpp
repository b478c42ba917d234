// Stand-ins for the toolbar, minimap, command-menu icons, voices,
// screenshots and the world-map picker: they draw and play nothing. The
// toolbar's selection list works as the real one's will.
#include "game/panel_seams.h"

#include "platform/display.h"
#include "script/tables.h"
#include "shell/init_order.h"
#include "shell/input.h"
#include "world/objects.h"
#include "world/objects/game_object.h"

namespace qvr {

Toolbar g_toolbar QVR_INIT_ORDER(kInitToolbar);
MiniMap* g_miniMap = nullptr;
uint8_t g_bigMapMode = 0;

void Toolbar::Init(const char*) {}
void Toolbar::Release() {}
void Toolbar::Draw() {}
uint16_t Toolbar::Update() { return 0; }
bool Toolbar::IsMouseOverPanel() const { return g_cursorY >= 448; }
void Toolbar::SetMenu(uint16_t) {}

bool Toolbar::AddToSelection(uint16_t id) {
    if (id == 0 || id >= kMaxObjects || selectedCount >= kMaxSelected) return false;
    GameObject* object = g_objects[id];
    if (!object || object->dead || !g_objectPos[id].onMap() || g_objectFlags[id].selected()) return false;
    selected[selectedCount++] = id;
    g_objectFlags[id].setSelected(true);
    return true;
}

void Toolbar::ClearSelection() {
    for (uint32_t i = 0; i < selectedCount; ++i) g_objectFlags[selected[i]].setSelected(false);
    selectedCount = 0;
}

void Toolbar::RemoveFromSelection(uint16_t id) {
    for (uint32_t i = 0; i < selectedCount; ++i) {
        if (selected[i] != id) continue;
        g_objectFlags[id].setSelected(false);
        for (uint32_t j = i + 1; j < selectedCount; ++j) selected[j - 1] = selected[j];
        --selectedCount;
        return;
    }
}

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

void SelectionVoice(uint32_t) {}
void GroupVoice(uint32_t, uint32_t) {}
void MoveVoice(uint32_t) {}
void BuildVoice(uint32_t) {}
void ChopVoice(uint32_t) {}
void AttackVoice(uint32_t) {}

bool SaveScreenshot() { return false; }

}  // namespace qvr
