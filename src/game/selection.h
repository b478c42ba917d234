// The local player's command layer: each frame it turns the polled mouse
// and keyboard into selections (click, double click, drag box, control
// groups), formation choices, orders to the selected units and the debug
// spawns. The selection state is kept per player slot beside the world's
// Player record; the toolbar's list mirrors the selected flags.
#pragma once

#include <cstdint>

#include "game/panel_seams.h"

namespace qvr {

class Player;

constexpr uint16_t kNoLeader = 65535;

// Formation minimums: more units than can be selected for kind 0.
constexpr uint32_t kNoFormationMinimum = 37;

// The formation kind of a control group's stored shape; its formationParam
// names the control group.
constexpr uint8_t FORMATION_KIND_CONTROL_GROUP = 1;
// The panel command that places a building on a left click.
constexpr uint16_t kCommandPlaceBuilding = 1001;

struct ScreenPoint {
    int32_t x, y;
};

struct Selection {
    uint8_t hasSelection = 0;
    uint8_t formationKind = 0;
    uint32_t nSelUnits = 0;
    uint32_t formationMinimum = kNoFormationMinimum;
    uint16_t selection[kMaxSelected] = {};
    int32_t lastGroup = -1;
    uint16_t selMinX = 0, selMinY = 0, selMaxX = 0, selMaxY = 0;
    uint16_t selCentreX = 0, selCentreY = 0;
    uint16_t selMeanX = 0, selMeanY = 0;
};

// One per player slot 0..8.
extern Selection g_selections[9];

extern uint8_t g_groupKeyLatch[10];
extern uint16_t g_selectionLeader;
extern uint8_t g_leftPressOnMap;
extern ScreenPoint g_dragStart, g_dragEnd;
extern uint8_t g_dragBoxReady;

// The selection state of the player.
Selection& SelectionOf(const Player& player);
// Empties every slot's state and the control groups (game start, tests).
void ResetSelections();

// The per-frame step of the controlled player.
void PlayerHandleInput(Player& player);
void RecountSelection(Player& player);
void SelectAtCursor(Player& player);
void SelectSameType(Player& player, uint16_t id);
void SelectInBox(Player& player);
void AssignGroup(Player& player, uint32_t g);
void SelectGroup(Player& player, uint32_t g);
// The order point becomes the map pixel under the cursor.
void IssueOrderAtCursor(Player& player, uint16_t message, uint32_t argument);
// The order point stays as it is.
void OrderSelection(Player& player, uint16_t message, uint32_t argument);
void IssueOrder(Player& player, uint16_t message, uint32_t argument);
void ClearSelection();

}  // namespace qvr
