// The user interface's events. The interface is polled, never driven by
// window messages: once per frame the driver of the visible screen asks its
// top-level view for one event, written into g_frameEvent, and hands it to
// the view's HandleEvent. An event is this frame's mouse state, a key
// character, a command or a broadcast. A command produced while another
// event is being handled (a clicked button, an Enter turned into "OK") waits
// in the single pending slot, g_pendingEvent, and is the next event asked
// for.
#pragma once

#include <cstdint>

namespace qvr {

class View;

// UiEvent::kind.
enum : uint32_t {
    EVENT_NOTHING = 0,      // no event, or handled
    EVENT_MOUSE = 0xF,      // this frame's mouse state
    EVENT_KEY = 0x10,       // a key character
    EVENT_COMMAND = 0x100,  // a command code
    EVENT_BROADCAST = 0x200,  // a broadcast code
};

// Commands and broadcasts, by UiEvent::command.
enum : uint16_t {
    COMMAND_OK = 101,
    COMMAND_CANCEL = 102,
    BROADCAST_FOCUS_GAINED = 1000,
    BROADCAST_FOCUS_LOST = 1001,
    BROADCAST_FOCUS_LEAVE = 1002,
    BROADCAST_FOCUS_ENTER = 1003,
    BROADCAST_SCROLL_CHANGED = 1102,
    BROADCAST_LIST_SELECTED = 1103,
    BROADCAST_LIST_FOCUS_MOVED = 1104,
    BROADCAST_COMBO_SHOW_TEXT = 1105,
    COMMAND_CAMPAIGN = 2978,
    COMMAND_QUIT = 2979,
    COMMAND_MULTIPLAYER = 2980,
    COMMAND_TUTORIAL = 2982,
    COMMAND_OPTIONS = 2983,
    COMMAND_BACK = 2990,
    COMMAND_NET_TCPIP = 2994,
    COMMAND_NET_IPX = 2995,
    COMMAND_NET_MODEM = 2996,
    COMMAND_NET_SERIAL = 2997,
    COMMAND_MASTER = 2998,
    COMMAND_CLIENT = 2999,
    COMMAND_START = 3000,
    COMMAND_JOIN = 3002,
    COMMAND_REFRESH = 3004,
    COMMAND_SAVE = 3333,
    COMMAND_MENU_BACK = 3334,
    COMMAND_EXIT = 3335,
    COMMAND_BIGMAP_BACK = 3999,
    COMMAND_OPEN_CIV_MENU = 4000,
    COMMAND_CIV_ROMANS = 4001,
    COMMAND_CIV_DACS = 4002,
    COMMAND_CIV_MACEDONS = 4003,
    COMMAND_CIV_CELTS = 4004,
    COMMAND_CIV_PERSANS = 4005,
    COMMAND_COLUMN_GAME_NAME = 4006,
    COMMAND_COLUMN_PLAYERS = 4007,
    COMMAND_COLUMN_MAP = 4008,
    COMMAND_COLUMN_PING = 4009,
};

// UiEvent::buttons: the buttons that went down on this poll.
enum : uint8_t { MOUSE_LEFT_PRESSED = 1, MOUSE_RIGHT_PRESSED = 2 };

// One event. Always copied whole, into and out of the pending slot.
struct UiEvent {
    uint32_t kind;
    uint8_t buttons;   // MOUSE_*_PRESSED; buttons merely held give 0
    int32_t mouseX;    // the cursor on the screen, 0..800
    int32_t mouseY;    // 0..600
    uint16_t keyCode;  // a key event's character, zero-extended
    uint8_t keyChar;   // 0 when a key is held and no character is due
    uint16_t command;  // command or broadcast code
    // A command's sender; the view a broadcast is about; the child a mouse
    // event is being delivered to; after ClearEvent, the view that handled it.
    View* view;
};

extern UiEvent* g_pendingEvent;  // kind EVENT_NOTHING when empty
extern UiEvent* g_frameEvent;    // the record the per-frame drivers reuse
// 1 once InitUiInput has run: GetEvent then reads the mouse.
extern uint32_t g_mouseEvents;
// The buttons of the last mouse read; buttons, check boxes, lists and menus
// read it directly.
extern uint32_t g_mouseButtons;
extern uint8_t g_keyTable[256];    // key code (DIK_*) to character
extern uint8_t g_keyWasDown[256];  // 1 while a key is held and has been seen down
extern uint8_t g_lastKey;          // the last key that produced a character
extern uint32_t g_keyRepeatTime;   // g_now when that character came

// Makes the two event records (empty), fills the key table, takes the keys
// held now as already seen (they give no character) and starts the repeat
// time at g_now.
void InitUiInput();
// Frees the two records when the window goes.
void ShutdownUiInput();
void InitKeyTable();
bool AnyKeyDown();
// The character due on this poll, or 0: a newly pressed key's at once, a
// held one's again each time more than 100 ms have passed.
uint8_t ReadKey();
// The press edges of this poll (MOUSE_*_PRESSED) and the software cursor.
void GetMouseState(uint32_t* buttons, int32_t* x, int32_t* y);
// Hands a fresh event of that kind, command and view to the receiver's
// HandleEvent at once (nothing is queued); nothing without a receiver.
int SendEvent(View* receiver, uint16_t kind, uint16_t command, View* view);

}  // namespace qvr
