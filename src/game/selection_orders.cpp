// Orders to the selection: every selected living unit gets the message,
// and a move keeps the selection's shape or walks it in formation.
#include "game/selection.h"

#include "game/game.h"
#include "game/selection_parts.h"
#include "game/voices.h"
#include "platform/keys.h"
#include "render/view.h"
#include "shell/log.h"
#include "world/objects.h"
#include "world/objects/actions.h"
#include "world/objects/game_object.h"
#include "world/objects/group.h"
#include "world/objects/orders.h"
#include "world/player.h"

namespace qvr {

// Sends one order to the player's selected living units, using the shared order point as the
// destination. This entry sets the point from the cursor, while OrderSelection leaves it alone;
// both go on to IssueOrder. That either moves the units with their spacing kept, moves them as one
// formation group, or hands each the message directly, and then lets the leader speak. The unit
// count, the ids and the mean position must be fresh from RecountSelection.
void IssueOrderAtCursor(Player& player, uint16_t message, uint32_t argument) {
    map_destination_x = static_cast<uint16_t>(g_viewX + g_viewCursorX);
    map_destination_y = static_cast<uint16_t>(g_viewY + g_viewCursorY);
    IssueOrder(player, message, argument);
}

void OrderSelection(Player& player, uint16_t message, uint32_t argument) { IssueOrder(player, message, argument); }

namespace {

// The unit leaves its formation group first, so an order of its own does not leave it listed in a
// group that moves elsewhere. Stop then ends the current action before the new message arrives.
void LeaveGroupStopAndSend(GameObject* object, uint16_t message, uint32_t argument) {
    if (object->group) object->group->DetachUnit(object->id);
    object->Stop();
    object->HandleMessage(message, argument);
}

// A move that keeps the selection's shape: each unit goes to the order
// point's offset from the mean position, added to its own position.
void MoveKeepingShape(const Selection& sel, uint32_t argument) {
    // Taken before the loop, because the loop overwrites the order point for each unit. Units at x
    // 100 and 140 have mean 120; an order at 500 gives dx 380 and sends them to 480 and 520.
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
    // IssueOrder has turned away an empty selection, so entry 0 exists. The first unit's parameter
    // stands for the whole group.
    const GameObject* first = g_objects[sel.selection[0]];
    const uint32_t param = first ? first->formationParam : 0;
    // In this kind the parameter is a control-group number, so it must be in range before it
    // indexes the table.
    if (sel.formationKind == FORMATION_KIND_CONTROL_GROUP && sel.lastGroup >= 0 && param < kControlGroups) {
        group->controlGroup = param;
        ControlGroup& control = g_controlGroups[param];
        // Two zeros mean no offset is held yet. The first order stores the way from the mean to
        // the order point, and later orders keep it.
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
        // Left Ctrl skips both kinds of move: every unit gets the same order point and they
        // converge on it.
        if (message == MSG_MOVE && !KeyHeld(DIK_LCONTROL)) {
            if (sel.formationKind == 0 || sel.nSelUnits < sel.formationMinimum) {
                MoveKeepingShape(sel, argument);
            } else if (!MoveInFormation(sel, argument)) {
                // With no free group slot nothing was ordered, so no voice answers either.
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
    // Other messages are carried out without a voice.
    switch (message) {
    case MSG_MOVE: MoveVoice(player, sel.nSelUnits); break;
    case MSG_BUILD: BuildVoice(player, sel.nSelUnits); break;
    case MSG_CHOP: ChopVoice(player, sel.nSelUnits); break;
    case MSG_ATTACK: AttackVoice(player, sel.nSelUnits); break;
    default: break;
    }
}

}  // namespace qvr
