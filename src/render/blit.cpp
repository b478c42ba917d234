/*
 * Funnels the sprite calls into one drawing path. The public functions choose a kind, a direction
 * and fillers for values that kind does not use; Draw places the frame, records its dirty
 * rectangle where the kind asks for one, and passes placement, target and colours to
 * BlitPlacedFrame. Target, view position and dirty list are globals read on each call, so the
 * memory behind g_drawPixels must have rows g_backBufferPitchPixels apart.
 */
#include "render/blit.h"

#include "render/blitter.h"
#include "render/player_colours.h"
#include "render/view.h"
#include "shell/bitmap.h"
#include "shell/dirty.h"
#include "shell/screen.h"

namespace qvr {

static void Draw(SpriteKind kind, bool mirrored, int x, int y, int frame, const Grp* grp, const Palette* palette,
                 uint16_t mask, uint8_t colourRow) {
    // The shadow kind just halves what is there, so it alone may come without a palette.
    if (!g_drawPixels || (!palette && kind != SpriteKind::kShadow)) return;
    SpritePlacement pl;
    // A failed placement leaves before the dirty list is touched, so a frame wholly outside the
    // view records nothing.
    if (!PlaceSpriteFrame(grp, frame, x, y, g_viewX, g_viewY, mirrored, &pl)) return;
    if (SpriteKindMarksDirty(kind) && g_curDirtyList) {
        Rect r;
        // Rows are already cut to the view, columns are not: a frame 40 wide at screen x -10
        // records x -10, width 40, while the blit writes its columns 10..39.
        g_curDirtyList->Add(MakeRectXYWH(&r, pl.dirtyX, pl.dirtyY, pl.dirtyW, pl.dirtyH));
    }
    SpriteTarget target{g_drawPixels, g_backBufferPitchPixels, g_viewX, g_viewY, g_is555 != 0};
    SpriteColours colours{palette ? palette->colours : nullptr, PlayerColourRow(colourRow), mask};
    BlitPlacedFrame(kind, pl, target, colours);
}

void DrawSprite(int x, int y, int frame, const Grp* grp, const Palette* palette, uint8_t colourRow) {
    Draw(SpriteKind::kNormal, false, x, y, frame, grp, palette, 0, colourRow);
}

void DrawSpriteMirrored(int x, int y, int frame, const Grp* grp, const Palette* palette, uint8_t colourRow) {
    Draw(SpriteKind::kNormal, true, x, y, frame, grp, palette, 0, colourRow);
}

void DrawSpriteShadow(int x, int y, int frame, const Grp* grp) {
    Draw(SpriteKind::kShadow, false, x, y, frame, grp, nullptr, 0, 0);
}

void DrawSpriteShadowMirrored(int x, int y, int frame, const Grp* grp) {
    Draw(SpriteKind::kShadow, true, x, y, frame, grp, nullptr, 0, 0);
}

void DrawSpriteTinted(int x, int y, int frame, const Grp* grp, const Palette* palette, uint16_t mask,
                      uint8_t colourRow) {
    // The mask matters to this kind alone; the others pass 0.
    Draw(SpriteKind::kTinted, false, x, y, frame, grp, palette, mask, colourRow);
}

void DrawSpriteTintedMirrored(int x, int y, int frame, const Grp* grp, const Palette* palette, uint16_t mask,
                              uint8_t colourRow) {
    Draw(SpriteKind::kTinted, true, x, y, frame, grp, palette, mask, colourRow);
}

void DrawSpriteDithered(int x, int y, int frame, const Grp* grp, const Palette* palette, uint8_t colourRow) {
    Draw(SpriteKind::kDithered, false, x, y, frame, grp, palette, 0, colourRow);
}

void DrawSpriteDitheredMirrored(int x, int y, int frame, const Grp* grp, const Palette* palette,
                                uint8_t colourRow) {
    Draw(SpriteKind::kDithered, true, x, y, frame, grp, palette, 0, colourRow);
}

void DrawSpriteLight(int x, int y, int frame, const Grp* grp, const Palette* palette) {
    // Row 0 is a filler, since this kind makes no spans from player-colour runs.
    Draw(SpriteKind::kLight, false, x, y, frame, grp, palette, 0, 0);
}

void DrawSpriteLightMirrored(int x, int y, int frame, const Grp* grp, const Palette* palette) {
    Draw(SpriteKind::kLight, true, x, y, frame, grp, palette, 0, 0);
}

void DrawPlainSprite(int x, int y, int frame, const Grp* grp, const Palette* palette) {
    Draw(SpriteKind::kPlain, false, x, y, frame, grp, palette, 0, 0);
}

void DrawPlainSpriteMirrored(int x, int y, int frame, const Grp* grp, const Palette* palette) {
    Draw(SpriteKind::kPlain, true, x, y, frame, grp, palette, 0, 0);
}

}  // namespace qvr
