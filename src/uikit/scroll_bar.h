// Scroll bars and scroll views. A ScrollBar holds a value between a minimum
// and a maximum, with an arrow at each end, a page area on each side of the
// thumb and the thumb itself. While the left button is held over a part the
// bar steps its value once per frame; every change is announced to its owner
// as BROADCAST_SCROLL_CHANGED about the bar, which is how lists follow their
// bars. A bar is drawn with lines and the signs "-" and "+", or from a bar
// picture and a 20 x 20 thumb picture.
//
// A bar has no owner until a container inserts it: until then it draws
// nothing and its announcements reach nobody.
//
// A ScrollView keeps a two-dimensional offset in step with two bars.
#pragma once

#include <cstdint>

#include "uikit/view.h"

namespace qvr {

// The parts of a bar, as ScrollBar::Scroll takes them.
enum : uint16_t {
    SCROLL_LEFT_ARROW = 0,
    SCROLL_RIGHT_ARROW = 1,
    SCROLL_PAGE_LEFT = 2,
    SCROLL_PAGE_RIGHT = 3,
    SCROLL_UP_ARROW = 4,
    SCROLL_DOWN_ARROW = 5,
    SCROLL_PAGE_UP = 6,
    SCROLL_PAGE_DOWN = 7,
    SCROLL_ANNOUNCE = 8,  // no movement, only the announcement
};

class ScrollBar : public View {
public:
    // `vertical` 1 for a vertical bar, 0 for a horizontal one. Never takes
    // the focus.
    ScrollBar(const Rect* bounds, uint32_t vertical);
    // The bitmap form: the bar picture as the view's bitmap and the thumb
    // picture, both black transparent. Without a thumb picture the thumb is
    // drawn with lines.
    ScrollBar(const Rect* bounds, uint32_t vertical, const char* barBitmap, const char* thumbBitmapFile);
    ~ScrollBar() override;

    void Draw() override;
    const uint16_t* GetPalette() override;
    // Steps the part under the cursor while the left button is held.
    void HandleEvent(UiEvent* e) override;
    // Computes thumbPos and draws the thumb; nothing when max is 0.
    virtual void DrawThumb();
    // Moves the value by one part's step; 0.
    virtual uint16_t Scroll(uint16_t part);

    // Clamps the value into the new range without announcing.
    void SetRange(int32_t newMin, int32_t newMax);
    // The arrows always step by 1.
    void SetStep(int32_t page, int32_t arrow);
    // Clamps and announces, changed or not.
    void SetValue(int32_t v);
    void SetParams(int32_t v, int32_t newMin, int32_t newMax, int32_t page, int32_t arrow);

    int32_t max = 0;
    int32_t min = 0;
    int32_t pageStep = 1;
    int32_t value = 0;
    uint32_t vertical = 0;
    int32_t thumbPos = 0;      // from the bar's start; set when the thumb is drawn
    int32_t absX = 0, absY = 0;  // set when the bar handles a mouse event
    Surface* thumbBitmap = nullptr;

private:
    void Announce();
    // The part whose area holds (mx, my), or -1.
    int PartAt(int32_t mx, int32_t my) const;
};

class ScrollView : public View {
public:
    ScrollView(const Rect* bounds, ScrollBar* hBar, ScrollBar* vBar);

    // A scroll view keeps its bounds.
    void SetBounds(const Rect* r) override;
    const uint16_t* GetPalette() override;
    // H, K, M and P move the offset by one within the limits.
    void HandleEvent(UiEvent* e) override;
    // Draws what the offset shows; empty here.
    virtual void DrawContents();
    // Takes the offsets from the bars; redraws the contents when they moved.
    virtual void CheckDraw();
    virtual void ScrollTo(int32_t toX, int32_t toY);
    virtual void SetLimit(int32_t limX, int32_t limY);

    int32_t offsetX = 0, offsetY = 0;
    int32_t limitX = 0, limitY = 0;
    ScrollBar* hBar = nullptr;
    ScrollBar* vBar = nullptr;
};

}  // namespace qvr
