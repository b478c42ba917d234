// Workers: units that build buildings and ladders, repair buildings, chop
// trees and carry the wood to their owner's nearest deposit building, over
// and over until no tree is left around the work cell. Each chore is a walk
// with a remembered follow-up action, then a worker state of its own.
#pragma once

#include <cstdint>

#include "world/objects/unit.h"

namespace qvr {

constexpr uint8_t kMaxCarried = 5;

// Features a worker chops: trees and gadgets. Walls, cliff pieces and the
// first decor kind (feature 129) are not wood.
bool IsChoppableFeature(uint32_t feature);

class Worker : public Unit {
public:
    void Stop() override;
    void HandleMessage(uint16_t code, uint32_t argument) override;
    void Update() override;
    bool UnloadOneResource() override;

    // Moves the order point's cell from the work cell to the first free cell
    // that a random walk reaches; the walk stays on the map and gives up
    // after a bounded number of steps (the order point stays on the work
    // cell, whose blocked goal the path finder moves).
    void FindStandCell();
    // FindStandCell with the footprint of `typeId` around the work cell
    // counted as blocked.
    void PickBuildStandPoint(uint32_t typeId);
    // The order point's offsets on the side of the work cell (col, row)
    // that faces the worker.
    void PickStandSide(int col, int row);
    static void SetStandSubTile(int col, int row, int standCol, int standRow);
    void FaceWorkTile();

    uint8_t carried1 = 0;
    uint8_t carried2 = 0;
    uint8_t carried3 = 0;
    uint8_t buildMirrored = 0;
    uint8_t buildTurned = 0;

private:
    void FaceWorkFromBeside();
    void GoIdle();
    void StartBuild();
    void BuildStep();
    void CheckRepair();
    void ChopStep();
    void GoToTree();
    void RepeatChore();
    // The first choppable cell among the eight around (col, row): upper
    // left, up, upper right, left, right, lower left, down, lower right.
    static bool FindTreeAround(int col, int row, int* treeCol, int* treeRow);
};

}  // namespace qvr
