// Helpers shared by the sprite and picture writers: frames cut from
// canvases, the palette image every sprite uses, sprite pictures turned
// into true colour (portraits and icons), and the player colours.
#pragma once

#include <string>
#include <vector>

#include "makedata/output.h"
#include "makedata/paint.h"

namespace qvr::makedata {

// The frame cut to the rows and columns that hold pixels.
SpriteFrameImage TrimmedFrame(const Canvas& c);
// The canvas turned by 180 degrees.
Canvas Turned(const Canvas& c);
// The shared sprite palette as a palette image (its top row holds it).
Image PaletteImage();
// Writes name.spr and its palette name.p24.
void WriteSpriteSet(Output& out, const std::string& name, int width, int height, int hotX, int hotY,
                    const std::vector<SpriteFrameImage>& frames);
// Shade `level` (0..7) of player-colour row `row` (bitmaps.cpp, id.bmp).
Rgb PlayerShade(int row, int level);
// Draws the canvas over the image at (x, y) in the local player's colours.
void CompositeCanvas(Image& image, const Canvas& c, int x, int y);
// Portraits: frames of 132 x 132 over a sky; the sheet stacks two frames
// of the picture arriving (darker, striped) and the picture itself.
constexpr int kPortraitSide = 132;
Image PortraitBackground();
Image PortraitSheet(const Image& frame);
// A bevelled plate of a material, the background of icons and portraits.
Image Plate(int w, int h, Material m, float tone);

}  // namespace qvr::makedata
