// The command menus: hit test, drawing and the icons' release.
#include "game/command_menu.h"

#include <algorithm>
#include <cstdlib>

#include "game/game.h"
#include "platform/display.h"
#include "script/tables.h"
#include "shell/bitmap.h"
#include "shell/dirty.h"
#include "shell/display.h"
#include "shell/input.h"
#include "sound/ambient_sounds.h"

namespace qvr {

uint16_t g_shownMenu = 65535;
uint8_t g_drawnButtonState[kDrawnButtons];

namespace {

// The menu record, null for none or an index past the defined menus.
CommandMenu* MenuAt(uint16_t menu) { return menu < g_commandMenuCount ? &g_commandMenus[menu] : nullptr; }

uint32_t ButtonCount(const CommandMenu& m) { return std::min<uint32_t>(m.buttonCount, kMenuButtons); }

// Strictly inside: the button's edges are outside it.
bool CursorInside(const CommandButton& b) {
    return static_cast<int64_t>(b.x) < g_cursorX && g_cursorX < static_cast<int64_t>(b.x) + b.width &&
           static_cast<int64_t>(b.y) < g_cursorY && g_cursorY < static_cast<int64_t>(b.y) + b.height;
}

// The box of a button without its last column and row.
void MarkButtonBox(int32_t x, int32_t y, int32_t width, int32_t height) { MarkBox(x, y, width - 1, height - 1); }

}  // namespace

uint16_t MenuHitTest(uint16_t menu, CommandButton** clickedButton) {
    CommandMenu* m = MenuAt(menu);
    if (!m) return 0;
    uint16_t result = 0;
    for (uint32_t i = 0; i < ButtonCount(*m); ++i) {
        CommandButton& b = m->buttons[i];
        if (b.state == kButtonDisabled || b.state == kButtonHidden) continue;
        const bool inside = CursorInside(b);
        switch (b.type) {
        case 0:  // push
            if (inside && g_input.leftClicked) {
                *clickedButton = &b;
                result = b.command;
                b.state = 2;
                g_ambientSounds.PlayInterfaceSound();
            } else if (inside) {
                b.state = g_input.mouseLeft ? 2 : 1;
            } else {
                b.state = 0;
            }
            break;
        case 1:  // toggle
            if (inside && g_input.leftClicked) {
                result = b.command;
                b.state = b.state == 0 ? 2 : 0;
                g_ambientSounds.PlayInterfaceSound();
            }
            break;
        case 2:  // repeats while held, silently
            if (inside && g_input.mouseLeft) result = b.command;
            break;
        default: break;
        }
    }
    return result;
}

Surface* IconSurface(uint32_t index) { return index < g_iconCount && index < kIconCount ? g_icons[index].surface : nullptr; }

void DrawMenu(uint16_t menu) {
    // The last menu's first nine buttons go to the screen again every
    // frame, so a menu that replaces it leaves nothing behind.
    if (const CommandMenu* shown = MenuAt(g_shownMenu)) {
        for (uint32_t i = 0; i < std::min<uint32_t>(ButtonCount(*shown), 9); ++i) {
            const CommandButton& b = shown->buttons[i];
            MarkButtonBox(static_cast<int32_t>(b.x), static_cast<int32_t>(b.y), static_cast<int32_t>(b.width),
                          static_cast<int32_t>(b.height));
            g_drawnButtonState[i] = 255;
        }
    }
    g_shownMenu = menu;
    const CommandMenu* m = MenuAt(menu);
    if (!m) return;
    for (uint32_t i = 0; i < ButtonCount(*m); ++i) {
        const CommandButton& b = m->buttons[i];
        Surface* icon = IconSurface(b.icon);
        if (b.state == kButtonHidden || !icon) continue;
        const int32_t w = static_cast<int32_t>(b.width), h = static_cast<int32_t>(b.height);
        const int32_t top = b.state * h;
        // The frame without its last column and row.
        const RECT src = {0, top, w - 1, top + h - 1};
        const bool pressed = b.state == 2;
        const int32_t x = static_cast<int32_t>(b.x) - (pressed ? 2 : 0), y = static_cast<int32_t>(b.y) + (pressed ? 2 : 0);
        const RECT dst = {x, y, x + w - 1, y + h - 1};
        if (g_drawnButtonState[i] != b.state) {
            g_drawnButtonState[i] = b.state;
            MarkButtonBox(x, y, w, h);
        }
        g_backSurface->Blt(&dst, icon, &src, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
    }
}

void ReleaseMenuIcons() {
    for (uint32_t i = 0; i < g_iconCount && i < kIconCount; ++i) {
        IconEntry& icon = g_icons[i];
        if (icon.surface) icon.surface->Release();
        icon.surface = nullptr;
        std::free(icon.fileName);
        icon.fileName = nullptr;
    }
}

}  // namespace qvr
