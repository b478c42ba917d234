// The map view: the top 800 x 448 pixels of the screen, composed into the
// back buffer once per game frame. It starts from the terrain cache, sorts
// what the visible cells hold into its draw queues and draws them in a
// fixed order: shadows, selection markers, the painter's list of features
// and objects (walls with the units on them), the local player's units near
// the cursor once more as a checkerboard, the placement preview, health
// bars, and last the fog of war. The turned twin shows the same map
// rectangle turned by 180 degrees.
//
// MapView is the view's own state: the draw queues, the tile store it draws
// from, the sprites it needs and its flags. The game owns one and hands it
// the per-frame cursor and pending order in a ViewInput.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "render/player_colours.h"
#include "render/terrain.h"
#include "shell/sprite.h"
#include "world/id_queue.h"

namespace qvr {

struct CommandButton;
struct ObjectType;
struct Palette;

// The seven draw queues (0 and 1 stay empty).
enum : int {
    kQueueMarkers = 2,   // selected objects on the ground
    kQueuePainter = 3,   // object ids, and features as 0x8000 + kind
    kQueueBars = 4,      // ids whose health bar is drawn
    kQueueShadows = 5,   // groundOnly ids
    kQueuePlaces = 6,    // each queued feature's column and row, then each bar's lift
    kDrawQueueCount = 7,
};
constexpr uint32_t kDrawQueueCapacity = 1024;
constexpr uint32_t kPlaceQueueCapacity = 4096;
constexpr uint16_t kFeatureEntry = 0x8000;

// Everything a terrain cache picture depends on but the view's place (the
// turned view's shading counts from the play area's far edges).
struct TerrainCacheKey {
    const uint16_t* cache = nullptr;
    const uint16_t* tiles = nullptr;
    const Grp* cliffSprite = nullptr;
    const Palette* cliffPalette = nullptr;
    uint16_t playMaxX = 0, playMaxY = 0;
    int32_t pitchPixels = 0;
    uint8_t turned = 0, shaded = 0, is555 = 0;
    bool operator==(const TerrainCacheKey&) const = default;
};

struct MapView {
    MapView();

    IdQueue drawQueues[kDrawQueueCount];
    // The game's tile store (kTileStoreTiles tiles), turned with the view.
    uint16_t* tiles = nullptr;
    const Grp* selectionSprite = nullptr;
    const Palette* selectionPalette = nullptr;
    const Grp* cliffSprite = nullptr;
    const Palette* cliffPalette = nullptr;
    // Colour row of each player slot, the nature player's last.
    uint8_t playerColour[kPlayerSlots];
    // The cell range scanned this frame, inclusive.
    VisibleCells visible = {};
    uint8_t terrainDirty = 1;       // the terrain cache must be rebuilt
    uint8_t fullRedraw = 1;         // the view moved this frame
    uint8_t scrolledThisFrame = 0;  // the view scrolled this frame
    uint8_t shadingOn = 1;          // shade the rebuilt terrain with the view mask
    // The cache surface last cleared whole; a new one is cleared before use,
    // since the rows under the panel show through the toolbar.
    const uint16_t* clearedCache = nullptr;
    // What the cache was last built for. A view that only moved by less
    // than its size moves the cache's pixels with it and builds just the
    // uncovered edges, in `edge` (a scratch of the cache's view rows), since
    // every cache pixel, shading too, depends only on the map pixel it
    // shows. The scratch is left uncleared: only the pixels an edge writes
    // are read, so its pages are first touched where the edges fall.
    TerrainCacheKey built = {};
    int32_t builtX = 0, builtY = 0;
    std::unique_ptr<uint16_t[]> edge;
    size_t edgePixels = 0;
};

// What the view takes from the game's input step each frame (the software
// cursor itself, g_cursorX and g_cursorY, is the shell's).
struct ViewInput {
    int32_t viewCursorX = 0, viewCursorY = 0;  // the cursor in view pixels, turned with the view
    uint16_t pendingCommand = 0;               // the command waiting for a map click
    const CommandButton* pendingButton = nullptr;
};

// Composes the view at (g_viewX, g_viewY) into g_backBufferBits, rebuilding
// the terrain cache when it is dirty or the view moved; leaves g_drawPixels
// at the back buffer.
void DrawView(MapView& view, const ViewInput& input);
// The same turned by 180 degrees, from a turned tile store.
void DrawViewRotated(MapView& view, const ViewInput& input);

// Moves the view to map pixel (x, y) kept inside the play area, in whole
// cells on the right and at the bottom. Sets fullRedraw and
// scrolledThisFrame when the request (raised to the area's left and top)
// differs from where the view stands, and clears fullRedraw otherwise.
void SetViewPosition(MapView& view, int32_t x, int32_t y);

// The frame the turned view shows for `frame` of a type: its entry in the
// type's mirrorFrameMap, or the frame itself where the map has none or
// names a frame beyond the type's sprite.
int TurnedFrame(const ObjectType& type, int frame);

// Fills the world's and the shell's host queries (g_worldHost's sprite
// query, g_shellHost's cell query) so the world and the dirty-tile update
// can ask where the view draws an object's sprite or a cell's feature, with
// the view's cliff sprite; null empties them.
void ConnectMapViewSeams(const MapView* view);

}  // namespace qvr
