// The tile set's layout, shared by the tile set and the map: a tile is
// chosen by the terrains at its four corners and a variant, so any pattern
// of terrains on the map's corner grid has matching, seamless tiles.
#pragma once

#include <cstdint>

namespace qvr::makedata {

enum Terrain : uint8_t { kGrass, kDirt, kRock, kTerrainCount };

constexpr int kTilesetColumns = 32;
constexpr int kTilesetRows = 108;
constexpr int kTileCount = kTilesetColumns * kTilesetRows;  // 3,456
constexpr int kTileSize = 32;
constexpr int kCornerCombos = kTerrainCount * kTerrainCount * kTerrainCount * kTerrainCount;  // 81
constexpr int kTileVariants = 42;
// Tiles past the corner combinations are further plain grass variants.
constexpr int kExtraGrassFirst = kCornerCombos * kTileVariants;  // 3,402

// Corners: top-left, top-right, bottom-left, bottom-right.
constexpr int TileIndex(Terrain tl, Terrain tr, Terrain bl, Terrain br, int variant) {
    return (tl + 3 * tr + 9 * bl + 27 * br) * kTileVariants + variant % kTileVariants;
}

}  // namespace qvr::makedata
