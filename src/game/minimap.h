// The minimap: a small picture of the current play area inside the panel.
// One terrain pixel per map cell, coloured by the cell's tile and shaded by
// the local player's fog; a dot for every visible object (green for ids
// 1-899, red for everyone else) and a white frame round the part of the map
// in view. Holding the left button on it scrolls the view; a right click on
// it sets the order point, and the input step sends the selection there.
//
// The picture is recomposed only on the frame's timers and on changes
// (RedrawTerrain, Reblit); every frame DrawViewFrame puts it on the panel in
// the back buffer and draws the frame straight into the back buffer's
// memory. Every write is clipped to its surface: the region may reach past
// the map's last cell, and dots and the frame past the picture's edge.
#pragma once

#include <cstdint>
#include <vector>

namespace qvr {

class Surface;

constexpr int kMiniMapTiles = 3500;  // tiles of the tile store with a colour
constexpr uint16_t kMiniMapOwnDot = 0x07E0;
constexpr uint16_t kMiniMapOtherDot = 0xF800;
constexpr uint16_t kMiniMapFrameColour = 0xFFFF;
// Black as the minimap writes it: 0 is transparent in the panel.
constexpr uint16_t kMiniMapBlack = 1;

class MiniMap {
public:
    // A map of mapWidth x mapHeight cells shown in a width x height picture
    // whose top-left corner is at (screenX, screenY) on the screen. A surface
    // that cannot be made says so and closes the program; the minimap then
    // draws nothing.
    MiniMap(int32_t mapWidth, int32_t mapHeight, int32_t width, int32_t height, int32_t screenX,
            int32_t screenY);
    virtual ~MiniMap();
    MiniMap(const MiniMap&) = delete;
    MiniMap& operator=(const MiniMap&) = delete;

    // The average colour of a 32 x 32 tile in the display's format; never 0.
    static uint16_t TileAverageColour(const uint16_t* tile);
    // The full and half colours of every tile of the store.
    void BuildTileColours(const uint16_t* tileStore);
    // 0 terrain, 1 plain background.
    void SetMode(int32_t mode);
    // Shows the cells (x1, y1) .. (x2, y2), inclusive. An empty or turned
    // region (x2 <= x1 or y2 <= y1) is refused and the old one kept.
    bool SetRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Recolours the region's terrain pixels from the tiles and the fog, then
    // recomposes the picture.
    void RedrawTerrain();
    // Recomposes the picture from the terrain pixels and the objects.
    void Reblit();
    // The dots of the visible objects, into the picture.
    void DrawObjects();
    // Marks the picture for the screen when forced or when it changed.
    void BlitToPanel(int32_t force);
    // The picture onto the panel of the back buffer, and the view's frame.
    void DrawViewFrame();
    // The cursor on the picture: a left drag moves the view; a right click
    // sets the order point and gives 1.
    uint16_t HandleMouse();
    void ReleaseSurfaces();

    // The picture's pixel (x, y) (tests and the panel).
    uint16_t PicturePixel(int32_t x, int32_t y) const { return miniBits[y * miniPitchPixels + x]; }
    uint16_t TerrainPixel(int32_t x, int32_t y) const { return terrainBits[y * terrainPitchPixels + x]; }

    uint32_t lastBlitTime = 0;
    int32_t mapWidth, mapHeight;
    int32_t width, height;
    int32_t screenX, screenY;
    uint32_t viewFrameWidth = 0, viewFrameHeight = 0;
    Surface* terrainSurface = nullptr;
    Surface* miniSurface = nullptr;
    Surface* spareSurface = nullptr;
    uint16_t* terrainBits = nullptr;
    int32_t terrainPitchPixels = 0;
    uint16_t* miniBits = nullptr;
    int32_t miniPitchPixels = 0;
    uint16_t fullColour[kMiniMapTiles] = {};
    uint16_t halfColour[kMiniMapTiles] = {};
    const uint16_t* tileStore = nullptr;
    double scaleX = 0, scaleY = 0;
    uint8_t mode = 0;
    int32_t regionX1 = 0, regionY1 = 0, regionX2 = 0, regionY2 = 0;
    uint8_t mouseOver = 0;
    uint8_t forceBlit = 0;
    int32_t frameX = 0, frameY = 0;
    // How often each timed operation ran, so that the frame's timers can be
    // followed.
    uint32_t redrawCount = 0, reblitCount = 0, panelBlitCount = 0;

private:
    void SetScale(int32_t cellsX, int32_t cellsY);
    void Compose();
    void StretchTerrain();
    void Dot(int32_t x, int32_t y, int32_t size, uint16_t colour);
    void DrawPicture();
    void DrawOutline(int32_t x, int32_t y);
    // The terrain column (row) each picture column (row) shows.
    std::vector<int32_t> sourceColumn, sourceRow;
};

extern MiniMap* g_miniMap;

}  // namespace qvr
