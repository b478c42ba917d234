#include "world/objects/group.h"

#include "shell/log.h"
#include "world/objects/actions.h"
#include "world/objects/game_object.h"

namespace qvr {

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

void Group::AtachUnit(uint16_t id) {
    GameObject* unit = g_objects[id];
    bool member = false;
    for (int32_t i = 0; i < memberCount; ++i) member = member || members[i] == id;
    if (member || !unit || memberCount >= kMaxGroupMembers) {
        LogPrintf(&g_log, "AtachUnit(%d) FAILED !\n", id);
        return;
    }
    if (unit->group) unit->group->DetachUnit(id);
    unit->group = this;
    unit->inPlace = 0;
    unit->groupIndex = static_cast<uint32_t>(memberCount);
    unit->Cell().setIdleUnit(0);
    members[memberCount++] = id;
}

void Group::DetachUnit(uint16_t id) {
    int32_t i = memberCount - 1;
    while (i >= 0 && members[i] != id) --i;
    if (i < 0) return;
    if (GameObject* unit = g_objects[id]) {
        unit->group = nullptr;
        unit->state = ACTION_IDLE;
    }
    --memberCount;
    members[i] = members[memberCount];
    slotX[i] = slotX[memberCount];
    slotY[i] = slotY[memberCount];
    if (GameObject* moved = g_objects[members[i]]) moved->groupIndex = static_cast<uint32_t>(i);
}

static int32_t AtLeast48(int32_t v) { return v < 48 ? 48 : v; }

SlotPoint Group::GetSlotPositionF(uint32_t i) const {
    return {AtLeast48(static_cast<int32_t>(centreX) + slotX[i]), AtLeast48(static_cast<int32_t>(centreY) + slotY[i])};
}

SlotPoint Group::GetSlotPosition(uint32_t i) const {
    return {AtLeast48(waypointX + slotX[i]), AtLeast48(waypointY + slotY[i])};
}

}  // namespace qvr
