/*
 * Carries a building from construction through service to removal. Hit points reaching the type's
 * armor move buildState from 1 to 2, and from then on Update trains units, refreshes the damage
 * frame and puffs smoke. The code shares the cell chains (a cell's first id, then g_cellNext) and
 * the delete queue with the other objects. A death message only queues the id; RemoveFromWorld
 * does the unlinking, cell by cell, before the base class finishes.
 */
#include "world/objects/building.h"

#include <vector>

#include "shell/globals.h"
#include "shell/log.h"
#include "shell/random.h"
#include "world/id_queue.h"
#include "world/map.h"
#include "world/objects/actions.h"
#include "world/objects/effects.h"
#include "world/objects/factory.h"
#include "world/objects/object_seams.h"
#include "world/objects/unit.h"
#include "world/player.h"

namespace qvr {

// The division comes first and drops the remainder: armor 250 gives 2 and a threshold of 120, so
// 120 hit points show frame 0 and 121 show frame 1.
uint32_t ConstructionFrame(uint32_t hitPoints, uint32_t armor) { return hitPoints <= 60 * (armor / 100) ? 0 : 1; }

// With armor 400, q is 4: more than 300 hit points give frame 2, more than 220 frame 4, more than
// 80 frame 6, and the rest frame 7. With armor below 100, q is 0 and one hit point is enough for
// frame 2.
uint32_t DamageFrame(uint32_t hitPoints, uint32_t armor) {
    const uint32_t q = armor / 100;
    if (hitPoints > 75 * q) return 2;
    if (hitPoints > 55 * q) return 4;
    if (hitPoints > 20 * q) return 6;
    return 7;
}

// Turns a DamageFrame result into a level from 0 to 3. Level 0 is the one at which Smoke makes
// puffs, so the cases must follow any change to the frame numbers.
static uint8_t DamageLevelOf(uint32_t frame) {
    switch (frame) {
    case 2: return 0;
    case 4: return 1;
    case 6: return 2;
    default: return 3;
    }
}

Building::Building()
    : damageCheckTime(g_now), smokeLevel(0), queue{}, queueProgress{}, queueTime{}, queueStart{}, queueCount(0),
      garrison{} {
    buildState = 1;
    animTime = g_now;
    waitTime = g_now + static_cast<uint32_t>(Rand() % 3000);
}

// Train takes a unit out of the queue once it is on the map, so the slots below queueCount hold
// just the units the building still owns. Sheltered units are left alone here; RemoveFromWorld
// sends them to the delete queue.
Building::~Building() {
    for (uint16_t i = 0; i < queueCount; ++i) delete queue[i];
}

Building* DepositBuilding(const Player* owner, uint32_t id) {
    if (!owner || !owner->IsDepositBuilding(id)) return nullptr;
    return static_cast<Building*>(g_objects[id]);
}

// The changed flag is raised only when the frame differs, so the periodic damage check does not
// mark an unchanged building.
void Building::SetFrame(uint32_t frame) {
    if (Pos().frame() == frame) return;
    Pos().setFrame(frame);
    g_objectFlags[id].setChanged(true);
}

// The base class adds first, because the frame and the end of construction are judged from the new
// total. A finished building that is being repaired takes the damage frames instead.
void Building::AddHitPoints(uint16_t amount) {
    GameObject::AddHitPoints(amount);
    const uint32_t hitPoints = Pos().hitPoints();
    const uint32_t armor = Type().armor;
    if (buildState == 1) {
        if (hitPoints == armor) {
            SetFrame(2);
            buildState = 2;
        } else {
            SetFrame(ConstructionFrame(hitPoints, armor));
        }
        return;
    }
    SetFrame(DamageFrame(hitPoints, armor));
}

bool Building::EnterGarrison(uint16_t unitId) {
    Unit* unit = static_cast<Unit*>(g_objects[unitId]);
    if (!unit) return false;
    for (Unit*& slot : garrison) {
        if (slot) continue;
        slot = unit;
        // The unit leaves its cell: no idle mark stays behind to make others
        // walk around an empty cell.
        unit->Cell().setIdleUnit(0);
        unit->Pos().setOnMap(false);
        // A unit off the map must not stay selected.
        g_objectFlags[unitId].setSelected(false);
        // The unit's position still names its old cell, and that is how the right chain is found.
        CellRemoveObject(unit->Pos().cellX(), unit->Pos().cellY(), unitId);
        return true;
    }
    return false;
}

// The start cell itself is tested first, and col and row are written only on success. Each step
// moves -1, 0 or 1 on both axes and is clamped to 1 and above, so row or column 0 can be chosen
// only if the walk began there.
bool FindSpawnCell(int* col, int* row) {
    constexpr int kMaxSteps = 4096;
    const int lastCol = g_mapWidth - 1 > 1 ? g_mapWidth - 1 : 1;
    const int lastRow = g_mapHeight - 1 > 1 ? g_mapHeight - 1 : 1;
    int c = *col, r = *row;
    for (int step = 0; step < kMaxSteps; ++step) {
        // InGrid has to stay first, as it guards the map accesses after it.
        if (InGrid(c, r) && map[r][c].layer() != LAYER_BLOCKED && map[r][c].id_unit_1() == 0) {
            *col = c;
            *row = r;
            return true;
        }
        c += Rand() % 3 - 1;
        r += Rand() % 3 - 1;
        c = c < 1 ? 1 : c > lastCol ? lastCol : c;
        r = r < 1 ? 1 : r > lastRow ? lastRow : r;
    }
    return false;
}

bool Building::LeaveGarrison(uint16_t unitId) {
    for (Unit*& slot : garrison) {
        if (!slot || slot->id != unitId) continue;
        int col = static_cast<int>(Pos().cellX()), row = static_cast<int>(Pos().cellY());
        // The cell is found before anything changes, so a failure leaves the unit in its slot and
        // off the map.
        if (!FindSpawnCell(&col, &row)) return false;
        slot->Pos().setOnMap(true);
        g_objectFlags[unitId].setSelected(false);
        // The new position is set before the unit is linked into that cell's chain. Offset 15 out
        // of 0 to 31 puts it near the middle of the cell.
        slot->Pos().setCell(col, row, 15, 15);
        CellInsertObject(col, row, unitId);
        slot = nullptr;
        return true;
    }
    return false;
}

// Death is accepted in any build state. Training needs a finished building, a free queue slot and
// a valid type; otherwise the message is dropped without a reply.
void Building::HandleMessage(uint16_t code, uint32_t argument) {
    if (code == MSG_DIE) {
        if (g_objectFlags[id].selected()) {
            if (g_worldHost.removeFromSelection) g_worldHost.removeFromSelection(id);
            g_objectFlags[id].setSelected(false);
        }
        LogPrintf(&g_log, "Building %d queued ti be killed\n", id);
        LogPrintf(&g_log, "building %d ID (map[%d][%d].id_unit_1=%d)\n", id, static_cast<int>(Pos().cellY()),
                  static_cast<int>(Pos().cellX()), static_cast<int>(Cell().id_unit_1()));
        g_deleteQueue.Push(id);
        return;
    }
    if (buildState != 2 || code != MSG_TRAIN || queueCount == kTrainingQueue) return;
    if (argument == 0 || argument >= kObjectTypeCount) return;
    // Animals are not trained; types of other classes make no unit.
    const uint8_t aiType = g_objectTypes[argument].ai_type;
    if (!IsUnitAiType(aiType) || aiType == AI_ANIMAL) return;
    // The class test above is what makes this cast valid. The unit exists off the map until Train
    // places it.
    Unit* unit = static_cast<Unit*>(CreateObjectOfType(argument));
    queue[queueCount] = unit;
    queueTime[queueCount] = g_objectTypes[argument].build_time;
    queueProgress[queueCount] = 0;
    queueStart[queueCount] = g_now;
    ++queueCount;
}

// Only slot 0 makes progress. Elapsed time 1250 of 5000 gives 25 percent; the product fits in 32
// bits because elapsed is below a 16-bit queueTime here.
void Building::Train() {
    const uint32_t elapsed = g_now - queueStart[0];
    if (elapsed < queueTime[0]) {
        queueProgress[0] = static_cast<uint16_t>(elapsed * 100u / queueTime[0]);
        return;
    }
    int col = static_cast<int>(Pos().cellX()), row = static_cast<int>(Pos().cellY());
    // Nowhere to stand yet: the unit waits, ready, for the next update.
    if (!FindSpawnCell(&col, &row)) return;
    Unit* unit = queue[0];
    // A type with no directions counts as having one, which keeps the modulo below from dividing
    // by zero.
    const uint32_t directions = unit->Type().directions ? unit->Type().directions : 1;
    unit->directionRow = static_cast<uint32_t>(Rand()) % directions;
    const int xOffset = Rand() % 32;
    const int yOffset = Rand() % 32;
    const uint32_t frame = AnimRowFrame(TypeAnimRow(unit->Type(), ANIM_WALK, unit->directionRow), 0, 0);
    AddUnit(owner, unit, col, row, xOffset, yOffset, static_cast<int>(frame), 0);
    // After the first unit the queue is trained from its end.
    const uint16_t last = static_cast<uint16_t>(queueCount - 1);
    // Units queued as A, B, C are trained in the order A, C, B. The start time is reset because
    // the moved unit has only been waiting until now.
    if (queueCount > 1) {
        queue[0] = queue[last];
        queueTime[0] = queueTime[last];
        queueProgress[0] = queueProgress[last];
        queueStart[0] = g_now;
    }
    // With a single unit queued, last is 0 and this empties the front slot. Clearing it also keeps
    // the destructor from deleting a unit that is now on the map.
    queue[last] = nullptr;
    --queueCount;
}

// Runs about once a second at most. smokeLevel is refreshed only here, so smoke can lag behind a
// change in hit points by that long.
void Building::CheckDamage() {
    if (g_now - damageCheckTime <= 1000) return;
    const uint32_t frame = DamageFrame(Pos().hitPoints(), Type().armor);
    SetFrame(frame);
    smokeLevel = DamageLevelOf(frame);
    damageCheckTime = g_now;
}

void Building::Smoke() {
    if (g_now - waitTime <= 500) return;
    waitTime = g_now;
    if (smokeLevel != 0 || !(options & OPTION_BUILD)) return;
    const ObjectType& type = Type();
    // A mirrored building has its chimney on the other side, so the horizontal offset changes
    // sign.
    const int32_t x = static_cast<int32_t>(Pos().x()) + (Pos().mirrored() ? -type.smokeX : type.smokeX);
    const int32_t y = static_cast<int32_t>(Pos().y()) + type.smokeY;
    // A smoke type the script never defined makes no puff.
    if (x < 0 || y < 0 || !IsTypeOfClass(type.smokeType, AI_PROJECTILE)) return;
    EffectObject* smoke = new SmokeEffect();
    smoke->SetType(type.smokeType);
    smoke->SetFrameTime(200);
    const int height = type.smokeHeight > 0 ? type.smokeHeight : 0;
    // The pixel position is split into a cell and an offset in it: x 100 becomes cell 3 and offset
    // 4.
    if (AddEffect(owner, smoke, x >> 5, y >> 5, x & 31, y & 31, height) == 0) return;
    if (smoke->options & OPTION_HAS_ALPHA) g_objectFlags[smoke->id].setTranslucent(true);
}

void Building::Update() {
    // Sheltered units are updated first, in any build state, since the construction test below
    // returns early.
    for (Unit*& unit : garrison) {
        if (!unit) continue;
        // A sheltered unit that died goes through the delete queue; the
        // slot must not keep it.
        if (unit->dead) {
            unit = nullptr;
            continue;
        }
        unit->Update();
    }
    if (buildState == 1) {
        // Catches a building whose hit points reached armor without AddHitPoints noticing. Its
        // frame is then set by CheckDamage in a later update.
        if (Pos().hitPoints() == Type().armor) buildState = 2;
        return;
    }
    if (queueCount != 0) Train();
    CheckDamage();
    Smoke();
}

// The ids the building's link leads on to: each one is tested, and one that
// stands in this cell is taken out of the walked chain and inserted into the
// cell's own chain at once. The ids of other cells stay behind the building.
static void RelinkAfterBuilding(int col, int row, uint16_t id) {
    // previous is the last id that stays behind the building, so the chain can be closed over one
    // that is taken out. If building 7 leads to 9 and then 12, and 9 stands in this cell, 7 is
    // linked to 12 and 9 joins the cell's chain.
    uint32_t previous = id;
    uint32_t next = 0;
    // The count of walked ids ends the loop even if the chain runs in a circle.
    for (uint32_t other = g_cellNext[id], walked = 0; other != 0 && walked < kMaxObjects; other = next, ++walked) {
        // The successor is read first, because the link of a moved id is cleared below.
        next = g_cellNext[other];
        LogPrintf(&g_log, "testing ID %d\n", static_cast<int>(other));
        const ObjectPos& pos = g_objectPos[other];
        if (pos.cellX() != static_cast<uint32_t>(col) || pos.cellY() != static_cast<uint32_t>(row)) {
            previous = other;
            continue;
        }
        LogPrintf(&g_log, "moving ID %d\n", static_cast<int>(other));
        g_cellNext[previous] = static_cast<uint16_t>(next);
        g_cellNext[other] = 0;
        CellInsertObject(col, row, static_cast<uint16_t>(other));
        LogPrintf(&g_log, "OK\n");
    }
}

// The footprint cells share one link behind the building, g_cellNext[id], so each call takes out
// only the objects standing in its own cell and leaves the others for the calls that follow.
void RelinkCell(int col, int row, uint16_t id) {
    if (!InGrid(col, row)) return;
    MapCell& cell = map[row][col];
    if (cell.id_unit_1() == id) {
        // The cell is emptied first, so that objects inserted afterwards do not link back to the
        // building.
        cell.set_id_unit_1(0);
        RelinkAfterBuilding(col, row, id);
        return;
    }
    LogPrintf(&g_log, "Undeva e o busala, ca id-ul cladirii nu e primul in lista\n");
    // Clearing the cell would lose the ids in front of the building: those
    // that stand here are kept, and the walk after the building goes on as
    // when it is first.
    std::vector<uint16_t> front;
    bool found = false;
    for (uint32_t other = cell.id_unit_1(), walked = 0; other != 0 && walked < kMaxObjects;
         other = g_cellNext[other], ++walked) {
        if (other == id) {
            found = true;
            break;
        }
        const ObjectPos& pos = g_objectPos[other];
        if (pos.cellX() == static_cast<uint32_t>(col) && pos.cellY() == static_cast<uint32_t>(row)) {
            front.push_back(static_cast<uint16_t>(other));
        }
    }
    // Only now may the cell be emptied: the walk above started from its first id.
    cell.set_id_unit_1(0);
    for (uint16_t other : front) {
        g_cellNext[other] = 0;
        CellInsertObject(col, row, other);
    }
    // If the building was not in the chain, its link has nothing to do with this cell and is left
    // alone.
    if (found) RelinkAfterBuilding(col, row, id);
}

// The removed test makes a second call do nothing. Sheltered units go to the delete queue first
// and their slots are emptied.
void Building::RemoveFromWorld() {
    if (removed) return;
    for (Unit*& unit : garrison) {
        if (unit) g_deleteQueue.Push(unit->id);
        unit = nullptr;
    }
    const ObjectType& type = Type();
    const int anchorCol = static_cast<int>(Pos().cellX());
    const int anchorRow = static_cast<int>(Pos().cellY());
    ForEachFootprintCell(anchorCol, anchorRow, type.size_x, type.size_y, type.terrain, [&](int c, int r) {
        // The anchor cell is skipped here and handled once, after the rest of the footprint.
        if (!InGrid(c, r) || (c == anchorCol && r == anchorRow)) return true;
        if (type.terrain) LogPrintf(&g_log, "delete building ID[%d][%d]\n", r, c);
        RelinkCell(c, r, id);
        map[r][c].setVariant(0);
        // Ground again instead of a building's layer, so the cell is no longer blocked to searches
        // such as FindSpawnCell.
        map[r][c].setLayer(LAYER_GROUND);
        return true;
    });
    RelinkCell(anchorCol, anchorRow, id);
    map[anchorRow][anchorCol].setVariant(0);
    map[anchorRow][anchorCol].setLayer(LAYER_GROUND);
    GameObject::RemoveFromWorld();
}

}  // namespace qvr
