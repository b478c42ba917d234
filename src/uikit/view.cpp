/*
 * Implements the rectangles the user interface is built from, and the containers that link them in
 * a circular list and own them. A modal loop drives them: each pass polls the devices, lets the
 * view fetch and handle an event, then redraws it. A container routes the event by kind, to its
 * current child, to the child under the mouse or to all children. A command that no child clears
 * reaches OnUnhandledEvent, which stores it in endState, and the loop stops once CanClose accepts
 * that value. Focus moves and routing rely on the current child, which Insert sets.
 */
#include "uikit/view.h"

#include "platform/clock.h"
#include "platform/harness.h"
#include "shell/bitmap.h"
#include "shell/dirty.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "uikit/draw.h"

namespace qvr {

// DrawFrame asks for entries 0 to 2: the face, the top and left lines, the bottom and right lines.
// The other entries are zero.
static const uint16_t kViewPalette[16] = {0x0008, 0x000F, 0x0000};

View::View(const Rect* bounds, uint16_t viewFlags) : flags(viewFlags | VIEW_SELECTABLE) { InitBounds(bounds); }

View::View(const char* bitmapFile, const Rect* bounds) : flags(VIEW_SELECTABLE) {
    InitBounds(bounds);
    bitmap = DDLoadBitmap(g_directDraw, bitmapFile, 0, 0);
    // Without a bitmap hasBitmap stays 0, and Draw falls back to DrawFrame.
    if (bitmap) {
        DDSetColorKey(bitmap, 0);
        hasBitmap = 1;
    }
}

View::~View() {
    if (bitmap) bitmap->Release();
}

void View::SetBounds(const Rect* r) {
    x = r->left;
    y = r->top;
    width = r->right - r->left;
    height = r->bottom - r->top;
}

// The qualified call bypasses ContainerView's empty override, so a container gets its bounds here
// too.
void View::InitBounds(const Rect* r) { View::SetBounds(r); }

uint16_t View::DataSize() { return 0; }

uint16_t View::RunModal() { return 0; }

void View::GetData(void*) {}

void View::SetData(const void*) {}

uint16_t View::GetContextId() { return contextId; }

const uint16_t* View::GetPalette() { return kViewPalette; }

bool View::CanClose(uint16_t) { return true; }

// A view at x 0 with width 24 contains 0 to 24, so it shares column 24 with a neighbour that
// starts there.
bool View::Contains(int32_t px, int32_t py) const {
    return px >= x && px <= x + width && py >= y && py <= y + height;
}

POINT View::ScreenToLocal(int32_t px, int32_t py) const { return POINT{px - x, py - y}; }

int32_t View::AbsoluteX() const { return owner ? x + owner->x : x; }

int32_t View::AbsoluteY() const { return owner ? y + owner->y : y; }

// MoveFocus checks nothing itself, so the tests for an owner, a real change and a selectable view
// are made here.
void View::Select() {
    if (owner && owner->current != this && (flags & VIEW_SELECTABLE)) owner->MoveFocus(this);
}

void View::HandleEvent(UiEvent* e) {
    // The owner's mouse routing puts the child that was hit in e->view before it calls this.
    if (e->kind != EVENT_MOUSE || !owner || !e->view) return;
    if (e->view == owner->current || !(e->view->flags & VIEW_SELECTABLE)) return;
    owner->MoveFocus(e->view);
    ClearEvent(e);
}

void View::BlitBitmap(const RECT* src, uint32_t bltFlags) {
    int32_t ax = AbsoluteX(), ay = AbsoluteY();
    RECT dst = {ax, ay, ax + width, ay + height};
    BlitToDrawSurface(&dst, bitmap, src, bltFlags);
}

// The blended face and the two-pixel bevel every plain view is drawn with;
// the lines are drawn with the context's pen, so they are black.
static void DrawFrame(View* v, int32_t ax, int32_t ay) {
    int32_t w = v->width, h = v->height;
    SetDrawColor(v->GetColor(0));
    FillBarBlended(ax + 2, ay + 2, ax + w - 2, ay + h - 2);
    SetDrawColor(v->GetColor(1));
    DrawLine(ax, ay, ax + w - 1, ay);
    DrawLine(ax, ay, ax, ay + h - 1);
    DrawLine(ax + 1, ay + 1, ax + w - 2, ay + 1);
    DrawLine(ax + 1, ay + 1, ax + 1, ay + h - 2);
    SetDrawColor(v->GetColor(2));
    DrawLine(ax + 1, ay + h - 1, ax + w - 1, ay + h - 1);
    DrawLine(ax + w - 1, ay + 1, ax + w - 1, ay + h - 1);
    DrawLine(ax, ay + h, ax + w, ay + h);
    DrawLine(ax + w, ay, ax + w, ay + h);
}

void View::Draw() {
    // A container sets its own drawn flag before it draws its children, so this stops only
    // children drawn ahead of their owner.
    if (owner && !owner->drawn) return;
    if (g_mouseEvents) HideMouse();
    if (hasBitmap)
        BlitBitmap(nullptr, DDBLT_KEYSRC | DDBLT_WAIT);
    else
        DrawFrame(this, AbsoluteX(), AbsoluteY());
    if (g_mouseEvents) ShowMouse();
    drawn = 1;
}

ContainerView::ContainerView(const Rect* bounds) : View(bounds, VIEW_CONTAINER) {}

ContainerView::ContainerView(const char* bitmapFile, const Rect* bounds) : View(bitmapFile, bounds) {}

// Children must come from new and belong to one container. A child's destructor does not unlink
// it, so an inserted child must not be deleted elsewhere.
ContainerView::~ContainerView() {
    if (!first) return;
    // Open the circle, then free each child once.
    first->prev->next = nullptr;
    for (View* child = first; child;) {
        // Read before the delete, which takes the child's links with it.
        View* following = child->next;
        delete child;
        child = following;
    }
    first = current = nullptr;
}

void ContainerView::SetBounds(const Rect*) {}

uint16_t ContainerView::DataSize() { return 0; }

const uint16_t* ContainerView::GetPalette() { return kViewPalette; }

// Inserting A, B and C in a row gives the circle A, B, C with C current and first still A. If the
// focus has moved back to A, a new child lands between A and B. The new child becomes current even
// when it is not selectable, and no focus broadcast is sent.
void ContainerView::Insert(View* child) {
    if (!first) {
        first = current = child;
        child->next = child->prev = child;
    } else {
        child->next = current->next;
        current->next->prev = child;
        child->prev = current;
        current->next = child;
        current->flags &= ~VIEW_SELECTED;
    }
    current = child;
    child->flags |= VIEW_SELECTED;
    child->owner = this;
}

void ContainerView::MoveFocus(View* child) {
    // Sent while current is still the old child, so the broadcast can name the view that loses the
    // focus.
    SendEvent(this, EVENT_BROADCAST, BROADCAST_FOCUS_LEAVE, current);
    current->flags &= ~VIEW_SELECTED;
    current = child;
    child->flags |= VIEW_SELECTED;
    SendEvent(this, EVENT_BROADCAST, BROADCAST_FOCUS_ENTER, child);
}

View* ContainerView::FindNext(bool forward) {
    if (!current) return nullptr;
    View* v = current;
    // The circle brings the walk back to current, which ends it even when current is not
    // selectable itself.
    do {
        v = forward ? v->next : v->prev;
    } while (v != current && !(v->flags & VIEW_SELECTABLE));
    return v;
}

void ContainerView::SelectNext(bool forward) {
    View* v = FindNext(forward);
    if (v && v != current) v->Select();
}

void ContainerView::Broadcast(uint16_t code, View* about) {
    ForEachChild([&](View* child) { SendEvent(child, EVENT_BROADCAST, code, about); });
}

void PostCommand(View* v, UiEvent* e, uint16_t command) {
    e->kind = EVENT_COMMAND;
    e->command = command;
    // The pending copy has to be taken before ClearEvent marks the event handled.
    v->SetPendingEvent(e);
    v->ClearEvent(e);
}

void ContainerView::HandleEvent(UiEvent* e) {
    // The key and mouse cases use current without a test, so an empty container must leave here.
    if (!first) return;
    switch (e->kind) {
    // Children after the one that handled the command are still called, so their HandleEvent must
    // check the kind first.
    case EVENT_COMMAND:
        // Offered to every child; the one that handles it clears it.
        ForEachChild([&](View* child) { child->HandleEvent(e); });
        break;
    case EVENT_KEY:
        switch (e->keyChar) {
        case 9:
            SelectNext(true);
            ClearEvent(e);
            break;
        case 15:
            SelectNext(false);
            ClearEvent(e);
            break;
        // Enter goes to the current child first and becomes COMMAND_OK only if that child leaves
        // it. Escape below becomes COMMAND_CANCEL without being offered to a child.
        case 13:
            current->HandleEvent(e);
            if (e->kind != EVENT_NOTHING) PostCommand(this, e, COMMAND_OK);
            break;
        case 27:
            PostCommand(this, e, COMMAND_CANCEL);
            break;
        default:
            current->HandleEvent(e);
            break;
        }
        break;
    case EVENT_MOUSE: {
        GetMouseEvent(e);
        POINT p = ScreenToLocal(e->mouseX, e->mouseY);
        // The current child is tested first, so it wins where children overlap or share an edge;
        // otherwise the first hit in list order does.
        View* target = current->Contains(p.x, p.y) ? current : nullptr;
        for (View* child = first; !target;) {
            if (child->Contains(p.x, p.y)) target = child;
            child = child->next;
            if (child == first) break;
        }
        if (target) {
            e->view = target;
            target->HandleEvent(e);
            // Cleared even if the child ignored it, so only a mouse event that hits no child is
            // left over.
            ClearEvent(e);
        }
        break;
    }
    case EVENT_BROADCAST:
        switch (e->command) {
        // The codes change on the way down: a child that is itself a container ignores FOCUS_LOST
        // and FOCUS_GAINED, so they go no deeper.
        case BROADCAST_FOCUS_LEAVE:
            Broadcast(BROADCAST_FOCUS_LOST, e->view);
            break;
        case BROADCAST_FOCUS_ENTER:
            Broadcast(BROADCAST_FOCUS_GAINED, e->view);
            break;
        case BROADCAST_SCROLL_CHANGED:
        case BROADCAST_LIST_FOCUS_MOVED:
            Broadcast(e->command, e->view);
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

// Any other event stores 0, which keeps the modal loop running.
void ContainerView::OnUnhandledEvent(UiEvent* e) { endState = e->kind == EVENT_COMMAND ? e->command : 0; }

uint16_t ContainerView::RunModalWith(View*) { return RunModal(); }

// One pass of a modal loop reads the devices as the main loop does, and
// shows what the loop's views drew.
static void PollForModalLoop() {
    PlatformBeginPass();
    g_now = GetTickCount();
    g_input.Poll();
}

static void PresentModalFrame(View* v) {
    BeginDraw();
    v->Draw();
    EndDraw();
    Rect box;
    // DrawFrame puts lines at x + width and y + height, so a view 100 wide covers 101 columns;
    // hence the extra pixel each way.
    MarkDirtyRect(MakeRectXYWH(&box, v->AbsoluteX(), v->AbsoluteY(), v->width + 1, v->height + 1));
    FlushDirtyTiles();
    ClearDirtyTiles();
}

// `state` must point at the variable that `leftOver` or the view's handlers set, or the inner loop
// cannot end. When CanClose refuses, the state goes back to 0 and the passes go on. The last pass
// is still shown before the state is tested.
void RunModalPasses(View* view, UiEvent* e, uint16_t* state, const std::function<void(UiEvent*)>& leftOver) {
    do {
        *state = 0;
        do {
            PollForModalLoop();
            view->GetEvent(e);
            view->HandleEvent(e);
            if (e->kind != EVENT_NOTHING) leftOver(e);
            PresentModalFrame(view);
        } while (*state == 0);
    } while (!view->CanClose(*state));
}

uint16_t ContainerView::RunModal() {
    UiEvent e = {};
    ClearEvent(&e);
    // Drops an event pending from before the loop; the same is done after it, so none is carried
    // out to the caller.
    if (g_pendingEvent) ClearEvent(g_pendingEvent);
    // Insert made this child current without a broadcast, so the children are told now.
    Broadcast(BROADCAST_FOCUS_GAINED, current);
    RunModalPasses(this, &e, &endState, [this](UiEvent* left) { OnUnhandledEvent(left); });
    ClearEvent(&e);
    if (g_pendingEvent) ClearEvent(g_pendingEvent);
    return endState;
}

// Each child's block follows the blocks of the children before it.
void ContainerView::GetData(void* buffer) {
    uint8_t* at = static_cast<uint8_t*>(buffer);
    // Children of sizes 2, 0 and 4 write at offsets 0, 2 and 2, so the buffer needs the sum of the
    // sizes, here 6 bytes.
    ForEachChild([&](View* child) {
        child->GetData(at);
        at += child->DataSize();
    });
}

// Reads the layout GetData writes, so list order and each DataSize must be the same for both.
void ContainerView::SetData(const void* buffer) {
    const uint8_t* at = static_cast<const uint8_t*>(buffer);
    ForEachChild([&](View* child) {
        child->SetData(at);
        at += child->DataSize();
    });
}

bool ContainerView::CanClose(uint16_t state) {
    bool all = true;
    // The walk stops asking at the first child that refuses.
    ForEachChild([&](View* child) { all = all && child->CanClose(state); });
    return all;
}

uint16_t ContainerView::GetContextId() {
    uint16_t id = current ? current->GetContextId() : 0;
    return id ? id : contextId;
}

void ContainerView::DrawContents() {}

void ContainerView::DrawChildren() {
    ForEachChild([](View* child) { child->Draw(); });
}

void ContainerView::Draw() {
    // Comes first because it sets drawn, without which each child's Draw would return at once, and
    // because the face must lie beneath the contents.
    View::Draw();
    DrawContents();
    DrawChildren();
}

uint16_t ExecuteView(View* view) {
    view->Draw();
    return view->RunModal();
}

// Takes ownership of the view, which must come from new. `data` is written only on COMMAND_OK, so
// any other end state leaves the caller's values alone.
uint16_t ExecuteDialog(View* view, void* data) {
    view->SetData(data);
    view->Draw();
    uint16_t state = view->RunModal();
    if (state == COMMAND_OK) view->GetData(data);
    delete view;
    return state;
}

}  // namespace qvr
