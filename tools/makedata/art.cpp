/*
 * Cuts painted canvases into sprite frames and resolves the same cells into true-colour pictures.
 * Sprites pass through TrimmedFrame and on to WriteSpriteSet, which adds the shared palette;
 * pictures pass through CompositeCanvas, which draws over a background that the portrait and plate
 * helpers can supply.
 */
#include "makedata/art.h"

#include <algorithm>

namespace qvr::makedata {

// The frame cut to the rows and columns that hold pixels.
SpriteFrameImage TrimmedFrame(const Canvas& c) {
    // The bounds start inverted, so the first pixel found sets all four. With no pixel x1 stays -1
    // and the frame goes back empty.
    int x0 = c.width, y0 = c.height, x1 = -1, y1 = -1;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (!c.Clear(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    SpriteFrameImage f;
    if (x1 < 0) return f;
    // Offsets are single bytes, so the first used row and column must not exceed 255.
    f.xOffset = static_cast<uint8_t>(x0);
    f.yOffset = static_cast<uint8_t>(y0);
    f.width = x1 - x0 + 1;
    f.height = y1 - y0 + 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) f.pixels.push_back(c.At(x, y));
    return f;
}

Canvas Turned(const Canvas& c) {
    Canvas t(c.width, c.height);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) t.At(c.width - 1 - x, c.height - 1 - y) = c.At(x, y);
    return t;
}

Image PaletteImage() {
    std::vector<Rgb> palette = SpritePalette();
    Image img(256, 16);
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < img.height; ++y) img.At(x, y) = palette[x];
    return img;
}

void WriteSpriteSet(Output& out, const std::string& name, int width, int height, int hotX, int hotY,
                    const std::vector<SpriteFrameImage>& frames) {
    out.Write(name + ".spr", EncodeGrp(width, height, hotX, hotY, frames));
    out.WriteBmp(name + ".p24", PaletteImage());
}

void CompositeCanvas(Image& image, const Canvas& c, int x, int y) {
    static const std::vector<Rgb> palette = SpritePalette();
    for (int cy = 0; cy < c.height; ++cy)
        for (int cx = 0; cx < c.width; ++cx) {
            uint16_t v = c.At(cx, cy);
            int op = v >> 8;
            if (op == kRunSkip || !image.Inside(x + cx, y + cy)) continue;
            Rgb& dst = image.At(x + cx, y + cy);
            // Player cells use row 2, the blue hue, with the low three bits as shade. Any other
            // kind halves what the image already holds, so the background must be there first.
            if (op == kRunPalette) dst = palette[v & 255];
            else if (op == kRunPlayer) dst = PlayerShade(2, v & 7);
            else dst = Opaque(ScaleRgb(dst, 0.5f));
        }
}

Image PortraitBackground() {
    Image frame(kPortraitSide, kPortraitSide);
    for (int y = 0; y < kPortraitSide; ++y)
        for (int x = 0; x < kPortraitSide; ++x)
            frame.At(x, y) = MixRgb(MakeRgb(120, 160, 210), MakeRgb(196, 214, 170), static_cast<float>(y) / kPortraitSide);
    return frame;
}

Image PortraitSheet(const Image& frame) {
    Image sheet(kPortraitSide, 3 * kPortraitSide);
    for (int f = 0; f < 3; ++f)
        for (int y = 0; y < kPortraitSide; ++y)
            for (int x = 0; x < kPortraitSide; ++x) {
                Rgb c = frame.At(x, y);
                // Frame 0 is scaled by 0.25 on every third row and 0.5 elsewhere, frame 1 by 0.5
                // and 0.75; frame 2 keeps its brightness.
                if (f < 2) c = ScaleRgb(c, (y % 3 == 0 ? 0.25f : 0.5f) + f * 0.25f);
                sheet.At(x, f * kPortraitSide + y) = Opaque(c);
            }
    return sheet;
}

Image Plate(int w, int h, Material m, float tone) {
    Image img(w, h);
    Style st;
    st.material = m;
    st.tone = tone;
    st.texture = 0.25f;
    // Plates of equal size share a seed: 32 x 32 gives 1024.
    st.seed = static_cast<uint32_t>(w * 31 + h);
    Paint(img, Box(0, 0, static_cast<float>(w), static_cast<float>(h), 3), st);
    return img;
}

}  // namespace qvr::makedata
