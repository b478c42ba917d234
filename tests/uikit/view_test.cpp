#include "uikit/view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/input.h"
#include "support/ui_fixture.h"

namespace qvr {

namespace {

// What the children were handed, in order, across the test.
struct Seen {
    std::string who;
    uint32_t kind;
    uint16_t command;
    const View* view;
};
std::vector<Seen> g_seen;
int g_destroyed = 0;

// A child that records what its own handling sees of each event (after the
// base class has moved the focus) and may handle keys.
class Probe : public View {
public:
    Probe(const char* probeName, int32_t left, int32_t top, int32_t w, int32_t h, uint16_t viewFlags = 0)
        : View(MakeRect(&box, left, top, left + w, top + h), viewFlags), name(probeName) {}
    ~Probe() override { ++g_destroyed; }
    void HandleEvent(UiEvent* e) override {
        View::HandleEvent(e);
        if (e->kind != EVENT_NOTHING) g_seen.push_back({name, e->kind, e->command, e->view});
        if (handleKeys && e->kind == EVENT_KEY) ClearEvent(e);
    }
    uint16_t DataSize() override { return dataSize; }
    void GetData(void* at) override { gotAt = static_cast<uint8_t*>(at); }
    void SetData(const void* at) override { setAt = static_cast<const uint8_t*>(at); }
    bool CanClose(uint16_t state) override { return state != refuse; }

    Rect box;
    std::string name;
    bool handleKeys = false;
    uint16_t dataSize = 0;
    uint16_t refuse = 0;
    uint8_t* gotAt = nullptr;
    const uint8_t* setAt = nullptr;
};

// A container whose third and fifth event requests yield a command.
class ModalDriver : public ContainerView {
public:
    using ContainerView::ContainerView;
    void GetEvent(UiEvent* e) override {
        ContainerView::GetEvent(e);
        if (++passes == 1) firstTick = g_now;
        if (passes == 3 || passes == 5) {
            e->kind = EVENT_COMMAND;
            e->command = passes == 3 ? COMMAND_CANCEL : COMMAND_OK;
        }
    }
    int passes = 0;
    uint32_t firstTick = 0;
};

class Views : public test::UiTest {
protected:
    void SetUp() override {
        test::UiTest::SetUp();
        g_seen.clear();
        g_destroyed = 0;
    }
    void TearDown() override {
        delete container;
        test::UiTest::TearDown();
    }
    // A container at (100, 50) with children A, B, C side by side.
    void MakeThree() {
        Rect r;
        container = new ContainerView(MakeRect(&r, 100, 50, 400, 250));
        container->Insert(a = new Probe("A", 0, 0, 50, 50));
        container->Insert(b = new Probe("B", 60, 0, 50, 50));
        container->Insert(c = new Probe("C", 120, 0, 50, 50));
    }
    void MouseAt(int32_t x, int32_t y) {
        g_cursorX = x;
        g_cursorY = y;
        UiEvent e = {};
        container->GetEvent(&e);
        container->HandleEvent(&e);
    }
    ContainerView* container = nullptr;
    Probe *a = nullptr, *b = nullptr, *c = nullptr;
};

}  // namespace

TEST_P(Views, InsertKeepsTheListAndTheLastOneIsCurrent) {
    MakeThree();
    EXPECT_EQ(container->first, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->prev, c);
    EXPECT_EQ(container->current, c);
    EXPECT_EQ(c->flags, VIEW_SELECTABLE | VIEW_SELECTED);
    EXPECT_EQ(a->flags & VIEW_SELECTED, 0);
    EXPECT_EQ(b->flags & VIEW_SELECTED, 0);
    EXPECT_EQ(container->flags, VIEW_SELECTABLE | VIEW_CONTAINER);
    EXPECT_TRUE(g_seen.empty());  // no broadcast
}

TEST_P(Views, ContainsBothEdges) {
    Rect r;
    View v(MakeRect(&r, 10, 20, 30, 60), 0);
    EXPECT_TRUE(v.Contains(10, 20));
    EXPECT_TRUE(v.Contains(30, 60));
    EXPECT_FALSE(v.Contains(31, 60));
    EXPECT_FALSE(v.Contains(30, 61));
    EXPECT_FALSE(v.Contains(9, 20));
}

TEST_P(Views, FocusFollowsTheMouseWithTheFocusBroadcasts) {
    MakeThree();
    MouseAt(100 + 60 + 5, 55);  // over B
    std::vector<std::string> order;
    for (const Seen& s : g_seen) order.push_back(s.who + ":" + std::to_string(s.command) + ":" + static_cast<const Probe*>(s.view)->name);
    // B's own handler sees no event on that poll: only the broadcasts.
    EXPECT_EQ(order, (std::vector<std::string>{"A:1001:C", "B:1001:C", "C:1001:C", "A:1000:B", "B:1000:B",
                                                "C:1000:B"}));
    EXPECT_EQ(container->current, b);
    EXPECT_TRUE(b->flags & VIEW_SELECTED);
    EXPECT_FALSE(c->flags & VIEW_SELECTED);
    // On the next poll B gets the mouse event itself.
    g_seen.clear();
    MouseAt(165, 55);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].who, "B");
    EXPECT_EQ(g_seen[0].kind, uint32_t(EVENT_MOUSE));
    // Nowhere: nobody hears of it.
    g_seen.clear();
    MouseAt(399, 249);
    EXPECT_TRUE(g_seen.empty());
}

TEST_P(Views, NonSelectableChildGetsTheMouseButNotTheFocus) {
    Rect r;
    container = new ContainerView(MakeRect(&r, 0, 0, 300, 300));
    container->Insert(a = new Probe("A", 0, 0, 50, 50));
    container->Insert(b = new Probe("B", 100, 0, 50, 50));
    a->flags &= ~VIEW_SELECTABLE;
    MouseAt(10, 10);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].who, "A");
    EXPECT_EQ(container->current, b);
}

TEST_P(Views, OverlappingChildrenPreferTheCurrentOneElseTheFirst) {
    Rect r;
    container = new ContainerView(MakeRect(&r, 0, 0, 300, 300));
    container->Insert(a = new Probe("A", 0, 0, 100, 100));
    container->Insert(b = new Probe("B", 50, 50, 100, 100));
    container->Insert(c = new Probe("C", 50, 50, 100, 100));
    MouseAt(75, 75);  // all three; C is current
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].who, "C");
    // Over A alone: A becomes current; then the point in all three goes to A.
    MouseAt(10, 10);
    g_seen.clear();
    MouseAt(75, 75);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].who, "A");
}

TEST_P(Views, EnterBecomesOkUnlessTheCurrentChildHandlesIt) {
    MakeThree();
    UiEvent e = {};
    e.kind = EVENT_KEY;
    e.keyChar = 13;
    container->HandleEvent(&e);
    EXPECT_EQ(e.kind, EVENT_NOTHING);
    EXPECT_EQ(g_pendingEvent->kind, EVENT_COMMAND);
    EXPECT_EQ(g_pendingEvent->command, COMMAND_OK);
    UiEvent next = {};
    container->GetEvent(&next);
    EXPECT_EQ(next.command, COMMAND_OK);
    c->handleKeys = true;
    e.kind = EVENT_KEY;
    container->HandleEvent(&e);
    EXPECT_EQ(g_pendingEvent->kind, EVENT_NOTHING);
    // Any other character goes to the current child; 27 is a cancel.
    g_seen.clear();
    e = {};
    e.kind = EVENT_KEY;
    e.keyChar = 'Q';
    container->HandleEvent(&e);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].who, "C");
    e.kind = EVENT_KEY;
    e.keyChar = 27;
    container->HandleEvent(&e);
    EXPECT_EQ(g_pendingEvent->command, COMMAND_CANCEL);
}

TEST_P(Views, TabMovesTheFocusOverSelectableChildren) {
    MakeThree();
    a->flags &= ~VIEW_SELECTABLE;
    UiEvent e = {};
    e.kind = EVENT_KEY;
    e.keyChar = 9;
    container->HandleEvent(&e);  // C -> (A skipped) -> B
    EXPECT_EQ(container->current, b);
    EXPECT_EQ(e.kind, EVENT_NOTHING);
    e.kind = EVENT_KEY;
    e.keyChar = 15;
    container->HandleEvent(&e);
    EXPECT_EQ(container->current, c);
    b->flags &= ~VIEW_SELECTABLE;
    EXPECT_EQ(container->FindNext(true), c);  // none other: the current one
}

TEST_P(Views, CommandsAndBroadcastsReachEveryChildOnceFirstFirst) {
    MakeThree();
    container->Broadcast(BROADCAST_SCROLL_CHANGED, b);
    UiEvent e = {};
    e.kind = EVENT_COMMAND;
    e.command = COMMAND_START;
    container->HandleEvent(&e);
    std::vector<std::string> order;
    for (const Seen& s : g_seen) order.push_back(s.who + std::to_string(s.command));
    EXPECT_EQ(order, (std::vector<std::string>{"A1102", "B1102", "C1102", "A3000", "B3000", "C3000"}));
}

TEST_P(Views, DestroyingAContainerDestroysEachChildOnce) {
    MakeThree();
    delete container;
    container = nullptr;
    EXPECT_EQ(g_destroyed, 3);
}

TEST_P(Views, DataTransferAddsEachChildsSize) {
    MakeThree();
    b->dataSize = 101;
    uint8_t buffer[200];
    container->GetData(buffer);
    container->SetData(buffer);
    EXPECT_EQ(a->gotAt, buffer);
    EXPECT_EQ(b->gotAt, buffer);
    EXPECT_EQ(c->gotAt, buffer + 101);
    EXPECT_EQ(c->setAt, buffer + 101);
    c->contextId = 7;
    EXPECT_EQ(container->GetContextId(), 7);
    c->contextId = 0;
    container->contextId = 3;
    EXPECT_EQ(container->GetContextId(), 3);
}

// A modal loop reads the devices and shows its frame on every pass, and
// ends with a command no view handles once every view accepts it.
TEST_P(Views, ModalLoopPollsUntilAnAcceptedCommand) {
    std::memset(g_primaryBits, 0, size_t(g_primaryPitch) * 600);
    Rect r;
    ModalDriver* modal = new ModalDriver(MakeRect(&r, 100, 50, 400, 250));
    modal->Insert(new Probe("D", 0, 0, 10, 10));
    Probe* refusing = new Probe("E", 20, 0, 10, 10);
    refusing->refuse = COMMAND_CANCEL;
    modal->Insert(refusing);
    EXPECT_EQ(modal->RunModal(), COMMAND_OK);
    EXPECT_EQ(modal->passes, 5);  // the cancel was refused
    EXPECT_GT(g_now, modal->firstTick);
    EXPECT_NE(ScreenPixel(250, 150), 0);
    EXPECT_EQ(g_pendingEvent->kind, EVENT_NOTHING);
    // ExecuteDialog hands the data in and, after OK, out again, and
    // destroys the view.
    uint8_t data[4];
    modal->passes = 0;
    g_destroyed = 0;
    EXPECT_EQ(ExecuteDialog(modal, data), COMMAND_OK);
    EXPECT_EQ(g_destroyed, 2);
}

TEST_P(Views, PlainViewDrawsABlendedFaceWithABlackBevel) {
    Rect r;
    View v(MakeRect(&r, 10, 10, 30, 30), 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) BackPixelRef(x, y) = 0xFFFF;
    BeginDraw();
    v.Draw();
    EndDraw();
    uint16_t mask = GetParam() ? 0x3DEF : 0x7BEF;
    EXPECT_EQ(BackPixel(20, 20), uint16_t(((0xFFFF >> 1) & mask) + ((0x0008 >> 1) & mask)));
    EXPECT_EQ(BackPixel(10, 10), 0);  // light edge: a black line
    EXPECT_EQ(BackPixel(30, 20), 0);  // the outer dark edge at x + width
    EXPECT_EQ(BackPixel(31, 20), 0xFFFF);
    EXPECT_EQ(v.drawn, 1u);
    // A child of a container that has not been drawn draws nothing.
    MakeThree();
    BackPixelRef(105, 55) = 0x1234;
    BeginDraw();
    container->DrawChildren();
    EndDraw();
    EXPECT_EQ(BackPixel(105, 55), 0x1234);
}

INSTANTIATE_TEST_SUITE_P(Formats, Views, testing::Values(false, true), test::FormatName);

}  // namespace qvr
