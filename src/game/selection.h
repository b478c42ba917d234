// The local player's command layer: each frame it turns the polled mouse
// and keyboard into selections (click, double click, drag box, control
// groups), formation choices, orders to the selected units and the debug
// spawns.
//
// One `Selection` per player slot owns what is selected: the ids in the
// order they were picked and the object that speaks for them. Only the
// operations below change it, and they keep the objects' selected flags and
// the control groups in step; the panel reads the shown one. The flag is one
// bit per object, so only the controlled player's selection holds ids:
// taking control of another player hands it over.
#pragma once

#include <cstdint>

namespace qvr {

class Player;

constexpr int kMaxSelected = 36;
constexpr uint16_t kNoLeader = 65535;
constexpr uint16_t kNoVoicedGroup = 65535;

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
    // What is selected, in the order it was picked (the toolbar's list):
    // every listed object has its selected flag set.
    uint16_t list[kMaxSelected] = {};
    uint32_t count = 0;
    // g_selectionLeader: the object that speaks for the selection (the
    // voices read it), kNoLeader none.
    uint16_t selectionLeader = kNoLeader;

    // Rebuilt from the selected flags by RecountSelection: the player's own
    // selected objects on the map, ascending, and their extent.
    uint8_t hasSelection = 0;
    uint8_t formationKind = 0;
    uint32_t nSelUnits = 0;
    uint32_t formationMinimum = kNoFormationMinimum;
    uint16_t selection[kMaxSelected] = {};
    uint16_t selMinX = 0, selMinY = 0, selMaxX = 0, selMaxY = 0;
    uint16_t selCentreX = 0, selCentreY = 0;
    uint16_t selMeanX = 0, selMeanY = 0;

    // The control group stored or recalled last, -1 none.
    int32_t lastGroup = -1;

    // The voices' memory (game/voices.h): 1 while the next new leader
    // opens with the `selection` phrase (after an order) rather than
    // `another`; the leader that spoke last, whose re-selection answers
    // with the `re-selection` phrases; the control group that spoke last,
    // whose recall answers the same way. kNoLeader / kNoVoicedGroup none.
    uint8_t firstSelection = 1;
    uint16_t voiceLeader = kNoLeader;
    uint16_t lastVoicedGroup = kNoVoicedGroup;
};

// One per player slot 0..8.
extern Selection g_selections[9];

extern uint8_t g_groupKeyLatch[10];
extern uint8_t g_leftPressOnMap;
extern ScreenPoint g_dragStart, g_dragEnd;
extern uint8_t g_dragBoxReady;

// The selection state of the player.
Selection& SelectionOf(const Player& player);
// The controlled player's selection: the one the panel shows.
Selection& ShownSelection();
// Empties every slot's selection (clearing the flags of what was listed)
// and the control groups (game start, tests).
void ResetSelections();

// Adds the object when it exists, is on the map and alive, is not selected
// yet and fewer than 36 are selected; sets its selected flag. True when
// added.
bool AddToSelection(Selection& sel, uint16_t id);
// Takes the id out of the list, the last entry filling its place, and clears
// its flag.
void RemoveFromSelection(Selection& sel, uint16_t id);
// Clears every listed object's selected flag and the list.
void ClearSelection(Selection& sel);
void ClearSelection(const Player& player);
// The list and the leader move to the other selection (taking control of
// another player); what that one still listed is cleared first.
void HandOverSelection(Selection& from, Selection& to);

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

}  // namespace qvr
