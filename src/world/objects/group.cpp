/*
 * Moves a band of units in formation by steering an invisible centre along a planned route and
 * giving each member a slot relative to it. Units are attached first, then SetFormation sizes the
 * shape by the member count, and MoveTo plans the route and takes the first waypoint. Taking a
 * waypoint lays the slots out again for the new direction. On each tick Update compares members
 * with their slots, sets their states, moves the centre on when enough are in place and then runs
 * the members' own updates. The arrays members, slotX and slotY share one index, which the unit's
 * groupIndex repeats.
 */
#include "world/objects/group.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "shell/log.h"
#include "world/objects/actions.h"
#include "world/objects/factory.h"
#include "world/objects/orders.h"
#include "world/objects/soldier.h"
#include "world/objects/unit.h"

namespace qvr {

Group* g_groups[kMaxGroups];
ControlGroup g_controlGroups[kControlGroups];

// Both the length of one advance of the centre and the distance within which a waypoint counts as
// reached.
constexpr double kCentreJump = 92;

Group::Group()
    : memberCount(0),
      controlGroup(0),
      columns(0),
      rows(0),
      spacing(0),
      speed(0),
      kind(0),
      path(800),
      members{},
      slotX{},
      slotY{},
      moving(0),
      inPlaceCount(0),
      centreX(0),
      centreY(0),
      waypointX(0),
      waypointY(0),
      stepLength(0),
      stepDX(0),
      stepDY(0),
      destX(0),
      destY(0),
      destTileX(0),
      destTileY(0) {}

Group::~Group() = default;

// The cast holds because AtachUnit admits only unit types. The result is null once the object has
// been destroyed, so callers test it.
static Unit* MemberUnit(uint16_t id) { return static_cast<Unit*>(g_objects[id]); }

// A unit leaving its block formation drops the pose it held there.
static void ClearPose(Unit* unit) {
    // A unit without a pose returns early and keeps whatever animation it is playing.
    if (unit->pose == POSE_NONE) return;
    unit->pose = POSE_NONE;
    unit->animation = ANIM_WALK;
}

void Group::AtachUnit(uint16_t id) {
    GameObject* object = id < kMaxObjects ? g_objects[id] : nullptr;
    bool member = false;
    for (int32_t i = 0; i < memberCount; ++i) member = member || members[i] == id;
    if (member || !object || !IsUnitAiType(object->Type().ai_type) || memberCount >= kMaxGroupMembers) {
        LogPrintf(&g_log, "AtachUnit(%d) FAILED !\n", id);
        return;
    }
    // Has to come before the new link is set, because DetachUnit clears the unit's group and makes
    // it idle.
    if (object->group) object->group->DetachUnit(id);
    object->group = this;
    object->inPlace = 0;
    object->groupIndex = static_cast<uint32_t>(memberCount);
    object->Cell().setIdleUnit(0);
    members[memberCount++] = id;
}

void Group::DetachUnit(uint16_t id) {
    int32_t i = memberCount - 1;
    while (i >= 0 && members[i] != id) --i;
    if (i < 0) return;
    if (Unit* unit = MemberUnit(id)) {
        unit->group = nullptr;
        unit->state = ACTION_IDLE;
        ClearPose(unit);
    }
    --memberCount;
    // The last member fills the gap together with its slot: detaching 5 from 5, 7, 9 leaves 9, 7.
    // Indices are therefore not stable across a detach, and a loop over the members has to allow
    // for that.
    members[i] = members[memberCount];
    slotX[i] = slotX[memberCount];
    slotY[i] = slotY[memberCount];
    if (GameObject* moved = g_objects[members[i]]) moved->groupIndex = static_cast<uint32_t>(i);
}

static int32_t AtLeast48(int32_t v) { return v < 48 ? 48 : v; }

SlotPoint Group::GetSlotPositionF(uint32_t i) const {
    return {AtLeast48(static_cast<int32_t>(centreX) + slotX[i]), AtLeast48(static_cast<int32_t>(centreY) + slotY[i])};
}

// Useful only while a waypoint is set, since AdvanceWaypoint zeroes the waypoint at the end of the
// route.
SlotPoint Group::GetSlotPosition(uint32_t i) const {
    return {AtLeast48(waypointX + slotX[i]), AtLeast48(waypointY + slotY[i])};
}

void Group::SetFormation(double x, double y, uint8_t formationKind, int32_t formationColumns) {
    kind = formationKind;
    centreX = x;
    centreY = y;
    if (formationColumns <= 0) {
        // Ten members give 3 rows and, as 10 is no perfect square, 4 columns; nine give 3 by 3.
        rows = static_cast<int32_t>(std::sqrt(static_cast<double>(memberCount)));
        columns = rows + (rows * rows != memberCount ? 1 : 0);
        for (int32_t i = 0; i < memberCount; ++i) {
            if (Unit* unit = MemberUnit(members[i])) unit->formationParam = static_cast<uint32_t>(columns);
        }
    } else {
        columns = formationColumns;
        // Division rounding up: 10 members in 4 columns need 9 / 4 + 1 = 3 rows.
        rows = (memberCount - 1) / columns + 1;
    }
    LayoutFormation(0.0, -1.0);
}

// Block formations give members of "FLANK" types a pose for their place.
static void SetBlockPose(Unit* unit, int32_t c, int32_t w, int32_t columns) {
    if (!(unit->options & OPTION_FLANK)) {
        ClearPose(unit);
        return;
    }
    // The front row is tested first, so its corner units take the front pose and not a flank one.
    // In a block of 4 columns, the rows behind have column 0 on the left flank, column 3 on the
    // right and columns 1 and 2 inside.
    if (w == 0) {
        unit->animation = 12;
        unit->pose = POSE_FRONT;
    } else if (c == 0) {
        unit->animation = 10;
        unit->pose = POSE_FLANK_LEFT;
    } else if (c == columns - 1) {
        unit->animation = 9;
        unit->pose = POSE_FLANK_RIGHT;
    } else {
        unit->animation = 16;
        unit->pose = POSE_INNER;
    }
}

void Group::LayoutStoredShape(double theta) {
    const ControlGroup& stored = g_controlGroups[controlGroup < kControlGroups ? controlGroup : 0];
    // The stored shape is turned by the difference between the new facing and the direction of its
    // first move, so walking the same way again reproduces it unturned. If that move went right
    // and the group now heads down, psi is a quarter turn and an offset of (10, 0) becomes (0,
    // 10).
    const double psi = theta - std::atan2(stored.orderOffsetX, 0.0 - stored.orderOffsetY);
    for (int32_t i = 0; i < memberCount; ++i) {
        if (Unit* unit = MemberUnit(members[i])) ClearPose(unit);
        // A member without an entry in the control group keeps 0, 0 and gets its slot on the
        // centre itself.
        double a = 0, b = 0;
        for (const ControlGroupEntry& entry : stored.entries) {
            if (entry.used && entry.id == members[i]) {
                a = entry.dx;
                b = entry.dy;
                break;
            }
        }
        slotX[i] = static_cast<int16_t>(a * std::cos(psi) - b * std::sin(psi));
        slotY[i] = static_cast<int16_t>(a * std::sin(psi) + b * std::cos(psi));
    }
}

void Group::LayoutFormation(double fx, double fy) {
    // 0 facing up, growing clockwise; 0.0 - fy keeps a zero facing at 0.
    const double theta = std::atan2(fx, 0.0 - fy);
    int32_t largest = 0;
    double speedSum = 0;
    for (int32_t i = 0; i < memberCount; ++i) {
        const Unit* unit = MemberUnit(members[i]);
        if (!unit) continue;
        if (static_cast<int32_t>(unit->radius) > largest) largest = static_cast<int32_t>(unit->radius);
        speedSum += unit->Type().speed;
    }
    // The widest member sets the spacing for the whole group. A radius of 12 gives 16, and
    // neighbours in a block row stand two spacings, 32 pixels, apart.
    spacing = largest + 4;
    // A tenth of the mean type speed: speeds 20 and 40 give 60 / 20 = 3.
    if (memberCount > 0) speed = speedSum / (memberCount * 10.0);
    if (kind == FORMATION_STORED) {
        LayoutStoredShape(theta);
        return;
    }
    const double s = spacing;
    const int32_t n = memberCount;
    const int32_t cols = columns > 0 ? columns : 1;
    // The number of full ranks: 10 members give (9 - 1) / 2 = 4, as 1 + 2 + 3 + 4 = 10. With 7 it
    // is 3, and the leftover member starts a rank behind the last full one.
    if (kind == FORMATION_TRIANGLE) rows = (static_cast<int32_t>(std::sqrt(8.0 * n + 1)) - 1) / 2;
    int32_t rank = 1, inRank = 0;  // triangle: member k of rank r
    for (int32_t i = 0; i < n; ++i) {
        Unit* unit = MemberUnit(members[i]);
        // Offsets before turning: a runs to the right and b to the rear, so a negative b lies
        // ahead of the centre.
        double a = 0, b = 0;
        const int32_t c = i % cols, w = i / cols;
        switch (kind) {
        case FORMATION_CIRCLE: {
            // The radius grows with the member count so that neighbours stay about two spacings
            // apart along the circle. Twelve members at spacing 16 get a radius of 64.
            const double r = n * s / 3;
            const double phi = i * 2 * std::numbers::pi / n;
            a = r * std::sin(phi);
            b = r * std::cos(phi);
            break;
        }
        case FORMATION_BLOCK:
        case FORMATION_STAGGERED:
            // Columns are centred on 0: four of them lie at -3s, -s, s and 3s. In the staggered
            // kind, odd rows shift right by one spacing to stand between the files of the row
            // ahead.
            a = (2 * c - cols + 1) * s + (kind == FORMATION_STAGGERED && w % 2 ? s : 0);
            b = (2 * w - rows) * s;
            break;
        case FORMATION_TRIANGLE:
            // Rank r holds r members centred on 0, so rank 3 lies at -2s, 0 and 2s.
            a = (2 * inRank - rank + 1) * s;
            b = 2 * (rank - rows) * s;
            if (++inRank == rank) {
                ++rank;
                inRank = 0;
            }
            break;
        case FORMATION_WEDGE: {
            // Member 0 stands on the centre; members 1 and 2, then 3 and 4, form pairs that each
            // step further outward and forward.
            const int32_t m = (i + 1) / 2;
            a = i % 2 ? -m * s : m * s;
            b = -2 * m * s;
            break;
        }
        case FORMATION_DOUBLE_WEDGE: {
            // Members come in fours, two on either side: the first four lie at s, 3s, -s and -3s,
            // the next at 2s, 4s, -2s and -4s, two spacings further forward.
            const int32_t q = i / 4, o = i % 2;
            a = (q + 2 * o + 1) * s * (i % 4 >= 2 ? -1 : 1);
            b = -2 * q * s;
            break;
        }
        // An unknown kind leaves the offsets at 0, which puts the slots on the centre.
        default: break;
        }
        if (unit) {
            if (kind == FORMATION_BLOCK) {
                SetBlockPose(unit, c, w, cols);
            } else {
                ClearPose(unit);
            }
        }
        // Turned to the facing, then flattened vertically as the map is drawn.
        slotX[i] = static_cast<int16_t>(a * std::cos(theta) - b * std::sin(theta));
        slotY[i] = static_cast<int16_t>(static_cast<int32_t>(a * std::sin(theta) + b * std::cos(theta)) / 2);
    }
}

void Group::PlanRoute(uint32_t fromCol, uint32_t fromRow, uint32_t goalCol, uint32_t goalRow, bool accepted) {
    path.Clear();
    g_pathFinder.startX = static_cast<uint16_t>(fromCol);
    g_pathFinder.startY = static_cast<uint16_t>(fromRow);
    g_pathFinder.goalX = static_cast<uint16_t>(goalCol);
    g_pathFinder.goalY = static_cast<uint16_t>(goalRow);
    g_pathFinder.goalAccepted = accepted;
    // The request and its result live in the shared g_pathFinder, so `found` must be read before
    // another search runs. The goal is read back afterwards because a later continuation has to
    // head for the cell this search used.
    g_pathFinder.FindPathDefault(&path);
    routeGoalX = g_pathFinder.goalX;
    routeGoalY = g_pathFinder.goalY;
}

void Group::MoveTo(uint32_t x, uint32_t y) {
    cutReplans = 0;
    // Shifting by 5 turns pixels into cells of 32: pixel 330 lies in cell 10.
    PlanRoute(static_cast<uint32_t>(static_cast<int32_t>(centreX) >> 5),
              static_cast<uint32_t>(static_cast<int32_t>(centreY) >> 5), x >> 5, y >> 5, false);
    // The destination must be stored before AdvanceWaypoint runs, which compares waypoints with
    // its cell to recognise the end.
    destX = static_cast<uint16_t>(x);
    destY = static_cast<uint16_t>(y);
    destTileX = static_cast<uint16_t>(x >> 5);
    destTileY = static_cast<uint16_t>(y >> 5);
    if (!g_pathFinder.found) {
        // Without a route, the destination cell becomes the sole waypoint and the centre heads
        // straight for it.
        path.Clear();
        path.PushXY(destTileX, destTileY);
    }
    if (AdvanceWaypoint()) moving = 1;
}

// The centre is about to land on the last waypoint of the cut route: the
// rest is planned from that waypoint's cell toward the goal the first
// search took. A plan that gets no farther than its start ends the route.
bool Group::PlanOnFromCutRoute() {
    if (!TakeCutReplan(path, &cutReplans)) return false;
    // Relies on the waypoint still holding its old value; AdvanceWaypoint zeroes it only after
    // this attempt has failed.
    PlanRoute(waypointX >> 5, waypointY >> 5, routeGoalX, routeGoalY, true);
    return PlannedPastStart(&path);
}

bool Group::AdvanceWaypoint() {
    if (path.IsEmpty() && !PlanOnFromCutRoute()) {
        moving = 0;
        waypointX = waypointY = 0;
        return false;
    }
    Waypoint cell = path.Pop();
    // A route may begin with the cell the centre is already in. It is skipped when more waypoints
    // follow, but kept when it is the last, so that the centre still goes to the exact spot.
    if (cell.x == static_cast<uint32_t>(centreX / 32) && cell.y == static_cast<uint32_t>(centreY / 32) &&
        !path.IsEmpty()) {
        cell = path.Pop();
    }
    // In the destination cell the exact ordered pixel is the target; elsewhere it is the middle of
    // the cell, so cell 10 gives 10 * 32 + 16 = 336.
    if (cell.x == destTileX && cell.y == destTileY) {
        waypointX = destX;
        waypointY = destY;
    } else {
        waypointX = static_cast<uint16_t>(cell.x * 32 + 16);
        waypointY = static_cast<uint16_t>(cell.y * 32 + 16);
    }
    LayoutFormation(waypointX - centreX, waypointY - centreY);
    return true;
}

void Group::Command(uint16_t code, uint32_t argument) {
    if (code == MSG_MOVE) {
        MoveTo(map_destination_x, map_destination_y);
    } else if (code == MSG_STOP) {
        path.Clear();
        // With moving cleared, the next Update starts to release the members.
        moving = 0;
    } else {
        // An unknown code is logged and does nothing to the group itself, but is still passed on
        // to the members below.
        LogPrintf(&g_log, "Group: NONAME COMMAND !!!\n");
    }
    // A member's handler may leave the group, which reorders the members.
    const std::vector<uint16_t> ids(members, members + memberCount);
    for (uint16_t id : ids) {
        if (g_objects[id]) g_objects[id]->HandleMessage(code, argument);
    }
}

bool Group::InSlot(uint32_t i) const {
    const ObjectPos& pos = g_objectPos[members[i]];
    const int32_t x = static_cast<int32_t>(centreX) + slotX[i];
    const int32_t y = static_cast<int32_t>(centreY) + slotY[i];
    // A difference of 3 pixels on an axis counts as in place, one of 4 does not.
    return std::abs(x - static_cast<int32_t>(pos.x())) < 4 && std::abs(y - static_cast<int32_t>(pos.y())) < 4;
}

void Group::Update() {
    if (!moving) {
        for (int32_t i = 0; i < memberCount; ++i) {
            Unit* unit = MemberUnit(members[i]);
            // Once the route has ended, a member leaves when it is idle or in its slot, and so
            // does an id whose object is gone. The others keep walking to their slots.
            if (!unit || unit->state == ACTION_IDLE || InSlot(static_cast<uint32_t>(i))) {
                if (unit) {
                    unit->frameIndex = 0;
                    unit->ShowFrame(0);
                }
                // The last member takes this index; it is looked at next time.
                DetachUnit(members[i]);
            } else {
                unit->inPlace = 0;
                unit->state = ACTION_WALK;
            }
        }
    } else {
        inPlaceCount = 0;
        for (int32_t i = 0; i < memberCount; ++i) {
            Unit* unit = MemberUnit(members[i]);
            if (!unit) continue;
            // A unit walking alone counts as in place so that it does not hold up the group, and
            // its state is left to itself.
            if (!unit->walkingAlone && !InSlot(static_cast<uint32_t>(i))) {
                unit->inPlace = 0;
                unit->state = ACTION_WALK;
            } else {
                ++inPlaceCount;
                unit->inPlace = 1;
                if (!unit->walkingAlone) unit->state = ACTION_HOLD;
            }
        }
        // Up to two stragglers are tolerated: ten members move on once eight are in place, and a
        // group of one or two does not wait.
        if (memberCount <= static_cast<int32_t>(inPlaceCount) + 2) {
            // The step is taken toward the old waypoint before AdvanceWaypoint replaces it.
            stepDX = waypointX - centreX;
            stepDY = waypointY - centreY;
            stepLength = std::sqrt(stepDX * stepDX + stepDY * stepDY);
            bool advance = true;
            if (stepLength <= kCentreJump) {
                // Raising the length to 92 makes the step below exactly the remaining distance: 50
                // pixels give 50 * 92 / 92 = 50. It also rules out a division by zero when the
                // centre is already on the waypoint.
                stepLength = kCentreJump;
                advance = AdvanceWaypoint();
            }
            if (advance) {
                centreX += stepDX * kCentreJump / stepLength;
                centreY += stepDY * kCentreJump / stepLength;
            }
        }
    }
    // Members are updated by their group, right after their states are set.
    const std::vector<uint16_t> ids(members, members + memberCount);
    // Walking a copy keeps the loop valid if a member's update changes the membership. Units
    // released above are no longer in it.
    for (uint16_t id : ids) {
        if (g_objects[id]) g_objects[id]->Update();
    }
}

void UpdateGroups() {
    for (Group*& group : g_groups) {
        if (!group) continue;
        // A group emptied by its own update is deleted on the next pass. By then no unit links to
        // it, because DetachUnit has cleared those pointers.
        if (group->memberCount == 0) {
            delete group;
            group = nullptr;
        } else {
            group->Update();
        }
    }
}

void DeleteAllGroups() {
    for (Group*& group : g_groups) {
        if (!group) continue;
        while (group->memberCount > 0) group->DetachUnit(group->members[group->memberCount - 1]);
        // The destructor does not detach members, so they are released first; otherwise units
        // would keep pointers to a deleted group.
        delete group;
        group = nullptr;
    }
}

}  // namespace qvr
