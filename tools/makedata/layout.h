// The plan of the default battlefield, shared by the map file, the units
// file and the world-map pictures: the terrain of every corner, which cells
// are blocked, the cliff pieces, the play areas, the forests, the gadgets,
// the castle wall and where each base stands. Built once, deterministically.
#pragma once

#include <cstdint>
#include <vector>

#include "makedata/terrain.h"

namespace qvr::makedata {

// Playable size in cells; the file adds the loader's borders.
constexpr int kPlayWidth = 160;
constexpr int kPlayHeight = 120;
constexpr int kFileWidth = kPlayWidth + 68;
constexpr int kFileHeight = kPlayHeight + 54;
constexpr int kFileLeft = 27;
constexpr int kFileTop = 13;

struct CellPlan {
    uint8_t layer = 0;       // 0 ground, 3 blocked
    uint8_t clearance = 3;
    uint8_t feature = 0;     // cliff pieces 200..219
    uint8_t forest = 0;      // a tree of decor id 1..10 goes here (units file)
};

struct Site {
    int col, row;
};

struct Area {
    int x1, y1, x2, y2;  // inclusive, grid cells
};

struct WorldLayout {
    // Corners of the file's cells, (kFileWidth + 1) x (kFileHeight + 1).
    std::vector<Terrain> corners;
    // File cells, kFileWidth x kFileHeight.
    std::vector<CellPlan> cells;
    std::vector<int> tiles;
    Area areas[4];
    // Gadgets: decor id 21..24 at a site (grid cells).
    struct Gadget {
        int decor;
        Site at;
    };
    std::vector<Gadget> gadgets;
    // The castle wall: segments of kind 1 along one row, two columns apart,
    // with a gap; the ladder site below it.
    int wallRow = 0;
    std::vector<int> wallColumns;
    Site ladderSite{};
    Site homeBase{};   // centre of the local player's base
    Site enemyBase{};  // centre of the enemy's base, behind the wall

    Terrain& Corner(int fileCol, int fileRow) { return corners[fileRow * (kFileWidth + 1) + fileCol]; }
    Terrain Corner(int fileCol, int fileRow) const { return corners[fileRow * (kFileWidth + 1) + fileCol]; }
    CellPlan& FileCell(int fileCol, int fileRow) { return cells[fileRow * kFileWidth + fileCol]; }
    const CellPlan& FileCell(int fileCol, int fileRow) const { return cells[fileRow * kFileWidth + fileCol]; }
    const CellPlan& Cell(int col, int row) const { return FileCell(col + kFileLeft, row + kFileTop); }
};

const WorldLayout& Layout();

// Whether the grid cell is free ground that nothing of the plan uses.
bool IsOpenGround(const WorldLayout& layout, int col, int row);

}  // namespace qvr::makedata
