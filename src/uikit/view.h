// Views: every element of the user interface is a View, a rectangle in its
// owner's circular list of children with a focus state, an optional bitmap
// and virtual operations for drawing, events and data. A ContainerView owns
// children: it routes events to them, keeps one of them current (the
// focus), draws them and can run a modal event loop.
//
// Coordinates: a view's x, y are relative to its owner; the place used for
// drawing and hit tests adds the owner's x, y only (views nest one level:
// top-level views and their children). All views draw into the back buffer
// through the drawing services of ui/draw.h.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/display.h"
#include "shell/rect.h"
#include "uikit/events.h"

namespace qvr {

class ContainerView;

// View::flags.
enum : uint16_t {
    VIEW_SELECTED = 0x0020,    // the owner's current child
    VIEW_CONTAINER = 0x0400,   // given by the container constructor
    VIEW_SELECTABLE = 0x1000,  // may become its owner's current child
};

class View {
public:
    // flags | VIEW_SELECTABLE; no owner, no bitmap.
    View(const Rect* bounds, uint16_t flags);
    // Selectable, with the file's picture as its bitmap (black transparent);
    // a picture that cannot be loaded leaves it without one.
    View(const char* bitmapFile, const Rect* bounds);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    virtual void SetBounds(const Rect* r);
    // The size of the block GetData and SetData transfer.
    virtual uint16_t DataSize();
    // The bitmap, or a blended face with a bevel; nothing while the owner
    // has not been drawn.
    virtual void Draw();
    virtual uint16_t RunModal();
    virtual void GetData(void* buffer);
    // Fills `e` with this poll's event (the owner's, when there is one).
    virtual void GetEvent(UiEvent* e);
    virtual void GetKeyEvent(UiEvent* e);
    virtual void GetMouseEvent(UiEvent* e);
    virtual uint16_t GetContextId();
    // The class's 16 colours.
    virtual const uint16_t* GetPalette();
    // Focus follows the mouse: a mouse event for a selectable child that is
    // not current makes it current and is cleared.
    virtual void HandleEvent(UiEvent* e);
    virtual void SetPendingEvent(UiEvent* e);
    virtual void SetData(const void* buffer);
    virtual bool CanClose(uint16_t endState);

    void InitBounds(const Rect* r);
    // Whether (x, y), in the owner's coordinates, lies in the view; the
    // right and bottom edges are inside.
    bool Contains(int32_t x, int32_t y) const;
    POINT ScreenToLocal(int32_t x, int32_t y) const;
    // Makes this view its owner's current child.
    void Select();
    // Marks an event handled by this view.
    void ClearEvent(UiEvent* e);
    uint16_t GetColor(int i) { return GetPalette()[i]; }
    // The place on the screen: x, y plus the owner's.
    int32_t AbsoluteX() const;
    int32_t AbsoluteY() const;

    uint16_t contextId = 0;
    View* next = nullptr;
    View* prev = nullptr;
    uint16_t flags = 0;
    int32_t x = 0, y = 0;
    ContainerView* owner = nullptr;
    int32_t width = 0, height = 0;
    uint8_t hasBitmap = 0;
    Surface* bitmap = nullptr;
    uint32_t drawn = 0;

protected:
    // Copies `src` of the bitmap onto the view's place on the draw surface,
    // with the drawing context released around the copy.
    void BlitBitmap(const RECT* src, uint32_t bltFlags);
};

class ContainerView : public View {
public:
    explicit ContainerView(const Rect* bounds);
    ContainerView(const char* bitmapFile, const Rect* bounds);
    // Destroys every child once, first to last.
    ~ContainerView() override;

    // A container keeps its bounds.
    void SetBounds(const Rect* r) override;
    uint16_t DataSize() override;
    // Its own face, DrawContents, then the children.
    void Draw() override;
    // Runs events until an end state its views accept; returns it.
    uint16_t RunModal() override;
    void GetData(void* buffer) override;
    // The current child's id when it has one, else its own.
    uint16_t GetContextId() override;
    const uint16_t* GetPalette() override;
    // Routes commands, keys, mouse events and focus broadcasts to the
    // children.
    void HandleEvent(UiEvent* e) override;
    void SetData(const void* buffer) override;
    // True when every child accepts.
    bool CanClose(uint16_t endState) override;

    // Each child's Draw in list order, without the container's own face.
    virtual void DrawChildren();
    virtual void DrawContents();
    // A command no view handled ends the modal loop with its code.
    virtual void OnUnhandledEvent(UiEvent* e);
    virtual uint16_t RunModalWith(View* view);

    // Adds a child after the current one and makes it current.
    void Insert(View* child);
    // The next (or previous) selectable child from the current one; the
    // current child itself when no other is selectable; null without
    // children.
    View* FindNext(bool forward);
    void SelectNext(bool forward);
    // An EVENT_BROADCAST with that code and view to every child.
    void Broadcast(uint16_t code, View* about);
    // Makes `child` current, telling the container the focus left the old
    // one and entered the new one.
    void MoveFocus(View* child);

    View* current = nullptr;
    View* first = nullptr;
    uint16_t endState = 0;

protected:
    // Calls `f` on each child once, from the first, in list order.
    template <class F>
    void ForEachChild(F f) {
        if (!first) return;
        View* child = first;
        do {
            View* following = child->next;
            f(child);
            child = following;
        } while (child != first);
    }
};

// Turns `e` into that command, leaves a copy in the pending slot and marks
// `e` handled by `v`.
void PostCommand(View* v, UiEvent* e, uint16_t command);

// The passes of a modal loop, shared by every view that runs one: each
// reads the devices as the main loop does, has `view` fetch and handle this
// pass's event, hands an event left over to `leftOver`, and shows what the
// view drew. They end once *state is not 0 and the view accepts it.
void RunModalPasses(View* view, UiEvent* e, uint16_t* state, const std::function<void(UiEvent*)>& leftOver);

// Draws the view and runs its modal loop.
uint16_t ExecuteView(View* view);
// SetData, Draw, RunModal, and GetData when it ended with COMMAND_OK; then
// destroys the view. The end state.
uint16_t ExecuteDialog(View* view, void* data);

}  // namespace qvr
