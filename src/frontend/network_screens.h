// The network screens of the front end: the network options screen (Master,
// Client, Back), the network type screen (TCP IP and three disabled kinds),
// the join-game screen and the create-game screen. InitFrontEnd builds them
// with the main menu, but "Multiplayer" is disabled, so no player reaches
// them. Their commands only switch screens, store a choice or set a flag:
// nothing here reaches a network layer.
#pragma once

#include <cstdint>

#include "uikit/window.h"

namespace qvr {

class Button;
class ComboBox;
class EditLine;
class MenuBox;
struct Menu;

class NetworkOptionsWindow : public Window {
public:
    explicit NetworkOptionsWindow(const Rect* bounds);
    void HandleEvent(UiEvent* e) override;
};

class NetworkTypeWindow : public Window {
public:
    explicit NetworkTypeWindow(const Rect* bounds);
    void HandleEvent(UiEvent* e) override;

    uint32_t networkType = 0;  // 1 TCP/IP, 2 IPX, 3 modem, 4 serial cable
};

// Moves the front end from screen `from` to `to`: the old screen's place is
// drawn afresh, then the new one shows.
void SwitchScreen(Window* from, Window* to);

// What the join-game and create-game screens share: a name field, the
// civilisation button and field, and the civilisation drop-down, made with
// the screen below the button, kept closed, and freed with the screen.
class CivilisationWindow : public Window {
public:
    ~CivilisationWindow() override;

    // A left press while the drop-down is open goes to it when it lies
    // inside the box, else closes it; a chosen civilisation shows in the
    // field; the button opens the drop-down; "Back" leaves for the network
    // options screen.
    void HandleEvent(UiEvent* e) override;
    // The plate, the children, then the open drop-down over them.
    void DrawChildren() override;

    EditLine* nameField = nullptr;
    ComboBox* civField = nullptr;
    Button* civButton = nullptr;
    MenuBox* civMenu = nullptr;
    MenuBox* openMenu = nullptr;  // civMenu while open, else null

protected:
    // Centred on the screen, with the plate as its background; the
    // drop-down is placed below the civilisation button.
    CivilisationWindow(const Rect* bounds, const char* title);
    // The name field of 100 characters, the "@" button and the field it is
    // linked to, in that order.
    void InsertCivilisationChoice();

private:
    Menu* civilisations = nullptr;  // the drop-down does not own its menu
};

class JoinGameWindow : public CivilisationWindow {
public:
    explicit JoinGameWindow(const Rect* bounds);
    // "Join" and "Refrash" are taken and do nothing.
    void HandleEvent(UiEvent* e) override;
};

class CreateGameWindow : public CivilisationWindow {
public:
    explicit CreateGameWindow(const Rect* bounds);
    // "Start" sets g_menuMultiplayer and stays on the screen.
    void HandleEvent(UiEvent* e) override;

    EditLine* secondField = nullptr;
};

}  // namespace qvr
