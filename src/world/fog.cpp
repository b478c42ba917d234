#include "world/fog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "script/tables.h"
#include "shell/loaders.h"
#include "world/map.h"
#include "world/objects.h"
#include "world/player.h"

namespace qvr {

uint8_t g_fogEnabled = 1;
uint8_t g_fogTilesPlus15[kFogShapePixels * 16];
uint8_t g_fogTilesMinus1[kFogShapePixels * 16];

namespace {

constexpr int kMaskCentre = kViewMaskSize / 2;

constexpr int Squared(int v) { return v * v; }

// Seen: dx^2 + dy^2 < (v + 1)^2. The ring: every other offset touching a
// seen one, straight or diagonal; the nearest of its neighbours to the
// centre is one step closer on each axis. View 0's ring is only its four
// diagonals.
constexpr ViewMaskTable BuildViewMasks() {
    ViewMaskTable masks{};
    for (int v = 0; v <= kMaxView; ++v) {
        const int limit = Squared(v + 1);
        for (int dy = -kMaskCentre; dy <= kMaskCentre; ++dy) {
            for (int dx = -kMaskCentre; dx <= kMaskCentre; ++dx) {
                const int ax = dx < 0 ? -dx : dx;
                const int ay = dy < 0 ? -dy : dy;
                const bool seen = Squared(ax) + Squared(ay) < limit;
                const bool touches = Squared(ax > 0 ? ax - 1 : 0) + Squared(ay > 0 ? ay - 1 : 0) < limit;
                const bool straightOfCentre = (ax == 0) != (ay == 0);
                uint8_t value = 0;
                if (seen) {
                    value = 2;
                } else if (touches && !(v == 0 && straightOfCentre)) {
                    value = 1;
                }
                masks[v][dy + kMaskCentre][dx + kMaskCentre] = value;
            }
        }
    }
    return masks;
}

}  // namespace

constexpr ViewMaskTable g_viewMasks = BuildViewMasks();

const uint8_t g_fogEdgeTable[256] = {
    0, 5, 11, 5, 8, 2, 8, 2, 9, 2, 8, 2, 8, 2, 8, 2,  // 0-15
    6, 15, 4, 15, 4, 15, 4, 15, 6, 15, 4, 15, 4, 15, 4, 15,  // 16-31
    10, 1, 14, 1, 4, 15, 4, 15, 6, 15, 4, 15, 4, 15, 4, 15,  // 32-47
    6, 15, 4, 15, 4, 15, 4, 15, 6, 15, 4, 15, 4, 15, 4, 15,  // 48-63
    7, 1, 1, 1, 15, 15, 15, 15, 3, 15, 15, 15, 15, 15, 15, 15,  // 64-79
    3, 15, 15, 15, 15, 15, 15, 15, 3, 15, 15, 15, 15, 15, 15, 15,  // 80-95
    7, 1, 1, 1, 15, 15, 15, 15, 3, 15, 15, 15, 15, 15, 15, 15,  // 96-111
    3, 15, 15, 15, 15, 15, 15, 15, 3, 15, 15, 15, 15, 15, 15, 15,  // 112-127
    12, 5, 5, 5, 2, 2, 2, 2, 13, 2, 2, 2, 2, 2, 2, 2,  // 128-143
    3, 15, 15, 15, 15, 15, 15, 15, 3, 15, 15, 15, 15, 15, 15, 15,  // 144-159
    7, 1, 1, 1, 15, 15, 15, 15, 3, 15, 15, 15, 15, 15, 15, 15,  // 160-175
    3, 15, 15, 15, 15, 15, 15, 15, 3, 15, 15, 15, 15, 15, 15, 15,  // 176-191
    7, 1, 1, 1, 15, 15, 15, 15, 3, 15, 15, 15, 15, 15, 15, 15,  // 192-207
    3, 15, 15, 15, 15, 15, 15, 15, 3, 15, 15, 15, 15, 15, 15, 15,  // 208-223
    7, 1, 1, 1, 15, 15, 15, 15, 3, 15, 15, 15, 15, 15, 15, 15,  // 224-239
    3, 15, 15, 15, 15, 15, 15, 15, 3, 15, 15, 15, 15, 15, 15, 15,  // 240-255
};

void LoadFogTables(const char* path) {
    size_t size = 0;
    uint8_t* data = LoadFileToMemory(path, &size);
    if (!data) return;
    uint8_t shapes[kFogTilesFileBytes] = {};
    std::memcpy(shapes, data, size < sizeof shapes ? size : sizeof shapes);
    std::free(data);
    for (int s = 0; s < kFogShapes; ++s) {
        for (int p = 0; p < kFogShapePixels; ++p) {
            int brightness = shapes[s * kFogShapePixels + p];
            if (brightness > 31) brightness = 31;
            g_fogTilesPlus15[p * 16 + s] = static_cast<uint8_t>(brightness + 15 < 31 ? brightness + 15 : 31);
            g_fogTilesMinus1[p * 16 + s] = static_cast<uint8_t>(brightness > 0 ? brightness - 1 : 0);
        }
    }
}

// What the three updates write: for a seen cell (mask 2) and a ring cell
// (mask 1), given the cell's fog, the new fog.
enum class FogWalk { Reveal, Refresh, Move };

static void WalkAround(int col, int row, uint32_t view, FogWalk walk) {
    if (!g_fogEnabled) return;
    if (view > kMaxView) view = kMaxView;
    const int reach = static_cast<int>(view) + 1;
    const auto& mask = g_viewMasks[view];
    // The square of offsets, clipped to the grid once.
    const int dx0 = std::max(-reach, -col), dx1 = std::min(reach, kMapColumns - 1 - col);
    const int dy0 = std::max(-reach, -row), dy1 = std::min(reach, kMapRows - 1 - row);
    for (int dy = dy0; dy <= dy1; ++dy) {
        const uint8_t* entries = &mask[dy + kMaskCentre][kMaskCentre];
        MapCell* cells = &map[row + dy][col];
        for (int dx = dx0; dx <= dx1; ++dx) {
            const uint8_t entry = entries[dx];
            if (entry == 0) continue;
            MapCell& cell = cells[dx];
            if (entry == 2 || walk == FogWalk::Reveal) {
                cell.setFog(FOG_VISIBLE);
            } else if (walk == FogWalk::Refresh ? cell.fog() != FOG_VISIBLE : cell.fog() == FOG_UNEXPLORED) {
                cell.setFog(FOG_EXPLORED);
            }
        }
    }
}

void RevealFogAt(int col, int row, uint32_t view) { WalkAround(col, row, view, FogWalk::Reveal); }
void RefreshFogAt(int col, int row, uint32_t view) { WalkAround(col, row, view, FogWalk::Refresh); }
void UpdateFogOnMoveAt(int col, int row, uint32_t view) { WalkAround(col, row, view, FogWalk::Move); }

uint32_t FogNeighbourMask(int col, int row, uint32_t minLevel) {
    static constexpr int kSteps[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    uint32_t mask = 0;
    for (int i = 0; i < 8; ++i) {
        const int c = col + kSteps[i][0];
        const int r = row + kSteps[i][1];
        if (InGrid(c, r) && map[r][c].fog() >= minLevel) mask |= 1u << i;
    }
    return mask;
}

// Clips inclusive cell bounds to the grid; false when nothing is left.
static bool ClipToGrid(int* minCol, int* minRow, int* maxCol, int* maxRow) {
    if (*minCol < 0) *minCol = 0;
    if (*minRow < 0) *minRow = 0;
    if (*maxCol > kMapColumns - 1) *maxCol = kMapColumns - 1;
    if (*maxRow > kMapRows - 1) *maxRow = kMapRows - 1;
    return *minCol <= *maxCol && *minRow <= *maxRow;
}

static void SetFogIn(int minCol, int minRow, int maxCol, int maxRow, uint32_t fog) {
    if (!ClipToGrid(&minCol, &minRow, &maxCol, &maxRow)) return;
    for (int r = minRow; r <= maxRow; ++r) {
        for (int c = minCol; c <= maxCol; ++c) map[r][c].setFog(fog);
    }
}

// Every visible cell of a run explored. It is written without a branch so
// that the compiler does it in vector lanes: this pass covers the whole play
// area every update.
static void ExploreVisible(MapCell* cells, int count) {
    constexpr uint64_t kFogBits = uint64_t{31} << 45;
    constexpr uint64_t kExplored = uint64_t{FOG_EXPLORED} << 45;
    for (int i = 0; i < count; ++i) {
        const uint64_t bits = cells[i].bits;
        cells[i].bits = bits | ((bits & kFogBits) == 0 ? kExplored : 0);
    }
}

void Player::UpdateFog(int minCol, int minRow, int maxCol, int maxRow) {
    if (!g_fogEnabled || !ClipToGrid(&minCol, &minRow, &maxCol, &maxRow)) return;
    for (int r = minRow; r <= maxRow; ++r) ExploreVisible(&map[r][minCol], maxCol - minCol + 1);
    // Own objects on the map; effects and reserved ids (no object) do no fog
    // work, and only the local player's objects reveal.
    for (uint32_t id = firstId; id < endId && id < kIdsPerPlayer; ++id) {
        const ObjectPos& p = g_objectPos[id];
        if (!p.onMap() || g_objectFlags[id].effect() || g_objects[id] == nullptr) continue;
        RefreshFogAt(p.cellX(), p.cellY(), g_objectTypes[g_objectFlags[id].typeId()].view);
    }
    ShapeFogEdges(minCol, minRow, maxCol, maxRow);
}

static bool AtLeastExplored(const MapCell& cell) { return cell.fog() >= FOG_EXPLORED; }

// FogNeighbourMask at explored for a cell whose eight neighbours all lie in
// the grid, read straight from the rows above, of and below the cell.
static uint32_t InnerEdgeMask(const MapCell* above, const MapCell* here, const MapCell* below) {
    return uint32_t(AtLeastExplored(above[0])) | uint32_t(AtLeastExplored(above[1])) << 1 |
           uint32_t(AtLeastExplored(here[1])) << 2 | uint32_t(AtLeastExplored(below[1])) << 3 |
           uint32_t(AtLeastExplored(below[0])) << 4 | uint32_t(AtLeastExplored(below[-1])) << 5 |
           uint32_t(AtLeastExplored(here[-1])) << 6 | uint32_t(AtLeastExplored(above[-1])) << 7;
}

// The edge pass reads the cells as they stand, so a cell shaped to explored
// counts for the cells after it in the same pass.
void ShapeFogEdges(int minCol, int minRow, int maxCol, int maxRow) {
    if (!ClipToGrid(&minCol, &minRow, &maxCol, &maxRow)) return;
    for (int r = minRow; r <= maxRow; ++r) {
        const bool innerRow = r > 0 && r < kMapRows - 1;
        MapCell* here = map[r];
        for (int c = minCol; c <= maxCol; ++c) {
            if (here[c].fog() >= FOG_EXPLORED) continue;
            const uint32_t mask = innerRow && c > 0 && c < kMapColumns - 1
                                      ? InnerEdgeMask(&map[r - 1][c], &here[c], &map[r + 1][c])
                                      : FogNeighbourMask(c, r, FOG_EXPLORED);
            if (mask != 0) here[c].setFog(g_fogEdgeTable[mask]);
        }
    }
}

void CoverMapWithFog() { SetFogIn(1, 1, g_mapWidth - 1, g_mapHeight - 1, FOG_UNEXPLORED); }

void TurnFogOff() {
    SetFogIn(0, 0, g_mapWidth - 1, g_mapHeight - 1, FOG_VISIBLE);
    g_fogEnabled = 0;
}

void TurnFogOn() {
    SetFogIn(0, 0, g_mapWidth - 1, g_mapHeight - 1, FOG_UNEXPLORED);
    g_fogEnabled = 1;
}

}  // namespace qvr
