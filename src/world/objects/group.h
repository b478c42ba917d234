// A formation group: selected units that walk together, each toward its
// slot around the group's centre. The record and the member operations the
// units rely on; laying out formations and moving the centre along its path
// belong to the group's update.
#pragma once

#include <cstdint>

#include "world/path.h"

namespace qvr {

constexpr int kMaxGroupMembers = 128;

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
    // attach of a member logs and changes nothing, as does a full group.
    void AtachUnit(uint16_t id);
    // The member leaves: ungrouped and idle; the last member takes its index.
    void DetachUnit(uint16_t id);
    // Member i's slot around the centre, and around the centre's current
    // waypoint; each coordinate at least 48.
    SlotPoint GetSlotPositionF(uint32_t i) const;
    SlotPoint GetSlotPosition(uint32_t i) const;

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
};

}  // namespace qvr
