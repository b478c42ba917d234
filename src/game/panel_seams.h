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

// Stand-in minimap.
class MiniMap {
public:
    MiniMap(int32_t tilesX, int32_t tilesY, int32_t surfaceWidth, int32_t surfaceHeight, int32_t x,
            int32_t y);
    virtual ~MiniMap() = default;
    MiniMap(const MiniMap&) = delete;
    MiniMap& operator=(const MiniMap&) = delete;

    void BuildTileColours(const uint16_t* tiles);
    void SetMode(int32_t mode);
    void SetRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void RedrawTerrain();
    void Reblit();
    void BlitToPanel(int32_t forced);
    void DrawViewFrame();
    // Stand-in: never a click on the minimap (0).
    int32_t HandleMouse();
    void ReleaseSurfaces();

    uint8_t forceBlit = 0;
    // How often each timed operation ran, so that the frame's timers can be
    // followed.
    uint32_t redrawCount = 0, reblitCount = 0, panelBlitCount = 0;
};

extern MiniMap* g_miniMap;

// Releases the command menus' icon surfaces.
void ReleaseMenuIcons();

}  // namespace qvr
