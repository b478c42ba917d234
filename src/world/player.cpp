/*
 * Keeps the table of players and, for each one, a block of object ids, the stocks and a list of
 * deposit buildings. Registering or reserving takes an id from the player's own block, fills the
 * global object, flag and position entries at that id, and enters it in the map cells. When the
 * block is full the id is 0, and nothing is changed or charged. Fog is revealed for ids of the
 * first block alone, so AddLocalPlayer has to run before AddOtherPlayer.
 */
#include "world/player.h"

#include "script/tables.h"
#include "shell/random.h"
#include "world/fog.h"
#include "world/map.h"
#include "world/objects.h"

namespace qvr {

Player::Player(uint32_t index)
    : depositIds{},
      depositCount(0),
      firstId(index == 0 ? 1 : index * kIdsPerPlayer),
      nextId(index * kIdsPerPlayer),
      endId(index * kIdsPerPlayer + kIdsPerPlayer - 1),
      stock1(50000),
      stock2(30000),
      stock3(10000) {}

Player::~Player() = default;

OtherPlayer::OtherPlayer(uint32_t index) : Player(index) {
    // The base constructor has already set the larger stocks; these replace them with a tenth.
    stock1 = 5000;
    stock2 = 3000;
    stock3 = 1000;
}

OtherPlayer::~OtherPlayer() = default;

Player* g_players[kPlayerSlots];
uint32_t g_playerCount;

void AddLocalPlayer() {
    if (g_playerCount >= kMaxPlayers) return;
    g_players[g_playerCount] = new Player(g_playerCount);
    ++g_playerCount;
}

void AddOtherPlayer() {
    if (g_playerCount >= kMaxPlayers) return;
    g_players[g_playerCount] = new OtherPlayer(g_playerCount);
    ++g_playerCount;
}

// Has a fixed slot and is not counted in g_playerCount. An earlier player in the slot is deleted
// first, so the call may be repeated.
void CreateNaturePlayer() {
    delete g_players[kNaturePlayerSlot];
    g_players[kNaturePlayerSlot] = new OtherPlayer(kNaturePlayerSlot);
}

void DeletePlayers() {
    // Runs over the whole table rather than up to g_playerCount, which would miss the nature
    // player. The reference lets the loop null the slot itself.
    for (Player*& player : g_players) {
        delete player;
        player = nullptr;
    }
    g_playerCount = 0;
}

// Stops at 0, since the unsigned difference would wrap to a huge stock: 100 less a cost of 150
// gives 0.
static uint32_t Pay(uint32_t stock, uint16_t cost) { return stock > cost ? stock - cost : 0; }

void Player::PayCost(uint16_t cost1, uint16_t cost2, uint16_t cost3) {
    stock1 = Pay(stock1, cost1);
    stock2 = Pay(stock2, cost2);
    stock3 = Pay(stock3, cost3);
}

// Both tests are needed: a reserved slot has no object but is on the map, and an object taken off
// the map still holds its id.
bool Player::IsIdFree(uint32_t id) const {
    return !g_objectPos[id].onMap() && g_objects[id] == nullptr;
}

// The cursor itself is not reconsidered in the same call; slot 0's cursor
// starts at 0, outside its range, so then every id of the range is tried.
uint16_t Player::AllocateId() {
    const uint32_t rangeSize = endId - firstId;
    const bool cursorInRange = nextId >= firstId && nextId < endId;
    // For slot 1 the cursor starts at 900, inside its range of 899 ids, so 898 others are tried,
    // beginning with 901.
    const uint32_t tries = cursorInRange ? rangeSize - 1 : rangeSize;
    uint32_t id = nextId;
    for (uint32_t i = 0; i < tries; ++i) {
        id = id + 1 >= endId ? firstId : id + 1;
        if (IsIdFree(id)) {
            // Only the cursor moves here. The id still counts as free until the caller stores an
            // object or puts the position on the map.
            nextId = id;
            return static_cast<uint16_t>(id);
        }
    }
    return 0;
}

void Player::FillPosition(uint16_t id, int col, int row, int xOffset, int yOffset, bool mirrored) {
    ObjectPos& p = g_objectPos[id];
    p.setCell(col, row, xOffset, yOffset);
    p.setOnMap(true);
    p.setMirrored(mirrored);
}

uint16_t Player::RegisterEffect(GameObject* object, uint32_t typeId, int col, int row, int xOffset,
                                int yOffset, int height) {
    // Keeps the index inside the type table whatever the caller passes.
    typeId &= kObjectTypeCount - 1;
    const uint16_t id = AllocateId();
    if (id == 0) return 0;
    g_objects[id] = object;
    ObjectFlags& flags = g_objectFlags[id];
    flags.setSelected(false);
    flags.setEffect(true);
    flags.setChanged(true);
    flags.setTypeId(typeId);
    flags.setGroundOnly(g_objectTypes[typeId].options & OPTION_CHOP);
    FillPosition(id, col, row, xOffset, yOffset, Rand() & 1);
    g_objectPos[id].setFrame(0);
    // An effect's height is kept in the hit points field.
    g_objectPos[id].setHitPoints(height);
    CellAppendObject(col, row, id);
    return id;
}

// Flags of a unit, building or reserved slot.
static void FillUnitFlags(uint16_t id, uint32_t typeId) {
    ObjectFlags& flags = g_objectFlags[id];
    flags.setSelected(false);
    flags.setEffect(false);
    flags.setChanged(true);
    flags.setTypeId(typeId);
}

// Only the local player's objects (ids below 900) reveal the fog.
static void RevealForOwnObject(uint16_t id, int col, int row, uint32_t typeId) {
    if (id < kIdsPerPlayer) RevealFogAt(col, row, g_objectTypes[typeId].view);
}

uint16_t Player::RegisterUnit(GameObject* object, uint32_t typeId, int col, int row, int xOffset,
                              int yOffset, int frame) {
    typeId &= kObjectTypeCount - 1;
    const uint16_t id = AllocateId();
    if (id == 0) return 0;
    const ObjectType& type = g_objectTypes[typeId];
    g_objects[id] = object;
    FillUnitFlags(id, typeId);
    FillPosition(id, col, row, xOffset, yOffset, Rand() & 1);
    g_objectPos[id].setHitPoints(type.armor);
    g_objectPos[id].setFrame(frame);
    CellInsertObject(col, row, id);
    RevealForOwnObject(id, col, row, typeId);
    // Charged last, after the id is certain. The price is not checked against the stocks here; a
    // stock that is too small just drops to 0.
    PayCost(type.price1, type.price2, type.price3);
    return id;
}

uint16_t Player::RegisterBuilding(GameObject* object, uint32_t typeId, int col, int row, int frame,
                                  bool mirrored) {
    typeId &= kObjectTypeCount - 1;
    const uint16_t id = AllocateId();
    if (id == 0) return 0;
    const ObjectType& type = g_objectTypes[typeId];
    const int width = type.size_x;
    const int height = type.size_y;
    g_objects[id] = object;
    FillUnitFlags(id, typeId);
    // The position is the centre of the footprint.
    FillPosition(id, col, row, width % 2 ? 15 : 31, height % 2 ? 15 : 31, mirrored);
    g_objectPos[id].setFrame(frame);
    g_objectPos[id].setHitPoints(0);
    CellInsertObject(col, row, id);
    ForEachFootprintCell(col, row, width, height, type.terrain, [=](int c, int r) {
        if (!InGrid(c, r)) return true;
        map[r][c].setLayer(LAYER_BLOCKED);
        // The anchor cell got the id before the loop, so it is only blocked here; inserting again
        // would enter the building there twice.
        if (c != col || r != row) {
            map[r][c].setVariant(7);
            CellInsertObject(c, r, id);
        }
        return true;
    });
    RevealForOwnObject(id, col, row, typeId);
    // Has to follow the flags, position and object entries, which IsDepositBuilding reads.
    if (type.options & OPTION_STAY) RegisterDepositBuilding(id);
    PayCost(type.price1, type.price2, type.price3);
    return id;
}

uint16_t Player::ReserveSlot(uint32_t typeId, int col, int row, int xOffset, int yOffset, int frame) {
    typeId &= kObjectTypeCount - 1;
    const uint16_t id = AllocateId();
    if (id == 0) return 0;
    // With no object, the on-map flag set below is what keeps the id from being handed out again.
    // Nothing is paid and no fog is revealed.
    g_objects[id] = nullptr;
    FillUnitFlags(id, typeId);
    FillPosition(id, col, row, xOffset, yOffset, Rand() & 1);
    g_objectPos[id].setFrame(frame);
    g_objectPos[id].setHitPoints(127);
    CellInsertObject(col, row, id);
    return id;
}

// Listed ids are not removed when a building goes, so each use tests them again. The type test
// catches an id that has since passed to some other kind of object.
bool Player::IsDepositBuilding(uint32_t id) const {
    if (id < firstId || id >= endId || g_objects[id] == nullptr || !g_objectPos[id].onMap()) return false;
    const ObjectType& type = g_objectTypes[g_objectFlags[id].typeId()];
    return type.ai_type == AI_BUILDING && (type.options & OPTION_STAY);
}

void Player::RegisterDepositBuilding(uint16_t id) {
    // Only a full list is tidied. Live ids move to the front in order, and since `kept` never
    // passes `i`, no unread entry is overwritten. If all are still live, the new id is not listed.
    if (depositCount == kMaxDepositBuildings) {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < depositCount; ++i) {
            if (IsDepositBuilding(depositIds[i])) depositIds[kept++] = depositIds[i];
        }
        depositCount = kept;
    }
    if (depositCount < kMaxDepositBuildings) depositIds[depositCount++] = id;
}

// Distance is the larger of the two axis differences: 3 across and 7 down count as 7. On a tie the
// building listed earlier wins, and 0 means none was found.
uint16_t Player::NearestDepositBuilding(uint32_t x, uint32_t y) const {
    uint16_t nearest = 0;
    uint32_t best = 16777215;
    for (uint32_t i = 0; i < depositCount; ++i) {
        const uint16_t id = depositIds[i];
        if (!IsDepositBuilding(id)) continue;
        const ObjectPos& p = g_objectPos[id];
        // The smaller value is subtracted from the larger because the coordinates are unsigned.
        const uint32_t dx = p.x() > x ? p.x() - x : x - p.x();
        const uint32_t dy = p.y() > y ? p.y() - y : y - p.y();
        const uint32_t distance = dx > dy ? dx : dy;
        if (distance < best) {
            best = distance;
            nearest = id;
        }
    }
    return nearest;
}

}  // namespace qvr
