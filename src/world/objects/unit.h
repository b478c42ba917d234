// Unit: the base of every mobile object. It walks its route cell by cell
// with an exact position in doubles, keeps the cell chains and the fog
// current on every cell change, re-plans around units that stand idle,
// faces one of eight directions, times its animations, idles, dies, throws,
// climbs, boards towers, enters deposit buildings, and obeys the general
// order messages. Subclasses add their own states and fall back on it.
#pragma once

#include <cstdint>

#include "world/objects/game_object.h"
#include "world/path.h"

namespace qvr {

struct AnimRow;

class Unit : public GameObject {
public:
    Unit();
    ~Unit() override;

    void RemoveFromWorld() override;
    void SetType(uint32_t typeId) override;
    void Stop() override;
    void HandleMessage(uint16_t code, uint32_t argument) override;
    void Update() override;
    void FaceMovementDirection() override;
    // Flees to a random point within 4 cells.
    void OnAttacked(uint16_t attackerId) override;

    // The operations a unit adds, in their fixed order.

    // Enters the stored action (with a 200 ms pause), or plainly idles.
    virtual void ResumeAction();
    virtual void SetResumeAction(uint16_t resume, uint8_t resumeAnim);
    // Moves one carried resource into the owner's stock; false when there
    // is none left.
    virtual bool UnloadOneResource();
    // Plans a route to the pixel (x, y) and starts walking it.
    virtual void MoveTo(uint32_t x, uint32_t y);
    // Plans a route to the object and follows it.
    virtual void MoveToObject(uint16_t objectId);
    // Takes the next point to walk to; false when the walk is over.
    virtual bool NextWaypoint();
    // Row and mirror bit for the vector (dx, dy).
    virtual void FaceToward(double dx, double dy);
    virtual void MoveStep();
    virtual void FollowStep();

    // The object under the cursor, else the first in the order point's cell.
    uint16_t FindTargetAtOrderPoint() const;
    // A tower (ai_type 5) under the cursor or, of the own player, in the
    // order point's cell; 0 for none.
    uint16_t FindTowerAtOrderPoint() const;

    // The current animation's row for the current direction, clamped to the
    // type's rows; null when the type has no such animation.
    const AnimRow* CurrentRow() const;
    // Frames in that row (0 for a missing row).
    uint32_t RowCount() const;
    // Shows frame `index` of the current row, clamped to the row; a missing
    // or empty row leaves the sprite frame as it is.
    void ShowFrame(uint32_t index);
    // The walking frames 1 .. count - 1 in turn, one step more than `ms`
    // after the last.
    void WalkFrameStep(uint32_t ms);

    uint16_t followId;
    uint16_t repeatOrder;
    uint16_t workX, workY;
    uint8_t resumeAnimation;
    uint8_t animation;
    uint16_t orderArg;
    WaypointStack path;
    uint32_t directionRow;
    uint32_t frameIndex;
    uint8_t pose;
    double stopDistance;
    uint32_t radius;
    double speed;
    double stepLength;
    double posX, posY;
    double stepDX, stepDY;
    uint16_t waypointX, waypointY;
    uint16_t destTileX, destTileY;
    uint16_t destX, destY;
    // The goal cell the search of the current route used, and the routes
    // planned on toward it from the end of a cut one since the last order.
    uint16_t routeGoalX = 0, routeGoalY = 0;
    uint8_t cutReplans = 0;

protected:
    // The start of every idle tick: the cell is marked idle and a stored
    // action is entered (true, and nothing else happens this tick).
    bool IdleEntry();
    // Out of its group, if in one.
    void LeaveGroup();
    // Out of its group and plainly idle on frame 0 of its row.
    void StandIdle();
    // The idle state's idle-animation step and its random turn.
    void IdleAnimationStep();
    void IdleTurn();
    // One step toward the waypoint, the common part of MoveStep and
    // FollowStep; `alone` for a unit walking its own path.
    void StepTowardWaypoint(bool alone, bool following);
    void EnterCell(uint32_t oldCol, uint32_t oldRow);
    // Plans the route from the cell (fromCol, fromRow) to the goal cell;
    // `accepted` for a goal an earlier search of the route took.
    void PlanRoute(uint32_t fromCol, uint32_t fromRow, uint32_t goalCol, uint32_t goalRow, bool accepted);
    // At the end of a route that stopped short of the goal: plans the rest
    // from its last point, a bounded number of times per order; false when
    // there is nothing more to walk.
    bool PlanOnFromCutRoute();
    // The dying animation: the first `fastFrames` steps at least 50 ms
    // apart, the rest at least `slowMs`.
    void DyingStep(uint32_t fastFrames, uint32_t slowMs);
    void ThrowStep();
    void Die();
    bool IsDying() const;
    uint32_t Elapsed() const;
};

// Milliseconds from `since` to now, as an unsigned difference.
uint32_t MsSince(uint32_t since);

// Direction row and mirror bit of a step vector (y grows downward): rows 0
// up, 1 up-left, 2 left, 3 down-left, 4 down; the right-facing directions
// are the left-facing rows mirrored.
struct Facing {
    uint32_t row;
    bool mirrored;
};
Facing FacingOf(double dx, double dy);


// Checks the frame numbers of every animation row of a type against its
// sprite's frame count, once the type and its sprite are loaded: a row is
// cut before its first frame that the sprite lacks (logged), and no row
// counts more frames than it holds.
void CheckAnimationFrames(uint32_t typeId, uint32_t frameCount);

}  // namespace qvr
