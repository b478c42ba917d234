// The selection record's operations and the picks that fill it: a click,
// a double click, the drag box and the control groups.
#include "game/selection.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "game/game.h"
#include "game/selection_parts.h"
#include "game/voices.h"
#include "platform/keys.h"
#include "render/view.h"
#include "script/tables.h"
#include "shell/loaders.h"
#include "world/map.h"
#include "world/objects.h"
#include "world/objects/game_object.h"
#include "world/objects/group.h"
#include "world/objects/orders.h"
#include "world/player.h"

namespace qvr {

Selection g_selections[9];

GameObject* Living(uint32_t id) {
    GameObject* object = id < kMaxObjects ? g_objects[id] : nullptr;
    return object && !object->dead ? object : nullptr;
}

Group* NewGroupInFreeSlot() {
    for (Group*& slot : g_groups) {
        if (slot) continue;
        slot = new (std::nothrow) Group();
        return slot;
    }
    return nullptr;
}

namespace {

bool OwnId(const Player& player, uint32_t id) { return id >= player.firstId && id < player.endId; }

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
        const bool hit = g_dragStart.x > p.x - 20 && g_dragStart.x < p.x + 20 && g_dragStart.y > p.y - 40 &&
                         g_dragStart.y < p.y + 10;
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
    if (&sel == &ShownSelection()) g_toolbar.SelectionAdded(id, sel.count == 1);
    return true;
}

void RemoveFromSelection(Selection& sel, uint16_t id) {
    uint16_t* end = sel.list + sel.count;
    uint16_t* at = std::find(sel.list, end, id);
    if (at == end) return;
    g_objectFlags[id].setSelected(false);
    // The last entry fills the gap.
    *at = sel.list[--sel.count];
    if (&sel == &ShownSelection()) g_toolbar.SelectionRemoved(id);
}

void ClearSelection(Selection& sel) {
    for (uint32_t i = 0; i < sel.count; ++i) g_objectFlags[sel.list[i]].setSelected(false);
    sel.count = 0;
    if (&sel == &ShownSelection()) g_toolbar.SelectionCleared();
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
    SelectionVoice(player, 1);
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
    if (sel.selectionLeader != kNoLeader) SelectionVoice(player, count);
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

}  // namespace qvr
