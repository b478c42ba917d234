#include "world/fog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The fog field of a cell lies in bits 13-17 of its high 32-bit half, so
// SSE2's 32-bit compares test two cells at a time. Defining QVR_PLAIN_FOG at
// build time keeps the plain loops only.
#if defined(__SSE2__) && !defined(QVR_PLAIN_FOG)
#define QVR_FOG_SSE2 1
#else
#define QVR_FOG_SSE2 0
#endif

constexpr uint64_t kFogBits = uint64_t{31} << 45;

// Every visible cell of a run explored: this pass covers the whole play
// area every update.
static void ExploreVisible(MapCell* cells, int count) {
    constexpr uint64_t kExplored = uint64_t{FOG_EXPLORED} << 45;
    int i = 0;
#if QVR_FOG_SSE2
    const __m128i fog = _mm_set1_epi64x(int64_t(kFogBits));
    const __m128i explored = _mm_set1_epi64x(int64_t(kExplored));
    for (; i + 2 <= count; i += 2) {
        __m128i* at = reinterpret_cast<__m128i*>(cells + i);
        const __m128i v = _mm_loadu_si128(at);
        // The low halves compare equal too, but `explored` is 0 there.
        const __m128i visible = _mm_cmpeq_epi32(_mm_and_si128(v, fog), _mm_setzero_si128());
        _mm_storeu_si128(at, _mm_or_si128(v, _mm_and_si128(visible, explored)));
    }
#endif
    for (; i < count; ++i) {
        const uint64_t bits = cells[i].bits;
        cells[i].bits = bits | ((uint64_t{0} - uint64_t((bits & kFogBits) == 0)) & kExplored);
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

// The edge pass works on bit rows: bit i of a row says whether the cell in
// column `first + i` is at least explored (cells outside the grid are not).
// Only a cell below explored with such a neighbour can take a shape; the
// others keep their level, so the pass looks at those cells alone.
static void ExploredBits(int row, int first, int count, uint64_t* words) {
    std::fill(words, words + (count + 63) / 64, uint64_t{0});
    if (row < 0 || row >= kMapRows) return;
    int i = std::max(0, -first);
    const int end = std::min(count, kMapColumns - first);
    const MapCell* cells = map[row];  // cell i of the run is cells[first + i]
#if QVR_FOG_SSE2
    // Fog above 14 in the high halves; the sign bits of the two cells then
    // give their bits. A pair never straddles a word: i stays even.
    const __m128i fog = _mm_set1_epi64x(int64_t(kFogBits));
    const __m128i below = _mm_set1_epi64x(int64_t(uint64_t{FOG_EXPLORED - 1} << 45));
    if ((i & 1) && i < end) {
        words[i >> 6] |= uint64_t(AtLeastExplored(cells[first + i])) << (i & 63);
        ++i;
    }
    for (; i + 2 <= end; i += 2) {
        const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + first + i)), fog);
        const int pair = _mm_movemask_pd(_mm_castsi128_pd(_mm_cmpgt_epi32(v, below)));
        words[i >> 6] |= uint64_t(pair) << (i & 63);
    }
#endif
    for (; i < end; ++i) words[i >> 6] |= uint64_t(AtLeastExplored(cells[first + i])) << (i & 63);
}

// Word k of a bit row with each bit spread to its left and right neighbours.
static uint64_t Spread(const uint64_t* words, int k, int count) {
    const uint64_t w = words[k];
    const uint64_t fromLeft = k > 0 ? words[k - 1] >> 63 : 0;
    const uint64_t fromRight = k + 1 < count ? words[k + 1] << 63 : 0;
    return w | w << 1 | fromLeft | w >> 1 | fromRight;
}

// One row of the edge pass, left to right in place. `here` holds the row as
// it stands and is kept up to date; `above` is the row already shaped and
// `below` the row not yet reached.
static void ShapeRow(int row, int first, int count, const uint64_t* above, uint64_t* here, const uint64_t* below) {
    const int words = (count + 63) / 64;
    const bool innerRow = row > 0 && row < kMapRows - 1;
    MapCell* cells = map[row];
    for (int k = 0; k < words; ++k) {
        // A cell shaped to explored as the last of the word before already
        // shows in this word's spread of `here`.
        uint64_t candidates =
            ~here[k] & (Spread(above, k, words) | Spread(here, k, words) | Spread(below, k, words));
        while (candidates) {
            const int b = __builtin_ctzll(candidates);
            candidates &= candidates - 1;
            const int i = k * 64 + b;
            if (i < 1 || i > count - 2) continue;  // the columns beside the bounds
            const int c = first + i;
            const uint32_t mask = innerRow && c > 0 && c < kMapColumns - 1
                                      ? InnerNeighbourMask<FOG_EXPLORED>(&map[row - 1][c], &cells[c], &map[row + 1][c])
                                      : FogNeighbourMask(c, row, FOG_EXPLORED);
            if (mask == 0) continue;
            const uint32_t level = g_fogEdgeTable[mask];
            cells[c].setFog(level);
            if (level < FOG_EXPLORED) continue;
            // Now explored: it counts for the cell to its right.
            here[k] |= uint64_t{1} << b;
            if (b < 63) candidates |= ~here[k] & uint64_t{1} << (b + 1);
        }
    }
}

void ShapeFogEdges(int minCol, int minRow, int maxCol, int maxRow) {
    if (!ClipToGrid(&minCol, &minRow, &maxCol, &maxRow)) return;
    // The bounds and one column on each side.
    const int first = minCol - 1, count = maxCol - minCol + 3;
    uint64_t rows[3][(kMapColumns + 2 + 63) / 64];
    uint64_t* above = rows[0];
    uint64_t* here = rows[1];
    uint64_t* below = rows[2];
    ExploredBits(minRow - 1, first, count, above);
    ExploredBits(minRow, first, count, here);
    for (int r = minRow; r <= maxRow; ++r) {
        ExploredBits(r + 1, first, count, below);
        ShapeRow(r, first, count, above, here, below);
        std::swap(above, here);
        std::swap(here, below);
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
