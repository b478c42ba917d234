// Selection and orders: the selection record's operations, then click,
// double click, drag box, control groups, formations, right-click orders
// and the debug spawns of the controlled player.
#include "game/selection.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "game/game.h"
#include "platform/keys.h"
#include "render/build_preview.h"
#include "render/view.h"
#include "script/tables.h"
#include "shell/input.h"
#include "shell/loaders.h"
#include "shell/log.h"
#include "shell/random.h"
#include "world/map.h"
#include "world/objects.h"
#include "world/objects/actions.h"
#include "world/objects/effects.h"
#include "world/objects/factory.h"
#include "world/objects/game_object.h"
#include "world/objects/group.h"
#include "world/objects/orders.h"
#include "world/objects/unit.h"
#include "world/player.h"

namespace qvr {

Selection g_selections[9];
uint8_t g_groupKeyLatch[10];
uint8_t g_leftPressOnMap = 0;
ScreenPoint g_dragStart, g_dragEnd;
uint8_t g_dragBoxReady = 0;

namespace {

bool ShiftDown() { return KeyHeld(DIK_LSHIFT) || KeyHeld(DIK_RSHIFT); }
bool CtrlDown() { return KeyHeld(DIK_LCONTROL) || KeyHeld(DIK_RCONTROL); }

// The digit keys in scan order 1, 2, ..., 9, 0 and the group each names.
const uint8_t kDigitKeys[10] = {DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7, DIK_8, DIK_9, DIK_0};
uint32_t GroupOfDigit(int i) { return (i + 1) % 10; }

struct FormationKey {
    uint8_t key;
    uint8_t kind;
    uint32_t minimum;
};
const FormationKey kFormationKeys[] = {
    {DIK_F8, 0, kNoFormationMinimum}, {DIK_F2, 2, 8}, {DIK_F3, 5, 6}, {DIK_F4, 6, 5},
    {DIK_F5, 3, 6},                   {DIK_F6, 4, 6}, {DIK_F7, 7, 8},
};

// What a debug key spawns: a unit of a class (by its ai_type), one of the
// two projectiles, or the dust effect.
enum SpawnKind : uint8_t { SPAWN_UNIT, SPAWN_PROJECTILE_RIGHT, SPAWN_PROJECTILE_RANDOM, SPAWN_EFFECT };
struct DebugSpawn {
    uint8_t key;
    SpawnKind kind;
    uint8_t aiType;
    uint16_t typeId;
};
const DebugSpawn kDebugSpawns[] = {
    {DIK_R, SPAWN_UNIT, AI_SOLDIER, 6},
    {DIK_T, SPAWN_UNIT, AI_GENERIC_UNIT, 11},
    {DIK_S, SPAWN_UNIT, AI_SOLDIER, 4},
    {DIK_J, SPAWN_UNIT, AI_FAST_GAIT_SOLDIER, 8},
    {DIK_I, SPAWN_UNIT, AI_TOWER, 3},
    {DIK_M, SPAWN_UNIT, AI_IDLE_ANIM_SOLDIER, 9},
    {DIK_Y, SPAWN_UNIT, AI_DEPLOYABLE_SOLDIER, 10},
    {DIK_E, SPAWN_UNIT, AI_SOLDIER, 7},
    {DIK_L, SPAWN_UNIT, AI_SOLDIER, 5},
    {DIK_O, SPAWN_UNIT, AI_WORKER, 2},
    {DIK_U, SPAWN_UNIT, AI_WORKER, 1},
    {DIK_B, SPAWN_PROJECTILE_RIGHT, AI_PROJECTILE, TYPE_DEBUG_PROJECTILE_B},
    {DIK_N, SPAWN_PROJECTILE_RANDOM, AI_PROJECTILE, TYPE_DEBUG_PROJECTILE_A},
    {DIK_Q, SPAWN_EFFECT, AI_PROJECTILE, TYPE_DUST_EFFECT},
};
constexpr uint32_t kDebugProjectileFrameMs = 60;

bool OwnId(const Player& player, uint32_t id) { return id >= player.firstId && id < player.endId; }

GameObject* Living(uint32_t id) {
    GameObject* object = id < kMaxObjects ? g_objects[id] : nullptr;
    return object && !object->dead ? object : nullptr;
}

// The selected objects that are still alive, in selection order.
template <class F>
void ForEachSelectedLiving(const Selection& sel, F f) {
    for (uint32_t i = 0; i < sel.nSelUnits; ++i) {
        if (GameObject* object = Living(sel.selection[i])) f(object);
    }
}

int ObjectHeight(const ObjectPos& pos) {
    const uint32_t col = pos.cellX(), row = pos.cellY();
    return InGrid(col, row) ? static_cast<int>(map[row][col].height()) : 0;
}

uint32_t CellLayer(const ObjectPos& pos) {
    const uint32_t col = pos.cellX(), row = pos.cellY();
    return InGrid(col, row) ? map[row][col].layer() : LAYER_GROUND;
}

// The map cell under a view point; null off the grid.
MapCell* CellAtViewPoint(int32_t vx, int32_t vy) {
    const int32_t col = (g_viewX + vx) >> 5, row = (g_viewY + vy) >> 5;
    return InGrid(col, row) ? &map[row][col] : nullptr;
}

void Select(Selection& sel, uint16_t id) {
    if (AddToSelection(sel, id)) g_objectFlags[id].setChanged(true);
}

Group* NewGroupInFreeSlot() {
    for (Group*& slot : g_groups) {
        if (slot) continue;
        slot = new (std::nothrow) Group();
        return slot;
    }
    return nullptr;
}

// A unit of the spawn's class and type at the map pixel (x, y), facing a
// random direction row.
void SpawnDebugUnit(Player& player, const DebugSpawn& spawn, uint32_t x, uint32_t y) {
    const ObjectType& type = g_objectTypes[spawn.typeId];
    if (type.directions == 0) return;
    GameObject* object = CreateObjectForAiType(spawn.aiType);
    if (!object) return;
    object->SetType(spawn.typeId);
    Unit* unit = static_cast<Unit*>(object);
    const uint32_t r = static_cast<uint32_t>(Rand() % type.directions);
    const AnimRow* rows = type.animation[unit->animation];
    const int frame = rows && rows[r].count ? rows[r].frames[0] : 0;
    if (AddUnit(&player, unit, x >> 5, y >> 5, x & 31, y & 31, frame, 0) != 0) unit->directionRow = r;
}

// A projectile launched from the map pixel (x, y): 400 px to the right, or
// to a random point 50..549 px and 50..349 px away with its shadow.
void SpawnDebugProjectile(Player& player, const DebugSpawn& spawn, uint32_t x, uint32_t y) {
    Projectile* projectile = new Projectile();
    projectile->SetType(spawn.typeId);
    projectile->SetFrameTime(kDebugProjectileFrameMs);
    if (AddEffect(&player, projectile, x >> 5, y >> 5, x & 31, y & 31, 0) == 0) return;
    const int32_t px = static_cast<int32_t>(g_objectPos[projectile->id].x());
    const int32_t py = static_cast<int32_t>(g_objectPos[projectile->id].y());
    if (spawn.kind == SPAWN_PROJECTILE_RIGHT) {
        projectile->Launch(0, px + 400, py);
        return;
    }
    const int32_t dx = (Rand() % 500 + 50) * RandomSign();
    const int32_t dy = (Rand() % 300 + 50) * RandomSign();
    projectile->Launch(0, px + dx, py + dy);
    projectile->AttachShadow();
    projectile->SetNetworkFlag(0);
}

void SpawnDebugObject(Player& player, const DebugSpawn& spawn) {
    const uint32_t x = static_cast<uint16_t>(g_viewX + g_viewCursorX);
    const uint32_t y = static_cast<uint16_t>(g_viewY + g_viewCursorY);
    switch (spawn.kind) {
    case SPAWN_UNIT: SpawnDebugUnit(player, spawn, x, y); break;
    case SPAWN_PROJECTILE_RIGHT:
    case SPAWN_PROJECTILE_RANDOM: SpawnDebugProjectile(player, spawn, x, y); break;
    case SPAWN_EFFECT:
        SpawnEffect(&player, spawn.typeId, static_cast<uint32_t>(g_objectTypes[spawn.typeId].speed), x >> 5,
                    y >> 5, x & 31, y & 31, 0);
        break;
    }
}

// A panel command waiting for the map; true when the input step ends.
bool HandlePendingCommand(Player& player) {
    const uint16_t c = g_pendingCommand;
    const uint32_t value = g_pendingButton ? g_pendingButton->value : 0;
    if (c == MSG_TRAIN || c == MSG_UNLOAD_TOWER || c == MSG_STOP) {
        IssueOrderAtCursor(player, c, value);
        g_pendingCommand = 0;
        return true;
    }
    if (c == kCommandPlaceBuilding) {
        if (g_input.leftClicked && g_placementAllowed) {
            IssueOrderAtCursor(player, MSG_BUILD, value);
            g_pendingCommand = 0;
            return true;
        }
        if (g_input.rightClicked) {
            g_pendingCommand = 0;
            return true;
        }
    }
    return false;
}

void HandleLeftClick(Player& player) {
    const uint16_t c = g_pendingCommand;
    if (c == MSG_THROW_AT_POINT || c == MSG_THROW_AT_TARGET) {
        IssueOrderAtCursor(player, c, g_pendingButton ? g_pendingButton->value : 0);
        g_pendingCommand = 0;
    } else if (c == kCommandPlaceBuilding) {
        // Placement is not allowed here.
    } else if (c != 0) {
        IssueOrderAtCursor(player, c, 0);
        g_pendingCommand = 0;
    } else {
        g_leftPressOnMap = 1;
        g_dragStart = g_dragEnd = ScreenPoint{g_cursorX, g_cursorY};
        if (!g_input.leftDoubleClicked) {
            SelectAtCursor(player);
        } else if (g_hoverObject) {
            SelectSameType(player, g_hoverObject);
        }
    }
}

void HandleRightClick(Player& player) {
    for (const DebugSpawn& spawn : kDebugSpawns) {
        if (!KeyHeld(spawn.key)) continue;
        SpawnDebugObject(player, spawn);
        return;
    }
    uint16_t message = MSG_MOVE;
    switch (g_cursorType) {
    case CURSOR_OTHER_OBJECT: message = MSG_ATTACK; break;
    case CURSOR_TREE: message = MSG_CHOP; break;
    case CURSOR_LADDER: message = MSG_CLIMB; break;
    case CURSOR_OWN_TOWER: message = MSG_BOARD_TOWER; break;
    default: break;
    }
    IssueOrderAtCursor(player, message, 0);
}

void HandleControlGroupKeys(Player& player) {
    Selection& sel = SelectionOf(player);
    for (int i = 0; i < 10; ++i) {
        const uint32_t g = GroupOfDigit(i);
        if (!KeyHeld(kDigitKeys[i])) {
            g_groupKeyLatch[g] = 0;
            continue;
        }
        if (ShiftDown()) {
            AssignGroup(player, g);
            ForEachSelectedLiving(sel, [g](GameObject* object) {
                object->formationKind = FORMATION_KIND_CONTROL_GROUP;
                object->formationParam = g;
            });
            RecountSelection(player);
        } else if (CtrlDown()) {
            AssignGroup(player, g);
            RecountSelection(player);
        } else if (g_controlGroups[g].stored) {
            SelectGroup(player, g);
        }
        if (g_controlGroups[g].stored && !g_groupKeyLatch[g]) {
            sel.selectionLeader = sel.nSelUnits ? sel.selection[0] : kNoLeader;
            if (sel.selectionLeader != kNoLeader) GroupVoice(sel.nSelUnits, g);
        }
        g_groupKeyLatch[g] = 1;
        return;
    }
}

void HandleFormationKeys(Player& player) {
    Selection& sel = SelectionOf(player);
    if (!sel.hasSelection) return;
    const FormationKey* chosen = nullptr;
    for (const FormationKey& f : kFormationKeys) {
        if (KeyHeld(f.key)) {
            chosen = &f;
            break;
        }
    }
    if (!chosen) return;
    ForEachSelectedLiving(sel, [chosen](GameObject* object) { object->formationKind = chosen->kind; });
    sel.formationKind = chosen->kind;
    if (chosen->minimum > sel.nSelUnits) return;
    sel.formationMinimum = chosen->minimum;
    Group* group = NewGroupInFreeSlot();
    if (!group) return;
    if (sel.nSelUnits == 0) {
        LogPrintf(&g_log, "Buggy bugygy: nSelUnits == 0 !!!\n");
        return;
    }
    ForEachSelectedLiving(sel, [group](GameObject* object) {
        object->Stop();
        object->formationParam = 0;
        group->AtachUnit(object->id);
    });
    const GameObject* first = g_objects[sel.selection[0]];
    group->SetFormation(sel.selMeanX, sel.selMeanY, sel.formationKind,
                        first ? static_cast<int32_t>(first->formationParam) : 0);
    map_destination_x = sel.selMeanX;
    map_destination_y = sel.selMeanY;
    group->Command(MSG_MOVE, 0);
}

// The column keys; in kind 1 the parameter names a control group, so they
// do nothing there.
void HandleColumnKeys(Player& player) {
    Selection& sel = SelectionOf(player);
    if (sel.formationKind == 0 || sel.formationKind == FORMATION_KIND_CONTROL_GROUP) return;
    ForEachSelectedLiving(sel, [&sel](GameObject* object) {
        if (KeyHeld(DIK_BACK) || KeyHeld(DIK_MULTIPLY)) {
            object->formationParam = 0;
        } else if (KeyHeld(DIK_EQUALS) || KeyHeld(DIK_ADD)) {
            if (object->formationParam <= sel.nSelUnits / 2) ++object->formationParam;
        } else if (KeyHeld(DIK_MINUS) || KeyHeld(DIK_SUBTRACT)) {
            if (object->formationParam > 2) --object->formationParam;
        }
    });
}

// The drag box: opened by a drag from a left press on the map, selected
// from when the button is released.
void HandleDragBox(Player& player) {
    if (!g_leftPressOnMap || !g_input.mouseLeft) {
        g_leftPressOnMap = 0;
        if (g_dragBoxReady) {
            SelectInBox(player);
            g_dragBoxReady = 0;
        }
        return;
    }
    if (std::abs(g_cursorX - g_dragStart.x) > 6 && std::abs(g_cursorY - g_dragStart.y) > 6) {
        g_dragEnd = ScreenPoint{g_cursorX, std::min(g_cursorY, kViewHeight - 1)};
        g_dragBoxReady = 1;
    }
}

struct Box {
    int32_t left, top, right, bottom;
    bool Contains(ScreenPoint p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

// A view point as the turned view shows it.
ScreenPoint Turned(int32_t x, int32_t y) { return ScreenPoint{(g_viewX & 31) + kViewWidth - x, kViewHeight - y}; }

// Where an object shows on the screen, lifted by `lift` pixels for the
// height of its cell; the turned view mirrors it, and the lift with it.
ScreenPoint ObjectScreenPoint(const ObjectPos& pos, int32_t lift) {
    const int32_t x = static_cast<int32_t>(pos.x()) - g_viewX, y = static_cast<int32_t>(pos.y()) - g_viewY;
    return g_rotatedView ? Turned(x, y + lift) : ScreenPoint{x, y - lift};
}

// Adds an object the box holds: a unit joins the others (the first leads);
// any other kind only when nothing is selected yet. Returns the new count.
uint32_t AddFromBox(Selection& sel, uint16_t id, uint32_t count) {
    if (g_objectFlags[id].typeId() < TYPE_AIRBORNE_FIRST) {
        if (!AddToSelection(sel, id)) return count;
        if (count == 0) sel.selectionLeader = id;
        return count + 1;
    }
    if (count != 0) return count;
    Select(sel, id);
    if (sel.selectionLeader == kNoLeader) sel.selectionLeader = id;
    return 1;
}

// The wall-top pass of the box selection: objects standing on wall tops,
// drawn lifted by their cell's height. Returns the new count.
uint32_t SelectWallTopsInBox(const Player& player, Selection& sel, const Box& box, uint32_t count) {
    for (uint32_t id = player.firstId; id < player.endId; ++id) {
        const ObjectPos& pos = g_objectPos[id];
        if (!pos.onMap() || g_objectFlags[id].effect() || !Living(id) || CellLayer(pos) != LAYER_WALL_TOP) continue;
        if (!box.Contains(ObjectScreenPoint(pos, 32 * ObjectHeight(pos)))) continue;
        count = AddFromBox(sel, static_cast<uint16_t>(id), count);
    }
    return count;
}

// The ground pass of the box selection: units, or a building alone (true:
// the selection is made and says nothing). `count` receives how many were
// added.
bool SelectGroundInBox(const Player& player, Selection& sel, const Box& box, uint32_t* count) {
    for (uint32_t id = player.firstId; id < player.endId; ++id) {
        const ObjectPos& pos = g_objectPos[id];
        if (!pos.onMap() || g_objectFlags[id].effect() || !Living(id) || CellLayer(pos) == LAYER_WALL_TOP) continue;
        if (!box.Contains(ObjectScreenPoint(pos, 0))) continue;
        const uint32_t type = g_objectFlags[id].typeId();
        if (type < TYPE_AIRBORNE_FIRST) {
            *count = AddFromBox(sel, static_cast<uint16_t>(id), *count);
        } else if (type >= TYPE_BUILDING_FIRST && *count == 0) {
            AddFromBox(sel, static_cast<uint16_t>(id), 0);
            return true;
        }
    }
    return false;
}

// A building's footprint cell under the box's top-left corner; true when
// its building was selected.
bool SelectFootprintAtBoxCorner(const Player& player, Selection& sel, const Box& box) {
    const ScreenPoint corner = g_rotatedView ? Turned(box.left, box.top) : ScreenPoint{box.left, box.top};
    const MapCell* cell = CellAtViewPoint(corner.x, corner.y);
    if (!cell || cell->variant() != 7 || !OwnId(player, cell->id_unit_1())) return false;
    if (!AddToSelection(sel, static_cast<uint16_t>(cell->id_unit_1()))) return false;
    g_objectFlags[cell->id_unit_1()].setChanged(true);
    return true;
}

// The box between the press point and the moving corner, grown when it is
// too thin to hold a unit.
Box DragBox() {
    Box box = {std::min(g_dragStart.x, g_dragEnd.x), std::min(g_dragStart.y, g_dragEnd.y),
               std::max(g_dragStart.x, g_dragEnd.x), std::max(g_dragStart.y, g_dragEnd.y)};
    if (box.bottom - box.top < 16) {
        box.bottom += 16;
        box.top -= 8;
    }
    if (box.right - box.left < 10) {
        box.right += 6;
        box.left -= 6;
    }
    return box;
}

// The own object whose box holds the press point, or a building standing
// in the cell under the cursor; kNoLeader none.
uint16_t OwnObjectAtPress(const Player& player, const MapCell* cell) {
    for (uint32_t id = player.firstId; id < player.endId; ++id) {
        const ObjectPos& pos = g_objectPos[id];
        if (!pos.onMap() || g_objectFlags[id].effect()) continue;
        const ScreenPoint p = ObjectScreenPoint(pos, 32 * ObjectHeight(pos));
        const uint32_t type = g_objectFlags[id].typeId();
        const bool hit =
            g_dragStart.x > p.x - 20 && g_dragStart.x < p.x + 20 && g_dragStart.y > p.y - 40 && g_dragStart.y < p.y + 10;
        if (!Living(id)) continue;
        if (hit) {
            if (type < TYPE_AIRBORNE_FIRST || type >= TYPE_BUILDING_FIRST) return static_cast<uint16_t>(id);
        } else if (type >= TYPE_BUILDING_FIRST && cell && cell->id_unit_1() == id) {
            return static_cast<uint16_t>(id);
        }
    }
    return kNoLeader;
}

// The units needed before the formation kind forms a group; kind 1 needs
// the members of the control group the first object names.
uint32_t FormationMinimum(uint8_t kind, const GameObject* first) {
    switch (kind) {
    case 0: return kNoFormationMinimum;
    case FORMATION_KIND_CONTROL_GROUP: {
        uint32_t members = 0;
        const uint32_t g = first ? first->formationParam : 0;
        if (g < kControlGroups) {
            for (const ControlGroupEntry& entry : g_controlGroups[g].entries) members += entry.used;
        }
        return members;
    }
    case 2:
    case 7: return 8;
    case 6: return 5;
    default: return 6;
    }
}

// Unless left Shift is down a new pick replaces the selection.
void ClearUnlessShift(Selection& sel) {
    if (KeyHeld(DIK_LSHIFT)) return;
    ClearSelection(sel);
    g_toolbar.SetMenu(kNoLeader);
}

}  // namespace

Selection& SelectionOf(const Player& player) {
    return g_selections[std::min<uint32_t>(player.firstId / kIdsPerPlayer, kNaturePlayerSlot)];
}

Selection& ShownSelection() {
    const uint32_t n = g_game.currentPlayer;
    const Player* player = n < kPlayerSlots ? g_players[n] : nullptr;
    return player ? SelectionOf(*player) : g_selections[0];
}

void ResetSelections() {
    for (Selection& sel : g_selections) {
        ClearSelection(sel);
        sel = Selection{};
    }
    for (ControlGroup& group : g_controlGroups) group = ControlGroup{};
    for (uint8_t& latch : g_groupKeyLatch) latch = 0;
    g_leftPressOnMap = g_dragBoxReady = 0;
    g_dragStart = g_dragEnd = ScreenPoint{0, 0};
}

bool AddToSelection(Selection& sel, uint16_t id) {
    if (id == 0 || id >= kMaxObjects || sel.count >= kMaxSelected) return false;
    if (!Living(id) || !g_objectPos[id].onMap() || g_objectFlags[id].selected()) return false;
    sel.list[sel.count++] = id;
    g_objectFlags[id].setSelected(true);
    return true;
}

void RemoveFromSelection(Selection& sel, uint16_t id) {
    uint16_t* end = sel.list + sel.count;
    uint16_t* at = std::find(sel.list, end, id);
    if (at == end) return;
    g_objectFlags[id].setSelected(false);
    std::copy(at + 1, end, at);
    --sel.count;
}

void ClearSelection(Selection& sel) {
    for (uint32_t i = 0; i < sel.count; ++i) g_objectFlags[sel.list[i]].setSelected(false);
    sel.count = 0;
}

void ClearSelection(const Player& player) { ClearSelection(SelectionOf(player)); }

void HandOverSelection(Selection& from, Selection& to) {
    if (&from == &to) return;
    ClearSelection(to);
    std::copy(from.list, from.list + from.count, to.list);
    to.count = from.count;
    to.selectionLeader = from.selectionLeader;
    from.count = 0;
    from.selectionLeader = kNoLeader;
}

void PlayerHandleInput(Player& player) {
    RecountSelection(player);
    HandleControlGroupKeys(player);
    HandleFormationKeys(player);
    HandleColumnKeys(player);
    HandleDragBox(player);
    if (HandlePendingCommand(player)) return;
    // Clicks on the panel give no order and select nothing.
    if (g_toolbar.IsMouseOverPanel()) return;
    if (g_input.leftClicked) {
        HandleLeftClick(player);
        return;
    }
    // K: every selected unit dies.
    if (KeyHeld(DIK_K)) {
        IssueOrderAtCursor(player, MSG_DIE, 0);
        return;
    }
    if (g_input.rightClicked) HandleRightClick(player);
}

void RecountSelection(Player& player) {
    Selection& sel = SelectionOf(player);
    sel.nSelUnits = 0;
    for (uint32_t id = player.firstId; id < player.endId && sel.nSelUnits < kMaxSelected; ++id) {
        if (g_objectPos[id].onMap() && g_objectFlags[id].selected() && !g_objectFlags[id].effect()) {
            sel.selection[sel.nSelUnits++] = static_cast<uint16_t>(id);
        }
    }
    if (sel.nSelUnits == 0) {
        sel.hasSelection = 0;
        sel.formationKind = 0;
        return;
    }
    sel.hasSelection = 1;
    const GameObject* first = g_objects[sel.selection[0]];
    sel.formationKind = first ? first->formationKind : 0;
    uint32_t minX = 65000, minY = 65000, maxX = 0, maxY = 0, sumX = 0, sumY = 0;
    for (uint32_t i = 0; i < sel.nSelUnits; ++i) {
        const uint16_t id = sel.selection[i];
        const GameObject* object = g_objects[id];
        if (!object || object->formationKind != sel.formationKind) sel.formationKind = 0;
        const uint32_t x = g_objectPos[id].x(), y = g_objectPos[id].y();
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        sumX += x;
        sumY += y;
    }
    sel.selMinX = static_cast<uint16_t>(minX);
    sel.selMinY = static_cast<uint16_t>(minY);
    sel.selMaxX = static_cast<uint16_t>(maxX);
    sel.selMaxY = static_cast<uint16_t>(maxY);
    sel.selCentreX = static_cast<uint16_t>((minX + maxX) / 2);
    sel.selCentreY = static_cast<uint16_t>((minY + maxY) / 2);
    sel.selMeanX = static_cast<uint16_t>(sumX / sel.nSelUnits);
    sel.selMeanY = static_cast<uint16_t>(sumY / sel.nSelUnits);
    sel.formationMinimum = FormationMinimum(sel.formationKind, first);
}

void SelectAtCursor(Player& player) {
    Selection& sel = SelectionOf(player);
    sel.selectionLeader = kNoLeader;
    uint16_t leader = kNoLeader;
    const MapCell* cell = CellAtViewPoint(g_viewCursorX, g_viewCursorY);
    if (g_hoverObject) {
        if (!Living(g_hoverObject)) return;
        // Another player's object is shown alone: no leader, no voice.
        if (!OwnId(player, g_hoverObject)) {
            ClearSelection(sel);
            AddToSelection(sel, g_hoverObject);
            g_toolbar.SetMenu(1);
            return;
        }
        leader = g_hoverObject;
    } else if (cell && cell->variant() == 7) {
        // A building's footprint cell other than its anchor.
        leader = static_cast<uint16_t>(cell->id_unit_1());
    } else {
        leader = OwnObjectAtPress(player, cell);
    }
    if (leader == kNoLeader) return;
    sel.selectionLeader = leader;
    ClearUnlessShift(sel);
    AddToSelection(sel, leader);
    SelectionVoice(1);
}

void SelectSameType(Player& player, uint16_t id) {
    if (id == 0 || !OwnId(player, id)) return;
    const uint32_t typeId = g_objectFlags[id].typeId();
    const uint8_t ai = g_objectTypes[typeId].ai_type;
    if (ai == AI_BUILDING || ai == AI_LADDER || ai == AI_PROJECTILE || ai == AI_NO_CLASS) return;
    Selection& sel = SelectionOf(player);
    ClearUnlessShift(sel);
    for (uint32_t other = player.firstId; other < player.endId && sel.count < kMaxSelected; ++other) {
        const ObjectPos& pos = g_objectPos[other];
        if (!pos.onMap() || g_objectFlags[other].typeId() != typeId || !Living(other)) continue;
        const uint32_t col = pos.cellX(), row = pos.cellY();
        if (col < g_playMinX / 32u || col > g_playMaxX / 32u || row < g_playMinY / 32u || row > g_playMaxY / 32u) {
            continue;
        }
        AddToSelection(sel, static_cast<uint16_t>(other));
    }
}

void SelectInBox(Player& player) {
    Selection& sel = SelectionOf(player);
    sel.selectionLeader = kNoLeader;
    const Box box = DragBox();
    if (!KeyHeld(DIK_LSHIFT)) ClearSelection(sel);
    uint32_t count = 0;
    // Z selects on wall tops only; otherwise the ground goes first, then a
    // footprint under the corner, then the wall tops.
    if (!KeyHeld(DIK_Z)) {
        if (SelectGroundInBox(player, sel, box, &count)) return;
        if (count == 0) {
            if (SelectFootprintAtBoxCorner(player, sel, box)) return;
            count = SelectWallTopsInBox(player, sel, box, count);
        }
    } else {
        count = SelectWallTopsInBox(player, sel, box, count);
    }
    if (sel.selectionLeader != kNoLeader) SelectionVoice(count);
}

void AssignGroup(Player& player, uint32_t g) {
    ControlGroup& group = g_controlGroups[g];
    group.stored = 0;
    for (ControlGroupEntry& entry : group.entries) entry.used = 0;
    // The player's selected objects and their extent.
    uint32_t n = 0, minX = 65000, minY = 65000, maxX = 0, maxY = 0;
    for (uint32_t id = player.firstId; id < player.endId && n < kControlGroupEntries; ++id) {
        const ObjectPos& pos = g_objectPos[id];
        if (!pos.onMap() || !g_objectFlags[id].selected() || g_objectFlags[id].effect()) continue;
        group.entries[n].id = static_cast<uint16_t>(id);
        group.entries[n].used = 1;
        ++n;
        minX = std::min(minX, pos.x());
        minY = std::min(minY, pos.y());
        maxX = std::max(maxX, pos.x());
        maxY = std::max(maxY, pos.y());
    }
    if (n == 0) return;
    // Each member's offset from the centre; a group spread wider than a
    // screen stays unstored.
    const int32_t cx = static_cast<int32_t>((minX + maxX) / 2), cy = static_cast<int32_t>((minY + maxY) / 2);
    for (uint32_t i = 0; i < n; ++i) {
        ControlGroupEntry& entry = group.entries[i];
        const int32_t dx = static_cast<int32_t>(g_objectPos[entry.id].x()) - cx;
        const int32_t dy = static_cast<int32_t>(g_objectPos[entry.id].y()) - cy;
        entry.dx = static_cast<int16_t>(dx);
        entry.dy = static_cast<int16_t>(dy);
        if (std::abs(dx) > 400 || std::abs(dy) > 300) return;
    }
    group.orderOffsetX = group.orderOffsetY = 0;
    group.stored = 1;
    SelectionOf(player).lastGroup = static_cast<int32_t>(g);
    RecountSelection(player);
}

void SelectGroup(Player& player, uint32_t g) {
    Selection& sel = SelectionOf(player);
    ClearSelection(sel);
    for (const ControlGroupEntry& entry : g_controlGroups[g].entries) {
        if (entry.used) AddToSelection(sel, entry.id);
    }
    sel.lastGroup = static_cast<int32_t>(g);
    RecountSelection(player);
}

void IssueOrderAtCursor(Player& player, uint16_t message, uint32_t argument) {
    map_destination_x = static_cast<uint16_t>(g_viewX + g_viewCursorX);
    map_destination_y = static_cast<uint16_t>(g_viewY + g_viewCursorY);
    IssueOrder(player, message, argument);
}

void OrderSelection(Player& player, uint16_t message, uint32_t argument) { IssueOrder(player, message, argument); }

namespace {

void LeaveGroupStopAndSend(GameObject* object, uint16_t message, uint32_t argument) {
    if (object->group) object->group->DetachUnit(object->id);
    object->Stop();
    object->HandleMessage(message, argument);
}

// A move that keeps the selection's shape: each unit goes to the order
// point's offset from the mean position, added to its own position.
void MoveKeepingShape(const Selection& sel, uint32_t argument) {
    const int32_t dx = map_destination_x - sel.selMeanX, dy = map_destination_y - sel.selMeanY;
    ForEachSelectedLiving(sel, [dx, dy, argument](GameObject* object) {
        const ObjectPos& pos = g_objectPos[object->id];
        map_destination_x = static_cast<uint16_t>(static_cast<int32_t>(pos.x()) + dx);
        map_destination_y = static_cast<uint16_t>(static_cast<int32_t>(pos.y()) + dy);
        LeaveGroupStopAndSend(object, MSG_MOVE, argument);
    });
}

// A move in formation; false when no group slot is free.
bool MoveInFormation(const Selection& sel, uint32_t argument) {
    Group* group = NewGroupInFreeSlot();
    if (!group) return false;
    ForEachSelectedLiving(sel, [group](GameObject* object) {
        object->Stop();
        group->AtachUnit(object->id);
    });
    const GameObject* first = g_objects[sel.selection[0]];
    const uint32_t param = first ? first->formationParam : 0;
    if (sel.formationKind == FORMATION_KIND_CONTROL_GROUP && sel.lastGroup >= 0 && param < kControlGroups) {
        group->controlGroup = param;
        ControlGroup& control = g_controlGroups[param];
        if (control.orderOffsetX == 0 && control.orderOffsetY == 0) {
            control.orderOffsetX = static_cast<int16_t>(map_destination_x - sel.selMeanX);
            control.orderOffsetY = static_cast<int16_t>(map_destination_y - sel.selMeanY);
        }
    }
    group->SetFormation(sel.selMeanX, sel.selMeanY, sel.formationKind, static_cast<int32_t>(param));
    group->Command(MSG_MOVE, argument);
    return true;
}

}  // namespace

void IssueOrder(Player& player, uint16_t message, uint32_t argument) {
    const Selection& sel = SelectionOf(player);
    if (sel.nSelUnits == 0) {
        LogPrintf(&g_log, "Warning: 0 units selected !!!\n");
        return;
    }
    if (sel.hasSelection) {
        if (message == MSG_MOVE && !KeyHeld(DIK_LCONTROL)) {
            if (sel.formationKind == 0 || sel.nSelUnits < sel.formationMinimum) {
                MoveKeepingShape(sel, argument);
            } else if (!MoveInFormation(sel, argument)) {
                return;
            }
        } else {
            ForEachSelectedLiving(sel, [message, argument](GameObject* object) {
                LeaveGroupStopAndSend(object, message, argument);
            });
        }
    }
    // The leader speaks the order's voice.
    if (sel.selectionLeader == kNoLeader) return;
    switch (message) {
    case MSG_MOVE: MoveVoice(sel.nSelUnits); break;
    case MSG_BUILD: BuildVoice(sel.nSelUnits); break;
    case MSG_CHOP: ChopVoice(sel.nSelUnits); break;
    case MSG_ATTACK: AttackVoice(sel.nSelUnits); break;
    default: break;
    }
}

}  // namespace qvr
