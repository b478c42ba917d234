// A formation group: selected units that walk together, each toward its
// slot around the group's centre. The group plans one route for its centre,
// lays out one slot per member facing the direction of travel, and moves the
// centre on in jumps of 92 pixels whenever all but at most two members stand
// in their slots; at the end of the route the members leave one by one as
// they reach their slots, and the game frame deletes the empty group.
#pragma once

#include <cstdint>

#include "world/path.h"

namespace qvr {

constexpr int kMaxGroupMembers = 128;
constexpr int kMaxGroups = 64;
constexpr int kControlGroups = 10;
constexpr int kControlGroupEntries = 36;

// Formation kinds.
enum : uint8_t {
    FORMATION_STORED = 1,     // the shape stored with a control group
    FORMATION_CIRCLE = 2,
    FORMATION_BLOCK = 3,      // with flank poses
    FORMATION_STAGGERED = 4,
    FORMATION_TRIANGLE = 5,   // point forward
    FORMATION_WEDGE = 6,
    FORMATION_DOUBLE_WEDGE = 7,
};

struct SlotPoint {
    int32_t x, y;
};

class Group {
public:
    Group();
    virtual ~Group();
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    // Makes the unit `id` a member (out of any other group first); a second
    // attach of a member logs and changes nothing, as does a full group or
    // an id that is no unit.
    void AtachUnit(uint16_t id);
    // The member leaves: ungrouped, idle and out of its formation pose; the
    // last member takes its index.
    void DetachUnit(uint16_t id);
    // Member i's slot around the centre, and around the centre's current
    // waypoint; each coordinate at least 48.
    SlotPoint GetSlotPositionF(uint32_t i) const;
    SlotPoint GetSlotPosition(uint32_t i) const;

    // Kind and centre; `columns` 0 chooses a square-ish block. The slots
    // face up.
    void SetFormation(double x, double y, uint8_t formationKind, int32_t formationColumns);
    // Speed, spacing and every slot for the facing (fx, fy).
    void LayoutFormation(double fx, double fy);
    // Plans the centre's route to the pixel (x, y).
    void MoveTo(uint32_t x, uint32_t y);
    // The centre's next waypoint; false at the end of the route.
    bool AdvanceWaypoint();
    // MSG_MOVE and MSG_STOP for the group, then the message to every member.
    void Command(uint16_t code, uint32_t argument);
    // One simulation tick: member states, the centre's advance, and every
    // member's own update.
    void Update();

    int32_t memberCount;
    uint32_t controlGroup;
    int32_t columns, rows;
    int32_t spacing;
    double speed;
    uint8_t kind;
    WaypointStack path;
    uint16_t members[kMaxGroupMembers];
    int16_t slotX[kMaxGroupMembers];
    int16_t slotY[kMaxGroupMembers];
    uint8_t moving;
    uint32_t inPlaceCount;
    double centreX, centreY;
    uint16_t waypointX, waypointY;
    double stepLength;
    double stepDX, stepDY;
    uint16_t destX, destY;
    uint16_t destTileX, destTileY;
    // The goal cell the search of the centre's route used, and the routes
    // planned on toward it from the end of a cut one since MoveTo.
    uint16_t routeGoalX = 0, routeGoalY = 0;
    uint8_t cutReplans = 0;

private:
    // Plans the centre's route from the cell (fromCol, fromRow) to the goal
    // cell; `accepted` for a goal an earlier search of the route took.
    void PlanRoute(uint32_t fromCol, uint32_t fromRow, uint32_t goalCol, uint32_t goalRow, bool accepted);
    // At the end of a route that stopped short of its goal: plans the rest
    // from the waypoint reached, a bounded number of times; false when
    // there is nothing more to walk.
    bool PlanOnFromCutRoute();
    bool InSlot(uint32_t i) const;
    void LayoutStoredShape(double theta);
};

// The formation groups, null = free slot; the order code fills them, the
// game frame updates and deletes them.
extern Group* g_groups[kMaxGroups];

// The game frame's pass over the groups on each simulation tick: an empty
// group is deleted and its slot freed, any other is updated.
void UpdateGroups();
// Deletes every group (game end).
void DeleteAllGroups();

// A control group as the order code stores it: the members' offsets from
// the group's centre when it was stored, and the offset from the
// selection's mean position to the point of its first move in formation.
struct ControlGroupEntry {
    uint16_t id;
    uint8_t used;
    int16_t dx, dy;
};
struct ControlGroup {
    uint8_t stored;
    ControlGroupEntry entries[kControlGroupEntries];
    int16_t orderOffsetX, orderOffsetY;
};
extern ControlGroup g_controlGroups[kControlGroups];

}  // namespace qvr
