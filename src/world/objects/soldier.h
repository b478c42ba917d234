// Soldiers: units that fight. A soldier attacks hand to hand (approach,
// strike, strike again until the enemy dies) or throws its type's
// projectile at most once every 1700 ms, answers an attack by striking back
// or stepping away, and when aggressive scans the cells around it for
// enemies every 1.5 to 2 seconds. The variants change only the idle,
// walking or dying behaviour: one fidgets when idle, one packs up before it
// moves and deploys when it stops, one walks with faster frames and dies
// with its own timing.
#pragma once

#include <cstdint>

#include "world/objects/unit.h"

namespace qvr {

// Formation poses given by a block formation: 3 front rank, 4 and 5 the
// flanks, 6 inside.
enum : uint8_t {
    POSE_NONE = 0,
    POSE_FRONT = 3,
    POSE_FLANK_RIGHT = 4,
    POSE_FLANK_LEFT = 5,
    POSE_INNER = 6,
};

class Soldier : public Unit {
public:
    Soldier();

    void HandleMessage(uint16_t code, uint32_t argument) override;
    void OnAttacked(uint16_t attackerId) override;
    void Stop() override;
    void Update() override;
    // Attacks the first enemy found in its own cell or the rings of cells
    // around it, when aggressive and due.
    virtual void ScanForEnemies();

    // The first living enemy object in the cell's chain, animals included
    // and ladders (which cannot be destroyed) passed over; 0 for none.
    uint16_t FindEnemyInCell(int col, int row) const;
    // The target stands in the 3 x 3 cells around the soldier.
    bool IsTargetAdjacent() const;
    // Stop distances against the object `other`, at least 40 pixels.
    double MeleeReach(uint16_t other) const;
    double RangedReach(uint16_t other) const;

    uint32_t nextScan;

protected:
    // The idle state of the fidgeting variants; a finished fidget rests
    // `restBase` ms plus a random part below `restRange`.
    void FidgetIdle(uint32_t restBase, uint32_t restRange);
    // The flank poses follow the sprite's mirroring and the view's turn.
    void ApplyPose();
    // Scan and pose, after every state step.
    void AfterUpdate();

private:
    void ApproachStep();
    void StrikeStep();
    void RangedAttackStep();
    void AfterThrowStep();
    void SetUpMelee();
    void SetUpRanged();
    uint16_t RingScan() const;
};

class IdleAnimSoldier : public Soldier {
public:
    void Update() override;
};

class FastGaitSoldier : public Soldier {
public:
    void Update() override;
};

class DeployableSoldier : public IdleAnimSoldier {
public:
    // Only leaves the group: state, animation and resume stay.
    void Stop() override;
    void HandleMessage(uint16_t code, uint32_t argument) override;
    void Update() override;

    uint32_t pendingX = 0, pendingY = 0;

private:
    // One frame every 100 ms; true at the row's end.
    bool FrameStep();
};

}  // namespace qvr
