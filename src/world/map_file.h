// The map file: one zlib stream holding the map size, the play areas and the
// cells, made by the map editor. Loading merges the cells' terrain fields
// into the grid.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvr {

constexpr size_t kMapFileMaxInflated = 4937308;
constexpr size_t kMapHeaderBytes = 1442332;
constexpr size_t kMapAreaCountOffset = 1442072;
constexpr size_t kMapAreasOffset = 1442076;
// The borders the file holds around the playable area, in cells.
constexpr int kMapFileLeftBorder = 27;
constexpr int kMapFileTopBorder = 13;
constexpr int kMapFileExtraWidth = 68;   // left 27 + right 41
constexpr int kMapFileExtraHeight = 54;  // top 13 + bottom 41
constexpr int32_t kMapFileMaxCells = 436872;

// Loads a map file ("maps\map1\demo1.ktw" at game start). The file and every
// field are checked before anything is written: a missing, short, corrupt
// or out-of-bounds file shows "File corrupted!", leaves the size, the play
// areas and the grid as they were, and returns false.
bool LoadMapFile(const char* path);

// The same on a compressed stream already in memory.
bool LoadMapFromMemory(const uint8_t* data, size_t size);

}  // namespace qvr
