/*
 * Runs the state machine that units share: HandleMessage turns an order into a state, a route or
 * both, and Update advances the current state by one step per call. A walk goes from PlanRoute
 * through NextWaypoint to StepTowardWaypoint, while EnterCell keeps the cell chains, idle marks
 * and fog in line with the position. An order that must first get somewhere stores its real action
 * with SetResumeAction; the walk ends in ACTION_IDLE, and IdleEntry starts the stored action from
 * there. Group members steer for their slot in the formation and use their own path only while
 * walking alone.
 */
#include "world/objects/unit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "shell/globals.h"
#include "shell/log.h"
#include "shell/random.h"
#include "world/fog.h"
#include "world/id_queue.h"
#include "world/map.h"
#include "world/objects/actions.h"
#include "world/objects/building.h"
#include "world/objects/effects.h"
#include "world/objects/group.h"
#include "world/objects/ladder.h"
#include "world/objects/object_seams.h"
#include "world/objects/orders.h"
#include "world/player.h"

namespace qvr {

// Unsigned arithmetic keeps the result right when the clock wraps: now 10 and since 4294967290
// give 16. A `since` that lies ahead gives a value near the 32-bit maximum, not a negative one.
uint32_t MsSince(uint32_t since) { return g_now - since; }

// Five drawn rows and mirroring cover eight directions. The angle runs clockwise from up on the
// screen: a move to the right is a quarter turn, so s = 2, i = 0, which is row 2 mirrored.
Facing FacingOf(double dx, double dy) {
    static constexpr uint32_t kRows[8] = {2, 3, 4, 3, 2, 1, 0, 1};
    static constexpr bool kMirrored[8] = {true, true, false, false, false, false, false, true};
    double a = std::atan2(dx, -dy);
    if (a < 0) a += 2 * std::numbers::pi;
    // Adding 0.5 rounds to the nearest eighth of a turn. 350 degrees gives s = 8, and the modulo
    // brings it to i = 6, the same entry as straight up.
    const int s = static_cast<int>(a * 4 / std::numbers::pi + 0.5);
    const int i = (s + 6) % 8;
    return {kRows[i], kMirrored[i]};
}

Unit::Unit()
    : followId(0),
      repeatOrder(0),
      workX(0),
      workY(0),
      resumeAnimation(0),
      animation(0),
      orderArg(0),
      path(100),
      directionRow(0),
      frameIndex(0),
      pose(0),
      stopDistance(0),
      radius(12),
      speed(0),
      stepLength(0),
      posX(0),
      posY(0),
      stepDX(0),
      stepDY(0),
      waypointX(0),
      waypointY(0),
      destTileX(0),
      destTileY(0),
      destX(0),
      destY(0) {
    // The random offsets keep units created on the same tick from turning and fidgeting in unison.
    // waitTime ends up 2 to 12 seconds after animTime.
    animTime = g_now + static_cast<uint32_t>(Rand() % 3000);
    waitTime = animTime + 2000 + static_cast<uint32_t>(Rand() % 10000);
}

Unit::~Unit() = default;

void Unit::SetType(uint32_t type) {
    GameObject::SetType(type);
    radius = Type().radius;
    // Type speeds are in tenths of a pixel per step: 15 moves the unit 1.5 pixels each time.
    speed = Type().speed * 0.1;
}

uint32_t Unit::Elapsed() const { return MsSince(animTime); }

// Rows and frame numbers come from the script as they are: a type may lack
// an animation, have fewer direction rows than the facing asks for, or rows
// with fewer frames than a state steps through. Every read is clamped here,
// and a missing or empty row counts as already finished.
const AnimRow* Unit::CurrentRow() const { return TypeAnimRow(Type(), animation, directionRow); }

uint32_t Unit::RowCount() const { return AnimRowCount(CurrentRow()); }

void Unit::ShowFrame(uint32_t index) { Pos().setFrame(AnimRowFrame(CurrentRow(), index, Pos().frame())); }

// The mark and the chain are found through Pos(), so both are cleared before the base class takes
// over. The `removed` test makes a second call do nothing.
void Unit::RemoveFromWorld() {
    if (removed) return;
    if (group) group->DetachUnit(id);
    // A unit taken off the map where it stood idle leaves no idle mark.
    Cell().setIdleUnit(0);
    CellRemoveObject(Pos().cellX(), Pos().cellY(), id);
    GameObject::RemoveFromWorld();
}

void Unit::LeaveGroup() {
    if (!group) return;
    group->DetachUnit(id);
    group = nullptr;
}

// Unlike Stop, this keeps whatever animation is set and shows its first frame at once.
void Unit::StandIdle() {
    LeaveGroup();
    resumeState = 0;
    state = ACTION_IDLE;
    frameIndex = 0;
    ShowFrame(0);
}

// Clearing resumeState keeps IdleEntry from starting the action of the cancelled order. Animations
// 0 to 4 stay with their frame, higher ones fall back to 0; the sprite itself changes only at a
// later ShowFrame.
void Unit::Stop() {
    resumeState = 0;
    state = ACTION_IDLE;
    if (animation > 4) {
        animation = 0;
        frameIndex = 0;
    }
    LeaveGroup();
}

bool Unit::IsDying() const { return state == ACTION_DIE || state == ACTION_DIE_HARD; }

// Runs to a random cell at most 4 columns and rows away: from column 10 that is 6 to 14. Stop
// comes first because it leaves the group; a member would take the formation branch of MSG_MOVE
// and ignore the cell.
void Unit::OnAttacked(uint16_t) {
    if (IsDying()) return;
    Stop();
    const int32_t col = static_cast<int32_t>(Pos().cellX()) + Rand() % 9 - 4;
    const int32_t row = static_cast<int32_t>(Pos().cellY()) + Rand() % 9 - 4;
    SetOrderCell(col, row);
    HandleMessage(MSG_MOVE, 0);
}

void Unit::FaceToward(double dx, double dy) {
    const Facing facing = FacingOf(dx, dy);
    directionRow = facing.row;
    Pos().setMirrored(facing.mirrored);
}

// Uses the vector left by the last step, so it has to run after the step of the tick.
void Unit::FaceMovementDirection() { FaceToward(stepDX, stepDY); }

void Unit::SetResumeAction(uint16_t resume, uint8_t resumeAnim) {
    resumeState = resume;
    resumeAnimation = resumeAnim;
}

// The stored action is cleared as it is taken, so it starts only once. With none stored the unit
// stands idle and its timers restart.
void Unit::ResumeAction() {
    frameIndex = 0;
    if (resumeState != 0) {
        state = resumeState;
        animation = resumeAnimation;
        resumeState = 0;
        animTime = g_now + 200;
        return;
    }
    if (RowCount() == 0) {
        LogPrintf(&g_log, "Count = 0 on resume action\n");
    } else {
        ShowFrame(0);
    }
    state = ACTION_IDLE;
    waitTime = animTime = g_now;
}

// False means nothing is left to unload, so here ACTION_UNLOAD ends at its first due step.
bool Unit::UnloadOneResource() { return false; }

// The path finder is shared by all callers, so every input is set anew for each search. `accepted`
// is true only when a cut route is continued toward a goal that an earlier search settled on.
void Unit::PlanRoute(uint32_t fromCol, uint32_t fromRow, uint32_t goalCol, uint32_t goalRow, bool accepted) {
    path.Clear();
    g_pathFinder.startX = static_cast<uint16_t>(fromCol);
    g_pathFinder.startY = static_cast<uint16_t>(fromRow);
    g_pathFinder.goalX = static_cast<uint16_t>(goalCol);
    g_pathFinder.goalY = static_cast<uint16_t>(goalRow);
    g_pathFinder.layer = layer;
    g_pathFinder.clearance = 1;
    g_pathFinder.startDirection = 0;
    g_pathFinder.goalAccepted = accepted;
    g_pathFinder.FindPath(&path);
    // The goal is read back after the search, not copied from the arguments, so that a continued
    // route heads for the goal the search ended up with.
    routeGoalX = g_pathFinder.goalX;
    routeGoalY = g_pathFinder.goalY;
}

// The destination fields must be set before NextWaypoint, which compares the next cell with them.
// posX and posY restart from the sprite's whole pixels. If no waypoint is found, NextWaypoint has
// already made the unit idle.
void Unit::MoveTo(uint32_t x, uint32_t y) {
    cutReplans = 0;
    PlanRoute(Pos().cellX(), Pos().cellY(), x >> 5, y >> 5, false);
    destX = static_cast<uint16_t>(x);
    destY = static_cast<uint16_t>(y);
    destTileX = static_cast<uint16_t>(x >> 5);
    destTileY = static_cast<uint16_t>(y >> 5);
    posX = Pos().x();
    posY = Pos().y();
    if (NextWaypoint()) state = ACTION_WALK;
}

// The route leads to where the object stands now; destX and destY do not move along with it.
// followId is kept so that a blocked step can plan again toward the object's position at that
// time.
void Unit::MoveToObject(uint16_t objectId) {
    if (objectId >= kMaxObjects || !g_objectPos[objectId].onMap()) {
        Stop();
        return;
    }
    const ObjectPos& other = g_objectPos[objectId];
    followId = objectId;
    cutReplans = 0;
    PlanRoute(Pos().cellX(), Pos().cellY(), other.cellX(), other.cellY(), false);
    destX = static_cast<uint16_t>(other.x());
    destY = static_cast<uint16_t>(other.y());
    destTileX = static_cast<uint16_t>(other.cellX());
    destTileY = static_cast<uint16_t>(other.cellY());
    posX = Pos().x();
    posY = Pos().y();
    if (NextWaypoint()) state = ACTION_FOLLOW;
}

// The unit is about to land on the last point of the cut route, so the rest
// is planned from that point's cell toward the goal the first search took.
// A plan that gets no farther than its start ends the walk there.
bool Unit::PlanOnFromCutRoute() {
    if (!TakeCutReplan(path, &cutReplans)) return false;
    PlanRoute(waypointX >> 5, waypointY >> 5, routeGoalX, routeGoalY, true);
    return PlannedPastStart(&path);
}

// False means that the walk is over and the unit already idle, so callers must not set a walking
// state then. A group member gets its slot and never false; `inPlace` selects which of the two
// slot positions it steers for.
bool Unit::NextWaypoint() {
    if (group && !walkingAlone) {
        const SlotPoint slot = inPlace ? group->GetSlotPosition(groupIndex) : group->GetSlotPositionF(groupIndex);
        waypointX = static_cast<uint16_t>(slot.x);
        waypointY = static_cast<uint16_t>(slot.y);
        return true;
    }
    if (path.IsEmpty() && !PlanOnFromCutRoute()) {
        walkingAlone = 0;
        state = ACTION_IDLE;
        frameIndex = 0;
        waitTime = animTime = g_now;
        ShowFrame(0);
        return false;
    }
    Waypoint cell = path.Pop();
    // A route may begin with the cell the unit stands in. Skipping it avoids a step back to that
    // cell's centre, unless it is the only one.
    if (cell.x == Pos().cellX() && cell.y == Pos().cellY() && !path.IsEmpty()) cell = path.Pop();
    // The last cell is entered at the exact pixel ordered, the others at their centre. An order to
    // x = 100 lies in cell 3 and ends at 100, while passing through cell 3 would aim at 3 * 32 +
    // 16 = 112.
    if (cell.x == destTileX && cell.y == destTileY) {
        waypointX = destX;
        waypointY = destY;
    } else {
        waypointX = static_cast<uint16_t>(cell.x * kCellPixels + 16);
        waypointY = static_cast<uint16_t>(cell.y * kCellPixels + 16);
    }
    return true;
}

// Whether a step from the cell (fromCol, fromRow) into the cell holding the
// pixel (x, y) must change the plan: the cell is another one and lies on
// another layer (or off the grid), or a unit stands idle in it. The unit's
// own cell never blocks it: it stands there already, and a plan made from a
// blocked cell would lead straight on through the obstacle.
static bool StepBlocked(int32_t x, int32_t y, uint32_t fromCol, uint32_t fromRow, uint8_t layer, bool checkIdle) {
    const int32_t col = x >> 5;
    const int32_t row = y >> 5;
    if (x < 0 || y < 0 || !InGrid(col, row)) return true;
    if (static_cast<uint32_t>(col) == fromCol && static_cast<uint32_t>(row) == fromRow) return false;
    const MapCell& cell = map[row][col];
    // Idle units block only those that walk alone; members keeping formation pass through their
    // cells.
    return cell.layer() != layer || (checkIdle && cell.idleUnit());
}

// Moves `speed` pixels along the line to the waypoint. From (100, 100) to (103, 104) the length is
// 5; speed 2.5 gives ratio 0.5 and the new position (101.5, 102). `alone` may be false only for a
// unit in a group, since the detour below reads the group's slots.
void Unit::StepTowardWaypoint(bool alone, bool following) {
    stepDX = waypointX - posX;
    stepDY = waypointY - posY;
    stepLength = std::sqrt(stepDX * stepDX + stepDY * stepDY);
    if (stepLength <= speed) {
        // This makes the ratio 1, so the unit covers just what is left: 3 pixels at speed 5 are a
        // step of 3.
        stepLength = speed;
        if (!alone) inPlace = 1;
        // On a new waypoint the step below still takes the old vector, so the
        // unit lands exactly on the point it reached.
        if (!NextWaypoint()) return;
    }
    const double ratio = stepLength > 0 ? speed / stepLength : 0;
    const double newX = posX + ratio * stepDX;
    const double newY = posY + ratio * stepDY;
    // The sprite gets rounded pixels while posX and posY keep the fraction. Stepping from the
    // rounded value would leave a unit slower than half a pixel per step standing still.
    const int32_t pixelX = static_cast<int32_t>(newX + 0.5);
    const int32_t pixelY = static_cast<int32_t>(newY + 0.5);
    const uint32_t oldCol = Pos().cellX();
    const uint32_t oldRow = Pos().cellY();
    if (StepBlocked(pixelX, pixelY, oldCol, oldRow, layer, alone)) {
        Cell().setIdleUnit(0);
        if (!alone) {
            // A blocked member leaves formation and walks by its own route to its slot at the
            // group's destination. waitTime starts the second after which MoveStep calls it back.
            // The max keeps a slot left of or above the map from wrapping when cast.
            walkingAlone = 1;
            MoveTo(static_cast<uint32_t>(std::max(group->slotX[groupIndex] + group->destX, 0)),
                   static_cast<uint32_t>(std::max(group->slotY[groupIndex] + group->destY, 0)));
            waitTime = g_now;
        } else if (following) {
            MoveToObject(followId);
        } else {
            MoveTo(destX, destY);
        }
        // Outside the grid there is no cell to enter, so this step is dropped and the new route
        // starts on the next tick.
        if (pixelX < 0 || pixelY < 0 || !InGrid(pixelX >> 5, pixelY >> 5)) return;
    }
    // The step of this tick is taken either way. A unit that has stepped into
    // a blocked cell walks its new route out of it without planning again
    // from inside.
    posX = newX;
    posY = newY;
    Pos().setX(static_cast<uint32_t>(pixelX));
    Pos().setY(static_cast<uint32_t>(pixelY));
    EnterCell(oldCol, oldRow);
}

// Pos() must already hold the new place, which is why the caller passes the old cell. Nothing is
// done while the unit stays within one cell.
void Unit::EnterCell(uint32_t oldCol, uint32_t oldRow) {
    const uint32_t col = Pos().cellX();
    const uint32_t row = Pos().cellY();
    if (col == oldCol && row == oldRow) return;
    CellRemoveObject(oldCol, oldRow, id);
    map[oldRow][oldCol].setIdleUnit(0);
    CellInsertObject(col, row, id);
    UpdateFogOnMove();
}

// The slot travels with the group, so a member in formation fetches its waypoint anew on every
// tick.
void Unit::MoveStep() {
    if (group) {
        if (walkingAlone && MsSince(waitTime) > 1000) walkingAlone = 0;
        if (!walkingAlone && !NextWaypoint()) return;
    }
    StepTowardWaypoint(!group || walkingAlone, false);
}

// Measures the straight distance to the destination, not to the next waypoint. The vector is
// stored before the early return so that the unit faces its goal when Update turns it afterwards.
// Going idle lets a stored action such as boarding start on the next update.
void Unit::FollowStep() {
    const double dx = destX - posX;
    const double dy = destY - posY;
    stepDX = dx;
    stepDY = dy;
    stepLength = std::sqrt(dx * dx + dy * dy);
    if (stepLength < stopDistance) {
        state = ACTION_IDLE;
        return;
    }
    StepTowardWaypoint(true, true);
}

// Past the last frame the unit returns to the walk animation, which ends the fidget. A missing row
// has count 0 and ends at once.
void Unit::IdleAnimationStep() {
    if (frameIndex >= RowCount()) {
        frameIndex = 0;
        animation = ANIM_WALK;
    }
    ShowFrame(frameIndex);
    ++frameIndex;
    animTime = g_now;
}

// Every exact multiple of 3500 ms after animTime (not: every 3500 ms or
// more) the unit looks another way.
void Unit::IdleTurn() {
    if (Elapsed() % 3500 != 0) return;
    // A type without direction rows counts as having one, since a modulo by zero is undefined.
    const uint32_t directions = Type().directions ? Type().directions : 1;
    directionRow = static_cast<uint32_t>(Rand()) % directions;
    Pos().setMirrored(Rand() % 2);
    frameIndex = 0;
    ShowFrame(0);
}

// frameIndex is the next frame to show. With 4 fast frames, 1000 ms and a row of 6, frames 0 to 3
// come 50 ms apart, 4 and 5 after a second each, and one more second passes before the unit is
// queued for deletion.
void Unit::DyingStep(uint32_t fastFrames, uint32_t slowMs) {
    if (Elapsed() < (frameIndex < fastFrames ? 50u : slowMs)) return;
    // A row shorter than the fast phase ends as soon as its frames are out.
    if (frameIndex >= RowCount()) {
        g_deleteQueue.Push(id);
    } else {
        ShowFrame(frameIndex);
        ++frameIndex;
    }
    animTime = g_now;
    Cell().setIdleUnit(0);
}

// The projectile leaves as the last frame appears. In a row of 5, frameIndex reaches 4 after four
// steps of 50 ms; the throw happens there and the hold follows. A row of fewer than two frames
// goes straight to the hold.
void Unit::ThrowStep() {
    if (Elapsed() < 50) return;
    const uint32_t count = RowCount();
    if (frameIndex + 1 >= count) {
        // The last frame is showing: hold it 250 ms, then stand.
        if (Elapsed() < 250) return;
        frameIndex = 0;
        state = ACTION_IDLE;
        animation = ANIM_WALK;
        animTime = g_now;
        ShowFrame(0);
        return;
    }
    ++frameIndex;
    if (frameIndex + 1 == count) {
        // Ground height counts in cell sizes: height 2 gives 2 * 32 + 40 = 104.
        const int32_t h = static_cast<int32_t>(Cell().height()) * kCellPixels + 40;
        ThrowProjectile(orderArg, static_cast<int32_t>(Pos().x()), static_cast<int32_t>(Pos().y()), h, target, workX,
                        workY);
    }
    ShowFrame(frameIndex);
    animTime = g_now;
}

// The mark set here is what StepBlocked tests for other units. True means a stored action has just
// begun and the idle step must end for this tick.
bool Unit::IdleEntry() {
    Cell().setIdleUnit(1);
    if (resumeState == 0) return false;
    animTime = g_now;
    ResumeAction();
    return true;
}

void Unit::WalkFrameStep(uint32_t ms) {
    if (Elapsed() <= ms) return;
    ++frameIndex;
    // Frame 0 is the standing pose, so the cycle wraps to 1: a row of 4 shows 0, 1, 2, 3, 1, 2, 3.
    if (frameIndex >= RowCount()) frameIndex = 1;
    ShowFrame(frameIndex);
    animTime = g_now;
}

void Unit::Update() {
    switch (state) {
    case ACTION_IDLE:
        if (IdleEntry()) return;
        if (animation == ANIM_IDLE) {
            if (Elapsed() >= 200) IdleAnimationStep();
            return;
        }
        IdleTurn();
        // waitTime may lie ahead, hence the signed difference. Set 3000 ms ahead, it makes the
        // next fidget due after 18 seconds. Types without OPTION_STAY only restart the wait.
        if (animation == ANIM_WALK && std::abs(static_cast<int32_t>(g_now - waitTime)) > 15000) {
            if (options & OPTION_STAY) {
                frameIndex = 0;
                animation = ANIM_IDLE;
                ShowFrame(0);
            }
            waitTime = g_now + static_cast<uint32_t>(Rand() % 5000);
        }
        return;
    case ACTION_WALK:
    case ACTION_FOLLOW:
        WalkFrameStep(100);
        if (state == ACTION_WALK) {
            MoveStep();
        } else {
            FollowStep();
        }
        FaceMovementDirection();
        return;
    // MSG_CHEER saved the interrupted state and animation in the resume fields; the end of the row
    // puts them back.
    case ACTION_CHEER:
        if (Elapsed() < 200) return;
        if (frameIndex + 1 >= RowCount()) {
            frameIndex = 0;
            animation = resumeAnimation;
            state = resumeState;
        }
        ShowFrame(frameIndex);
        ++frameIndex;
        animTime = g_now;
        return;
    case ACTION_DIE:
        DyingStep(4, 1000);
        return;
    case ACTION_DIE_HARD:
        DyingStep(5, 1000);
        return;
    // Only the first object in the cell counts. A ladder that refuses, or an empty cell, leaves
    // the state alone and the unit tries again on the next tick; any other object ends the
    // attempt.
    case ACTION_CLIMB: {
        if (!InGrid(workX, workY)) return;
        const uint16_t first = static_cast<uint16_t>(map[workY][workX].id_unit_1());
        if (first == 0) return;
        if (g_objectTypes[g_objectFlags[first].typeId()].ai_type == AI_LADDER) {
            Ladder* ladder = static_cast<Ladder*>(g_objects[first]);
            if (ladder && ladder->AddClimber(id)) state = ACTION_CARRIED;
        } else {
            state = ACTION_IDLE;
        }
        return;
    }
    case ACTION_THROW:
        ThrowStep();
        return;
    case ACTION_ENTER_DEPOSIT:
        // Only a live deposit building of the owner takes the unit in; an id
        // left by a destroyed one may name any object by now.
        if (Building* deposit = DepositBuilding(owner, target)) {
            deposit->EnterGarrison(id);
            state = ACTION_UNLOAD;
            animTime = g_now;
        }
        return;
    // Unloads one resource every 300 ms until none is left, then leaves the building. If the
    // building is gone by then, the unit simply turns idle.
    case ACTION_UNLOAD:
        if (Elapsed() < 300) return;
        animTime = g_now;
        if (!UnloadOneResource()) {
            Building* deposit = DepositBuilding(owner, target);
            // Inside, with no free cell around the building yet: try again.
            if (deposit && !deposit->LeaveGarrison(id) && !Pos().onMap()) return;
            animation = ANIM_WALK;
            frameIndex = 0;
            target = 0;
            animTime = g_now + static_cast<uint32_t>(Rand() % 1000);
            state = ACTION_IDLE;
        }
        return;
    case ACTION_BOARD_TOWER:
        if (g_objects[target]) {
            // Carried first: a tower that refuses sets the unit idle again.
            state = ACTION_CARRIED;
            g_objects[target]->HandleMessage(MSG_TAKE_PASSENGER, id);
        } else {
            Stop();
        }
        return;
    default:
        return;
    }
}

// The object under the pointer wins over the cell; otherwise the first in the cell's chain is
// taken, with 0 for none.
uint16_t Unit::FindTargetAtOrderPoint() const {
    if (g_hoverObject != 0) return g_hoverObject;
    if (!InGrid(OrderCellX(), OrderCellY())) return 0;
    return static_cast<uint16_t>(map[OrderCellY()][OrderCellX()].id_unit_1());
}

uint16_t Unit::FindTowerAtOrderPoint() const {
    const auto isTower = [](uint32_t other) {
        return g_objectTypes[g_objectFlags[other].typeId()].ai_type == AI_TOWER;
    };
    if (g_hoverObject != 0 && g_hoverObject < kMaxObjects && isTower(g_hoverObject)) return g_hoverObject;
    if (!InGrid(OrderCellX(), OrderCellY())) return 0;
    for (uint32_t other = map[OrderCellY()][OrderCellX()].id_unit_1(); other != 0; other = g_cellNext[other]) {
        // Ownership is read from the id: a player's objects run from firstId up to, but not
        // including, endId. The whole chain is walked, as a tower may stand behind other objects.
        if (other >= owner->firstId && other < owner->endId && isTower(other)) {
            LogPrintf(&g_log, "tower = %d\n", static_cast<int>(other));
            return static_cast<uint16_t>(other);
        }
    }
    return 0;
}

// A dying member leaves its group at once, keeping its dying state, so that
// the group neither overwrites that state nor keeps the id after deletion.
void Unit::Die() {
    if (group) group->DetachUnit(id);
    frameIndex = 0;
    // The option picks both the row and the pace, since Update gives the hard death 5 fast frames
    // instead of 4. The animation must be set before ShowFrame(0) below.
    if (options & OPTION_DIE_HARD) {
        state = ACTION_DIE_HARD;
        animation = ANIM_DIE_HARD;
    } else {
        state = ACTION_DIE;
        animation = ANIM_DIE;
    }
    if (g_objectFlags[id].selected()) {
        if (g_worldHost.removeFromSelection) g_worldHost.removeFromSelection(id);
        g_objectFlags[id].setSelected(false);
    }
    ShowFrame(0);
    Pos().setHitPoints(0);
    dead = 1;
    PlayTypeSound(SOUND_DIE);
}

// A dying unit, whichever its dying sequence, takes no more orders.
void Unit::HandleMessage(uint16_t code, uint32_t argument) {
    if (IsDying()) return;
    switch (code) {
    case MSG_MOVE:
        if (group) {
            // A member drops its own route and takes the group's speed, so the formation stays
            // together.
            path.Clear();
            walkingAlone = 0;
            inPlace = 0;
            speed = group->speed;
            posX = Pos().x();
            posY = Pos().y();
            if (NextWaypoint()) state = ACTION_WALK;
            return;
        }
        // A move cuts a cheer short, so the animation it had replaced is restored here.
        if (animation == ANIM_CHEER) animation = resumeAnimation;
        if (OrderCellX() >= 1 && static_cast<int32_t>(OrderCellX()) <= g_mapWidth && OrderCellY() >= 1 &&
            static_cast<int32_t>(OrderCellY()) <= g_mapHeight) {
            // Speed is read from the type again because an earlier group may have left its own
            // value.
            speed = Type().speed * 0.1;
            MoveTo(map_destination_x, map_destination_y);
        } else {
            LogPrintf(&g_log, "%5d FindPath ABORTED due to invalid coordinates :", id);
            LogPrintf(&g_log, "      map_destination_x.tile=%d", static_cast<int>(OrderCellX()));
            LogPrintf(&g_log, "      map_destination_y.tile=%d", static_cast<int>(OrderCellY()));
            Stop();
        }
        return;
    case MSG_DIE:
        if (!dead) Die();
        return;
    case MSG_DEPOSIT:
        target = owner->NearestDepositBuilding(Pos().x(), Pos().y());
        if (target != 0) {
            map_destination_x = static_cast<uint16_t>(g_objectPos[target].x());
            map_destination_y = static_cast<uint16_t>(g_objectPos[target].y());
            SetResumeAction(ACTION_ENTER_DEPOSIT, animation);
        } else {
            // With no deposit building the unit wanders within 10 cells of its work place: workX
            // 30 gives columns 20 to 40.
            const int32_t col = workX + Rand() % 21 - 10;
            const int32_t row = workY + Rand() % 21 - 10;
            SetOrderCell(col, row);
        }
        HandleMessage(MSG_MOVE, 0);
        return;
    case MSG_CLIMB:
        if (!(options & OPTION_LADD)) return;
        workX = static_cast<uint16_t>(OrderCellX());
        workY = static_cast<uint16_t>(OrderCellY());
        // Climbing is stored only for a unit on the ground; on any other layer the order is a
        // plain walk. workX and workY hold cells here.
        if (layer == LAYER_GROUND) SetResumeAction(ACTION_CLIMB, ANIM_CLIMB);
        Unit::HandleMessage(MSG_MOVE, 0);
        return;
    case MSG_THROW_AT_POINT:
    case MSG_THROW_AT_TARGET:
        // For a throw workX and workY hold pixels, not cells as for climbing.
        if (target != 0) {
            workX = static_cast<uint16_t>(g_objectPos[target].x());
            workY = static_cast<uint16_t>(g_objectPos[target].y());
        } else {
            workX = map_destination_x;
            workY = map_destination_y;
        }
        if (code == MSG_THROW_AT_POINT) {
            // Throws at a point use only two rows, 3 for a cell farther down and 0 otherwise,
            // mirrored when it lies to the right.
            Pos().setMirrored(OrderCellX() > Pos().cellX());
            directionRow = OrderCellY() > Pos().cellY() ? 3 : 0;
            animation = ANIM_THROW_AT_POINT;
        } else {
            // The conversion comes before the subtraction so that a target to the left or above
            // gives a negative difference.
            FaceToward(static_cast<double>(OrderCellX()) - Pos().cellX(),
                       static_cast<double>(OrderCellY()) - Pos().cellY());
            animation = ANIM_THROW_AT_TARGET;
        }
        // The throw row starts from its first frame whatever was showing.
        frameIndex = 0;
        state = ACTION_THROW;
        orderArg = static_cast<uint16_t>(argument);
        return;
    case MSG_BOARD_TOWER: {
        if (!(options & OPTION_BOARD_TOWER)) return;
        target = FindTowerAtOrderPoint();
        if (target == 0) return;
        map_destination_x = static_cast<uint16_t>(g_objectPos[target].x());
        map_destination_y = static_cast<uint16_t>(g_objectPos[target].y());
        const double reach = radius + g_objectTypes[g_objectFlags[target].typeId()].radius;
        // The reach is at least 40 pixels: radii 12 and 20 add up to 32 and become 40, while 12
        // and 36 stay 48.
        stopDistance = reach < 40 ? 40 : reach;
        // Stored before the approach, because MoveToObject calls Stop for a tower off the map and
        // that must cancel the boarding too.
        SetResumeAction(ACTION_BOARD_TOWER, ANIM_RIDE);
        Unit::HandleMessage(MSG_APPROACH, target);
        return;
    }
    case MSG_APPROACH:
        speed = Type().speed * 0.1;
        MoveToObject(static_cast<uint16_t>(argument));
        return;
    // Unlike Stop, this keeps the group and the animation but discards the route. The timers are
    // set 1 to 2.5 seconds ahead.
    case MSG_STOP:
        path.Clear();
        resumeState = 0;
        state = ACTION_IDLE;
        frameIndex = 0;
        ShowFrame(0);
        waitTime = animTime = g_now + 1000 + static_cast<uint32_t>(Rand() % 1500);
        return;
    case MSG_CHEER:
        // A second cheer is ignored; saving again would make the cheer itself the state to return
        // to.
        if (!(options & OPTION_JOY) || animation == ANIM_CHEER) return;
        SetResumeAction(state, animation);
        frameIndex = 0;
        animation = ANIM_CHEER;
        state = ACTION_CHEER;
        return;
    default:
        return;
    }
}


// Cuts each row at its first frame the sprite does not have: frames 0, 1, 9, 2 with 8 in the
// sprite leave a count of 2, dropping the valid 2 as well. The count is limited to the array size
// before any frame is read.
void CheckAnimationFrames(uint32_t typeId, uint32_t frameCount) {
    if (typeId >= kObjectTypeCount) return;
    ObjectType& type = g_objectTypes[typeId];
    for (int a = 0; a < kAnimationCount; ++a) {
        if (!type.animation[a]) continue;
        for (uint32_t r = 0; r < type.directions; ++r) {
            AnimRow& row = type.animation[a][r];
            if (row.count > kAnimRowFrames) row.count = kAnimRowFrames;
            for (uint8_t i = 0; i < row.count; ++i) {
                if (row.frames[i] < frameCount) continue;
                LogPrintf(&g_log, "type %u animation %d row %u: frame %u beyond the sprite's %u frames\n", typeId, a,
                          r, row.frames[i], frameCount);
                row.count = i;
                break;
            }
        }
    }
}

}  // namespace qvr
