// The command menus the script defines: the hit test that turns the mouse
// into a button's command, the drawing of the buttons from their icons'
// four state frames (normal, over, pressed, disabled) and the release and
// reload of the icon bitmaps.
#pragma once

#include <cstdint>

namespace qvr {

struct CommandButton;
class Surface;

constexpr int kDrawnButtons = 16;
constexpr uint8_t kButtonHidden = 4;
constexpr uint8_t kButtonDisabled = 3;

// The menu drawn last (65535 none) and the state each of its buttons had
// when it was drawn (255 none yet).
extern uint16_t g_shownMenu;
extern uint8_t g_drawnButtonState[kDrawnButtons];

// The command the cursor produces on menu `menu` this frame, 0 none: the
// last button in order that produced one wins. A clicked push button is
// left in `clickedButton`. Updates the buttons' states.
uint16_t MenuHitTest(uint16_t menu, CommandButton** clickedButton);
// Draws the menu's buttons onto the back buffer; 65535 draws none.
void DrawMenu(uint16_t menu);
// The surface of icon `index`, null for an index past the icons or an icon
// that was not loaded.
Surface* IconSurface(uint32_t index);
void ReleaseMenuIcons();

}  // namespace qvr
