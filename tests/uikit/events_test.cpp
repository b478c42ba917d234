/*
 * Checks how key states, mouse press edges and the pending slot turn into events. The fixture
 * writes g_input and g_now directly, then either calls ReadKey for single characters or has a top
 * view's GetEvent build a whole event. ReadKey remembers keys and times from poll to poll, so the
 * order of key changes and polls inside a test matters, and SetUp resets that state before each
 * one. The last two tests cover a child view's polling and direct delivery through SendEvent.
 */
#include "uikit/events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/keys.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "uikit/view.h"

namespace qvr {

namespace {

// A view that keeps a copy of every event it is handed.
class Recorder : public View {
public:
    explicit Recorder(const Rect* r) : View(r, 0) {}
    // Copies the event, because the sender's own is a local that is gone once SendEvent returns.
    void HandleEvent(UiEvent* e) override { seen.push_back(*e); }
    std::vector<UiEvent> seen;
};

class UiEvents : public testing::Test {
protected:
    void SetUp() override {
        // The keys are cleared before InitUiInput, which takes keys already down as old ones that
        // give no character. The cursor is not reset, so a test that checks it must set it first.
        std::memset(g_input.keys, 0, sizeof g_input.keys);
        g_input.leftClicked = g_input.rightClicked = 0;
        g_now = 10000;
        g_lastKey = 0;
        InitUiInput();
    }
    void TearDown() override {
        std::memset(g_input.keys, 0, sizeof g_input.keys);
        g_input.leftClicked = g_input.rightClicked = 0;
        ShutdownUiInput();
    }
    // The high bit, 0x80, marks a key as down in a DirectInput key state.
    static void Key(int code, bool down) { g_input.keys[code] = down ? 0x80 : 0; }
    // The characters of the polls at the given times.
    static std::vector<int> ReadAt(std::initializer_list<uint32_t> times) {
        std::vector<int> got;
        // Each time is one poll with the same keys down. The clock stays at the last time, so a
        // later call has to go on from there.
        for (uint32_t t : times) {
            g_now = t;
            got.push_back(ReadKey());
        }
        return got;
    }
    UiEvent Poll() {
        UiEvent e = {};
        top.GetEvent(&e);
        return e;
    }
    // Must stay above top: members are built in declaration order, and top's constructor takes
    // this address.
    Rect bounds = {0, 0, 10, 10};
    View top{&bounds, 0};
};

}  // namespace

// An entry of 0 means the key has no character; pressing it still makes a key event, with keyChar
// 0.
TEST_F(UiEvents, KeyTable) {
    struct Case {
        int key;
        int character;
    } cases[] = {{DIK_1, '1'}, {DIK_9, '9'}, {DIK_0, '0'},       {DIK_Q, 'Q'},     {DIK_P, 'P'},
                 {DIK_A, 'A'}, {DIK_G, 'G'}, {DIK_L, 'L'},       {DIK_C, 'C'},     {DIK_M, 'M'},
                 {DIK_BACK, 8}, {DIK_RETURN, 13}, {DIK_SPACE, ' '}, {DIK_UP, 241}, {DIK_DOWN, 242},
                 {DIK_LEFT, 203}, {DIK_RIGHT, 244}, {DIK_H, 0},    {DIK_X, 0},       {DIK_Z, 0},
                 {DIK_TAB, 0}, {DIK_ESCAPE, 0}, {DIK_LSHIFT, 0},  {DIK_F1, 0},      {DIK_NUMPAD5, 0}};
    for (const Case& c : cases) EXPECT_EQ(g_keyTable[c.key], c.character) << c.key;
}

TEST_F(UiEvents, HeldKeyRepeatsAfterMoreThan100Ms) {
    Key(DIK_A, true);
    // The limit is strict: 10100 is exactly 100 ms after the first 'A' and gives nothing, 10101
    // repeats. The next wait counts from that repeat, so 10202 (101 ms later) is due and 10250 is
    // not.
    EXPECT_EQ(ReadAt({10000, 10050, 10100, 10101, 10150, 10202, 10250}),
              (std::vector<int>{'A', 0, 0, 'A', 0, 'A', 0}));
}

TEST_F(UiEvents, SameKeyAgainWithin100MsWaitsForTheRepeatTime) {
    Key(DIK_A, true);
    EXPECT_EQ(ReadAt({10000}), std::vector<int>{'A'});
    Key(DIK_A, false);
    EXPECT_EQ(ReadAt({10020}), std::vector<int>{0});
    Key(DIK_A, true);
    // The wait still counts from the 'A' at 10000, not from the second press: 50 and 90 ms are too
    // early, 101 ms is enough.
    EXPECT_EQ(ReadAt({10050, 10090, 10101}), (std::vector<int>{0, 0, 'A'}));
}

TEST_F(UiEvents, NewKeyTakesOverTheRepeat) {
    Key(DIK_A, true);
    EXPECT_EQ(ReadAt({10000}), std::vector<int>{'A'});
    Key(DIK_B, true);
    // B comes through only 10 ms after A, because the wait applies to the last key alone.
    EXPECT_EQ(ReadAt({10010, 10200, 10400}), (std::vector<int>{'B', 'B', 'B'}));
    Key(DIK_B, false);
    EXPECT_EQ(ReadAt({10600}), std::vector<int>{0});  // A is held, but B was the last key
    // Shift becomes the last key and has no character: B's repeats stop.
    Key(DIK_B, true);
    // This poll makes B an old key again, so that Shift is the only new one at 10710.
    ReadAt({10700});
    Key(DIK_LSHIFT, true);
    EXPECT_EQ(ReadAt({10710, 10900}), (std::vector<int>{0, 0}));
}

TEST_F(UiEvents, TwoKeysOnOnePollGiveTheHigherCodeOnly) {
    Key(DIK_S, true);
    Key(DIK_A, true);
    // DIK_S is 0x1F and DIK_A is 0x1E, so S wins. The same poll marks A as held, which uses up its
    // press.
    EXPECT_EQ(ReadAt({10000}), std::vector<int>{'S'});
    Key(DIK_S, false);
    EXPECT_EQ(ReadAt({10300}), std::vector<int>{0});  // A was never seen new
    Key(DIK_A, false);
    // A poll with A up is needed, or the next press would not count as new.
    ReadAt({10310});
    Key(DIK_A, true);
    EXPECT_EQ(ReadAt({10320}), std::vector<int>{'A'});
}

TEST_F(UiEvents, KeysHeldAtStartGiveNoCharacter) {
    Key(DIK_A, true);
    InitUiInput();
    // At 10500 the repeat time is long past, yet A stays silent: it never became the last key.
    EXPECT_EQ(ReadAt({10000, 10500}), (std::vector<int>{0, 0}));
}

TEST_F(UiEvents, MouseEventsCarryThePressEdgesOfThePoll) {
    g_cursorX = 123;
    g_cursorY = 456;
    g_input.leftClicked = 1;
    UiEvent e = Poll();
    EXPECT_EQ(e.kind, EVENT_MOUSE);
    EXPECT_EQ(e.buttons, MOUSE_LEFT_PRESSED);
    EXPECT_EQ(e.mouseX, 123);
    EXPECT_EQ(e.mouseY, 456);
    g_input.leftClicked = 0;  // still held: no edge
    EXPECT_EQ(Poll().buttons, 0);
    g_input.leftClicked = g_input.rightClicked = 1;
    EXPECT_EQ(Poll().buttons, MOUSE_LEFT_PRESSED | MOUSE_RIGHT_PRESSED);
    EXPECT_EQ(g_mouseButtons, 3u);
}

TEST_F(UiEvents, KeyEventReplacesTheMouseEventOfThePoll) {
    g_input.leftClicked = 1;
    Key(DIK_Q, true);
    // One poll gives one event, so the click goes unreported when a key is down.
    UiEvent e = Poll();
    EXPECT_EQ(e.kind, EVENT_KEY);
    EXPECT_EQ(e.keyChar, 'Q');
    EXPECT_EQ(e.keyCode, 'Q');
    // Held, nothing due: still a key event, character 0.
    g_now += 10;
    e = Poll();
    EXPECT_EQ(e.kind, EVENT_KEY);
    EXPECT_EQ(e.keyChar, 0);
    // A key without a character.
    Key(DIK_TAB, true);
    e = Poll();
    EXPECT_EQ(e.kind, EVENT_KEY);
    EXPECT_EQ(e.keyChar, 0);
}

TEST_F(UiEvents, PendingEventComesFirstThenTheDevicesAgain) {
    UiEvent command = {};
    command.kind = EVENT_COMMAND;
    command.command = COMMAND_QUIT;
    command.view = &top;
    top.SetPendingEvent(&command);
    g_input.leftClicked = 1;
    Key(DIK_Q, true);
    UiEvent e = Poll();
    EXPECT_EQ(e.kind, EVENT_COMMAND);
    EXPECT_EQ(e.command, COMMAND_QUIT);
    EXPECT_EQ(e.view, &top);
    EXPECT_EQ(g_pendingEvent->kind, EVENT_NOTHING);
    // With the slot empty this poll reads the devices, where the held Q outranks the click.
    EXPECT_EQ(Poll().kind, EVENT_KEY);
}

TEST_F(UiEvents, ChildAsksItsOwner) {
    Rect r = {0, 0, 100, 100};
    ContainerView owner(&r);
    Recorder* child = new Recorder(&r);
    owner.Insert(child);
    g_cursorX = 7;
    g_input.rightClicked = 1;
    UiEvent e = {};
    child->GetEvent(&e);
    EXPECT_EQ(e.kind, EVENT_MOUSE);
    EXPECT_EQ(e.buttons, MOUSE_RIGHT_PRESSED);
    EXPECT_EQ(e.mouseX, 7);
}

TEST_F(UiEvents, SendEventStartsFromAnEmptyEvent) {
    Recorder receiver(&bounds);
    // Leave other values on the stack where the event is built.
    {
        // Being volatile keeps these writes from being optimised away.
        volatile uint8_t junk[256];
        for (auto& b : junk) b = 0xAB;
    }
    EXPECT_EQ(SendEvent(&receiver, EVENT_BROADCAST, BROADCAST_FOCUS_GAINED, &top), 0);
    // A null receiver also gives 0 and records nothing, hence the single event below.
    EXPECT_EQ(SendEvent(nullptr, EVENT_BROADCAST, BROADCAST_FOCUS_GAINED, &top), 0);
    ASSERT_EQ(receiver.seen.size(), 1u);
    const UiEvent& e = receiver.seen[0];
    EXPECT_EQ(e.kind, EVENT_BROADCAST);
    EXPECT_EQ(e.command, BROADCAST_FOCUS_GAINED);
    EXPECT_EQ(e.view, &top);
    EXPECT_EQ(e.buttons, 0);
    EXPECT_EQ(e.mouseX, 0);
    EXPECT_EQ(e.mouseY, 0);
    EXPECT_EQ(e.keyCode, 0);
    EXPECT_EQ(e.keyChar, 0);
}

}  // namespace qvr
