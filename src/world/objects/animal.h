// Animals and generic units. An animal, owned by the nature player, stands
// and turns, plays its idle animation after ten quiet seconds and then walks
// off to a random point within 15 cells; attacked, it flees like any unit.
// A generic unit is a unit with a class of its own and a unit's behaviour.
#pragma once

#include "world/objects/unit.h"

namespace qvr {

class Animal : public Unit {
public:
    // Its own idle state: no idle mark on its cell, no stored action.
    void Update() override;
};

class GenericUnit : public Unit {};

}  // namespace qvr
