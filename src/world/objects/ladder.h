// Ladders: built by a worker against a wall; once finished a ladder lifts up
// to three units, one behind the other, from the ground onto the wall top
// and sets them down on the cell beyond it. An enemy standing on that cell
// holds the top climber back and is told that it is attacked. A ladder
// ignores every message, so it cannot be destroyed.
#pragma once

#include <cstdint>

#include "world/objects/game_object.h"

namespace qvr {

constexpr int kMaxClimbers = 3;

#pragma pack(push, 1)
struct ClimberEntry {
    uint16_t climberId;
    int32_t climbHeight;  // pixels climbed
    int32_t drift;        // sideways offset, pixels
    uint8_t alerted;      // the enemy on the exit cell has been told
    uint16_t climbFrame;
    uint16_t climberType;
    uint16_t enemyId;
    uint16_t exitX, exitY;
};
#pragma pack(pop)

class Ladder : public GameObject {
public:
    void HandleMessage(uint16_t, uint32_t) override {}
    void Update() override;
    void AddHitPoints(uint16_t amount) override;

    // 0 leans toward the top of the screen, 1 (built in the turned view)
    // toward the bottom.
    void SetOrientation(uint8_t o);
    // False while unfinished, full, or while the newest climber is less
    // than 35 pixels up.
    bool AddClimber(uint16_t unitId);
    // Sets the top climber `i` down on its exit cell.
    bool ReleaseClimber(uint32_t i);
    // The first id in the cell's chain owned by another player (effects
    // passed over); 0 for none.
    uint16_t FindEnemyAtCell(int col, int row) const;
    bool CanAdvanceClimber(uint32_t i) const;

    ClimberEntry climbers[kMaxClimbers] = {};
    uint8_t climberCount = 0;
    uint8_t climbRow = 1;
    uint8_t orientation = 0;
    uint8_t driftRight = 0;

private:
    void DropLostClimbers();
    void RemoveEntry(uint32_t i);
    void StepClimber(uint32_t i);
};

}  // namespace qvr
