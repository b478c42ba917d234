/*
 * Carries out worker chores in two phases: an order message stores the work cell and a follow-up
 * action, aims the order point and lets Unit walk there; the follow-up then becomes the state, and
 * Update runs its step. workX and workY name the cell being worked while the order point names
 * where to walk, so the work cell must be read before the order point is moved. target holds the
 * site during building. With repeatOrder at 4, RepeatChore, run after the state step, sends an
 * idle worker back to a tree or off to deposit.
 */
#include "world/objects/worker.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "shell/globals.h"
#include "shell/input.h"
#include "shell/log.h"
#include "shell/random.h"
#include "world/map.h"
#include "world/objects/actions.h"
#include "world/objects/building.h"
#include "world/objects/ladder.h"
#include "world/objects/object_seams.h"
#include "world/objects/orders.h"
#include "world/player.h"

namespace qvr {

constexpr uint8_t kKeyLeftShift = 0x2A;
constexpr uint8_t ANIM_CARRY = 3;
constexpr uint8_t ANIM_BUILD = 5;
constexpr uint8_t ANIM_CHOP = 12;
constexpr uint32_t kChopDamage = 10;

bool IsChoppableFeature(uint32_t feature) { return feature > kFeatureDecorFirst && feature <= kFeatureDecorLast; }

// The grid test comes first because callers pass neighbours of border cells, which may lie off the
// map.
static bool HasTree(int col, int row) { return InGrid(col, row) && IsChoppableFeature(map[row][col].feature()); }

// Buildings and ladders: what a worker raises and repairs.
static bool IsConstruction(uint32_t other) {
    if (other == 0 || other >= kMaxObjects || !g_objects[other]) return false;
    const uint8_t aiType = g_objectTypes[g_objectFlags[other].typeId()].ai_type;
    return aiType == AI_BUILDING || aiType == AI_LADDER;
}

// Takes from the first load that is not empty, one unit per call. With carried1 at 2 and carried2
// at 1, three calls return true and the fourth returns false.
bool Worker::UnloadOneResource() {
    for (auto [carried, stock] : {std::pair{&carried1, &owner->stock1}, std::pair{&carried2, &owner->stock2},
                                  std::pair{&carried3, &owner->stock3}}) {
        if (*carried == 0) continue;
        --*carried;
        ++*stock;
        return true;
    }
    return false;
}

void Worker::Stop() {
    if (state == ACTION_CARRIED) return;
    // Ends the chop loop; otherwise RepeatChore would send the worker out again once it is idle.
    repeatOrder = 0;
    if (state == ACTION_IDLE && animation == ANIM_IDLE) {
        animation = ANIM_WALK;
        frameIndex = 0;
    } else if (state == ACTION_CHOP && carried1 != 0) {
        animation = ANIM_CARRY;
    } else if (state != ACTION_WALK) {
        animation = ANIM_WALK;
    }
    StandIdle();
}

// Each step shifts the column by -1, 0 or 1, tests the cell, then shifts the row likewise, so the
// walk can end after half a step. Only the layer is tested, so a cell with a unit standing on it
// can be chosen.
void Worker::FindStandCell() {
    constexpr int kMaxSteps = 1024;
    const int lastCol = g_mapWidth > 1 ? g_mapWidth : 1, lastRow = g_mapHeight > 1 ? g_mapHeight : 1;
    int col = workX, row = workY;
    const auto blocked = [](int c, int r) { return !InGrid(c, r) || map[r][c].layer() == LAYER_BLOCKED; };
    const auto clamp = [](int v, int last) { return v < 1 ? 1 : v > last ? last : v; };
    for (int step = 0; step < kMaxSteps && blocked(col, row); ++step) {
        col = clamp(col + Rand() % 3 - 1, lastCol);
        if (!blocked(col, row)) break;
        row = clamp(row + Rand() % 3 - 1, lastRow);
    }
    if (blocked(col, row)) {
        col = workX;
        row = workY;
    }
    SetOrderCell(col, row);
}

// Blocks the future footprint for the length of the search, so that the worker does not pick a
// cell the building will cover. An unknown type has no footprint to block and gets the plain
// search.
void Worker::PickBuildStandPoint(uint32_t typeId) {
    if (typeId >= kObjectTypeCount) {
        FindStandCell();
        return;
    }
    const ObjectType& type = g_objectTypes[typeId];
    struct Saved {
        int col, row;
        uint32_t layer;
    };
    std::vector<Saved> saved;
    ForEachFootprintCell(workX, workY, type.size_x, type.size_y, type.terrain, [&](int c, int r) {
        if (!InGrid(c, r)) return true;
        // The layer has to be saved before it is overwritten, since the loop after the search puts
        // back exactly these values.
        saved.push_back({c, r, map[r][c].layer()});
        map[r][c].setLayer(LAYER_BLOCKED);
        return true;
    });
    FindStandCell();
    for (const Saved& cell : saved) map[cell.row][cell.col].setLayer(cell.layer);
}

// The low five bits of a destination are the pixel within a 32-pixel cell: 0 is the left or top
// edge, 31 the right or bottom, 15 the middle. For work in column 10 and a stand cell in column 11
// the offset is 0, the edge of column 11 next to the work.
void Worker::SetStandSubTile(int col, int row, int standCol, int standRow) {
    const auto offset = [](int work, int stand) { return work < stand ? 0 : work > stand ? 31 : 15; };
    map_destination_x = static_cast<uint16_t>((map_destination_x & ~31) | offset(col, standCol));
    if (col != standCol || row != standRow) {
        map_destination_y = static_cast<uint16_t>((map_destination_y & ~31) | offset(row, standRow));
    }
}

// Steps one cell from the work toward the worker on each axis. A worker at (12, 5) and a tree at
// (10, 5) give the stand cell (11, 5), hence offsets 0 and 15.
void Worker::PickStandSide(int col, int row) {
    const int myCol = static_cast<int>(Pos().cellX()), myRow = static_cast<int>(Pos().cellY());
    const int standCol = myCol > col ? col + 1 : myCol < col ? col - 1 : col;
    const int standRow = myRow > row ? row + 1 : myRow < row ? row - 1 : row;
    SetStandSubTile(col, row, standCol, standRow);
}

void Worker::FaceWorkTile() {
    // The cast precedes the subtraction, so the difference is taken in double and comes out
    // negative for work to the left or above.
    FaceToward(static_cast<double>(workX) - Pos().cellX(), static_cast<double>(workY) - Pos().cellY());
}

// Building uses just two rows: 3 for work below the worker, 0 for work above or level with it.
// Work to the right mirrors the row.
void Worker::FaceWorkFromBeside() {
    Pos().setMirrored(workX > Pos().cellX());
    directionRow = workY > Pos().cellY() ? 3 : 0;
}

bool Worker::FindTreeAround(int col, int row, int* treeCol, int* treeRow) {
    static constexpr int kAround[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (const auto& d : kAround) {
        if (HasTree(col + d[0], row + d[1])) {
            *treeCol = col + d[0];
            *treeRow = row + d[1];
            return true;
        }
    }
    return false;
}

void Worker::HandleMessage(uint16_t code, uint32_t argument) {
    // A carried or dying worker ignores every order, including those the worker sends itself.
    if (state == ACTION_CARRIED || IsDying()) return;
    switch (code) {
    case MSG_MOVE:
        // Drops the building and chopping animations, 5 and 12, but keeps the carrying one, 3, so
        // a loaded worker still looks loaded on the way.
        if (animation > 4) {
            animation = 0;
            frameIndex = 0;
        }
        Unit::HandleMessage(MSG_MOVE, 0);
        return;
    case MSG_BUILD:
        if (layer != LAYER_GROUND || argument >= kObjectTypeCount) return;
        // Both view settings are taken when the order is given and used by StartBuild after the
        // walk, whatever the key or view is by then.
        buildMirrored = g_input.keys[kKeyLeftShift] != 0;
        buildTurned = g_rotatedView;
        if (animation > 4) animation = 0;
        orderArg = static_cast<uint16_t>(argument);
        SetResumeAction(ACTION_START_BUILD, ANIM_BUILD);
        // Must precede PickBuildStandPoint, which moves the order point away from the cell that
        // was ordered.
        workX = static_cast<uint16_t>(OrderCellX());
        workY = static_cast<uint16_t>(OrderCellY());
        PickBuildStandPoint(argument);
        // Aims at the middle of the stand cell: 327 is cell 10 with offset 7 and becomes 320 + 15
        // = 335.
        map_destination_x = static_cast<uint16_t>((map_destination_x & ~31) | 15);
        map_destination_y = static_cast<uint16_t>((map_destination_y & ~31) | 15);
        Unit::HandleMessage(MSG_MOVE, 0);
        return;
    case MSG_CHOP:
        if (!(options & OPTION_CHOP) || layer != LAYER_GROUND) return;
        workX = static_cast<uint16_t>(OrderCellX());
        workY = static_cast<uint16_t>(OrderCellY());
        // A full worker gets no tree action here; once it idles, RepeatChore sees the load and
        // asks for a deposit.
        if (carried1 < kMaxCarried) SetResumeAction(ACTION_GO_TO_TREE, ANIM_CHOP);
        PickStandSide(workX, workY);
        Unit::HandleMessage(MSG_MOVE, 0);
        repeatOrder = 4;
        return;
    case MSG_ATTACK:
        if (!(options & OPTION_GROUND_ATACK)) return;
        target = FindTargetAtOrderPoint();
        if (target == 0) return;
        SetResumeAction(ACTION_APPROACH, static_cast<uint8_t>(1 + Rand() % 3));
        Unit::HandleMessage(MSG_MOVE, 0);
        return;
    case MSG_REPAIR:
        if (layer != LAYER_GROUND) return;
        if (animation > 4) animation = 0;
        SetResumeAction(ACTION_CHECK_REPAIR, ANIM_BUILD);
        workX = static_cast<uint16_t>(OrderCellX());
        workY = static_cast<uint16_t>(OrderCellY());
        map_destination_x = static_cast<uint16_t>((map_destination_x & ~31) | 15);
        map_destination_y = static_cast<uint16_t>((map_destination_y & ~31) | 15);
        Unit::HandleMessage(MSG_MOVE, 0);
        return;
    case MSG_REPOSITION:
        FindStandCell();
        // The current animation is handed over as the one to resume, so this has to come before it
        // is reset to 0 for the walk.
        SetResumeAction(ACTION_BACK_TO_SITE, animation);
        animation = 0;
        frameIndex = 0;
        Unit::HandleMessage(MSG_MOVE, 0);
        return;
    default:
        Unit::HandleMessage(code, argument);
        return;
    }
}

// Forgets the site and the ordered type, so a later step cannot act on an old one.
void Worker::GoIdle() {
    frameIndex = 0;
    target = 0;
    orderArg = 0;
    state = ACTION_IDLE;
    animTime = g_now + static_cast<uint32_t>(Rand() % 1000);
}

void Worker::StartBuild() {
    if (orderArg == 0 || orderArg >= kObjectTypeCount) {
        state = ACTION_IDLE;
        frameIndex = 0;
        return;
    }
    const ObjectType& type = g_objectTypes[orderArg];
    if (type.ai_type != AI_BUILDING && type.ai_type != AI_LADDER) return;
    // The ground is tested again on arrival, as it may have been occupied during the walk.
    if (!IsFootprintFree(workX, workY, type.size_x, type.size_y, type.terrain)) {
        GoIdle();
        return;
    }
    GameObject* site = type.ai_type == AI_BUILDING ? static_cast<GameObject*>(new Building()) : new Ladder();
    site->SetType(orderArg);
    target = PlaceBuilding(owner, site, workX, workY, 0, buildMirrored, 1);
    if (target != 0 && type.ai_type == AI_LADDER) static_cast<Ladder*>(site)->SetOrientation(buildTurned);
    orderArg = 0;
    // Entered even when placing failed and target is 0; the next BuildStep then finds no
    // construction and goes idle.
    state = ACTION_BUILD;
    FaceWorkFromBeside();
    frameIndex = 0;
    ShowFrame(0);
    waitTime = animTime = g_now;
}

// Advances one frame per call and adds hit points only when the row wraps. With 8 frames, every
// eighth call repairs by the type's damage value. Repairs ordered by the player run through here
// too.
void Worker::BuildStep() {
    // The site is gone (destroyed, or it never got an id): nothing to build.
    if (!IsConstruction(target)) {
        animation = ANIM_WALK;
        GoIdle();
        ShowFrame(0);
        return;
    }
    ++frameIndex;
    if (frameIndex == 4) PlayTypeSound(SOUND_WORK2);
    if (frameIndex >= RowCount()) {
        frameIndex = 0;
        g_objects[target]->AddHitPoints(Type().damage);
    }
    ShowFrame(frameIndex);
    animTime = g_now;
    // The type's armor is the full hit point count. It is compared on every step, so a worker also
    // stops when someone else finishes the site.
    if (g_objectPos[target].hitPoints() == g_objectTypes[g_objectFlags[target].typeId()].armor) {
        state = ACTION_IDLE;
        animation = ANIM_WALK;
        frameIndex = 0;
        target = 0;
        animTime += static_cast<uint32_t>(Rand() % 1000);
        ShowFrame(0);
        PlayTypeSound(SOUND_READY);
        HandleMessage(MSG_CHEER, 0);
    } else if (MsSince(waitTime) > 5000) {
        HandleMessage(MSG_REPOSITION, 0);
    }
}

// The building or ladder standing in the work cell. The cell's first
// occupant may be a shadow or another id without an object, so the whole
// chain is searched.
void Worker::CheckRepair() {
    uint32_t found = 0;
    if (InGrid(workX, workY)) {
        for (uint32_t other = map[workY][workX].id_unit_1(); other != 0 && !found; other = g_cellNext[other]) {
            if (IsConstruction(other)) found = other;
        }
    }
    if (found && g_objectPos[found].hitPoints() < g_objectTypes[g_objectFlags[found].typeId()].armor) {
        target = static_cast<uint16_t>(found);
        // Moves the work cell from the ordered cell to the object's own, which facing and later
        // repositioning then use.
        workX = static_cast<uint16_t>(g_objectPos[found].cellX());
        workY = static_cast<uint16_t>(g_objectPos[found].cellY());
        FaceWorkFromBeside();
        frameIndex = 0;
        ShowFrame(0);
        waitTime = animTime = g_now;
        state = ACTION_BUILD;
        return;
    }
    animation = ANIM_WALK;
    GoIdle();
    ShowFrame(0);
    g_objectFlags[id].setChanged(true);
}

void Worker::ChopStep() {
    if (Elapsed() < 100) return;
    animTime = g_now;
    if (frameIndex == 4) PlayTypeSound(SOUND_WORK);
    ++frameIndex;
    if (frameIndex >= RowCount()) {
        // Stays true when the tree is already missing, so the worker leaves at once with what it
        // has.
        bool gone = true;
        if (HasTree(workX, workY)) {
            // Wood is counted before the damage, so the blow that fells the tree also yields one.
            // On a tree that survives, an empty worker makes five full swings, 50 damage, before
            // it leaves.
            ++carried1;
            gone = DamageFeature(workX, workY, kChopDamage);
        }
        frameIndex = 0;
        if (carried1 >= kMaxCarried || gone) {
            animation = ANIM_CARRY;
            ShowFrame(0);
            SetResumeAction(ACTION_IDLE, ANIM_CARRY);
            HandleMessage(MSG_DEPOSIT, 0);
        }
    }
    ShowFrame(frameIndex);
}

void Worker::GoToTree() {
    const int col = static_cast<int>(Pos().cellX()), row = static_cast<int>(Pos().cellY());
    // Adjacent cells count, diagonals included. If the tree there has gone, Stop also ends the
    // chop loop.
    if (std::abs(col - workX) <= 1 && std::abs(row - workY) <= 1) {
        if (HasTree(workX, workY)) {
            FaceWorkTile();
            state = ACTION_CHOP;
        } else {
            Stop();
        }
        return;
    }
    int treeCol = 0, treeRow = 0;
    // The walk ended away from the tree, so one beside the worker is taken instead. Failing that,
    // it goes idle with repeatOrder kept, and RepeatChore can still search around the work cell.
    if (!FindTreeAround(col, row, &treeCol, &treeRow)) {
        state = ACTION_IDLE;
        return;
    }
    workX = static_cast<uint16_t>(treeCol);
    workY = static_cast<uint16_t>(treeRow);
    SetResumeAction(ACTION_GO_TO_TREE, ANIM_CHOP);
    PickStandSide(treeCol, treeRow);
    // The move needs the order point on the new tree. Afterwards the former cell is put back,
    // while the low five bits stay as the move left them.
    const uint16_t savedX = map_destination_x, savedY = map_destination_y;
    SetOrderCell(treeCol, treeRow);
    HandleMessage(MSG_MOVE, 0);
    map_destination_x = static_cast<uint16_t>((savedX & ~31) | (map_destination_x & 31));
    map_destination_y = static_cast<uint16_t>((savedY & ~31) | (map_destination_y & 31));
}

void Worker::RepeatChore() {
    if (state != ACTION_IDLE || repeatOrder != 4 || Elapsed() < 300) return;
    if (carried1 || carried2 || carried3) {
        // A load is offered at most about every 3 seconds: when the deposit order leaves no
        // target, the clock restarts and the worker tries again later.
        if (MsSince(waitTime) > 3000) {
            HandleMessage(MSG_DEPOSIT, 0);
            if (target == 0) waitTime = g_now;
        }
        return;
    }
    int col = workX, row = workY;
    // The last work cell is preferred over its neighbours; with no tree in any of the nine cells
    // the chore ends.
    if (!HasTree(col, row) && !FindTreeAround(workX, workY, &col, &row)) {
        repeatOrder = 0;
        return;
    }
    workX = static_cast<uint16_t>(col);
    workY = static_cast<uint16_t>(row);
    // MSG_CHOP reads its work cell from the order point, so the chosen tree has to be placed there
    // first.
    SetOrderCell(col, row);
    HandleMessage(MSG_CHOP, 0);
}

void Worker::Update() {
    switch (state) {
    case ACTION_WORK: LogPrintf(&g_log, "BAAAAAAAA !!!!!!!    Vezi ca ACTION_WORK nu face nimic!"); break;
    case ACTION_START_BUILD: StartBuild(); break;
    case ACTION_BUILD: BuildStep(); break;
    // Back from repositioning, the worker resumes on the same target with a fresh 5-second clock.
    case ACTION_BACK_TO_SITE:
        state = ACTION_BUILD;
        frameIndex = 0;
        FaceWorkFromBeside();
        ShowFrame(0);
        waitTime = g_now;
        break;
    case ACTION_CHECK_REPAIR: CheckRepair(); break;
    case ACTION_END_WORK: state = ACTION_IDLE; break;
    case ACTION_CHOP: ChopStep(); break;
    case ACTION_GO_TO_TREE: GoToTree(); break;
    default: Unit::Update(); break;
    }
    // Runs after the state step, so it judges the state that step left behind.
    RepeatChore();
}

}  // namespace qvr
