#include "uikit/edit_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "support/ui_fixture.h"

namespace qvr {

namespace {

const std::string kThirty = "ABCDEFHIJKLMNPQRSTUVWXYZ123456";  // 30 characters

// A container at (100, 100) holding one field 200 x 20 at (10, 10) that
// takes 100 characters and has the focus.
class EditLines : public test::UiTest {
protected:
    void SetUp() override {
        test::UiTest::SetUp();
        Rect r;
        box = new ContainerView(MakeRect(&r, 100, 100, 500, 300));
        box->Insert(field = new EditLine(MakeRect(&r, 10, 10, 210, 30), 100));
    }
    void TearDown() override {
        delete box;
        test::UiTest::TearDown();
    }
    // Hands one key character to the field; the event's kind afterwards.
    uint32_t Key(uint8_t c, EditLine* to = nullptr) {
        UiEvent e = {};
        e.kind = EVENT_KEY;
        e.keyChar = c;
        e.keyCode = c;
        (to ? to : field)->HandleEvent(&e);
        return e.kind;
    }
    void Keys(uint8_t c, int times) {
        for (int i = 0; i < times; ++i) Key(c);
    }
    void Set(const std::string& s) { field->SetData(s.c_str()); }
    // The whole block GetData writes.
    std::string Data() {
        std::string out(field->DataSize(), '\xAA');
        field->GetData(out.data());
        return out;
    }
    // The text GetData gives, up to its terminator.
    std::string Text() { return Data().c_str(); }
    ContainerView* box = nullptr;
    EditLine* field = nullptr;
};

}  // namespace

TEST_P(EditLines, TheWidthGivesTheVisibleCharactersAndTheLimitTheBlock) {
    const struct {
        int32_t width, maxLength;
        int32_t visible, dataSize;
    } cases[] = {
        {200, 100, 22, 101}, {180, 100, 20, 101}, {280, 100, 32, 101},
        {27, 255, 1, 256},   {0, 300, 1, 256},    {200, 0, 22, 2},
    };
    for (const auto& c : cases) {
        Rect r;
        EditLine line(MakeRect(&r, 0, 0, c.width, 20), c.maxLength);
        EXPECT_EQ(line.visibleChars, c.visible) << c.width;
        EXPECT_EQ(line.DataSize(), c.dataSize) << c.maxLength;
        EXPECT_EQ(line.first, 1);
        EXPECT_EQ(line.cursor, 0);
    }
}

TEST_P(EditLines, StartAndEndKeysMoveTheWindowAndAreNotTyped) {
    Set(kThirty);
    EXPECT_EQ(Key('O'), EVENT_NOTHING);
    EXPECT_EQ(field->cursor, 22);
    EXPECT_EQ(field->first, 9);
    EXPECT_EQ(std::string(field->GetText()), kThirty.substr(8));
    EXPECT_EQ(Key('G'), EVENT_NOTHING);
    EXPECT_EQ(field->cursor, 0);
    EXPECT_EQ(field->first, 1);
    EXPECT_EQ(Text(), kThirty);
}

TEST_P(EditLines, TypingPastTheRightEdgeScrollsOneCharacterAKey) {
    for (char c : kThirty.substr(0, 22)) EXPECT_EQ(Key(c), EVENT_NOTHING);
    EXPECT_EQ(field->cursor, 22);
    EXPECT_EQ(field->first, 1);
    for (int i = 22; i < 30; ++i) {
        Key(kThirty[i]);
        EXPECT_EQ(field->cursor, 22) << i;
        EXPECT_EQ(field->first, i - 20) << i;
    }
    EXPECT_EQ(Text(), kThirty);
    // Left walks back through the window, then scrolls it.
    Keys(203, 23);
    EXPECT_EQ(field->cursor, 0);
    EXPECT_EQ(field->first, 8);
    // Right stops at the end of the text.
    Keys(244, 40);
    EXPECT_EQ(field->cursor, 22);
    EXPECT_EQ(field->first, 9);
}

TEST_P(EditLines, InsertAndDeleteAtTheCursor) {
    for (char c : std::string("DN")) Key(c);
    Key(203);
    Key('A');
    EXPECT_EQ(Text(), "DAN");
    Key(244);
    Key(8);
    EXPECT_EQ(Text(), "DA");
    EXPECT_EQ(field->cursor, 2);
}

TEST_P(EditLines, AFullFieldEatsTheKeyUnchanged) {
    Set(std::string(100, 'Q'));
    Key('O');
    const std::string before = Data();
    EXPECT_EQ(Key('Z'), EVENT_NOTHING);
    EXPECT_EQ(Data(), before);
    EXPECT_EQ(field->length, 100);
}

TEST_P(EditLines, AFieldOf255CharactersKeepsItsTerminator) {
    Rect r;
    EditLine line(MakeRect(&r, 0, 0, 200, 20), 255);
    for (int i = 0; i < 300; ++i) Key('Q', &line);
    EXPECT_EQ(line.length, 255);
    EXPECT_EQ(line.text[255], 0);
    EXPECT_EQ(std::strlen(line.GetText()), 22u);
    std::string out(256, '\xAA');
    line.GetData(out.data());
    EXPECT_EQ(out, std::string(255, 'Q') + '\0');
}

TEST_P(EditLines, BackspaceAtTheLeftEdgeDeletesNothing) {
    Set(kThirty);
    EXPECT_EQ(Key(8), EVENT_NOTHING);
    EXPECT_EQ(Text(), kThirty);
    EXPECT_EQ(field->cursor, 0);
    EXPECT_EQ(field->first, 1);
    // At a scrolled field's left edge it only scrolls.
    Key('O');
    Keys(203, 22);
    Key(8);
    EXPECT_EQ(Text(), kThirty);
    EXPECT_EQ(field->cursor, 0);
    EXPECT_EQ(field->first, 8);
}

TEST_P(EditLines, GetDataWritesTheTextZerosAndATerminatorAndNoMore) {
    for (char c : std::string("DAN")) Key(c);
    std::vector<char> out(102, '\xAA');
    field->GetData(out.data());
    EXPECT_EQ(std::string(out.data(), 3), "DAN");
    for (int i = 3; i <= 100; ++i) EXPECT_EQ(out[i], 0) << i;
    EXPECT_EQ(out[101], '\xAA');
}

TEST_P(EditLines, SetDataKeepsAtMostTheLimit) {
    std::string long150(150, 'B');
    long150.replace(0, 30, kThirty);
    Set(long150);
    EXPECT_EQ(field->length, 100);
    EXPECT_EQ(Text(), long150.substr(0, 100));
    // Nor reads past the limit of a block without a terminator.
    std::vector<char> block(100, 'K');
    field->SetData(block.data());
    EXPECT_EQ(Text(), std::string(100, 'K'));
}

// Deleting from the end of a scrolled text leaves the window past it; the
// cursor keys and typing must still land on the text, not behind its end.
TEST_P(EditLines, AfterDeletingWhileScrolledKeysStayOnTheText) {
    Set(kThirty);
    Key('O');
    Keys(8, 22);
    EXPECT_EQ(field->length, 8);
    EXPECT_EQ(field->cursor, 0);
    EXPECT_EQ(field->first, 9);
    EXPECT_EQ(Key(244), EVENT_NOTHING);
    EXPECT_EQ(field->cursor, 0);
    Key('A');
    EXPECT_EQ(Text(), kThirty.substr(0, 8) + "A");
    EXPECT_EQ(field->length, 9);
    // The end of a text that fits shows it from its start.
    Keys(8, 1);
    Key('O');
    EXPECT_EQ(field->cursor, 8);
    EXPECT_EQ(field->first, 1);
}

TEST_P(EditLines, SetDataOfAShorterTextClearsTheOldTail) {
    Set(kThirty);
    Key('O');
    Set("AB");
    EXPECT_EQ(Data(), std::string("AB") + std::string(99, '\0'));
    EXPECT_LE(field->first - 1 + field->cursor, 2);
    Key('C');
    EXPECT_EQ(Text(), "ABC");
}

TEST_P(EditLines, OtherKeysAndTheMouseAreLeftToTheBaseView) {
    for (uint8_t c : {uint8_t(0), uint8_t(13), uint8_t(241), uint8_t(242)}) EXPECT_EQ(Key(c), EVENT_KEY) << int(c);
    EXPECT_EQ(Text(), "");
    // A click inside the field moves the focus, not the text cursor.
    Rect r;
    EditLine* other = new EditLine(MakeRect(&r, 10, 40, 210, 60), 100);
    box->Insert(other);
    Set(kThirty);
    Key(244);
    g_input.leftClicked = 1;
    g_cursorX = 300;
    g_cursorY = 120;
    UiEvent e = {};
    box->GetEvent(&e);
    box->HandleEvent(&e);
    EXPECT_EQ(box->current, field);
    EXPECT_EQ(field->cursor, 1);
}

// Through a container and the real keyboard: D, A, N typed; O moves the
// cursor instead of being typed.
TEST_P(EditLines, TheKeyboardTypesIntoTheFocusedField) {
    for (uint8_t key : {DIK_D, DIK_A, DIK_N, DIK_O}) {
        g_input.keys[key] = 0x80;
        UiEvent e = {};
        box->GetEvent(&e);
        box->HandleEvent(&e);
        EXPECT_EQ(e.kind, EVENT_NOTHING);
        g_input.keys[key] = 0;
        g_now += 200;
    }
    EXPECT_EQ(Text(), "DAN");
    EXPECT_EQ(field->cursor, 3);
}

// Marks, cursor bar and field bar as drawn, with and without the focus.
TEST_P(EditLines, DrawShowsTheScrollMarksAndTheCursorWithTheFocus) {
    const uint16_t mask = GetParam() ? 0x3DEF : 0x7BEF;
    auto blend = [mask](uint16_t base, uint16_t colour) {
        return uint16_t(((base >> 1) & mask) + ((colour >> 1) & mask));
    };
    // Text and marks: 0xFFFF and 0x0007 read as 0x00BBGGRR.
    const uint16_t yellow = ColourToPixel(RGB(255, 255, 0), GetParam());
    const uint16_t dark = ColourToPixel(RGB(7, 0, 0), GetParam());
    const int ax = 110, ay = 110, below = ay + 16;  // a row under the text
    for (char c : kThirty) Key(c);  // cursor 22, first 9: only "<"
    const struct {
        uint8_t key;
        bool focus;
        bool left, right;
        int cursorX;  // -1: no cursor bar
    } cases[] = {
        {0, true, true, false, 22},
        {'G', true, false, true, 0},
        {'O', false, true, false, -1},
    };
    for (const auto& c : cases) {
        if (c.key) Key(c.key);
        Rect r;
        if (!c.focus) box->Insert(new EditLine(MakeRect(&r, 0, 0, 0, 0), 1));
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) BackPixelRef(x, y) = 0;
        BeginDraw();
        field->Draw();
        EndDraw();
        const uint16_t ink = c.focus ? yellow : dark;
        auto inked = [&](int x0, int x1) {
            bool any = false;
            for (int y = ay + 2; y < ay + 18; ++y)  // inside the field bar
                for (int x = x0; x < x1; ++x) any |= BackPixel(x, y) == ink;
            return any;
        };
        EXPECT_EQ(inked(ax + 2, ax + 10), c.left) << int(c.key);
        EXPECT_EQ(inked(ax + 190, ax + 198), c.right) << int(c.key);
        EXPECT_TRUE(inked(ax + 10, ax + 186)) << int(c.key);  // the text
        const uint16_t bar = blend(0, c.focus ? 0xE000 : 0xB000);
        EXPECT_EQ(BackPixel(ax + 100, below), bar) << int(c.key);
        if (c.cursorX >= 0) EXPECT_EQ(BackPixel(ax + 10 + c.cursorX * 8 + 4, below), blend(bar, 0xFFFF));
        else EXPECT_EQ(BackPixel(ax + 10 + 22 * 8 + 4, below), bar);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, EditLines, testing::Values(false, true), test::FormatName);

}  // namespace qvr
