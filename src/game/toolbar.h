// The in-game panel along the bottom of the screen: its background (one of
// three variants by the stance of the selection), the command menu of the
// selection, the two stance boxes, the minimap-mode, spare and BIG MAP
// buttons, the portrait, life bar, name and options of one selected object
// (a building's training queue), icons with health bars for two to ten, and
// one icon per type with its count for more. It follows the shown selection
// (game/selection.h tells it of every change) and answers clicks on its
// slots and buttons.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/rect.h"
#include "world/id_queue.h"

namespace qvr {

class CheckBox;
class Surface;

constexpr int kPanelSlots = 10;
constexpr int kQueueSlots = 6;
constexpr uint16_t kNoMenu = 65535;
// The command that opens the submenu named by the button's value.
constexpr uint16_t kCommandSubmenu = 2000;

// The row of a bar strip for hit points of armor: `rows` (empty) down to 0
// (full), clamped; -1 when there is no bar (armor 0).
int32_t BarRow(uint32_t hitPoints, uint32_t armor, int32_t rows);

class Toolbar {
public:
    Toolbar();
    virtual ~Toolbar();
    Toolbar(const Toolbar&) = delete;
    Toolbar& operator=(const Toolbar&) = delete;

    // Loads the panel, its bars, boxes and buttons. Without a usable panel
    // bitmap the program ends ("DDLoadBitmap Toolbar Failed!") and false
    // is returned.
    bool Init(const char* text);
    void Release();
    // The per-frame input step: the command a clicked button produced, 0
    // none.
    uint16_t Update();
    void Draw();
    // Whether the cursor is over the panel's picture (its black pixels are
    // the map's), or a command button was clicked this frame. Without Init
    // the panel is the rows below the map view.
    bool IsMouseOverPanel() const;
    // Shows command menu `menu`; kNoMenu also clears the panel's variant.
    void SetMenu(uint16_t menu);
    // Makes the controlled player's selected objects aggressive (1) or
    // defensive (0); another player's object shown alone keeps its stance.
    void SetSelectionStance(uint8_t stance);
    // Copies the whole surface into the current variant of the panel
    // bitmap at (x, y) (the minimap paints itself into the panel).
    void BltIntoPanel(int32_t x, int32_t y, int32_t width, int32_t height, Surface* surface);
    // The clicks on the portrait and the slots; true when one was handled.
    bool HandlePortraitClicks();

    // What the shown selection tells the panel: an id joined it (`first`:
    // the selection was empty), left it, or the selection was emptied.
    void SelectionAdded(uint16_t id, bool first);
    void SelectionRemoved(uint16_t id);
    void SelectionCleared();

    CheckBox* defensiveBox = nullptr;
    CheckBox* aggressiveBox = nullptr;
    CheckBox* miniMapButton = nullptr;
    CheckBox* spareButton = nullptr;
    CheckBox* bigMapButton = nullptr;
    uint16_t stanceSummary = 0;  // 0 all defensive, 1 all aggressive, 2 mixed
    uint32_t portraitTime = 0;
    uint32_t portraitFrame = 0;
    Rect portraitRect = {193, 440, 325, 572};
    Rect lifeBarRect = {199, 573, 319, 577};
    Rect slotRects[kPanelSlots] = {};
    Rect slotBarRects[kPanelSlots] = {};
    Rect queueRects[kQueueSlots] = {};
    Rect queueBarRect = {331, 494, 384, 497};
    IdQueue pickQueue;
    // The selected ids by type, one bucket per type, in order of arrival.
    uint16_t buckets[kPanelSlots][36] = {};
    uint16_t bucketCounts[kPanelSlots] = {};
    uint8_t shiftLatch = 0;
    Surface* life53 = nullptr;
    Surface* life120 = nullptr;
    Rect panelRect = {};
    uint8_t commandClicked = 0;
    char* name = nullptr;
    uint32_t panelTop = 448;  // the map view's height until Init
    uint16_t menu = kNoMenu;
    uint16_t clickedCommand = 0;
    uint32_t panelHeight = 0;
    uint32_t variant = 0;   // 0 nothing selected, 1 defensive or mixed, 2 aggressive
    uint32_t lastVariant = 0;
    // Per bitmap row: whether it holds black (transparent) pixels; the
    // others are copied whole.
    std::vector<uint8_t> keyedRows;

private:
    void BlitVariant();
    void SetHitMask();
    void SetBoxFrames(uint8_t defensive, uint8_t aggressive);
    void PanelChanged();
    void SetStance(uint8_t stance);
    void ButtonsStep();
    void StanceBoxStep(CheckBox* box, uint8_t stance);
    void ReplaceSelection(const uint16_t* ids, uint32_t n);
    void SlotClick(uint32_t k, bool left);
    void DrawPortrait(uint16_t id);
    void DrawNames(uint16_t id);
    void DrawSlots();
};

extern Toolbar g_toolbar;
// The panel bitmap: three variants stacked, each 800 x panelHeight; its
// pixels (kept after the surface is unlocked) with their pitch in pixels,
// and the first pixel of the current variant, which the hit test reads.
extern Surface* g_toolbarSurface;
extern uint16_t* g_toolbarBits;
extern int32_t g_toolbarPitch;
extern const uint16_t* g_panelHitMask;

}  // namespace qvr
