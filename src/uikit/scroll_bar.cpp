/*
 * Turns mouse presses and keys into clamped scroll positions and keeps bars and scrolled contents
 * in agreement through broadcasts and comparison. A bar's mouse handling finds the part under the
 * cursor, changes the value and broadcasts to the owner. Drawing turns the value into a thumb
 * position, which later hit tests read, so a bar must be drawn before its page areas match its
 * value. The scroll view pushes its offset into its bars when it moves itself, and picks up
 * movements made on the bars when its draw check runs.
 */
#include "uikit/scroll_bar.h"

#include "shell/bitmap.h"
#include "shell/display.h"
#include "shell/input.h"
#include "uikit/draw.h"

namespace qvr {

// Bar fill, the two end lines, the signs and the thumb.
static const uint16_t kScrollBarPalette[16] = {0x01C0, 0x1E00, 0x000A, 0x000E};
static const uint16_t kScrollViewPalette[16] = {0x0006, 0x000F, 0x0000, 0x0007};

// The arrows are this long; the thumb is drawn 12 pixels from the start and
// is 10 long along the bar, so it travels over the length less 34.
constexpr int32_t kArrowLength = 10;
constexpr int32_t kThumbTravelMargin = 34;

ScrollBar::ScrollBar(const Rect* bounds, uint32_t isVertical) : View(bounds, 0), vertical(isVertical) {
    flags &= ~VIEW_SELECTABLE;
}

ScrollBar::ScrollBar(const Rect* bounds, uint32_t isVertical, const char* barBitmap, const char* thumbBitmapFile)
    : View(barBitmap, bounds), vertical(isVertical) {
    flags &= ~VIEW_SELECTABLE;
    thumbBitmap = DDLoadBitmap(g_directDraw, thumbBitmapFile, 0, 0);
    if (thumbBitmap) DDSetColorKey(thumbBitmap, 0);
}

ScrollBar::~ScrollBar() {
    // The bar owns the thumb surface it loaded; the pointer is null for the line-drawn form and
    // after a failed load.
    if (thumbBitmap) thumbBitmap->Release();
}

const uint16_t* ScrollBar::GetPalette() { return kScrollBarPalette; }

void ScrollBar::Announce() { SendEvent(owner, EVENT_BROADCAST, BROADCAST_SCROLL_CHANGED, this); }

// The minimum is applied last, so it wins if the two bounds cross. An owner that needs to hear of
// a clamped value has to be told separately, as SetParams does through SetValue.
void ScrollBar::SetRange(int32_t newMin, int32_t newMax) {
    HideMouse();
    min = newMin;
    max = newMax;
    if (value > max) value = max;
    if (value < min) value = min;
    ShowMouse();
}

void ScrollBar::SetStep(int32_t page, int32_t) { pageStep = page; }

void ScrollBar::SetValue(int32_t v) {
    if (v > max) v = max;
    if (v < min) v = min;
    value = v;
    Announce();
}

// The range goes first because SetValue clamps against it: going from 0..10 to 0..100 with value
// 50, the reverse order would leave 10. The owner gets a single announcement, once range, step and
// value all agree.
void ScrollBar::SetParams(int32_t v, int32_t newMin, int32_t newMax, int32_t page, int32_t arrow) {
    SetRange(newMin, newMax);
    SetStep(page, arrow);
    SetValue(v);
}

// Movements announce only when the value changes, so an arrow held at the end of the range sends
// nothing. Only the value moves here; thumbPos stays as last drawn until DrawThumb runs again.
uint16_t ScrollBar::Scroll(uint16_t part) {
    HideMouse();
    switch (part) {
    case SCROLL_LEFT_ARROW:
    case SCROLL_UP_ARROW:
        if (value > min) {
            --value;
            Announce();
        }
        break;
    case SCROLL_RIGHT_ARROW:
    case SCROLL_DOWN_ARROW:
        if (value < max) {
            ++value;
            Announce();
        }
        break;
    case SCROLL_PAGE_LEFT:
    case SCROLL_PAGE_UP:
        if (value > min) {
            // A page step that would pass the end lands on it: value 3 with page 10 and min 0
            // gives 0.
            value = value - pageStep < min ? min : value - pageStep;
            Announce();
        }
        break;
    case SCROLL_PAGE_RIGHT:
    case SCROLL_PAGE_DOWN:
        if (value < max) {
            value = value + pageStep > max ? max : value + pageStep;
            Announce();
        }
        break;
    case SCROLL_ANNOUNCE:
        Announce();
        break;
    default:
        break;
    }
    ShowMouse();
    return 0;
}

static bool Between(int32_t v, int32_t low, int32_t high) { return v > low && v < high; }

// Relies on absX and absY, set by HandleEvent just before, and on thumbPos from the last draw.
// With height 134 and thumbPos 50, offsets 1 to 9 are the up arrow, 11 to 59 page up, 71 to 123
// page down and 125 to 133 the down arrow. The thumb's 60 to 70 gives -1, so pressing it moves
// nothing.
int ScrollBar::PartAt(int32_t mx, int32_t my) const {
    // Tested in this order: the far arrow, the near arrow, then the page
    // areas before and after the thumb. All bounds are exclusive.
    int32_t w = width, h = height;
    if (vertical) {
        if (!Between(mx, absX, absX + w)) return -1;
        if (Between(my, absY + h - kArrowLength, absY + h)) return SCROLL_DOWN_ARROW;
        if (Between(my, absY, absY + kArrowLength)) return SCROLL_UP_ARROW;
        if (Between(my, absY + kArrowLength, absY + thumbPos + 10)) return SCROLL_PAGE_UP;
        if (Between(my, absY + thumbPos + 20, absY + h - kArrowLength)) return SCROLL_PAGE_DOWN;
        return -1;
    }
    if (!Between(my, absY, absY + h)) return -1;
    if (Between(mx, absX + w - kArrowLength, absX + w)) return SCROLL_RIGHT_ARROW;
    if (Between(mx, absX, absX + kArrowLength)) return SCROLL_LEFT_ARROW;
    if (Between(mx, absX + kArrowLength, absX + thumbPos + 10)) return SCROLL_PAGE_LEFT;
    if (Between(mx, absX + thumbPos + 20, absX + w - kArrowLength)) return SCROLL_PAGE_RIGHT;
    return -1;
}

void ScrollBar::HandleEvent(UiEvent* e) {
    if (e->kind != EVENT_MOUSE) return;
    absX = AbsoluteX();
    absY = AbsoluteY();
    // The button held, not its press edge: a held arrow steps every frame.
    if (g_input.mouseLeft) {
        int part = PartAt(e->mouseX, e->mouseY);
        if (part >= 0) Scroll(static_cast<uint16_t>(part));
    }
    // Every mouse event is consumed, even with the button up or the cursor on no part.
    ClearEvent(e);
}

void ScrollBar::Draw() {
    // Nothing until a container holds the bar and has been drawn.
    if (!owner || !owner->drawn) return;
    View::Draw();
    // With a bar picture the end lines and signs are left out; only the thumb goes on top.
    if (hasBitmap) {
        DrawThumb();
        return;
    }
    HideMouse();
    int32_t ax = AbsoluteX(), ay = AbsoluteY(), w = width, h = height;
    SetTextJustify(TEXT_CENTRED, TA_BOTTOM);
    if (vertical) {
        SetDrawColor(GetColor(1));
        DrawLine(ax, ay + 10, ax + w, ay + 10);
        SetDrawColor(GetColor(2));
        DrawLine(ax, ay + 11, ax + w - 2, ay + 11);
        SetDrawColor(GetColor(3));
        OutText(ax + w / 2, ay + 9, "-");
        SetDrawColor(GetColor(1));
        DrawLine(ax, ay + h - 10, ax + w, ay + h - 10);
        SetDrawColor(GetColor(2));
        DrawLine(ax, ay + h - 11, ax + w, ay + h - 11);
        SetDrawColor(GetColor(3));
        OutText(ax + w / 2, ay + h - 2, "+");
    } else {
        SetDrawColor(GetColor(1));
        DrawLine(ax + 10, ay, ax + 10, ay + h);
        SetDrawColor(GetColor(2));
        DrawLine(ax + 11, ay, ax + 11, ay + h);
        SetDrawColor(GetColor(3));
        OutText(ax + 5, ay + h / 2 + 5, "-");
        SetDrawColor(GetColor(1));
        DrawLine(ax + w - 10, ay, ax + w - 10, ay + h);
        SetDrawColor(GetColor(2));
        DrawLine(ax + w - 11, ay, ax + w - 11, ay + h);
        SetDrawColor(GetColor(3));
        OutText(ax + w - 5, ay + h / 2 + 5, "+");
    }
    DrawThumb();
    ShowMouse();
}

void ScrollBar::DrawThumb() {
    // Guards the divisions below; thumbPos keeps its previous value.
    if (max == 0) return;
    int32_t ax = AbsoluteX(), ay = AbsoluteY();
    int32_t anchorX, anchorY;
    if (vertical) {
        // Multiplying before dividing keeps the integer result exact enough: height 134, value 25
        // and max 50 give 100 * 25 / 50 = 50, while 25 / 50 first would give 0.
        thumbPos = (height - kThumbTravelMargin) * value / max;
        anchorX = ax + 2;
        anchorY = ay + thumbPos + 12;
    } else {
        thumbPos = (width - kThumbTravelMargin) * value / max;
        anchorX = ax + thumbPos + 12;
        anchorY = ay + 2;
    }
    if (thumbBitmap) {
        // The 20 x 20 picture extends 5 pixels beyond the 10-pixel thumb on either side along the
        // bar.
        RECT dst = {anchorX - 5, anchorY - 5, anchorX + 15, anchorY + 15};
        BlitToDrawSurface(&dst, thumbBitmap, nullptr, DDBLT_KEYSRC | DDBLT_WAIT);
        return;
    }
    // Without a picture (none given, or it could not be loaded): lines.
    SetDrawColor(GetColor(3));
    // Both orientations stack horizontal lines downwards: 11 long ones for a vertical bar, or
    // 10-pixel ones filling the height of a horizontal bar.
    int32_t lines = vertical ? 11 : height - 3;
    int32_t length = vertical ? width - 4 : 10;
    for (int32_t i = 0; i < lines; ++i) DrawLine(anchorX, anchorY + i, anchorX + length, anchorY + i);
    SetWriteMode(R2_COPYPEN);
}

ScrollView::ScrollView(const Rect* bounds, ScrollBar* horizontal, ScrollBar* verticalBar)
    : View(bounds, 0), hBar(horizontal), vBar(verticalBar) {}

void ScrollView::SetBounds(const Rect*) {}

const uint16_t* ScrollView::GetPalette() { return kScrollViewPalette; }

// A movement key is consumed even when the offset is already at its limit; other keys stay in the
// event for someone else. A broadcast from either bar is consumed without touching the offset,
// which CheckDraw updates later.
void ScrollView::HandleEvent(UiEvent* e) {
    View::HandleEvent(e);
    if (e->kind == EVENT_KEY) {
        switch (e->keyChar) {
        case 'H':
            if (offsetY > 0) ScrollTo(offsetX, offsetY - 1);
            break;
        case 'K':
            if (offsetX > 0) ScrollTo(offsetX - 1, offsetY);
            break;
        case 'M':
            if (offsetX < limitX) ScrollTo(offsetX + 1, offsetY);
            break;
        case 'P':
            if (offsetY < limitY) ScrollTo(offsetX, offsetY + 1);
            break;
        default:
            return;
        }
        ClearEvent(e);
    } else if (e->kind == EVENT_BROADCAST && e->command == BROADCAST_SCROLL_CHANGED && e->view &&
               (e->view == hBar || e->view == vBar)) {
        ClearEvent(e);
    }
}

void ScrollView::DrawContents() {}

void ScrollView::CheckDraw() {
    // An axis without a bar keeps its own offset, so it never causes a redraw here.
    int32_t newX = hBar ? hBar->value : offsetX;
    int32_t newY = vBar ? vBar->value : offsetY;
    if (newX == offsetX && newY == offsetY) return;
    offsetX = newX;
    offsetY = newY;
    DrawContents();
}

// Callers keep the target within the limits, as HandleEvent does, because the bars clamp their
// copy while the offset is stored as given. Storing it here also makes the next CheckDraw find no
// difference and skip a second redraw.
void ScrollView::ScrollTo(int32_t toX, int32_t toY) {
    if (hBar) hBar->SetValue(toX);
    if (vBar) vBar->SetValue(toY);
    offsetX = toX;
    offsetY = toY;
    DrawContents();
}

// A smaller limit can lower a bar's value silently; the offset follows at the next CheckDraw, and
// stays as it is on an axis without a bar.
void ScrollView::SetLimit(int32_t limX, int32_t limY) {
    limitX = limX;
    limitY = limY;
    if (hBar) hBar->SetRange(0, limX);
    if (vBar) vBar->SetRange(0, limY);
}

}  // namespace qvr
