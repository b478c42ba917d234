// The world-map picker (the BIG MAP mode): a full-screen picture of the
// whole map whose regions darken under the cursor; a click selects one,
// and "Back" returns to the game with that region as the play area. A
// region is the set of pixels of one colour in the mask picture; regions
// are numbered in the order their colours are first met scanning the mask
// from the top left, and that number is the play area's index.
#pragma once

#include <cstdint>

#include "uikit/window.h"

namespace qvr {

class Surface;

constexpr int kBigMapRegions = 100;
constexpr uint16_t kNoRegion = 0xFFFF;
// The strip at the right edge that holds the "Back" button.
constexpr int32_t kBigMapStripLeft = 600;

// One colour of the mask: its pixels' bounding box, all four edges
// inclusive; colour 0 marks a free slot.
struct BigMapRegion {
    int32_t minX, minY, maxX, maxY;
    uint16_t colour;
};

// The strip with the "Back" button; "Back" sets `closed`.
class BigMapWindow : public Window {
public:
    explicit BigMapWindow(const Rect* bounds);
    void HandleEvent(UiEvent* e) override;

    uint8_t closed = 0;
};

class BigMap {
public:
    BigMap() = default;
    virtual ~BigMap();
    BigMap(const BigMap&) = delete;
    BigMap& operator=(const BigMap&) = delete;

    // One frame of the mode; the game frame runs it instead of itself while
    // g_bigMapMode is set.
    void Frame();
    // Loads both pictures, scans the mask into regions and builds the
    // window. A missing or wrongly sized picture shows its message box and
    // closes the program (false).
    bool Load(uint16_t selectedRegion);
    void Release();
    // The cursor, the window's events, a click on a region, and "Back".
    void Update();
    // Darkens the region of that mask colour and makes it the hovered one.
    void HighlightHovered(uint16_t colour);
    void HighlightSelected();
    void DrawCursor();

    uint8_t loaded = 0;
    // A load that failed is not tried again: the program is closing.
    uint8_t failed = 0;
    Surface* maskSurface = nullptr;
    Surface* pictureSurface = nullptr;
    // The mask's pixels and their row pitch, kept after the unlock.
    const uint16_t* maskPixels = nullptr;
    int32_t maskPitchPixels = 0;
    BigMapRegion regions[kBigMapRegions] = {};
    uint16_t hovered = kNoRegion;
    uint16_t selected = 0;
    BigMapWindow* window = nullptr;

private:
    void ScanMask();
    // The region index of a colour that names a play area of the map, or
    // kNoRegion.
    uint16_t RegionOf(uint16_t colour) const;
    void MarkRegion(uint16_t index) const;
    void Darken(uint16_t index) const;
    uint16_t MaskAt(int32_t x, int32_t y) const;
    void Close();
};

// Set by the toolbar's BIG MAP button; cleared by "Back".
extern uint8_t g_bigMapMode;

}  // namespace qvr
