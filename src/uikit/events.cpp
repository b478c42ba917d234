#include "uikit/events.h"

#include "platform/keys.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "uikit/view.h"

namespace qvr {

// The two records live for the whole run; the pointers to them exist from
// InitUiInput until ShutdownUiInput.
static UiEvent s_eventRecords[2];

UiEvent* g_pendingEvent = nullptr;
UiEvent* g_frameEvent = nullptr;
uint32_t g_mouseEvents = 0;
uint32_t g_mouseButtons = 0;
uint8_t g_keyTable[256] = {};
uint8_t g_keyWasDown[256] = {};
uint8_t g_lastKey = 0;
uint32_t g_keyRepeatTime = 0;

// A held key gives its character again once more than this has passed.
constexpr uint32_t kKeyRepeatMs = 100;

void InitUiInput() {
    g_mouseEvents = 1;
    s_eventRecords[0] = UiEvent{};
    s_eventRecords[1] = UiEvent{};
    g_pendingEvent = &s_eventRecords[0];
    g_frameEvent = &s_eventRecords[1];
    InitKeyTable();
    for (int key = 0; key < 256; ++key) g_keyWasDown[key] = g_input.keys[key] ? 1 : 0;
    g_keyRepeatTime = g_now;
}

void ShutdownUiInput() {
    g_pendingEvent = nullptr;
    g_frameEvent = nullptr;
}

void InitKeyTable() {
    for (uint8_t& c : g_keyTable) c = 0;
    for (int key = DIK_1; key <= DIK_9; ++key) g_keyTable[key] = static_cast<uint8_t>('1' + key - DIK_1);
    g_keyTable[DIK_0] = '0';
    // The letters in the order of their keys; H, X and Z have no character.
    static const struct {
        uint8_t key;
        char c;
    } letters[] = {
        {DIK_Q, 'Q'}, {DIK_W, 'W'}, {DIK_E, 'E'}, {DIK_R, 'R'}, {DIK_T, 'T'}, {DIK_Y, 'Y'}, {DIK_U, 'U'},
        {DIK_I, 'I'}, {DIK_O, 'O'}, {DIK_P, 'P'}, {DIK_A, 'A'}, {DIK_S, 'S'}, {DIK_D, 'D'}, {DIK_F, 'F'},
        {DIK_G, 'G'}, {DIK_J, 'J'}, {DIK_K, 'K'}, {DIK_L, 'L'}, {DIK_C, 'C'}, {DIK_V, 'V'}, {DIK_B, 'B'},
        {DIK_N, 'N'}, {DIK_M, 'M'},
    };
    for (const auto& l : letters) g_keyTable[l.key] = static_cast<uint8_t>(l.c);
    g_keyTable[DIK_BACK] = 8;
    g_keyTable[DIK_RETURN] = 13;
    g_keyTable[DIK_SPACE] = ' ';
    g_keyTable[DIK_UP] = 241;
    g_keyTable[DIK_DOWN] = 242;
    g_keyTable[DIK_LEFT] = 203;
    g_keyTable[DIK_RIGHT] = 244;
}

bool AnyKeyDown() {
    for (uint8_t state : g_input.keys)
        if (state) return true;
    return false;
}

uint8_t ReadKey() {
    // The newly pressed key: the highest code that went down since the
    // last read.
    int newKey = -1;
    for (int key = 0; key < 256; ++key) {
        if (!g_input.keys[key]) {
            g_keyWasDown[key] = 0;
        } else if (!g_keyWasDown[key]) {
            g_keyWasDown[key] = 1;
            newKey = key;
        }
    }
    // A new key gives its character at once.
    if (newKey >= 0 && newKey != g_lastKey) {
        g_lastKey = static_cast<uint8_t>(newKey);
        g_keyRepeatTime = g_now;
        return g_keyTable[newKey];
    }
    // Else the last key, still held, repeats.
    if (g_input.keys[g_lastKey] && g_now - g_keyRepeatTime > kKeyRepeatMs) {
        g_keyRepeatTime = g_now;
        return g_keyTable[g_lastKey];
    }
    return 0;
}

void GetMouseState(uint32_t* buttons, int32_t* x, int32_t* y) {
    *buttons = g_input.rightClicked ? MOUSE_RIGHT_PRESSED : 0;
    if (g_input.leftClicked) *buttons |= MOUSE_LEFT_PRESSED;
    *x = g_cursorX;
    *y = g_cursorY;
}

int SendEvent(View* receiver, uint16_t kind, uint16_t command, View* view) {
    // Every field starts at zero, so a receiver never reads another
    // event's leftovers.
    UiEvent e = {};
    e.kind = kind;
    e.command = command;
    e.view = view;
    if (receiver) receiver->HandleEvent(&e);
    return 0;
}

void View::GetEvent(UiEvent* e) {
    // Only the top-level view reads the devices.
    if (owner) {
        owner->GetEvent(e);
        return;
    }
    e->kind = EVENT_NOTHING;
    if (g_pendingEvent && g_pendingEvent->kind != EVENT_NOTHING) {
        *e = *g_pendingEvent;
        g_pendingEvent->kind = EVENT_NOTHING;
        return;
    }
    // A key event replaces the mouse event of the same poll.
    if (g_mouseEvents) GetMouseEvent(e);
    GetKeyEvent(e);
}

void View::GetKeyEvent(UiEvent* e) {
    if (!AnyKeyDown()) return;
    uint8_t c = ReadKey();
    if (c == 0 && AnyKeyDown()) {
        e->keyChar = ReadKey();
        e->keyCode = c;
    } else {
        e->keyChar = c;
        e->keyCode = c;
    }
    // While any key is held the event is a key event, with character 0 on
    // the polls where none is due.
    e->kind = EVENT_KEY;
}

void View::GetMouseEvent(UiEvent* e) {
    e->kind = EVENT_NOTHING;
    GetMouseState(&g_mouseButtons, &e->mouseX, &e->mouseY);
    e->kind = EVENT_MOUSE;
    e->buttons = static_cast<uint8_t>(g_mouseButtons);
}

void View::SetPendingEvent(UiEvent* e) {
    if (g_pendingEvent) *g_pendingEvent = *e;
}

void View::ClearEvent(UiEvent* e) {
    e->kind = EVENT_NOTHING;
    e->command = 0;
    e->view = this;
}

}  // namespace qvr
