// Buildings: structures on a footprint of cells. Workers raise them hit
// point by hit point up to the type's armor; a finished building trains
// units from a queue of five, shelters up to ten units (workers unloading
// wood in a deposit building), shows its damage in its sprite frame, puffs
// chimney smoke while intact, and when destroyed frees its footprint and
// takes its sheltered units with it.
#pragma once

#include <cstdint>

#include "world/objects/game_object.h"

namespace qvr {

class Unit;

constexpr int kTrainingQueue = 5;
constexpr int kGarrisonSlots = 10;

// Sprite frames of a building: 0 and 1 under construction, 2 intact, 4, 6
// and 7 increasingly damaged.
uint32_t ConstructionFrame(uint32_t hitPoints, uint32_t armor);
uint32_t DamageFrame(uint32_t hitPoints, uint32_t armor);

class Building : public GameObject {
public:
    Building();
    // Queued units never reached the map: they go with the building.
    ~Building() override;

    void RemoveFromWorld() override;
    void HandleMessage(uint16_t code, uint32_t argument) override;
    void Update() override;
    // Construction or repair: the frame follows the hit points, and at full
    // armor a building under construction is finished.
    void AddHitPoints(uint16_t amount) override;

    // Takes the unit off the map into a free slot; false when all ten are
    // taken.
    bool EnterGarrison(uint16_t unitId);
    // Puts the unit back on the map beside the building; false when it is
    // not inside or no cell nearby is free (it then stays inside).
    bool LeaveGarrison(uint16_t unitId);

    uint32_t damageCheckTime;
    uint8_t smokeLevel;
    Unit* queue[kTrainingQueue];
    uint16_t queueProgress[kTrainingQueue];
    uint16_t queueTime[kTrainingQueue];
    uint32_t queueStart[kTrainingQueue];
    uint16_t queueCount;
    Unit* garrison[kGarrisonSlots];

private:
    void SetFrame(uint32_t frame);
    void Train();
    void CheckDamage();
    void Smoke();
};

// The live deposit building `id` of `owner`, or null: the id may name a
// destroyed building, or another object that has since taken it.
Building* DepositBuilding(const Player* owner, uint32_t id);

// Takes the building `id` out of the chain of the cell (col, row), which its
// footprint shares, and relinks the objects that stand in that cell.
void RelinkCell(int col, int row, uint16_t id);

// A cell for a unit leaving the building anchored at (col, row): a random
// walk from the anchor to the first cell that is neither blocked nor
// occupied, kept inside the map and given up after a bounded number of
// steps (false).
bool FindSpawnCell(int* col, int* row);

}  // namespace qvr
