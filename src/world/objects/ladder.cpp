/*
 * Shows a ladder's building progress, then carries climbers up it. Full hit points bring
 * buildState to 2, and from then on AddClimber may take units in. The newest climber sits at index
 * 0 and the highest at climberCount - 1, an order on which the gap tests, the stepping loop and
 * the release rely. Update first lets DropLostClimbers clear entries that no longer hold, then
 * moves the rest through StepClimber. AddClimber leaves the unit's state alone: it must be
 * ACTION_CARRIED by the next Update, or the unit is dropped again.
 */
#include "world/objects/ladder.h"

#include "shell/globals.h"
#include "world/map.h"
#include "world/objects/actions.h"
#include "world/objects/object_seams.h"
#include "world/objects/unit.h"
#include "world/player.h"

namespace qvr {

// Animation rows of a climber's type: the climbing animation, and the row of
// the building animation in which it waits at the top.
constexpr uint32_t kWaitAnimation = 5;
constexpr uint32_t kWaitRow = 1;
// Heights are multiples of this step, so the limits below take effect at the next multiple: 36 for
// the gap on entry, 92 for the free height and 132 for the top, which is reached after 33 steps.
constexpr int32_t kClimbStep = 4;
constexpr int32_t kClimbGap = 35;
constexpr int32_t kClimbFreeHeight = 90;
constexpr int32_t kClimbTop = 131;

void Ladder::SetOrientation(uint8_t o) {
    orientation = o;
    climbRow = o != 0 ? 3 : 1;
}

void Ladder::AddHitPoints(uint16_t amount) {
    GameObject::AddHitPoints(amount);
    const uint32_t hitPoints = Pos().hitPoints();
    const uint32_t armor = Type().armor;
    // Whole-number percent of full hit points: an armor of 250 gives q = 2, so the 60 percent mark
    // lies at 120 and not 150. Below 100 armor every mark is 0.
    const uint32_t q = armor / 100;
    if (buildState == 1) {
        if (hitPoints == armor) {
            buildState = 2;
            if (orientation == 0) {
                Pos().setFrame(2);
            } else {
                Pos().setFrame(3);
                // Runs once, at completion, because buildState has left 1. AddClimber reads the
                // mirror flag to choose the exit side.
                Pos().setMirrored(!Pos().mirrored());
            }
        } else {
            Pos().setFrame(hitPoints <= 60 * q ? 0 : 1);
        }
        return;
    }
    Pos().setFrame(hitPoints > 75 * q ? 2 : hitPoints > 35 * q ? 1 : 0);
}

bool Ladder::AddClimber(uint16_t unitId) {
    if (buildState != 2 || climberCount >= kMaxClimbers) return false;
    // The 35-pixel gap is kept to the newest climber; the first one goes at once.
    if (climberCount > 0 && climbers[0].climbHeight < kClimbGap) return false;
    Unit* unit = static_cast<Unit*>(g_objects[unitId]);
    if (!unit) return false;
    const int col = static_cast<int>(Pos().cellX()), row = static_cast<int>(Pos().cellY());
    const bool mirrored = Pos().mirrored();
    // The exit is the diagonal neighbour on the leaning side. For a ladder at (10, 10) with
    // orientation 0 it is (11, 9), or (9, 9) when mirrored; with orientation 1 it is (9, 11), or
    // (11, 11) when mirrored.
    const int exitCol = orientation == 0 ? (mirrored ? col - 1 : col + 1) : (mirrored ? col + 1 : col - 1);
    const int exitRow = orientation == 0 ? row - 1 : row + 1;
    if (!InGrid(exitCol, exitRow)) return false;
    // The count test above leaves slot 2 free, so shifting up loses no climber.
    climbers[2] = climbers[1];
    climbers[1] = climbers[0];
    ClimberEntry& entry = climbers[0];
    entry = ClimberEntry{};
    entry.climberId = unitId;
    // Kept beside the id so that DropLostClimbers can notice an id that has passed to an object of
    // another type.
    entry.climberType = static_cast<uint16_t>(unit->typeId);
    entry.exitX = static_cast<uint16_t>(exitCol);
    entry.exitY = static_cast<uint16_t>(exitRow);
    // True exactly when the exit column is col + 1, so climbers drift toward their exit.
    const bool drift = orientation == 0 ? !mirrored : mirrored;
    unit->Pos().setMirrored(drift);
    driftRight = drift ? 1 : 0;
    // The idle slot and the chain link belong to the cell the unit is leaving, so both are cleared
    // before setCell changes its position.
    unit->Cell().setIdleUnit(0);
    CellRemoveObject(unit->Pos().cellX(), unit->Pos().cellY(), unitId);
    unit->Pos().setCell(col, row, 15, 15);
    CellAppendObject(col, row, unitId);
    g_objectFlags[unitId].setSelected(false);
    ++climberCount;
    return true;
}

// Closes the gap without changing the order and zeroes the freed slot. Index i must be below
// climberCount, since the unsigned count would wrap at 0.
void Ladder::RemoveEntry(uint32_t i) {
    for (uint32_t j = i; j + 1 < climberCount; ++j) climbers[j] = climbers[j + 1];
    --climberCount;
    climbers[climberCount] = ClimberEntry{};
}

bool Ladder::ReleaseClimber(uint32_t i) {
    if (buildState != 2 || i >= climberCount) return false;
    // A copy, because RemoveEntry overwrites this slot.
    const ClimberEntry entry = climbers[i];
    ObjectPos& pos = g_objectPos[entry.climberId];
    CellRemoveObject(static_cast<int>(Pos().cellX()), static_cast<int>(Pos().cellY()), entry.climberId);
    pos.setCell(entry.exitX, entry.exitY, 15, 15);
    CellInsertObject(entry.exitX, entry.exitY, entry.climberId);
    if (Unit* unit = static_cast<Unit*>(g_objects[entry.climberId])) {
        unit->animation = ANIM_WALK;
        unit->state = ACTION_IDLE;
        unit->layer = LAYER_WALL_TOP;
        // The unit's own position must follow the cell change, which went to pos alone.
        unit->posX = pos.x();
        unit->posY = pos.y();
        pos.setFrame(AnimRowFrame(TypeAnimRow(g_objectTypes[entry.climberType], ANIM_WALK, unit->directionRow), 0,
                                  pos.frame()));
    }
    RemoveEntry(i);
    return true;
}

uint16_t Ladder::FindEnemyAtCell(int col, int row) const {
    if (!InGrid(col, row)) return 0;
    for (uint32_t other = map[row][col].id_unit_1(); other != 0; other = g_cellNext[other]) {
        if (g_objectFlags[other].effect()) continue;
        // Ownership is a matter of id ranges: a player's objects have ids from firstId up to, but
        // not including, endId.
        if (other < owner->firstId || other >= owner->endId) return static_cast<uint16_t>(other);
    }
    return 0;
}

bool Ladder::CanAdvanceClimber(uint32_t i) const {
    const ClimberEntry& entry = climbers[i];
    // Tested before the step, so the gap can shrink to 32: below a climber held at 92, one at 56
    // still moves to 60 and then stops.
    if (i + 1 < climberCount) return entry.climbHeight + kClimbGap < climbers[i + 1].climbHeight;
    if (entry.climbHeight <= kClimbFreeHeight) return true;
    return FindEnemyAtCell(entry.exitX, entry.exitY) == 0;
}

// A climber that died, was given another order, or whose id now names
// another object leaves the ladder: what is left of it goes back to the
// foot of the ladder, in the ladder cell's chain it joined, so that its
// removal later unlinks it from the right cell.
void Ladder::DropLostClimbers() {
    const int col = static_cast<int>(Pos().cellX()), row = static_cast<int>(Pos().cellY());
    // Runs from the end because RemoveEntry shifts later entries down; those have already been
    // checked.
    for (uint32_t i = climberCount; i-- > 0;) {
        const ClimberEntry& entry = climbers[i];
        GameObject* object = g_objects[entry.climberId];
        const bool same = object && object->typeId == entry.climberType;
        if (same && !object->dead && object->state == ACTION_CARRIED) continue;
        if (same) {
            Unit* unit = static_cast<Unit*>(object);
            CellRemoveObject(col, row, entry.climberId);
            unit->Pos().setCell(col, row, 15, 15);
            unit->posX = unit->Pos().x();
            unit->posY = unit->Pos().y();
            CellInsertObject(col, row, entry.climberId);
        } else if (!object || !CellContainsObject(static_cast<int>(g_objectPos[entry.climberId].cellX()),
                                                  static_cast<int>(g_objectPos[entry.climberId].cellY()),
                                                  entry.climberId)) {
            CellRemoveObject(col, row, entry.climberId);
        }
        RemoveEntry(i);
    }
}

void Ladder::StepClimber(uint32_t i) {
    ClimberEntry& entry = climbers[i];
    ObjectPos& pos = g_objectPos[entry.climberId];
    const ObjectType& type = g_objectTypes[entry.climberType];
    Unit* unit = static_cast<Unit*>(g_objects[entry.climberId]);
    if (!CanAdvanceClimber(i)) {
        // A climber behind another just waits; the alert and the waiting animation are for the top
        // one.
        if (i + 1 != climberCount) return;
        if (!entry.alerted) {
            entry.enemyId = FindEnemyAtCell(entry.exitX, entry.exitY);
            AlertObject(entry.enemyId, entry.climberId);
            entry.alerted = 1;
            return;
        }
        const AnimRow* waiting = TypeAnimRow(type, kWaitAnimation, kWaitRow);
        if (++entry.climbFrame >= AnimRowCount(waiting)) entry.climbFrame = 0;
        pos.setFrame(AnimRowFrame(waiting, entry.climbFrame, pos.frame()));
        if (unit) unit->animTime = g_now;
        return;
    }
    entry.climbHeight += kClimbStep;
    // One pixel sideways for every second step, which makes 16 pixels over the 132 of a whole
    // climb.
    if (entry.climbHeight % 8 == 0) entry.drift += driftRight ? 1 : -1;
    const int32_t y = static_cast<int32_t>(Pos().y()) + (g_rotatedView ? entry.climbHeight : -entry.climbHeight);
    const int32_t x = static_cast<int32_t>(Pos().x()) + entry.drift;
    // The coordinates are unsigned, so a negative result is held at 0 instead of wrapping.
    pos.setX(static_cast<uint32_t>(x > 0 ? x : 0));
    pos.setY(static_cast<uint32_t>(y > 0 ? y : 0));
    const AnimRow* climbing = TypeAnimRow(type, ANIM_CLIMB, climbRow);
    if (++entry.climbFrame >= AnimRowCount(climbing)) entry.climbFrame = 0;
    pos.setFrame(AnimRowFrame(climbing, entry.climbFrame, pos.frame()));
    if (entry.climbHeight > kClimbTop) ReleaseClimber(i);
}

void Ladder::Update() {
    if (buildState != 2) {
        if (Pos().hitPoints() == Type().armor) buildState = 2;
        return;
    }
    DropLostClimbers();
    if (MsSince(animTime) < 100) return;
    animTime = g_now;
    // A release removes the last entry, since the gap rule keeps the others lower, so no climber
    // is skipped.
    for (uint32_t i = 0; i < climberCount; ++i) StepClimber(i);
}

}  // namespace qvr
