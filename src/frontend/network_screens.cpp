/*
 * Runs the network screens and the moves between them. Each handler takes its own commands first
 * and clears them, then passes the event up, and only an event that is still live reaches the
 * plain window code. Moving on means pointing g_currentScreen at another screen that already
 * exists, so nothing is built or freed on the way. The join and create screens share a base that
 * runs the civilisation drop-down, whose open or closed state is just whether openMenu is null.
 */
#include "frontend/network_screens.h"

#include "frontend/front_end.h"
#include "shell/dirty.h"
#include "uikit/button.h"
#include "uikit/drop_down.h"
#include "uikit/edit_line.h"
#include "uikit/list.h"
#include "uikit/menu.h"

namespace qvr {

static const char kPlateFile[] = "data\\interface\\meniu\\placa.bmp";

// The options and type screens sit centred above the credits; the join and
// create screens in the middle of the screen.
constexpr int32_t kSmallScreenX = 200, kSmallScreenY = 260;

constexpr int32_t kNameLength = 100;  // characters of each text field

// The screen being left is not destroyed, so a choice stored in it is still there on return.
// `from` is dereferenced and must not be null; a null `to` would leave DrawFrontEnd with no screen
// to feed or draw.
void SwitchScreen(Window* from, Window* to) {
    Rect box;
    MarkDirtyRect(MakeRectXYWH(&box, from->x, from->y, from->width, from->height));
    g_currentScreen = to;
}

// The rectangle is relative to the window. A null bitmap selects the constructor without a
// picture. The returned pointer lets a caller recognise the button later as an event's sender.
static Button* InsertButton(Window* w, int32_t left, int32_t top, int32_t right, int32_t bottom,
                            const char* caption, uint16_t command, uint8_t style, const char* bitmap) {
    Rect r;
    MakeRect(&r, left, top, right, bottom);
    Button* b = bitmap ? new Button(&r, caption, command, style, bitmap) : new Button(&r, caption, command, style);
    w->Insert(b);
    return b;
}

NetworkOptionsWindow::NetworkOptionsWindow(const Rect* bounds) : Window(bounds, "NETWORK OPTIONS", 0, 0) {
    // InitFrontEnd passes bounds at 0, 0 that only give the size. With its height of 240 the
    // bottom edge lands at 260 + 240 = 500, the row where the credits strip starts.
    x = kSmallScreenX;
    y = kSmallScreenY;
    InsertButton(this, 89, 10, 311, 61, "Master", COMMAND_MASTER, BUTTON_NORMAL,
                 "data\\interface\\meniu\\master.bmp");
    InsertButton(this, 103, 70, 296, 121, "Client", COMMAND_CLIENT, BUTTON_NORMAL,
                 "data\\interface\\meniu\\client.bmp");
    InsertButton(this, 123, 180, 277, 231, "Back", COMMAND_BACK, BUTTON_NORMAL,
                 "data\\interface\\meniu\\back.bmp");
}

void NetworkOptionsWindow::HandleEvent(UiEvent* e) {
    if (e->kind == EVENT_COMMAND) {
        switch (e->command) {
        case COMMAND_BACK:
            SwitchScreen(this, g_mainMenu);
            ClearEvent(e);
            break;
        case COMMAND_CLIENT:
            // The target is read when the button is pressed, so it does not matter that
            // InitFrontEnd builds the join screen after this one.
            SwitchScreen(this, g_joinGame);
            ClearEvent(e);
            break;
        case COMMAND_MASTER:  // hosting is not built
            ClearEvent(e);
            break;
        default:
            break;
        }
    }
    if (e->kind != EVENT_NOTHING) Window::HandleEvent(e);
}

// The kinds of network, top to bottom; only TCP/IP can be chosen.
static const struct {
    const char* caption;
    uint16_t command;
    uint8_t style;
} kNetworkTypes[] = {
    {"TCP IP", COMMAND_NET_TCPIP, BUTTON_NORMAL},
    {"IPX", COMMAND_NET_IPX, BUTTON_DISABLED},
    {"Modem", COMMAND_NET_MODEM, BUTTON_DISABLED},
    {"Serial cable", COMMAND_NET_SERIAL, BUTTON_DISABLED},
};

NetworkTypeWindow::NetworkTypeWindow(const Rect* bounds) : Window(bounds, "SELECT NETWORK TYPE", 0, 0) {
    x = kSmallScreenX;
    y = kSmallScreenY;
    // The four kinds start at rows 35, 65, 95 and 125, the last ending at 145. A fifth would start
    // at 155, on top of "Back".
    int32_t top = 35;
    for (const auto& t : kNetworkTypes) {
        InsertButton(this, 100, top, 300, top + 20, t.caption, t.command, t.style, nullptr);
        top += 30;
    }
    InsertButton(this, 100, 155, 300, 175, "Back", COMMAND_BACK, BUTTON_NORMAL, "data\\interface\\exit.bmp");
}

void NetworkTypeWindow::HandleEvent(UiEvent* e) {
    if (e->kind == EVENT_COMMAND) {
        uint16_t c = e->command;
        if (c == COMMAND_BACK) {
            SwitchScreen(this, g_mainMenu);
            ClearEvent(e);
        } else if (c >= COMMAND_NET_TCPIP && c <= COMMAND_NET_SERIAL) {
            // This needs the four network commands to be consecutive and in table order: the first
            // gives 1 and the last 4, which leaves 0 for no choice made yet.
            networkType = uint32_t(c - COMMAND_NET_TCPIP + 1);
            SwitchScreen(this, g_networkOptions);
            ClearEvent(e);
        }
    }
    if (e->kind != EVENT_NOTHING) Window::HandleEvent(e);
}

// The civilisations of the drop-down, in their order.
static const struct {
    const char* name;
    uint16_t command;
} kCivilisations[] = {
    {"Romans", COMMAND_CIV_ROMANS}, {"Dacs", COMMAND_CIV_DACS},       {"Macedons", COMMAND_CIV_MACEDONS},
    {"Celts", COMMAND_CIV_CELTS},   {"Persans", COMMAND_CIV_PERSANS},
};

static Menu* NewCivilisationMenu() {
    MenuItem* items = nullptr;
    // Each new item is handed the chain built so far, so the table is walked backwards: "Persans"
    // is made first and ends the chain, "Romans" is made last and heads it.
    for (int i = int(sizeof kCivilisations / sizeof kCivilisations[0]) - 1; i >= 0; --i)
        items = NewMenuItem(kCivilisations[i].name, "", 0, kCivilisations[i].command, 0, items);
    return NewMenu(items);
}

// Null means the command is not a civilisation, which is how HandleEvent tells a choice from other
// commands.
static const char* CivilisationName(uint16_t command) {
    for (const auto& c : kCivilisations)
        if (c.command == command) return c.name;
    return nullptr;
}

CivilisationWindow::CivilisationWindow(const Rect* bounds, const char* windowTitle)
    : Window(kPlateFile, bounds, windowTitle, 0, 0) {
    // Centring comes first because the drop-down's anchor is worked out from the final x and y.
    Centre();
    civilisations = NewCivilisationMenu();
    // Just below the civilisation button, on the screen's coordinates.
    Rect anchor;
    // The anchor is a single point, the lower left corner of the "@" button that
    // InsertCivilisationChoice places at 200, 40 to 220, 60. Moving that button means changing
    // these offsets too.
    MakeRect(&anchor, x + 200, y + 60, x + 200, y + 60);
    civMenu = OpenDropDown(&anchor, civilisations);
}

// The box is never inserted as a child, so it is freed here, ahead of the menu it was opened on.
CivilisationWindow::~CivilisationWindow() {
    delete civMenu;
    DeleteMenu(civilisations);
}

// Each derived constructor must call this, since HandleEvent writes to civField without a null
// check. The button is made before the field because the field's constructor takes it.
void CivilisationWindow::InsertCivilisationChoice() {
    Rect r;
    nameField = new EditLine(MakeRect(&r, 20, 40, 200, 60), kNameLength);
    Insert(nameField);
    civButton = InsertButton(this, 200, 40, 220, 60, "@", COMMAND_OPEN_CIV_MENU, BUTTON_NORMAL, nullptr);
    civField = new ComboBox(MakeRect(&r, 220, 40, 300, 60), "--------", civButton);
    Insert(civField);
}

void CivilisationWindow::HandleEvent(UiEvent* e) {
    // While the drop-down is open a left press is its own: inside the box
    // it chooses, anywhere else it only closes the box.
    if (e->kind == EVENT_MOUSE && e->buttons == MOUSE_LEFT_PRESSED && openMenu) {
        if (openMenu->Contains(e->mouseX, e->mouseY))
            openMenu->HandleEvent(e);
        else
            openMenu = nullptr;
        // Cleared in both cases, so that a button lying under the box does not react to the same
        // press. A choice made in the box therefore has to arrive as a command event of its own.
        ClearEvent(e);
    }
    if (e->kind == EVENT_COMMAND) {
        uint16_t c = e->command;
        if (const char* name = CivilisationName(c)) {
            civField->SetText(name);
            openMenu = nullptr;
            ClearEvent(e);
        } else if (c == COMMAND_OPEN_CIV_MENU && e->view == civButton) {
            openMenu = civMenu;
            ClearEvent(e);
        } else if (c == COMMAND_BACK) {
            // A box left open would still be open on the way back.
            openMenu = nullptr;
            SwitchScreen(this, g_networkOptions);
            ClearEvent(e);
        }
    }
    if (e->kind != EVENT_NOTHING) Window::HandleEvent(e);
}

// DrawFrontEnd calls only this on the current screen, so the plate has to be drawn from here. The
// box comes last because it is not a child and must cover the fields below it.
void CivilisationWindow::DrawChildren() {
    View::Draw();
    Window::DrawChildren();
    if (openMenu) openMenu->Draw();
}

JoinGameWindow::JoinGameWindow(const Rect* bounds) : CivilisationWindow(bounds, "JOIN  -KTW-  GAME") {
    InsertButton(this, 182, 156, 313, 207, "Back", COMMAND_BACK, BUTTON_NORMAL,
                 "data\\interface\\meniu\\back_mic.bmp");
    InsertButton(this, 322, 156, 453, 207, "Join", COMMAND_JOIN, BUTTON_NORMAL, "data\\interface\\meniu\\start.bmp");
    InsertButton(this, 322, 96, 453, 147, "Refrash", COMMAND_REFRESH, BUTTON_NORMAL, nullptr);
    InsertCivilisationChoice();
}

void JoinGameWindow::HandleEvent(UiEvent* e) {
    // Joining and the games list are not built.
    if (e->kind == EVENT_COMMAND && (e->command == COMMAND_JOIN || e->command == COMMAND_REFRESH)) ClearEvent(e);
    // A cleared event may still be passed on: the base acts only on mouse and command events and
    // stops an empty one before the window sees it.
    CivilisationWindow::HandleEvent(e);
}

CreateGameWindow::CreateGameWindow(const Rect* bounds) : CivilisationWindow(bounds, "CREATE NEW NETWORK GAME") {
    InsertButton(this, 252, 187, 352, 207, "Back", COMMAND_BACK, BUTTON_NORMAL, nullptr);
    InsertButton(this, 362, 187, 462, 207, "Start", COMMAND_START, BUTTON_NORMAL, nullptr);
    InsertCivilisationChoice();
    Rect r;
    secondField = new EditLine(MakeRect(&r, 20, 65, 300, 85), kNameLength);
    Insert(secondField);
}

void CreateGameWindow::HandleEvent(UiEvent* e) {
    if (e->kind == EVENT_COMMAND && e->command == COMMAND_START) {
        Rect box;
        MarkDirtyRect(MakeRectXYWH(&box, x, y, width, height));
        // Unlike "Campaign", this leaves g_menuStartGame alone, so FrontEndStep keeps running the
        // menu.
        g_menuMultiplayer = 1;
        ClearEvent(e);
    }
    CivilisationWindow::HandleEvent(e);
}

}  // namespace qvr
