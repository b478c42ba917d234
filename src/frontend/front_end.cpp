#include "frontend/front_end.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frontend/network_screens.h"
#include "game/game.h"
#include "net/session.h"
#include "platform/message_box.h"
#include "shell/bitmap.h"
#include "shell/dirty.h"
#include "shell/display.h"
#include "shell/font.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/screen.h"
#include "sound/sound_system.h"
#include "uikit/button.h"
#include "uikit/draw.h"

namespace qvr {

Surface* g_frontCursor = nullptr;
Surface* g_frontBackground = nullptr;
Surface* g_frontLogo = nullptr;
Surface* g_creditsSurface = nullptr;
uint16_t g_backgroundWidth = 0;
Rect g_backgroundSrc = {0, 0, kScreenWidth, kScreenHeight};
Rect g_creditsSrc = {0, 0, 320, 100};
int g_creditsLineIndex = 0;
uint32_t g_lastScrollTick = 0;
MainMenuWindow* g_mainMenu = nullptr;
NetworkOptionsWindow* g_networkOptions = nullptr;
NetworkTypeWindow* g_networkType = nullptr;
CreateGameWindow* g_createGame = nullptr;
JoinGameWindow* g_joinGame = nullptr;
Window* g_currentScreen = nullptr;
uint8_t g_menuStartGame = 0;
uint8_t g_menuQuit = 0;
uint8_t g_menuMultiplayer = 0;

const char* g_creditsLines[kCreditsLines] = {
    "QVR",
    "",
    "A real-time strategy game",
    "",
    "Development version",
    "",
    "",
    "Made by the Qvr team",
    "",
    "",
    "Music by the Qvr team",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

static const char kCursorFile[] = "data\\graphics\\cursor.bmp";
static const char kBackgroundFile[] = "data\\interface\\fundal.bmp";
static const char kLogoFile[] = "data\\interface\\meniu\\kervano.bmp";

constexpr uint32_t kScrollStepMs = 30;   // a scroll step once more than this has passed
constexpr int32_t kCreditsWidth = 320;
constexpr int32_t kCreditsHeight = 120;  // the visible 100 rows and one line below
constexpr int32_t kCreditsLineRows = 20;
constexpr int32_t kLogoX = 168, kLogoY = 10;
constexpr int32_t kCreditsX = 0, kCreditsY = 500;

// The main menu's buttons, top to bottom, each 340 x 51 and 60 apart.
struct MenuButton {
    const char* caption;
    uint16_t command;
    uint8_t style;
    const char* bitmap;
};
static const MenuButton kMainMenuButtons[] = {
    {"Campaign", COMMAND_CAMPAIGN, BUTTON_NORMAL, "data\\interface\\meniu\\campaign.bmp"},
    {"Multiplayer", COMMAND_MULTIPLAYER, BUTTON_DISABLED, "data\\interface\\meniu\\multiplayer.bmp"},
    {"Tutorial", COMMAND_TUTORIAL, BUTTON_DISABLED, "data\\interface\\meniu\\tutorial.bmp"},
    {"Options", COMMAND_OPTIONS, BUTTON_DISABLED, "data\\interface\\meniu\\options.bmp"},
    {"QUIT", COMMAND_QUIT, BUTTON_NORMAL, "data\\interface\\meniu\\quit.bmp"},
};
constexpr int32_t kMenuButtonWidth = 340, kMenuButtonHeight = 51, kMenuButtonStep = 60;

MainMenuWindow::MainMenuWindow(const Rect* bounds) : Window(bounds, "ENTERING KERVANO", 0, 0) {
    x = (kScreenWidth - width) / 2;
    y = 570 - height;
    Rect r;
    int32_t left = (width - kMenuButtonWidth) / 2;
    r.Set(left, 30, left + kMenuButtonWidth, 30 + kMenuButtonHeight);
    for (const MenuButton& b : kMainMenuButtons) {
        Insert(new Button(&r, b.caption, b.command, b.style, b.bitmap));
        r.Move(0, kMenuButtonStep);
    }
}

void MainMenuWindow::HandleEvent(UiEvent* e) {
    if (e->kind == EVENT_COMMAND) {
        Rect box;
        switch (e->command) {
        case COMMAND_CAMPAIGN:
            MarkDirtyRect(MakeRectXYWH(&box, x, y, width, height));
            ClearEvent(e);
            g_menuMultiplayer = 0;
            g_menuStartGame = 1;
            break;
        case COMMAND_QUIT:
            ClearEvent(e);
            g_menuQuit = 1;
            break;
        case COMMAND_MULTIPLAYER:
            // The button is disabled, so no player gets here.
            SwitchScreen(this, g_networkOptions);
            ClearEvent(e);
            break;
        case 2981:  // no button sends it
        case COMMAND_TUTORIAL:
        case COMMAND_OPTIONS:
            ClearEvent(e);
            break;
        default:
            break;
        }
    }
    if (e->kind != EVENT_NOTHING) Window::HandleEvent(e);
}

static RECT AsRECT(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

static void ReleaseSurface(Surface*& surface) {
    if (surface) surface->Release();
    surface = nullptr;
}

// The front end cannot run: say why, free what it holds and close the
// program. Nothing runs while the window closes.
static void FrontEndFailed(const char* text) {
    MessageBox(g_hWnd, text, g_appName, MB_OK | MB_ICONEXCLAMATION);
    ReleaseSurface(g_frontCursor);
    ReleaseSurface(g_frontBackground);
    ReleaseSurface(g_frontLogo);
    ReleaseSurface(g_creditsSurface);
    g_gameState = GAME_STATE_IDLE;
    CloseAfterFailure(EXIT_CODE_MISSING_BITMAP);
}

// The first of the three pictures that did not load, or null.
static const char* MissingPicture() {
    if (!g_frontCursor) return kCursorFile;
    if (!g_frontBackground) return kBackgroundFile;
    if (!g_frontLogo) return kLogoFile;
    return nullptr;
}

static Surface* CreateCreditsSurface() {
    DDSurfaceDesc desc = {};
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = kCreditsWidth;
    desc.height = kCreditsHeight;
    desc.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    Surface* surface = nullptr;
    if (!g_directDraw || FAILED(g_directDraw->CreateSurface(&desc, &surface, nullptr))) return nullptr;
    DDColorKey black = {0, 0};
    surface->SetColorKey(DDCKEY_SRCBLT, &black);
    DDBltFx fx = {};
    surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    return surface;
}

// The background band at the top-left of the back buffer; past the
// picture's right edge it continues with the picture's start.
static void DrawBackground() {
    const Rect& band = g_backgroundSrc;
    if (band.right <= g_backgroundWidth) {
        RECT whole = AsRECT(band);
        g_backSurface->BltFast(0, 0, g_frontBackground, &whole, DDBLTFAST_NOCOLORKEY);
        return;
    }
    RECT tail = {band.left, 0, g_backgroundWidth, kScreenHeight};
    RECT head = {0, 0, band.left - g_backgroundWidth + kScreenWidth, kScreenHeight};
    g_backSurface->BltFast(0, 0, g_frontBackground, &tail, DDBLTFAST_NOCOLORKEY);
    g_backSurface->BltFast(static_cast<uint32_t>(g_backgroundWidth - band.left), 0, g_frontBackground, &head,
                           DDBLTFAST_NOCOLORKEY);
}

static void StepBackground() {
    g_backgroundSrc.left = (g_backgroundSrc.left + 1) % g_backgroundWidth;
    g_backgroundSrc.right = g_backgroundSrc.left + kScreenWidth;
}

// The credits move up one row; every 20 rows the surface's lower rows move
// up and the next line is printed below them.
static void StepCredits() {
    ++g_creditsSrc.top;
    if (g_creditsSrc.top == kCreditsLineRows) {
        RECT lower = {0, kCreditsLineRows, kCreditsWidth, kCreditsHeight};
        g_creditsSurface->BltFast(0, 0, g_creditsSurface, &lower, DDBLTFAST_NOCOLORKEY);
        RECT freed = {0, kCreditsHeight - kCreditsLineRows, kCreditsWidth, kCreditsHeight};
        DDBltFx fx = {};
        g_creditsSurface->Blt(&freed, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
        // Printed as text: a '%' in a line is a character like any other.
        g_font.Print(10, kCreditsHeight - kCreditsLineRows, "%s", g_creditsLines[g_creditsLineIndex]);
        g_creditsLineIndex = (g_creditsLineIndex + 1) % kCreditsLines;
        g_creditsSrc.top = 0;
    }
    g_creditsSrc.bottom = g_creditsSrc.top + 100;
}

// The back buffer, row by row, into the screen's memory.
static void PresentBackBuffer() {
    if (!g_primaryBits || !g_backBufferBits) return;
    const uint8_t* from = reinterpret_cast<const uint8_t*>(g_backBufferBits);
    uint8_t* to = reinterpret_cast<uint8_t*>(g_primaryBits);
    for (int y = 0; y < kScreenHeight; ++y)
        std::memcpy(to + y * g_primaryPitch, from + y * g_backBufferPitch, kScreenWidth * sizeof(uint16_t));
}

// The session's game start (kind 6, or the host's own StartGame) leaves
// the menu as "Campaign" does.
static void StartGameFromSession() { g_menuStartGame = 1; }

void InitFrontEnd() {
    g_netHost.gameStart = StartGameFromSession;
    // The pictures; each one is needed.
    g_frontCursor = DDLoadBitmapOffscreen(g_directDraw, kCursorFile, 0, 0);
    g_frontBackground = DDLoadBitmap(g_directDraw, kBackgroundFile, 0, 0);
    g_frontLogo = DDLoadBitmap(g_directDraw, kLogoFile, 0, 0);
    char text[160];
    if (const char* missing = MissingPicture()) {
        std::snprintf(text, sizeof text, "Unable to load %s!", missing);
        FrontEndFailed(text);
        return;
    }
    // The band wraps around the picture once, so it must cover the screen.
    if (g_frontBackground->Width() < kScreenWidth || g_frontBackground->Height() < kScreenHeight ||
        g_frontBackground->Width() > UINT16_MAX) {
        std::snprintf(text, sizeof text, "%s must be at least %d x %d pixels (and at most %d wide)!",
                      kBackgroundFile, kScreenWidth, kScreenHeight, UINT16_MAX);
        FrontEndFailed(text);
        return;
    }
    // The background's width; black is transparent in the cursor and
    // the logo.
    g_backgroundWidth = static_cast<uint16_t>(g_frontBackground->Width());
    DDSetColorKey(g_frontCursor, 0);
    DDSetColorKey(g_frontLogo, 0);
    // The credits surface, black.
    g_creditsSurface = CreateCreditsSurface();
    if (!g_creditsSurface) {
        FrontEndFailed("Unable to create the credits surface!");
        return;
    }
    // The fonts, printing on the credits surface.
    g_font.SetTarget(g_creditsSurface);
    g_font.LoadFont(0, "data\\interface\\font\\font0.bmp");
    g_font.LoadFont(2, "data\\interface\\font\\font2.bmp");
    g_font.SelectFont(2);
    // The first band of the background.
    g_backgroundSrc = {0, 0, kScreenWidth, kScreenHeight};
    g_creditsSrc = {0, 0, kCreditsWidth, 100};
    g_creditsLineIndex = 0;
    DrawBackground();
    // The screens.
    Rect bounds;
    g_mainMenu = new MainMenuWindow(MakeRect(&bounds, 0, 0, 500, 400));
    g_networkOptions = new NetworkOptionsWindow(MakeRect(&bounds, 0, 0, 400, 240));
    g_networkType = new NetworkTypeWindow(MakeRect(&bounds, 0, 0, 400, 240));
    g_createGame = new CreateGameWindow(MakeRect(&bounds, 0, 0, 482, 227));
    g_joinGame = new JoinGameWindow(MakeRect(&bounds, 0, 0, 482, 227));
    // The main menu shows first, the cursor over "Campaign".
    g_menuStartGame = g_menuQuit = 0;
    g_gameState = GAME_STATE_FRONT_END;
    g_currentScreen = g_mainMenu;
    g_cursorX = 400;
    g_cursorY = 230;
}

void RunFrontEnd() { FrontEndStep(); }

void FrontEndStep() {
    if (!g_frontBackground) return;  // not built, or already closed
    // The cursor follows the mouse and stays where it can be seen.
    MoveCursorByMouse();
    // The frame; a button pressed in it asks for the game or the end.
    DrawFrontEnd();
    // Into the game, after the menu music has faded when it plays.
    if (g_menuStartGame) {
        CloseFrontEnd();
        g_gameState = GAME_STATE_ENTER_GAME;
        if (g_soundEnabled && g_soundSystem) {
            g_soundSystem->SetMusicMode(3);
            if (g_soundSystem->IsMusicPlaying()) g_gameState = GAME_STATE_WAIT_MUSIC_END;
        }
    } else if (g_menuQuit) {
        // Out of the program.
        CloseFrontEnd();
        g_gameState = GAME_STATE_QUIT;
    }
}

void DrawFrontEnd() {
    // The scroll step, tied to elapsed time.
    if (g_now - g_lastScrollTick > kScrollStepMs) {
        g_lastScrollTick = g_now;
        StepBackground();
        StepCredits();
    }
    // Back to front: the background, then the logo (cut at the screen's
    // edges).
    DrawBackground();
    RECT logo = {0, 0, std::min(g_frontLogo->Width(), kScreenWidth - kLogoX),
                 std::min(g_frontLogo->Height(), kScreenHeight - kLogoY)};
    g_backSurface->BltFast(kLogoX, kLogoY, g_frontLogo, &logo, DDBLTFAST_SRCCOLORKEY);
    // The screen takes this frame's event and draws its buttons (it has
    // no face of its own here).
    SetDrawSurface(g_backSurface);
    BeginDraw();
    if (g_currentScreen) {
        g_currentScreen->GetEvent(g_frameEvent);
        g_currentScreen->HandleEvent(g_frameEvent);
        g_currentScreen->DrawChildren();
    }
    EndDraw();
    // The credits over the background.
    RECT credits = AsRECT(g_creditsSrc);
    g_backSurface->BltFast(kCreditsX, kCreditsY, g_creditsSurface, &credits, DDBLTFAST_SRCCOLORKEY);
    // The cursor over everything, its hot spot at its top-left pixel, cut at
    // the right and bottom edges.
    int32_t w = std::min({kCursorSize, g_frontCursor->Width(), kScreenWidth - g_cursorX});
    int32_t h = std::min({kCursorSize, g_frontCursor->Height(), kScreenHeight - g_cursorY});
    if (w > 0 && h > 0) {
        RECT cursor = {0, 0, w, h};
        g_backSurface->BltFast(static_cast<uint32_t>(g_cursorX), static_cast<uint32_t>(g_cursorY), g_frontCursor,
                               &cursor, DDBLTFAST_SRCCOLORKEY);
    }
    // The whole frame to the screen.
    PresentBackBuffer();
}

static void DeleteScreens() {
    delete g_mainMenu;
    delete g_networkOptions;
    delete g_networkType;
    delete g_createGame;
    delete g_joinGame;
    g_mainMenu = nullptr;
    g_networkOptions = nullptr;
    g_networkType = nullptr;
    g_createGame = nullptr;
    g_joinGame = nullptr;
    g_currentScreen = nullptr;
}

void CloseFrontEnd() {
    // One more background step.
    StepBackground();
    DrawBackground();
    // The loading line, shown on the screen at once.
    g_font.SetTarget(g_backSurface);
    g_font.Print(10, 574, "LOADING...");
    g_primarySurface->BltFast(0, 0, g_backSurface, nullptr, DDBLTFAST_NOCOLORKEY);
    // The pictures, the fonts and the screens go; the credits surface
    // stays.
    ReleaseSurface(g_frontBackground);
    ReleaseSurface(g_frontLogo);
    ReleaseSurface(g_frontCursor);
    g_font.ReleaseFonts();
    DeleteScreens();
}

void EnterGame() {
    g_game.ResetForStart();
    g_game.StartGame();
    if (g_soundSystem) g_soundSystem->StartAmbientMusic(0);
    g_gameState = GAME_STATE_IN_GAME;
}

void ReloadCursorBitmap() {
    if (g_frontCursor) DDReLoadBitmap(g_frontCursor, kCursorFile);
}

}  // namespace qvr
