// Stand-in for the minimap until it is built: the operation set the game
// frame, the input step and the panel call; it draws nothing.
#pragma once

#include <cstdint>

namespace qvr {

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


}  // namespace qvr
