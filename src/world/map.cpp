/*
 * Owns the grid and edits it cell by cell: walls, trees and gadgets write a feature and change
 * layers, and damage takes trees and gadgets away again. The site tests read those same layers
 * together with the occupant chain, so a placement decides what later tests accept. The chain
 * starts in the cell's id field and runs on through g_cellNext, with 0 as its end. Grid access is
 * bounds-checked here, so footprints may hang over the edge.
 */
#include "world/map.h"

#include "script/tables.h"
#include "shell/random.h"
#include "world/objects.h"
#include "shell/dirty.h"

namespace qvr {

MapCell map[kMapRows][kMapColumns];
int32_t g_mapWidth;
int32_t g_mapHeight;
PlayArea g_playAreas[kPlayAreaCount];
int32_t g_playAreaCount = 0;

// Decor ids from 21 on (features 150 and above) are gadgets with a
// footprint; the lower ones are trees standing in their one cell.
constexpr uint32_t kFeatureGadgetFirst = 150;

// The walk ends at the first cell that fails, and InGrid comes first because the visit also
// receives coordinates outside the array.
bool IsFootprintFree(int col, int row, int width, int height, const uint8_t* mask) {
    return ForEachFootprintCell(col, row, width, height, mask, [](int c, int r) {
        return InGrid(c, r) && map[r][c].layer() == LAYER_GROUND && map[r][c].id_unit_1() == 0;
    });
}

void PlaceWall(uint32_t kind, int row, int col, uint32_t variant) {
    kind &= 0xFF;
    // Kinds beyond the wall table have no height of their own.
    const uint32_t height = kind < kWallTypeCount ? g_wallTypes[kind].height & 7 : 0;
    // Only the origin cell records the wall's kind and variant; the other seven cells know it by
    // layer and height alone.
    if (InGrid(col, row)) {
        map[row][col].setFeature(kind);
        map[row][col].setDecorFrame(0);
    }
    for (int r = row; r <= row + 1; ++r) {
        for (int c = col; c <= col + 3; ++c) {
            if (!InGrid(c, r)) continue;
            MapCell& cell = map[r][c];
            if (c == col || c == col + 3) {
                // Lets walls placed two columns apart share a walkable top. A wall at column 10
                // has its top on 11 and 12; one at 12 then keeps 12 as top, adds 13 and 14 and
                // blocks 15.
                if (cell.layer() != LAYER_WALL_TOP) cell.setLayer(LAYER_BLOCKED);
            } else {
                cell.setLayer(LAYER_WALL_TOP);
                cell.setHeight(height);
            }
        }
    }
    if (InGrid(col, row)) map[row][col].setVariant(variant & 7);
}

bool PlaceTree(uint32_t decorId, int row, int col) {
    if (decorId >= kDecorTypeCount || !InGrid(col, row)) return false;
    MapCell& cell = map[row][col];
    if (cell.id_unit_1() != 0) return false;
    // Refuses features 1 to 129; 0 and those from 130 up pass and are overwritten. Decor id 5 is
    // stored as feature 134.
    if (cell.feature() >= 1 && cell.feature() <= kFeatureDecorFirst) return false;
    cell.setFeature(decorId + kFeatureDecorFirst);
    cell.setDecorFrame(0);
    cell.setFeatureHitPoints(kFullFeatureHitPoints);
    cell.setLayer(LAYER_BLOCKED);
    return true;
}

bool PlaceGadget(uint32_t decorId, int row, int col) {
    if (decorId >= kDecorTypeCount || !InGrid(col, row)) return false;
    const DecorType& decor = g_decorTypes[decorId];
    // Blocks the whole footprint, but the feature goes into the origin cell alone, so
    // DamageFeature finds the gadget only there.
    ForEachFootprintCell(col, row, decor.size_x, decor.size_y, decor.terrain, [](int c, int r) {
        if (InGrid(c, r)) map[r][c].setLayer(LAYER_BLOCKED);
        return true;
    });
    MapCell& cell = map[row][col];
    cell.setFeature(decorId + kFeatureDecorFirst);
    cell.setDecorFrame(0);
    cell.setFeatureHitPoints(kFullFeatureHitPoints);
    return true;
}

// Frees the footprint cells of a removed gadget that block nothing else: no
// feature of their own and no occupant.
static void FreeGadgetFootprint(uint32_t decorId, int col, int row) {
    const DecorType& decor = g_decorTypes[decorId];
    ForEachFootprintCell(col, row, decor.size_x, decor.size_y, decor.terrain, [](int c, int r) {
        if (!InGrid(c, r)) return true;
        MapCell& cell = map[r][c];
        // The feature test spares a tree or wall origin standing inside the footprint, and the
        // occupant test spares a cell in use.
        if (cell.layer() == LAYER_BLOCKED && cell.feature() == 0 && cell.id_unit_1() == 0) {
            cell.setLayer(LAYER_GROUND);
        }
        return true;
    });
}

bool DamageFeature(int col, int row, uint32_t damage) {
    if (!InGrid(col, row)) return true;
    MapCell& cell = map[row][col];
    const uint32_t feature = cell.feature();
    // Only trees and gadgets can be chopped; a wall or a cliff piece (which
    // the map file gives 0 hit points) leaves nothing to take.
    if (feature < kFeatureDecorFirst || feature > kFeatureDecorLast) return true;
    // Damage equal to the remaining points already removes the feature. From 63 points, hits of 20
    // leave 43, 23 and 3, and the fourth clears the cell.
    if (cell.featureHitPoints() > damage) {
        cell.setFeatureHitPoints(cell.featureHitPoints() - damage);
        return false;
    }
    MarkCellDirty(col, row);
    cell.setFeatureHitPoints(0);
    cell.setFeature(0);
    cell.setLayer(LAYER_GROUND);
    // Works from the feature value read before the cell was cleared; feature 150 gives decor id
    // 21.
    if (feature >= kFeatureGadgetFirst) FreeGadgetFootprint(feature - kFeatureDecorFirst, col, row);
    return true;
}

static bool IsWallTop(int col, int row) {
    return InGrid(col, row) && map[row][col].layer() == LAYER_WALL_TOP;
}

bool IsLadderSiteFree(int col, int row, bool mirrored, bool turnedView) {
    if (!InGrid(col, row)) return false;
    const MapCell& cell = map[row][col];
    if (cell.layer() != LAYER_GROUND || cell.id_unit_1() != 0) return false;
    const int wallRow = turnedView ? row + 1 : row - 1;
    const int side = mirrored ? col - 1 : col + 1;
    return IsWallTop(col, wallRow) && IsWallTop(side, wallRow);
}

// Of the remainders 0 to 999, 501 give -1 and 499 give +1.
int RandomSign() { return Rand() % 1000 < 501 ? -1 : 1; }

// The object's y offset must be set before the call, since it is the sort key, and changing it
// while chained would break the order.
void CellInsertObject(int col, int row, uint16_t id) {
    if (!InGrid(col, row)) return;
    MapCell& cell = map[row][col];
    const uint32_t key = g_objectPos[id].yOffset();
    uint32_t previous = 0;
    uint32_t current = cell.id_unit_1();
    // The strict comparison stops ahead of equal keys. Inserting offset 9 into 4, 9, 20 puts the
    // new id between 4 and the old 9.
    while (current != 0 && g_objectPos[current].yOffset() < key) {
        previous = current;
        current = g_cellNext[current];
    }
    if (previous != 0) {
        g_cellNext[id] = g_cellNext[previous];
        g_cellNext[previous] = id;
    } else {
        g_cellNext[id] = static_cast<uint16_t>(cell.id_unit_1());
        cell.set_id_unit_1(id);
    }
}

// Ignores the y offset, so the chain stays sorted only if the new id belongs last. A stale
// g_cellNext[id] would pull its old followers into this cell.
void CellAppendObject(int col, int row, uint16_t id) {
    if (!InGrid(col, row)) return;
    MapCell& cell = map[row][col];
    uint32_t current = cell.id_unit_1();
    if (current == 0) {
        cell.set_id_unit_1(id);
        return;
    }
    while (g_cellNext[current] != 0) current = g_cellNext[current];
    g_cellNext[current] = id;
}

void CellRemoveObject(int col, int row, uint16_t id) {
    if (!InGrid(col, row)) return;
    MapCell& cell = map[row][col];
    uint32_t current = cell.id_unit_1();
    if (current == 0) return;
    if (current == id) {
        cell.set_id_unit_1(g_cellNext[id]);
        g_cellNext[id] = 0;
        return;
    }
    while (g_cellNext[current] != 0 && g_cellNext[current] != id) current = g_cellNext[current];
    // The walk stops at the predecessor or at the tail, so an id that is not in the chain changes
    // nothing. Zeroing the removed link leaves the id ready for CellAppendObject.
    if (g_cellNext[current] == id) {
        g_cellNext[current] = g_cellNext[id];
        g_cellNext[id] = 0;
    }
}

bool CellContainsObject(int col, int row, uint16_t id) {
    if (!InGrid(col, row)) return false;
    for (uint32_t current = map[row][col].id_unit_1(); current != 0; current = g_cellNext[current]) {
        if (current == id) return true;
    }
    return false;
}

}  // namespace qvr
