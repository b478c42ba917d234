// Stand-ins for the in-game panel and its companions until they are built:
// the toolbar, the command menus' icons, the minimap, the unit voices, the
// screenshots and the world-map picker. Each is the operation set the game
// frame, the input step and the order code call; none of them draws
// anything. The selection they will show is owned by the selection code
// (game/selection.h); the panel reads ShownSelection().
#pragma once

#include <cstdint>

namespace qvr {

// Stand-in toolbar: the panel's variant.
class Toolbar {
public:
    Toolbar() = default;
    virtual ~Toolbar() = default;
    Toolbar(const Toolbar&) = delete;
    Toolbar& operator=(const Toolbar&) = delete;

    // Stand-in: loads nothing.
    void Init(const char* text);
    void Release();
    // Stand-in: draws nothing.
    void Draw();
    // Stand-in: no button is ever clicked (0).
    uint16_t Update();
    // The panel covers the screen rows below the map view.
    bool IsMouseOverPanel() const;
    // Stand-in: no menus yet.
    void SetMenu(uint16_t menu);

    uint32_t variant = 0;
};

extern Toolbar g_toolbar;

// Stand-in world-map picker.
class BigMap {
public:
    void Frame();
    uint32_t frames = 0;
};
extern uint8_t g_bigMapMode;

// Releases the command menus' icon surfaces.
void ReleaseMenuIcons();

// Stand-in voices: nothing speaks.
void SelectionVoice(uint32_t count);
void GroupVoice(uint32_t count, uint32_t group);
void MoveVoice(uint32_t count);
void BuildVoice(uint32_t count);
void ChopVoice(uint32_t count);
void AttackVoice(uint32_t count);

// Stand-in: no screenshot is written (false).
bool SaveScreenshot();

}  // namespace qvr
