// Players: each slot owns one block of 900 object ids and hands them out in
// cyclic order, keeps three resource stocks and the list of its deposit
// buildings. The Register* operations do the id and table side of bringing
// an object onto the map; the object classes wrap them with their own
// fields (owner, id, build state, fog flag, layer).
#pragma once

#include <cstdint>

#include "world/objects.h"

namespace qvr {

class GameObject;

constexpr int kMaxDepositBuildings = 30;

class Player {
public:
    explicit Player(uint32_t index);
    virtual ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Takes each cost from its stock; a stock never goes below 0 and a
    // purchase is never refused.
    void PayCost(uint16_t cost1, uint16_t cost2, uint16_t cost3);

    // The next free id after the cursor, cycling through the range; 0 when
    // none is free. An id is free when it is not on the map and holds no
    // object (a garrisoned unit's id stays taken).
    uint16_t AllocateId();
    bool IsIdFree(uint32_t id) const;

    // An effect, projectile or shadow: appended to its cell's chain, drawn
    // at `height` above the ground, no fog work, no cost.
    uint16_t RegisterEffect(GameObject* object, uint32_t typeId, int col, int row, int xOffset,
                            int yOffset, int height);
    // A unit, animal or tower: inserted into its cell's chain at full armor,
    // reveals the fog around it (own objects), pays the type's price.
    uint16_t RegisterUnit(GameObject* object, uint32_t typeId, int col, int row, int xOffset,
                          int yOffset, int frame);
    // A building or ladder anchored at (col, row): stands in the chain of
    // every footprint cell and blocks them, reveals the fog, registers a
    // deposit building, pays the price.
    uint16_t RegisterBuilding(GameObject* object, uint32_t typeId, int col, int row, int frame,
                              bool mirrored);
    // An id without an object.
    uint16_t ReserveSlot(uint32_t typeId, int col, int row, int xOffset, int yOffset, int frame);

    // Appends to the deposit list; when it is full, entries that no longer
    // name one of this player's deposit buildings on the map make room.
    void RegisterDepositBuilding(uint16_t id);
    // The listed deposit building nearest to the pixel (x, y) by the larger
    // of the two distances, the first of equals; 0 when there is none.
    uint16_t NearestDepositBuilding(uint32_t x, uint32_t y) const;
    bool IsDepositBuilding(uint32_t id) const;

    // The periodic fog recomputation over the play area's cells (inclusive
    // bounds, grid cells).
    void UpdateFog(int minCol, int minRow, int maxCol, int maxRow);

    uint16_t depositIds[kMaxDepositBuildings];
    uint32_t depositCount;
    uint32_t firstId;
    uint32_t nextId;  // the id handed out last
    uint32_t endId;   // exclusive
    uint32_t stock1;
    uint32_t stock2;
    uint32_t stock3;

private:
    void FillPosition(uint16_t id, int col, int row, int xOffset, int yOffset, bool mirrored);
};

class OtherPlayer : public Player {
public:
    explicit OtherPlayer(uint32_t index);
    ~OtherPlayer() override;
};

constexpr int kMaxPlayers = 8;  // slots 0..7; slot 8 is the nature player's

// The player slots: 0..7 in creation order (slot 0 the local player), 8 the
// nature player; null when empty. g_playerCount counts the slots 0..7 in use.
extern Player* g_players[kPlayerSlots];
extern uint32_t g_playerCount;

// Game start creates the players through these (the units-file loader
// calls them). A new player takes the next free slot of 0..7 with its slot
// number as index; beyond eight players nothing happens.
void AddLocalPlayer();
void AddOtherPlayer();
// Slot 8: an OtherPlayer with index 8.
void CreateNaturePlayer();
// Deletes every player and empties the slots.
void DeletePlayers();

}  // namespace qvr
