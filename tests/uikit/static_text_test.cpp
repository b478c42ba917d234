#include "uikit/static_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/ui_fixture.h"
#include "uikit/draw.h"

namespace qvr {

namespace {

// A window at (100, 100), drawn, so that its children draw their faces.
class StaticTexts : public test::UiTest {
protected:
    void SetUp() override {
        test::UiTest::SetUp();
        Rect r;
        window = new Window(MakeRect(&r, 100, 100, 500, 400), "", 0, 0);
        window->drawn = 1;
    }
    void TearDown() override {
        delete window;
        test::UiTest::TearDown();
    }
    static void FillBack(uint16_t value) {
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) BackPixelRef(x, y) = value;
    }
    static std::vector<uint16_t> Back() {
        std::vector<uint16_t> pixels;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) pixels.push_back(BackPixel(x, y));
        return pixels;
    }
    // The back buffer after drawing `v` alone on white.
    static std::vector<uint16_t> Drawn(View* v) {
        FillBack(0xFFFF);
        BeginDraw();
        v->Draw();
        EndDraw();
        return Back();
    }
    // One poll with the cursor at (x, y).
    void Poll(int32_t x, int32_t y) {
        g_cursorX = x;
        g_cursorY = y;
        UiEvent e = {};
        window->GetEvent(&e);
        window->HandleEvent(&e);
    }
    Window* window = nullptr;
};

// A selectable view that may refuse one end state.
class Refusing : public View {
public:
    Refusing(const Rect* bounds, uint16_t refused) : View(bounds, 0), refuse(refused) {}
    bool CanClose(uint16_t state) override { return state != refuse; }
    uint16_t refuse;
};

// A top-level view whose second and fourth event requests yield
// COMMAND_CANCEL and then COMMAND_OK.
template <class Base>
class Driven : public Base {
public:
    using Base::Base;
    void GetEvent(UiEvent* e) override {
        Base::GetEvent(e);
        if (++passes == 2 || passes == 4) {
            e->kind = EVENT_COMMAND;
            e->command = passes == 2 ? COMMAND_CANCEL : COMMAND_OK;
        }
    }
    int passes = 0;
};

}  // namespace

// Each case draws as its whole lines written one under the other, 8 pixels
// apart, from two pixels inside the view (OutText lifts text by 6).
TEST_P(StaticTexts, TextFollowsTheGridOfItsKind) {
    const struct {
        bool label;
        int32_t width, height;
        const char* text;
        std::vector<const char*> lines;
    } cases[] = {
        {false, 100, 60, "ABCDEFGHIJKLMNOP", {"ABCDEFGHIJKL", "MNOP"}},
        {false, 102, 60, "ABCDEFGHIJKLMNOP", {"ABCDEFGHIJKL", "MNOP"}},
        {false, 103, 60, "ABCDEFGHIJKLMNOP", {"ABCDEFGHIJKLM", "NOP"}},
        {true, 100, 60, "ABCDEFGHIJKLMNOP", {"ABCDEFGHIJKL", "MNOP"}},
        {true, 101, 60, "ABCDEFGHIJKLMNOP", {"ABCDEFGHIJKLM", "NOP"}},
        {false, 100, 60, "\rAB\rCD", {"AB", "CD"}},
        {true, 100, 60, "\rAB\rCD", {"", "AB", "CD"}},
        {false, 100, 60, "AB\r\rCD", {"AB", "CD"}},
        {true, 100, 60, "AB\r\rCD", {"AB", "", "CD"}},
        // Rows 6 and 14 lie inside a view 22 tall, row 22 does not.
        {false, 100, 22, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", {"ABCDEFGHIJKL", "MNOPQRSTUVWX"}},
    };
    for (const auto& c : cases) {
        Rect r;
        MakeRect(&r, 20, 40, 20 + c.width, 40 + c.height);
        StaticText* view = c.label ? new Label(&r, "", nullptr) : new StaticText(&r, "");
        window->Insert(view);
        uint16_t colour = c.label ? 0x0008 : 0x000F;  // an unlit label's
        std::vector<uint16_t> expected = Drawn(view);  // the face alone
        FillBack(0xFFFF);
        for (size_t i = 0; i < c.lines.size(); ++i) {
            for (int y = 0; y < kScreenHeight; ++y)
                for (int x = 0; x < kScreenWidth; ++x) BackPixelRef(x, y) = expected[y * kScreenWidth + x];
            BeginDraw();
            SetTextJustify(TA_LEFT, TA_TOP);
            SetDrawColor(colour);
            OutText(122, 142 + 8 * int32_t(i), c.lines[i]);
            EndDraw();
            expected = Back();
        }
        view->text = c.text;
        EXPECT_EQ(view->GetText(), c.text);
        EXPECT_TRUE(Drawn(view) == expected) << c.label << " " << c.width << " " << c.text;
    }
}

// Until a container takes it, a static text has no owner: it reads the
// devices itself, draws nothing and a label moves no focus.
TEST_P(StaticTexts, WithoutAnOwnerNothingIsDrawnOrAnnounced) {
    Rect r;
    View field(MakeRect(&r, 0, 0, 50, 20), 0);
    StaticText text(MakeRect(&r, 10, 10, 110, 30), "LOOSE");
    Label label(MakeRect(&r, 10, 40, 110, 60), "LOOSE", &field);
    EXPECT_EQ(text.owner, nullptr);
    EXPECT_EQ(text.flags & VIEW_SELECTABLE, 0);
    UiEvent e = {};
    text.GetEvent(&e);
    EXPECT_EQ(e.kind, EVENT_MOUSE);
    FillBack(0x1234);
    std::vector<uint16_t> before = Back();
    BeginDraw();
    text.Draw();
    label.Draw();
    EndDraw();
    EXPECT_TRUE(Back() == before);
    e.kind = EVENT_MOUSE;
    label.HandleEvent(&e);
    EXPECT_EQ(label.highlighted, 0u);
    EXPECT_EQ(e.kind, EVENT_MOUSE);
}

// The cursor passing over a label, without a click, moves the focus to the
// labelled view; the focus leaving that view puts the label out.
TEST_P(StaticTexts, HoveringALabelFocusesItsView) {
    Rect r;
    View* field = new View(MakeRect(&r, 100, 10, 200, 30), 0);
    View* other = new View(MakeRect(&r, 100, 60, 200, 80), 0);
    Window elsewhere(MakeRect(&r, 0, 0, 10, 10), "", 0, 0);
    View* foreign = new View(MakeRect(&r, 0, 0, 5, 5), 0);
    elsewhere.Insert(foreign);
    Label* label = new Label(MakeRect(&r, 10, 10, 90, 30), "NAME", field);
    Label* stray = new Label(MakeRect(&r, 10, 60, 90, 80), "STRAY", foreign);
    window->Insert(field);
    window->Insert(label);
    window->Insert(stray);
    window->Insert(other);
    ASSERT_EQ(window->current, other);

    Poll(150, 120);  // over the label
    EXPECT_EQ(window->current, field);
    EXPECT_TRUE(field->flags & VIEW_SELECTED);
    EXPECT_FALSE(other->flags & VIEW_SELECTED);
    EXPECT_EQ(label->highlighted, 1u);
    Poll(250, 170);  // onto the other view
    EXPECT_EQ(window->current, other);
    EXPECT_EQ(label->highlighted, 0u);
    // A label naming a view of another container leaves the focus alone.
    Poll(150, 170);
    EXPECT_EQ(window->current, other);
    EXPECT_EQ(elsewhere.current, foreign);
    // Focus reaching the field any other way lights the label too.
    field->Select();
    EXPECT_EQ(label->highlighted, 1u);
}

// A dialog's modal loop ends on COMMAND_CANCEL even though a child refuses
// it; a window's goes on to the OK its children accept.
TEST_P(StaticTexts, DialogEndsOnCancelThoughAChildRefuses) {
    Rect r;
    MakeRect(&r, 200, 150, 600, 450);
    Driven<Window>* plain = new Driven<Window>(&r, "", 0, 0);
    Driven<Dialog>* dialog = new Driven<Dialog>(&r, "Title");
    plain->Insert(new Refusing(MakeRect(&r, 10, 10, 50, 30), COMMAND_CANCEL));
    dialog->Insert(new Refusing(MakeRect(&r, 10, 10, 50, 30), COMMAND_CANCEL));
    EXPECT_EQ(plain->RunModal(), COMMAND_OK);
    EXPECT_EQ(plain->passes, 4);
    EXPECT_EQ(dialog->RunModal(), COMMAND_CANCEL);
    EXPECT_EQ(dialog->passes, 2);
    // Other end states still ask the children.
    static_cast<Refusing*>(dialog->first)->refuse = COMMAND_OK;
    EXPECT_FALSE(dialog->CanClose(COMMAND_OK));
    delete plain;
    delete dialog;
}

INSTANTIATE_TEST_SUITE_P(Formats, StaticTexts, testing::Values(false, true), test::FormatName);

}  // namespace qvr
