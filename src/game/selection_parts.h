// What the selection's files share: the living object of an id, the
// selection's living members and a free formation-group slot.
#pragma once

#include <cstdint>

#include "game/selection.h"
#include "world/objects.h"
#include "world/objects/game_object.h"

namespace qvr {

class Group;

// The object of the id unless it is missing or dead.
GameObject* Living(uint32_t id);

// The selected objects that are still alive, in selection order.
template <class F>
void ForEachSelectedLiving(const Selection& sel, F f) {
    for (uint32_t i = 0; i < sel.nSelUnits; ++i) {
        if (GameObject* object = Living(sel.selection[i])) f(object);
    }
}

// A new group in the first free slot of g_groups; null when none is free.
Group* NewGroupInFreeSlot();

}  // namespace qvr
