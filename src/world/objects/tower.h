// Towers: mobile units that carry two passengers on their sides while they
// walk, leaving a trail of dust.
#pragma once

#include <cstdint>

#include "world/objects/unit.h"

namespace qvr {

class Tower : public Unit {
public:
    void HandleMessage(uint16_t code, uint32_t argument) override;
    void Update() override;
    // A tower taken off the map sets its passengers down first.
    void RemoveFromWorld() override;

    // Puts the passenger beside the tower, `side` pixels across its facing.
    void PlacePassenger(Unit* unit, int32_t side);
    // The passengers become idle where they were last put.
    void UnloadPassengers();

    Unit* passenger1 = nullptr;
    Unit* passenger2 = nullptr;
    int32_t trailX = 0, trailY = 0;

private:
    void DropLostPassengers();
    void LeaveDust();
};

}  // namespace qvr
