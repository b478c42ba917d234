// The in-game panel: loading, the selection it follows, its input step and
// its drawing.
#include "game/toolbar.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/command_menu.h"
#include "game/game.h"
#include "game/minimap.h"
#include "game/selection.h"
#include "game/selection_parts.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "script/tables.h"
#include "shell/bitmap.h"
#include "shell/dirty.h"
#include "shell/dderror.h"
#include "shell/display.h"
#include "shell/font.h"
#include "shell/globals.h"
#include "shell/init_order.h"
#include "shell/input.h"
#include "shell/loaders.h"
#include "shell/screen.h"
#include "sound/ambient_sounds.h"
#include "uikit/button.h"
#include "uikit/draw.h"
#include "world/objects.h"
#include "world/objects/building.h"
#include "world/objects/game_object.h"
#include "world/objects/unit.h"
#include "world/player.h"

namespace qvr {

// Runs the in-game panel: it follows the shown selection, answers clicks on its slots, boxes and
// command menu, and paints itself over the bottom of the screen. Init loads a bitmap holding three
// panel pictures one below the other, and `variant` picks the one that is drawn and hit-tested.
// The selection hooks keep the menu, the stance and the per-type buckets in step with the selected
// ids. Update handles a frame's input and Draw paints the result. Black pixels mean both
// see-through and not panel.
Toolbar g_toolbar QVR_INIT_ORDER(kInitToolbar);
Surface* g_toolbarSurface = nullptr;
uint16_t* g_toolbarBits = nullptr;
int32_t g_toolbarPitch = 0;
const uint16_t* g_panelHitMask = nullptr;

namespace {

constexpr const char* kToolbarFile = "data\\interface\\Toolbar\\toolbar.bmp";
// The portrait, slots and names, which a changed selection redraws.
constexpr int32_t kSelectionAreaX = 193, kSelectionAreaY = 440, kSelectionAreaW = 290, kSelectionAreaH = 190;
// A panel variant must reach up to the portrait's row.
constexpr uint32_t kMinPanelHeight = 196;
constexpr uint32_t kPortraitSize = 132;
constexpr uint32_t kPortraitFrameTime = 50;

const char* const kOptionNames[12] = {"STAY", "BUILD",       "CHOP",         "JOY",          "DIE",       "LADD",
                                      "GROUND_ATACK", "DIE HARD(2)", "THROW_ROCK", "THROW_WEAPON", "has ALPHA", "FLANK"};

// MarkDirtyRect takes a pointer it may write through, so it gets a copy.
void MarkRect(const Rect& r) {
    Rect box = r;
    MarkDirtyRect(&box);
}

RECT ToRECT(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

uint32_t TypeOf(uint16_t id) { return g_objectFlags[id].typeId(); }
// A type id past the table is held to the last record, so the index stays in range.
const ObjectType& TypeRecord(uint16_t id) { return g_objectTypes[std::min<uint32_t>(TypeOf(id), kObjectTypeCount - 1)]; }

// The controlled player, null when there is none.
const Player* ControlledPlayer() {
    // The slot number may lie outside the player table, which counts as no player.
    const uint32_t n = g_game.currentPlayer;
    return n < kPlayerSlots ? g_players[n] : nullptr;
}

bool CursorIn(const CheckBox* box) { return box && box->Contains(g_cursorX, g_cursorY); }

// Strictly inside: the slot's edges do not answer.
bool CursorStrictlyIn(const Rect& r) {
    return g_cursorX > r.left && g_cursorX < r.right && g_cursorY > r.top && g_cursorY < r.bottom;
}

// Centres the view on the map cell. The view moves outside the scroll
// step, which sets the view again without movement and so clears the full
// redraw: the terrain cache is marked for rebuilding here.
void CentreOnCell(uint32_t col, uint32_t row) {
    // The cell lands 12 columns and 7 rows in from the view's corner: column 20, row 10 gives
    // (256, 96). The casts keep column 5 at -224, where unsigned arithmetic would wrap to a huge
    // number.
    g_game.SetViewPosition((static_cast<int32_t>(col) - 12) * 32, (static_cast<int32_t>(row) - 7) * 32);
    g_game.view.terrainDirty = 1;
}

void CentreOn(uint16_t id) { CentreOnCell(g_objectPos[id].cellX(), g_objectPos[id].cellY()); }

// Copies `width` x `height` of the surface's strip at `row` onto the back
// buffer at `dst`'s corner without a colour key.
void BlitBar(Surface* strip, int32_t row, int32_t width, int32_t height, const Rect& dst) {
    // A negative row is BarRow's answer for an object without a maximum, and a missing strip draws
    // no bar.
    if (!strip || row < 0) return;
    const RECT src = {0, row, width, row + height};
    const RECT to = {dst.left, dst.top, dst.left + width, dst.top + height};
    g_backSurface->Blt(&to, strip, &src, DDBLT_WAIT, nullptr);
}

// The whole icon of the type scaled into the slot, black transparent;
// nothing for a missing icon.
void BlitTypeIcon(uint32_t typeId, const Rect& slot) {
    Surface* icon = IconSurface(g_objectTypes[std::min<uint32_t>(typeId, kObjectTypeCount - 1)].icon);
    if (!icon) return;
    const RECT dst = ToRECT(slot);
    g_backSurface->Blt(&dst, icon, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
}

void BlitIcon(uint16_t id, const Rect& slot) { BlitTypeIcon(TypeOf(id), slot); }

CheckBox* NewBox(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t checked, const char* file) {
    Rect bounds;
    return new CheckBox(MakeRectXYWH(&bounds, x, y, width, height), checked, file);
}

// The panel cannot be set up: the box says why (none when `text` is
// null) and the program ends.
bool RefusePanel(const char* text, const char* caption) {
    // Init can fail halfway, so the surface and the pixel pointer are dropped here. The result is
    // false each time, which lets Init return this call directly.
    if (g_toolbarSurface) g_toolbarSurface->Release();
    g_toolbarSurface = nullptr;
    g_toolbarBits = nullptr;
    if (text) MessageBox(g_hWnd, text, caption, MB_OK);
    CloseAfterFailure(EXIT_CODE_MISSING_BITMAP);
    return false;
}

}  // namespace

// Finds the strip row where the bar's picture starts; `armor` is the maximum. With 400 rows, full
// hit points give row 0, half give 200 and none give 400, so the strip needs the bar's height
// below its last step as well. Hit points above the maximum count as full, and a maximum of 0
// gives -1.
int32_t BarRow(uint32_t hitPoints, uint32_t armor, int32_t rows) {
    if (armor == 0) return -1;
    // The product is formed in 64 bits, as hit points times rows could overflow 32.
    const uint64_t filled = std::min<uint64_t>(uint64_t{hitPoints} * static_cast<uint32_t>(rows) / armor,
                                               static_cast<uint32_t>(rows));
    return rows - static_cast<int32_t>(filled);
}

Toolbar::Toolbar() : pickQueue(400) {
    for (int k = 0; k < kPanelSlots; ++k) {
        // Five slots a row, 58 pixels apart and 63 down: slot 7 is column 2 of the second row, at
        // (309, 503). Its life bar is 3 pixels high and starts just under it.
        MakeRectXYWH(&slotRects[k], 193 + 58 * (k % 5), 440 + 63 * (k / 5), 53, 53);
        MakeRect(&slotBarRects[k], slotRects[k].left, slotRects[k].bottom + 1, slotRects[k].right,
                 slotRects[k].bottom + 4);
    }
    // The training queue has three a row and starts further right, leaving room for the portrait:
    // slot 4 is at (389, 503).
    for (int k = 0; k < kQueueSlots; ++k) MakeRectXYWH(&queueRects[k], 331 + 58 * (k % 3), 440 + 63 * (k / 3), 53, 53);
}

Toolbar::~Toolbar() { std::free(name); }

bool Toolbar::Init(const char* text) {
    menu = kNoMenu;
    // Init may run again, so the earlier name is freed first; a null text becomes an empty name
    // because strdup needs a string.
    std::free(name);
    name = strdup(text ? text : "");
    g_toolbarSurface = DDLoadBitmap(g_directDraw, kToolbarFile, 0, 0);
    DDSurfaceDesc desc = {};
    if (g_toolbarSurface) g_toolbarSurface->GetSurfaceDesc(&desc);
    // Drawing and the hit test read three variants of 800 columns, each
    // tall enough to hold the portrait.
    if (!g_toolbarSurface || desc.width != kScreenWidth || desc.height / 3 < kMinPanelHeight) {
        return RefusePanel("DDLoadBitmap Toolbar Failed!", g_appName);
    }
    const HRESULT locked = g_toolbarSurface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    if (locked != DD_OK) {
        ReportDirectDrawError(locked, g_hWnd);
        // The DirectDraw error has been reported already, so no second box is shown.
        return RefusePanel(nullptr, nullptr);
    }
    g_toolbarBits = static_cast<uint16_t*>(desc.surface);
    // The pitch comes in bytes and a pixel takes two, so 1600 bytes are 800 pixels a row.
    g_toolbarPitch = desc.pitch / 2;
    g_toolbarSurface->Unlock(nullptr);
    if (!g_toolbarBits) return RefusePanel("No TOOLBAR pointer", "");
    // Black is transparent: the map shows through the panel's gaps.
    DDSetColorKey(g_toolbarSurface, 0);
    keyedRows.assign(desc.height, 0);
    for (uint32_t y = 0; y < desc.height; ++y) {
        const uint16_t* row = g_toolbarBits + static_cast<size_t>(y) * g_toolbarPitch;
        // Marks the rows that hold at least one black pixel. BlitVariant tests pixel by pixel only
        // there and copies the other rows in one go.
        keyedRows[y] = std::find(row, row + kScreenWidth, 0) != row + kScreenWidth;
    }
    panelHeight = desc.height / 3;
    panelTop = kScreenHeight - panelHeight;
    // Needs the pixel pointer, the pitch and the height of one picture, so it comes after all
    // three are set.
    SetHitMask();
    life53 = DDLoadBitmap(g_directDraw, "data\\interface\\Toolbar\\life53.bmp", 0, 0);
    life120 = DDLoadBitmap(g_directDraw, "data\\interface\\Toolbar\\life120.bmp", 0, 0);
    defensiveBox = NewBox(545, 564, 33, 36, 1, "data\\interface\\Toolbar\\defensiv.bmp");
    aggressiveBox = NewBox(614, 564, 33, 36, 0, "data\\interface\\Toolbar\\agresiv.bmp");
    miniMapButton = NewBox(20, 575, 50, 22, 1, "data\\interface\\Toolbar\\buton_1_3.bmp");
    spareButton = NewBox(70, 575, 50, 22, 0, "data\\interface\\Toolbar\\buton_2_3.bmp");
    bigMapButton = NewBox(120, 575, 50, 22, 0, "data\\interface\\Toolbar\\buton_3_3.bmp");
    if (variant == 0) SetBoxFrames(0, 0);
    return true;
}

// Gives back what Init made and nulls each pointer, so Draw returns at once, the hit test falls
// back to the view's height, and the destructor finds no name to free twice.
void Toolbar::Release() {
    for (Surface** s : {&g_toolbarSurface, &life53, &life120}) {
        if (*s) (*s)->Release();
        *s = nullptr;
    }
    g_toolbarBits = nullptr;
    keyedRows.clear();
    g_panelHitMask = nullptr;
    panelTop = kViewHeight;
    panelHeight = 0;
    commandClicked = 0;
    clickedCommand = 0;
    std::free(name);
    name = nullptr;
    for (CheckBox** box : {&defensiveBox, &aggressiveBox, &miniMapButton, &spareButton, &bigMapButton}) {
        delete *box;
        *box = nullptr;
    }
}

// Points at the first pixel of the current picture: variant 2 with 196 rows and a pitch of 800
// starts at pixel 313600. It has to run again after each change of variant, or clicks would be
// tested against the old picture.
void Toolbar::SetHitMask() {
    g_panelHitMask = g_toolbarBits ? g_toolbarBits + static_cast<size_t>(variant) * panelHeight * g_toolbarPitch : nullptr;
}

void Toolbar::SetMenu(uint16_t shown) {
    menu = shown;
    // Without a menu nothing is selected, and picture 0 is shown. Any other menu leaves the
    // variant to the caller.
    if (shown == kNoMenu) variant = 0;
    SetHitMask();
}

bool Toolbar::IsMouseOverPanel() const {
    // A click on a menu command belongs to the panel even where the picture is black.
    if (commandClicked) return true;
    // Without a loaded picture everything below the map view counts as panel.
    if (!g_panelHitMask) return g_cursorY >= kViewHeight;
    if (g_cursorY < static_cast<int32_t>(panelTop)) return false;
    // The cursor may stand on the screen's last column and row + 1.
    const int32_t x = std::clamp(g_cursorX, 0, kScreenWidth - 1);
    const int32_t y = std::min(g_cursorY, kScreenHeight - 1) - static_cast<int32_t>(panelTop);
    // A black pixel shows the map, so a click on it goes through to the map.
    return g_panelHitMask[static_cast<size_t>(y) * g_toolbarPitch + x] != 0;
}

void Toolbar::SetBoxFrames(uint8_t defensive, uint8_t aggressive) {
    if (defensiveBox) defensiveBox->frame = defensive;
    if (aggressiveBox) aggressiveBox->frame = aggressive;
}

// The variant changed: the hit test follows it and the minimap paints
// itself into the panel again.
void Toolbar::PanelChanged() {
    SetHitMask();
    if (g_miniMap) g_miniMap->forceBlit = 1;
}

// Files the new id under its type and brings the menu and the stance boxes up to date. `first`
// starts afresh with that one object; a later object joins the bucket of its type or takes the
// first empty one. When ten other types already fill the buckets, the id gets no slot.
void Toolbar::SelectionAdded(uint16_t id, bool first) {
    if (first) {
        std::fill(std::begin(bucketCounts), std::end(bucketCounts), 0);
        buckets[0][0] = id;
        bucketCounts[0] = 1;
    } else {
        for (int k = 0; k < kPanelSlots; ++k) {
            if (bucketCounts[k] == 0) {
                buckets[k][0] = id;
                bucketCounts[k] = 1;
                break;
            }
            if (TypeOf(buckets[k][0]) == TypeOf(id) && bucketCounts[k] < kMaxSelected) {
                buckets[k][bucketCounts[k]++] = id;
                break;
            }
        }
    }
    const GameObject* object = Living(id);
    // An object that is missing or dead counts as not aggressive.
    const uint16_t stance = object && object->aggressive ? 1 : 0;
    if (first) {
        portraitFrame = 0;
        portraitTime = g_now;
        // Comes before the variant is chosen: a type whose menu is kNoMenu sets the variant to 0,
        // which the lines below then replace.
        SetMenu(TypeRecord(id).menu);
        stanceSummary = stance;
        variant = stance ? 2 : 1;
        SetBoxFrames(stance ? FRAME_NORMAL : FRAME_PRESSED, stance ? FRAME_PRESSED : FRAME_NORMAL);
        PanelChanged();
        return;
    }
    // Once mixed, the summary stays 2, because a single stance is 0 or 1 and never equals it. A
    // first aggressive unit and a second defensive one give 1, then 2.
    if (stance != stanceSummary) stanceSummary = 2;
    if (stanceSummary == 2) {
        // With neither box pressed both react to the mouse, so the player can set one stance for
        // the whole mixed group.
        SetBoxFrames(FRAME_NORMAL, FRAME_NORMAL);
        variant = 1;
        PanelChanged();
    }
    // Several objects share menu 0, whatever their types.
    SetMenu(0);
}

// The id must already be out of the selection's list, since the count read at the end decides
// whether the panel goes back to its empty state.
void Toolbar::SelectionRemoved(uint16_t id) {
    for (int k = 0; k < kPanelSlots; ++k) {
        // An empty bucket still holds an old id in entry 0, so its count is tested before the
        // type.
        if (bucketCounts[k] == 0 || TypeOf(buckets[k][0]) != TypeOf(id)) continue;
        for (uint32_t i = 0; i < bucketCounts[k];) {
            if (buckets[k][i] == id) {
                // The last entry fills the gap and the index stays put, so the moved entry is
                // checked as well.
                buckets[k][i] = buckets[k][--bucketCounts[k]];
            } else {
                ++i;
            }
        }
    }
    if (ShownSelection().count == 0) SelectionCleared();
    MarkBox(kSelectionAreaX, kSelectionAreaY, kSelectionAreaW, kSelectionAreaH);
}

void Toolbar::SelectionCleared() {
    SetMenu(kNoMenu);
    // Picks gathered with Shift belong to the old selection and are dropped with it.
    pickQueue.Clear();
    std::fill(std::begin(bucketCounts), std::end(bucketCounts), 0);
    MarkBox(kSelectionAreaX, kSelectionAreaY, kSelectionAreaW, kSelectionAreaH);
}

void Toolbar::SetSelectionStance(uint8_t stance) {
    const Player* player = ControlledPlayer();
    if (!player) return;
    const Selection& sel = ShownSelection();
    for (uint32_t i = 0; i < sel.count; ++i) {
        const uint16_t id = sel.list[i];
        // Only objects in the player's own id range change; another player's selected unit keeps
        // its stance.
        if (id < player->firstId || id >= player->endId) continue;
        if (GameObject* object = g_objects[id]) object->aggressive = stance == 1 ? 1 : 0;
    }
}

// The selection becomes exactly these ids.
void Toolbar::ReplaceSelection(const uint16_t* ids, uint32_t n) {
    // The ids must not point into the selection's own list, which is emptied before they are read.
    // AddToSelection turns away duplicates and the dead, so fewer than n may end up selected.
    Selection& sel = ShownSelection();
    ClearSelection(sel);
    for (uint32_t i = 0; i < n; ++i) AddToSelection(sel, ids[i]);
}

void Toolbar::SlotClick(uint32_t k, bool left) {
    Selection& sel = ShownSelection();
    g_ambientSounds.PlayInterfaceSound();
    // Two to ten: one object a slot; more: one type a slot.
    const bool byType = sel.count > kPanelSlots;
    // A copy, because replacing the selection changes the list the ids come from.
    uint16_t ids[kMaxSelected];
    uint32_t n = 0;
    if (byType) {
        n = bucketCounts[k];
        std::copy(buckets[k], buckets[k] + n, ids);
    } else {
        ids[n++] = sel.list[k];
    }
    if (!left) {
        uint32_t sumX = 0, sumY = 0;
        for (uint32_t i = 0; i < n; ++i) {
            sumX += g_objectPos[ids[i]].cellX();
            sumY += g_objectPos[ids[i]].cellY();
        }
        // The mean cell, rounded down: columns 10 and 13 give 11. The caller passes only slots
        // that hold something, so n is never 0 here.
        CentreOnCell(sumX / n, sumY / n);
        return;
    }
    // While Shift is held the clicks only collect; the selection changes on release.
    if (shiftLatch) {
        for (uint32_t i = 0; i < n; ++i) pickQueue.Push(ids[i]);
        return;
    }
    ReplaceSelection(ids, n);
}

bool Toolbar::HandlePortraitClicks() {
    // Pick mode: the slots clicked while left Shift was held become the
    // selection when it is let go.
    if (KeyHeld(DIK_LSHIFT)) {
        shiftLatch = 1;
    } else if (shiftLatch) {
        shiftLatch = 0;
        uint16_t ids[kMaxSelected];
        uint32_t n = 0;
        // The queue is emptied to the end even when more than 36 were picked, so no leftovers
        // reach the next pick. A unit clicked twice is added once.
        while (!pickQueue.IsEmpty()) {
            const uint16_t id = pickQueue.Pop();
            if (n < kMaxSelected) ids[n++] = id;
        }
        if (n) ReplaceSelection(ids, n);
    }
    const bool left = g_input.leftClicked != 0, right = g_input.rightClicked != 0;
    if (!left && !right) return false;
    const Selection& sel = ShownSelection();
    if (sel.count == 1) {
        // A single object answers only a right click on its portrait; other clicks are left for
        // the buttons.
        if (!right || g_cursorX < 194 || g_cursorX > 324 || g_cursorY < 441 || g_cursorY > 571) return false;
        CentreOn(sel.list[0]);
        g_ambientSounds.PlayInterfaceSound();
        return true;
    }
    if (sel.count < 2) return false;
    for (uint32_t k = 0; k < kPanelSlots; ++k) {
        // With ten or fewer the slots follow the list's order, above that the type buckets, just
        // as DrawSlots paints them.
        const bool answers = sel.count > kPanelSlots ? bucketCounts[k] != 0 : k < sel.count;
        if (!answers || !CursorStrictlyIn(slotRects[k])) continue;
        SlotClick(k, left);
        return true;
    }
    return false;
}

// Gives the whole selection one stance, 0 or 1, which also ends a mixed state. Stance 1 shows
// picture 2 and stance 0 picture 1.
void Toolbar::SetStance(uint8_t stance) {
    SetSelectionStance(stance);
    stanceSummary = stance;
    SetBoxFrames(stance ? FRAME_NORMAL : FRAME_PRESSED, stance ? FRAME_PRESSED : FRAME_NORMAL);
    variant = stance ? 2 : 1;
    PanelChanged();
    g_ambientSounds.PlayInterfaceSound();
}

// A stance box lights under the cursor and sets its stance on a click;
// the box of the stance shown does not react.
void Toolbar::StanceBoxStep(CheckBox* box, uint8_t stance) {
    if (!box || box->frame == FRAME_PRESSED) return;
    if (!CursorIn(box)) {
        box->frame = FRAME_NORMAL;
        return;
    }
    box->frame = FRAME_HOVER;
    if (g_input.leftClicked) SetStance(stance);
}

void Toolbar::ButtonsStep() {
    const bool click = g_input.leftClicked != 0;
    if (click && CursorIn(miniMapButton)) {
        // The button is checked while the minimap is in mode 0. A click on the checked button
        // therefore switches to mode 1 and unchecks it, and the map is painted again at once.
        const uint8_t terrain = miniMapButton->checked ? 0 : 1;
        if (g_miniMap) {
            g_miniMap->SetMode(terrain ? 0 : 1);
            g_miniMap->RedrawTerrain();
            g_miniMap->Reblit();
            g_miniMap->BlitToPanel(1);
        }
        miniMapButton->checked = miniMapButton->frame = terrain;
        g_ambientSounds.PlayInterfaceSound();
    } else if (click && CursorIn(spareButton)) {
        spareButton->checked = spareButton->frame = spareButton->checked ? 0 : 1;
        g_ambientSounds.PlayInterfaceSound();
    } else if (click && CursorIn(bigMapButton)) {
        if (!bigMapButton->checked) g_bigMapMode = 1;
        bigMapButton->checked = bigMapButton->frame = bigMapButton->checked ? 0 : 1;
        g_ambientSounds.PlayInterfaceSound();
    }
    // A click may change the variant inside a step, but the else keeps the second branch from
    // running in the same frame. With variant 0 the stance boxes neither react nor get drawn.
    if (variant == 1) {
        StanceBoxStep(aggressiveBox, 1);
        StanceBoxStep(defensiveBox, 0);
    } else if (variant == 2) {
        StanceBoxStep(defensiveBox, 0);
        StanceBoxStep(aggressiveBox, 1);
    }
}

uint16_t Toolbar::Update() {
    clickedCommand = MenuHitTest(menu, &g_pendingButton);
    // Set before a submenu clears the command below, so the click that opens a submenu still
    // counts as a panel click and gives no order on the map.
    commandClicked = clickedCommand != 0;
    if (clickedCommand == kCommandSubmenu) {
        // A submenu past the defined menus is ignored.
        if (g_pendingButton && g_pendingButton->value < g_commandMenuCount) SetMenu(g_pendingButton->value);
        clickedCommand = 0;
    }
    // Big-map mode can end elsewhere, and the lit button goes out once it has.
    if (!g_bigMapMode && bigMapButton && bigMapButton->checked) bigMapButton->checked = bigMapButton->frame = 0;
    // A click used by the portrait or a slot does not reach the buttons as well.
    if (!HandlePortraitClicks()) ButtonsStep();
    return clickedCommand;
}

void Toolbar::DrawPortrait(uint16_t id) {
    const ObjectType& type = TypeRecord(id);
    if (!type.portrait) return;
    const uint32_t frame = std::min<uint32_t>(portraitFrame, 2);
    // The three frames lie one below the other, 132 rows each, so frame 2 is rows 264 to 396.
    const RECT src = {0, static_cast<int32_t>(kPortraitSize * frame), static_cast<int32_t>(kPortraitSize),
                      static_cast<int32_t>(kPortraitSize * (frame + 1))};
    const RECT dst = ToRECT(portraitRect);
    g_backSurface->Blt(&dst, type.portrait, &src, DDBLT_WAIT, nullptr);
    // The opening frames change after more than 50 ms each. The life bar appears once the last one
    // is reached, and then on every draw.
    if (portraitFrame < 2) {
        if (g_now - portraitTime > kPortraitFrameTime) {
            portraitTime = g_now;
            ++portraitFrame;
        }
    } else {
        BlitBar(life120, BarRow(g_objectPos[id].hitPoints(), type.armor, 400), 120, 4, lifeBarRect);
    }
    MarkRect(portraitRect);
}

void Toolbar::DrawNames(uint16_t id) {
    GameObject* object = Living(id);
    if (!object) return;
    const ObjectType& type = TypeRecord(id);
    const char* typeName = type.name ? type.name : "";
    if (type.ai_type != AI_BUILDING) {
        g_font.SelectFont(0);
        g_font.Print(330, 450, "%s", typeName);
        int32_t y = 473;
        for (int bit = 0; bit < 12; ++bit) {
            // Only the options that are set take a line, so the names close up 8 pixels apart.
            if (!(object->options & (1u << bit))) continue;
            g_font.Print(330, y, "%s", kOptionNames[bit]);
            y += 8;
        }
        // Sets font 2 again, since later prints such as the slot counts do not choose one
        // themselves.
        g_font.SelectFont(2);
        return;
    }
    const Building* building = static_cast<const Building*>(object);
    // The loop below indexes the queue and its rectangles with this number, so kTrainingQueue must
    // not exceed kQueueSlots.
    const uint32_t queued = std::min<uint32_t>(building->queueCount, kTrainingQueue);
    if (queued == 0) {
        g_font.Print(330, 450, "%s", typeName);
        MarkRect(queueRects[0]);
    }
    for (uint32_t k = 0; k < queued; ++k) {
        if (const Unit* unit = building->queue[k]) BlitTypeIcon(unit->typeId, queueRects[k]);
        // Only the item in front shows progress. The strip moves 3 rows a percent, so 50 percent
        // starts at row 150.
        if (k == 0) BlitBar(life53, BarRow(building->queueProgress[0], 100, 100) * 3, 53, 3, queueBarRect);
        MarkRect(queueRects[k]);
    }
    // The slot after the last item is marked too, so an icon disappears when the queue gets
    // shorter.
    if (queued > 0 && queued < kQueueSlots) MarkRect(queueRects[queued]);
    MarkBox(330, 450, 170, 20);
}

void Toolbar::DrawSlots() {
    const Selection& sel = ShownSelection();
    // Up to ten objects get an icon and a life bar each; from eleven on each slot stands for a
    // type and shows its count instead.
    if (sel.count <= kPanelSlots) {
        for (uint32_t k = 0; k < sel.count; ++k) {
            const uint16_t id = sel.list[k];
            BlitIcon(id, slotRects[k]);
            MarkRect(slotRects[k]);
            BlitBar(life53, BarRow(g_objectPos[id].hitPoints(), TypeRecord(id).armor, 300), 53, 3, slotBarRects[k]);
        }
        return;
    }
    for (int k = 0; k < kPanelSlots; ++k) {
        if (bucketCounts[k] == 0) continue;
        BlitIcon(buckets[k][0], slotRects[k]);
        g_font.Print(slotRects[k].left, slotRects[k].top, "%d", bucketCounts[k]);
        MarkRect(slotRects[k]);
    }
}

// The variant's picture onto the panel rectangle, its black left out: the
// bar's rows have none and are copied whole.
void Toolbar::BlitVariant() {
    for (uint32_t y = 0; y < panelHeight; ++y) {
        const uint32_t row = variant * panelHeight + y;
        const uint16_t* from = g_toolbarBits + static_cast<size_t>(row) * g_toolbarPitch;
        uint16_t* to = g_backBufferBits + static_cast<size_t>(panelTop + y) * g_backBufferPitchPixels;
        if (!keyedRows[row]) {
            std::memcpy(to, from, kScreenWidth * sizeof(uint16_t));
            continue;
        }
        for (int32_t x = 0; x < kScreenWidth; ++x) to[x] = from[x] ? from[x] : to[x];
    }
}

void Toolbar::Draw() {
    if (!g_toolbarBits) return;
    MakeRect(&panelRect, 0, static_cast<int32_t>(panelTop), kScreenWidth, kScreenHeight);
    // The picture goes down first, as the menu, the boxes and the portrait or slots are painted
    // over it.
    BlitVariant();
    DrawMenu(menu);
    BeginDraw();
    for (CheckBox* box : {defensiveBox, aggressiveBox, miniMapButton, spareButton, bigMapButton}) {
        if (!box || (variant == 0 && (box == defensiveBox || box == aggressiveBox))) continue;
        box->Draw();
        MarkBox(box->x, box->y, box->width, box->height);
    }
    EndDraw();
    // The part right of column 500 is marked once per change of picture, not on every frame.
    if (variant != lastVariant) {
        MarkBox(500, static_cast<int32_t>(panelTop), kScreenWidth - 500, static_cast<int32_t>(panelHeight));
        lastVariant = variant;
    }
    const Selection& sel = ShownSelection();
    if (sel.count == 1) {
        DrawPortrait(sel.list[0]);
        DrawNames(sel.list[0]);
    } else if (sel.count > 1) {
        DrawSlots();
    }
}

}  // namespace qvr
