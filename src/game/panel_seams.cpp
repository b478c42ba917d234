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
uint8_t g_bigMapMode = 0;

void Toolbar::Init(const char*) {}
void Toolbar::Release() {}
void Toolbar::Draw() {}
uint16_t Toolbar::Update() { return 0; }
bool Toolbar::IsMouseOverPanel() const { return g_cursorY >= kViewHeight; }
void Toolbar::SetMenu(uint16_t) {}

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
