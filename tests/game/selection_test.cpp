/*
 * Checks how player input turns into selections, control groups, formations and orders. The tests
 * spawn Probe objects at known map points, set the cursor, mouse and key state, and run the input
 * step, mostly through PlayerHandleInput. They then read the results from the selection, the
 * per-object flags, the group tables and the messages that each Probe has recorded. Input state is
 * global and read when the step runs, so a key has to be set before the step and let go before a
 * later step that should not see it.
 */
#include "game_fixture.h"

namespace qvr::test {

using Selection_ = GameTest;

TEST_P(Selection_, ClickDoubleClickAndBox) {
    // The later drag from (150, 150) to (350, 250) encloses a and b but not the third unit at
    // (600, 400). The box therefore gives 2 selected and the double click 3.
    Probe* a = Spawn(Local(), 200, 200);
    Probe* b = Spawn(Local(), 300, 200);
    Spawn(Local(), 600, 400);
    // A click within the unit's box selects it alone.
    LeftClickAt(205, 190);
    ReleaseLeft();
    EXPECT_EQ(Selected(), 1u);
    EXPECT_TRUE(g_objectFlags[a->id].selected());
    EXPECT_EQ(SelectionOf(Local()).selectionLeader, a->id);
    // A drag of 6 pixels opens no box; one of 7 on both axes does.
    LeftClickAt(150, 150);
    g_cursorX = 156;
    g_cursorY = 156;
    PlayerHandleInput(Local());
    EXPECT_EQ(g_dragBoxReady, 0);
    g_cursorX = 350;
    g_cursorY = 250;
    PlayerHandleInput(Local());
    EXPECT_EQ(g_dragBoxReady, 1);
    ReleaseLeft();
    EXPECT_EQ(Selected(), 2u);
    EXPECT_TRUE(g_objectFlags[b->id].selected());
    // A double click selects every unit of the type in the scroll bounds.
    g_hoverObject = a->id;
    LeftClickAt(205, 190, true);
    EXPECT_EQ(Selected(), 3u);
}

TEST_P(Selection_, DoubleClickTakesTheLowest36Ids) {
    std::vector<Probe*> units;
    // Four rows of ten, 40 px apart. The checks at indexes 35 and 36 rely on ids rising in spawn
    // order: 36 selected means indexes 0 to 35.
    for (int i = 0; i < 40; ++i) units.push_back(Spawn(Local(), 100 + (i % 10) * 40, 100 + (i / 10) * 40));
    SelectSameType(Local(), units[5]->id);
    EXPECT_EQ(Selected(), 36u);
    EXPECT_TRUE(g_objectFlags[units[35]->id].selected());
    EXPECT_FALSE(g_objectFlags[units[36]->id].selected());
}

TEST_P(Selection_, ControlGroupsStoreRecallAndRefuseASpreadSelection) {
    Probe* a = Spawn(Local(), 200, 200);
    Probe* b = Spawn(Local(), 260, 220);
    AddToSelection(SelectionOf(Local()), a->id);
    AddToSelection(SelectionOf(Local()), b->id);
    Key(DIK_LCONTROL, true);
    Key(DIK_3, true);
    PlayerHandleInput(Local());
    // Left Ctrl with 3 stores the group and 3 alone recalls it, so both are let go before the next
    // step.
    Key(DIK_LCONTROL, false);
    Key(DIK_3, false);
    EXPECT_TRUE(g_controlGroups[3].stored);
    ClearSelection(Local());
    EXPECT_EQ(Selected(), 0u);
    Key(DIK_3, true);
    PlayerHandleInput(Local());
    Key(DIK_3, false);
    EXPECT_EQ(Selected(), 2u);
    EXPECT_EQ(SelectionOf(Local()).lastGroup, 3);
    // Units more than 800 px apart store nothing.
    Probe* far = Spawn(Local(), 1100, 220);
    // The recall left a and b selected, so this makes three, with far 1100 - 200 = 900 px from a.
    AddToSelection(SelectionOf(Local()), far->id);
    AssignGroup(Local(), 4);
    EXPECT_FALSE(g_controlGroups[4].stored);
}

// The selected flag is one per object, so taking control of another player
// takes the selection along: the panel still shows it and its leader, and
// the new player's first click replaces it.
TEST_P(Selection_, TakingControlOfAnotherPlayerTakesTheSelectionAlong) {
    Probe* a = Spawn(Local(), 200, 200);
    Player& other = *g_players[1];
    Probe* c = Spawn(other, 300, 300);
    LeftClickAt(205, 190);
    ReleaseLeft();
    Key(DIK_NUMPAD1, true);
    g_game.HandleInput();
    Key(DIK_NUMPAD1, false);
    ASSERT_EQ(g_game.currentPlayer, 1u);
    // The addresses are compared: what is shown is now the other player's own selection, and a, an
    // object of the first player, is its leader.
    EXPECT_EQ(&ShownSelection(), &SelectionOf(other));
    EXPECT_EQ(ShownSelection().selectionLeader, a->id);
    EXPECT_TRUE(g_objectFlags[a->id].selected());
    // The click is 5 px right of and 10 px above c, the same offset that selected a. The button is
    // set by hand because the step has to run for the other player.
    CursorAt(305, 290);
    g_hoverObject = 0;
    g_input.leftClicked = 1;
    PlayerHandleInput(other);
    g_input.leftClicked = 0;
    EXPECT_FALSE(g_objectFlags[a->id].selected());
    EXPECT_TRUE(g_objectFlags[c->id].selected());
    EXPECT_EQ(ShownSelection().selectionLeader, c->id);
}

struct FormationCase {
    uint8_t key;
    uint8_t kind;
    uint32_t minimum;
};

TEST_P(Selection_, FormationKeysFormAGroupFromTheirMinimum) {
    const FormationCase cases[] = {{DIK_F2, 2, 8}, {DIK_F3, 5, 6}, {DIK_F4, 6, 5},
                                   {DIK_F5, 3, 6}, {DIK_F6, 4, 6}, {DIK_F7, 7, 8}};
    for (const FormationCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // One unit short of the minimum, then exactly at it: F2 is tried with 7 and with 8.
        for (uint32_t n : {c.minimum - 1, c.minimum}) {
            ClearSelection(Local());
            DeleteAllObjects();
            // A group left from the round before would be counted by GroupCount, so each round
            // starts with none.
            for (Group*& group : g_groups) {
                delete group;
                group = nullptr;
            }
            for (uint32_t i = 0; i < n; ++i) {
                AddToSelection(SelectionOf(Local()), Spawn(Local(), 200 + 40 * i, 200)->id);
            }
            Key(c.key, true);
            PlayerHandleInput(Local());
            Key(c.key, false);
            // The kind is recorded even when the units are too few; only the group is refused.
            EXPECT_EQ(SelectionOf(Local()).formationKind, c.kind);
            EXPECT_EQ(GroupCount(), n >= c.minimum ? 1 : 0) << n;
        }
    }
    // F8 (kind 0) never forms a group.
    Key(DIK_F8, true);
    // The last round left kind 7, so the 0 read below comes from this key.
    PlayerHandleInput(Local());
    EXPECT_EQ(SelectionOf(Local()).formationKind, 0);
}

TEST_P(Selection_, ColumnKeysChangeNothingInAControlGroupShape) {
    Probe* a = Spawn(Local(), 200, 200);
    AddToSelection(SelectionOf(Local()), a->id);
    a->formationKind = FORMATION_KIND_CONTROL_GROUP;
    a->formationParam = 9;
    Key(DIK_EQUALS, true);
    for (int i = 0; i < 5; ++i) PlayerHandleInput(Local());
    EXPECT_EQ(a->formationParam, 9u);
    a->formationKind = 2;
    a->formationParam = 0;
    // The key is still down. With an ordinary kind, one step raises the parameter from 0 to 1,
    // where five steps left the control group's 9 alone.
    PlayerHandleInput(Local());
    EXPECT_EQ(a->formationParam, 1u);
}

struct OrderCase {
    uint16_t cursorType;
    uint16_t message;
};

TEST_P(Selection_, RightClickOrdersByCursorType) {
    Probe* a = Spawn(Local(), 200, 200);
    AddToSelection(SelectionOf(Local()), a->id);
    // Walls and own objects get the same plain move as the arrow cursor.
    const OrderCase cases[] = {{CURSOR_OTHER_OBJECT, MSG_ATTACK}, {CURSOR_TREE, MSG_CHOP},
                               {CURSOR_LADDER, MSG_CLIMB},       {CURSOR_OWN_TOWER, MSG_BOARD_TOWER},
                               {CURSOR_WALL, MSG_MOVE},          {CURSOR_OWN_OBJECT, MSG_MOVE},
                               {CURSOR_ARROW, MSG_MOVE}};
    for (const OrderCase& c : cases) {
        g_cursorType = c.cursorType;
        // Emptied so that the last message can only come from this click.
        a->messages.clear();
        RightClickAt(500, 300);
        ASSERT_FALSE(a->messages.empty());
        EXPECT_EQ(a->messages.back().code, c.message) << c.cursorType;
    }
}

TEST_P(Selection_, MovesKeepTheShapeUnlessLeftCtrlIsDown) {
    Probe* a = Spawn(Local(), 200, 200);
    Probe* b = Spawn(Local(), 260, 200);
    AddToSelection(SelectionOf(Local()), a->id);
    AddToSelection(SelectionOf(Local()), b->id);
    RightClickAt(530, 300);  // the mean point is (230, 200)
    // a stands 30 px left of the mean point and b 30 px right, so the targets are 530 - 30 = 500
    // and 530 + 30 = 560. With Ctrl down both get 530 itself.
    EXPECT_EQ(a->messages.back().x, 500);
    EXPECT_EQ(b->messages.back().x, 560);
    EXPECT_EQ(b->messages.back().y, 300);
    Key(DIK_LCONTROL, true);
    RightClickAt(530, 300);
    EXPECT_EQ(a->messages.back().x, 530);
    EXPECT_EQ(b->messages.back().x, 530);
    // K sends every selected unit the die message.
    Key(DIK_LCONTROL, false);
    Key(DIK_K, true);
    PlayerHandleInput(Local());
    EXPECT_EQ(a->messages.back().code, MSG_DIE);
}

TEST_P(Selection_, DebugKeysSpawnAtTheCursor) {
    ObjectType& type6 = g_objectTypes[6];
    // This copies the values, so clearing the soldier type's directions further down leaves type 6
    // as it is.
    type6 = g_objectTypes[kSoldierType];
    Key(DIK_R, true);
    RightClickAt(330, 170);
    Key(DIK_R, false);
    uint32_t spawned = 0;
    for (uint32_t id = Local().firstId; id < Local().endId; ++id) {
        if (g_objectPos[id].onMap()) spawned = id;
    }
    ASSERT_NE(spawned, 0u);
    EXPECT_EQ(g_objectFlags[spawned].typeId(), 6u);
    EXPECT_EQ(g_objectPos[spawned].x(), 330u);
    EXPECT_EQ(g_objectPos[spawned].y(), 170u);
    // A type without directions spawns nothing and draws nothing.
    Key(DIK_S, true);
    g_objectTypes[kSoldierType].directions = 0;
    RightClickAt(100, 100);
    // The id after the first spawned object is the one checked for a second.
    EXPECT_FALSE(g_objectPos[spawned + 1].onMap());
}

// The checks here read no pixels, and the suite runs with one format only.
INSTANTIATE_TEST_SUITE_P(Formats, Selection_, testing::Values(false), FormatName);

}  // namespace qvr::test
