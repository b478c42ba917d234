// The controlled player's input step: control-group, formation and column
// keys, the drag box, panel commands waiting for the map, clicks and the
// debug spawns.
#include "game/selection.h"

#include <algorithm>
#include <cstdlib>

#include "game/game.h"
#include "game/selection_parts.h"
#include "game/voices.h"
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

// Turns one frame of keys, mouse and waiting panel command into selection changes or orders.
// PlayerHandleInput recounts the selection first, because the key handlers read its ids, unit
// count and mean position. The group, formation, column and drag-box steps follow, and then at
// most one action from a pending command, a left click, K or a right click. The key latches, the
// press flag and the box corners carry state from one frame to the next. Orders leave through
// IssueOrderAtCursor, which moves the shared order point to the cursor first.
uint8_t g_groupKeyLatch[10];
// Set by a left click on the map with no command waiting, cleared once the button is up. Without
// it a press that began on the panel could open a drag box.
uint8_t g_leftPressOnMap = 0;
ScreenPoint g_dragStart, g_dragEnd;
// Set when a drag passes the threshold and kept until the release selects from the box, even if
// the cursor comes back close to the start.
uint8_t g_dragBoxReady = 0;

namespace {

bool ShiftDown() { return KeyHeld(DIK_LSHIFT) || KeyHeld(DIK_RSHIFT); }
bool CtrlDown() { return KeyHeld(DIK_LCONTROL) || KeyHeld(DIK_RCONTROL); }

// The digit keys in scan order 1, 2, ..., 9, 0 and the group each names.
const uint8_t kDigitKeys[10] = {DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7, DIK_8, DIK_9, DIK_0};
// Index 0 (key 1) gives group 1, index 8 gives 9, and index 9 (key 0) wraps to group 0.
uint32_t GroupOfDigit(int i) { return (i + 1) % 10; }

// The kind is stored in the units whatever their number; the minimum decides whether they also
// form up at once. With 7 units F2 only stores kind 2, with 8 it makes a group too.
struct FormationKey {
    uint8_t key;
    uint8_t kind;
    uint32_t minimum;
};
// The first held key in this order wins. The F8 row goes back to kind 0, and its minimum of 37 is
// above the selection limit of 36, so it never makes a group.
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
// One right click spawns the first row whose key is held. The aiType picks the class for
// SPAWN_UNIT only, and it must name a class derived from Unit, because SpawnDebugUnit casts to
// that.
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

// A unit of the spawn's class and type at the map pixel (x, y), facing a
// random direction row.
void SpawnDebugUnit(Player& player, const DebugSpawn& spawn, uint32_t x, uint32_t y) {
    const ObjectType& type = g_objectTypes[spawn.typeId];
    // A type without directions would make the modulo below divide by zero.
    if (type.directions == 0) return;
    GameObject* object = CreateObjectForAiType(spawn.aiType);
    if (!object) return;
    object->SetType(spawn.typeId);
    Unit* unit = static_cast<Unit*>(object);
    const uint32_t r = static_cast<uint32_t>(Rand() % type.directions);
    const AnimRow* rows = type.animation[unit->animation];
    // The unit starts on the first frame of its random row, or on frame 0 when the animation or
    // the row is empty.
    const int frame = rows && rows[r].count ? rows[r].frames[0] : 0;
    // Cells are 32 pixels wide, so x = 100 becomes cell 3 and offset 4. The row is stored only
    // once the unit is on the map.
    if (AddUnit(&player, unit, x >> 5, y >> 5, x & 31, y & 31, frame, 0) != 0) unit->directionRow = r;
}

// A projectile launched from the map pixel (x, y): 400 px to the right, or
// to a random point 50..549 px and 50..349 px away with its shadow.
void SpawnDebugProjectile(Player& player, const DebugSpawn& spawn, uint32_t x, uint32_t y) {
    Projectile* projectile = new Projectile();
    projectile->SetType(spawn.typeId);
    projectile->SetFrameTime(kDebugProjectileFrameMs);
    if (AddEffect(&player, projectile, x >> 5, y >> 5, x & 31, y & 31, 0) == 0) return;
    // The start point is read back from the position table, which needs the id the projectile has
    // after AddEffect.
    const int32_t px = static_cast<int32_t>(g_objectPos[projectile->id].x());
    const int32_t py = static_cast<int32_t>(g_objectPos[projectile->id].y());
    if (spawn.kind == SPAWN_PROJECTILE_RIGHT) {
        projectile->Launch(0, px + 400, py);
        return;
    }
    // Each axis draws its distance and its sign separately, so the target lies in any of four
    // quadrants and is never closer than 50 pixels on either axis.
    const int32_t dx = (Rand() % 500 + 50) * RandomSign();
    const int32_t dy = (Rand() % 300 + 50) * RandomSign();
    projectile->Launch(0, px + dx, py + dy);
    projectile->AttachShadow();
    projectile->SetNetworkFlag(0);
}

void SpawnDebugObject(Player& player, const DebugSpawn& spawn) {
    // The view's corner plus the cursor's place in the view gives the map pixel, cut to 16 bits as
    // for the order point.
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
    // These commands need no place on the map, so they go out without waiting for a click, and
    // before the panel test, as the cursor may still be on the button.
    if (c == MSG_TRAIN || c == MSG_UNLOAD_TOWER || c == MSG_STOP) {
        IssueOrderAtCursor(player, c, value);
        g_pendingCommand = 0;
        return true;
    }
    if (c == kCommandPlaceBuilding) {
        // A left click where placement is not allowed falls through with the command still
        // pending, and HandleLeftClick then ignores it, so the player can try another spot. A
        // right click gives the placement up.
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
    // The two throws pass the button's value along; the other commands that wait for a click are
    // sent with argument 0.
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
        // Both corners start at the press, so no corner from an earlier drag is left. The click
        // selects at once, and a drag that follows selects again on release.
        g_dragStart = g_dragEnd = ScreenPoint{g_cursorX, g_cursorY};
        if (!g_input.leftDoubleClicked) {
            SelectAtCursor(player);
        } else if (g_hoverObject) {
            SelectSameType(player, g_hoverObject);
        }
    }
}

void HandleRightClick(Player& player) {
    // A held spawn key takes the click over, so no order is given with it.
    for (const DebugSpawn& spawn : kDebugSpawns) {
        if (!KeyHeld(spawn.key)) continue;
        SpawnDebugObject(player, spawn);
        return;
    }
    // The cursor type already tells what lies under the mouse; a type without a case here means a
    // plain move.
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
            // Releasing the key arms the group again, so the next press may speak.
            g_groupKeyLatch[g] = 0;
            continue;
        }
        // Shift is tested before Ctrl, so holding both acts as Shift. Shift also stores the group
        // as the units' formation, while Ctrl leaves their formation alone.
        if (ShiftDown()) {
            AssignGroup(player, g);
            ForEachSelectedLiving(sel, [g](GameObject* object) {
                object->formationKind = FORMATION_KIND_CONTROL_GROUP;
                object->formationParam = g;
            });
            // The units' formation fields and perhaps the group have just changed, and the leader
            // choice below reads the recounted list.
            RecountSelection(player);
        } else if (CtrlDown()) {
            AssignGroup(player, g);
            RecountSelection(player);
        } else if (g_controlGroups[g].stored) {
            SelectGroup(player, g);
        }
        // The assignment or recall repeats on each frame the key is held, but the leader and the
        // voice are set only on the first. The recounted ids ascend, so the leader is the lowest
        // one.
        if (g_controlGroups[g].stored && !g_groupKeyLatch[g]) {
            sel.selectionLeader = sel.nSelUnits ? sel.selection[0] : kNoLeader;
            if (sel.selectionLeader != kNoLeader) GroupVoice(player, sel.nSelUnits, g);
        }
        g_groupKeyLatch[g] = 1;
        // One digit a frame: keys after this one in scan order are not looked at, and their
        // latches stay as they were.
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
    // Too few units: they keep the new kind for later, but are neither stopped nor grouped.
    if (chosen->minimum > sel.nSelUnits) return;
    sel.formationMinimum = chosen->minimum;
    Group* group = NewGroupInFreeSlot();
    if (!group) return;
    if (sel.nSelUnits == 0) {
        LogPrintf(&g_log, "Buggy bugygy: nSelUnits == 0 !!!\n");
        return;
    }
    // Each unit drops its current action and its column setting before joining, so the formation
    // starts with parameter 0.
    ForEachSelectedLiving(sel, [group](GameObject* object) {
        object->Stop();
        object->formationParam = 0;
        group->AtachUnit(object->id);
    });
    const GameObject* first = g_objects[sel.selection[0]];
    group->SetFormation(sel.selMeanX, sel.selMeanY, sel.formationKind,
                        first ? static_cast<int32_t>(first->formationParam) : 0);
    // The order point is the units' own mean position, so they form up where they stand instead of
    // marching off.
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
            // There is no latch, so a held key steps once a frame. With 10 units the parameter
            // climbs while it is at most 5 and stops at 6.
            if (object->formationParam <= sel.nSelUnits / 2) ++object->formationParam;
        } else if (KeyHeld(DIK_MINUS) || KeyHeld(DIK_SUBTRACT)) {
            // Stepping down stops at 2; a parameter of 0 or 1 is left alone.
            if (object->formationParam > 2) --object->formationParam;
        }
    });
}

// The drag box: opened by a drag from a left press on the map, selected
// from when the button is released.
void HandleDragBox(Player& player) {
    // This also runs on frames without any press, so the flag is cleared whenever the button is
    // up, and a finished box is used exactly once.
    if (!g_leftPressOnMap || !g_input.mouseLeft) {
        g_leftPressOnMap = 0;
        if (g_dragBoxReady) {
            SelectInBox(player);
            g_dragBoxReady = 0;
        }
        return;
    }
    // Both axes must pass 6 pixels: a drag of 100 by 5 stays a click.
    if (std::abs(g_cursorX - g_dragStart.x) > 6 && std::abs(g_cursorY - g_dragStart.y) > 6) {
        // The end is held to the last row of the view, so dragging down over the panel does not
        // stretch the box below the map.
        g_dragEnd = ScreenPoint{g_cursorX, std::min(g_cursorY, kViewHeight - 1)};
        g_dragBoxReady = 1;
    }
}

}  // namespace

void PlayerHandleInput(Player& player) {
    // Deaths and selection changes since the last frame must be counted before the handlers below
    // use the numbers.
    RecountSelection(player);
    HandleControlGroupKeys(player);
    HandleFormationKeys(player);
    HandleColumnKeys(player);
    // Runs before the panel test below, so a box released over the panel still selects.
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
        // Sent on each frame K is held, and a right click in that frame is passed over.
        IssueOrderAtCursor(player, MSG_DIE, 0);
        return;
    }
    if (g_input.rightClicked) HandleRightClick(player);
}

}  // namespace qvr
