// The sprite blitters of the map view. Each draws one frame of a sprite
// with its hot spot at map pixel (x, y) into g_drawPixels (the back buffer,
// or the terrain cache while it is rebuilt), less the view position and
// clipped to the view; the mirrored twins reflect the frame about the hot
// spot column. A null sprite or palette, or a frame number beyond the
// sprite's frames, draws nothing. All but the dithered and plain kinds add
// the rectangle they change to *g_curDirtyList.
#pragma once

#include <cstdint>

#include "shell/sprite.h"

namespace qvr {

struct Palette;

// Palette and player colours (row `colourRow` of g_playerColours); shadow
// runs halve the background.
void DrawSprite(int x, int y, int frame, const Grp* grp, const Palette* palette, uint8_t colourRow);
void DrawSpriteMirrored(int x, int y, int frame, const Grp* grp, const Palette* palette, uint8_t colourRow);

// Every pixel of the frame halves the background.
void DrawSpriteShadow(int x, int y, int frame, const Grp* grp);
void DrawSpriteShadowMirrored(int x, int y, int frame, const Grp* grp);

// Palette and player colours averaged with the background in the channels
// of `mask` (the placement preview's green or red); shadows left out.
void DrawSpriteTinted(int x, int y, int frame, const Grp* grp, const Palette* palette, uint16_t mask,
                      uint8_t colourRow);
void DrawSpriteTintedMirrored(int x, int y, int frame, const Grp* grp, const Palette* palette, uint16_t mask,
                              uint8_t colourRow);

// Palette and player colours where the screen's x + y is even; shadows left
// out. Records no dirty rectangle.
void DrawSpriteDithered(int x, int y, int frame, const Grp* grp, const Palette* palette, uint8_t colourRow);
void DrawSpriteDitheredMirrored(int x, int y, int frame, const Grp* grp, const Palette* palette,
                                uint8_t colourRow);

// The palette entries' low four bits lighten the background; shadow and
// player-colour runs left out.
void DrawSpriteLight(int x, int y, int frame, const Grp* grp, const Palette* palette);
void DrawSpriteLightMirrored(int x, int y, int frame, const Grp* grp, const Palette* palette);

// Palette colours and shadows; player-colour runs left out. Records no
// dirty rectangle.
void DrawPlainSprite(int x, int y, int frame, const Grp* grp, const Palette* palette);
void DrawPlainSpriteMirrored(int x, int y, int frame, const Grp* grp, const Palette* palette);

}  // namespace qvr
