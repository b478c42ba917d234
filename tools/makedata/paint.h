// Shaded shapes with outlines: the one drawing style of every generated
// picture. A shape knows, for each pixel inside it, how deep inside it lies
// and which way its surface faces; the painter lights the surface from the
// upper left, darkens the outermost pixel into an outline and writes the
// material's shade, into a true-colour image or a sprite canvas.
#pragma once

#include <cstdint>
#include <vector>

#include "makedata/image.h"

namespace qvr::makedata {

struct Vec2 {
    float x, y;
};

struct Shape {
    enum Kind { kEllipse, kCapsule, kBox, kPolygon } kind = kEllipse;
    float a = 0, b = 0, c = 0, d = 0, e = 0;  // per kind, see the makers
    float bevel = 2;
    std::vector<Vec2> points;
};

// Dome-shaded ellipse.
Shape Ellipse(float cx, float cy, float rx, float ry);
// Round-ended bar from (x0, y0) to (x1, y1), shaded as a cylinder.
Shape Capsule(float x0, float y0, float x1, float y1, float radius);
// Rectangle [x0, x1) x [y0, y1) with a bevel of `bevel` pixels.
Shape Box(float x0, float y0, float x1, float y1, float bevel = 2);
// Simple polygon (even-odd), bevelled like the box.
Shape Polygon(std::vector<Vec2> points, float bevel = 2);

// The sprite palette: 16 ramps of 16 shades, darkest first.
enum Material : uint8_t {
    kCharcoal, kSkin, kWood, kStone, kMetal, kLeather, kLeaf, kPine,
    kStraw, kRoof, kCloth, kFur, kGold, kFire, kEarth, kWater,
    kMaterialCount,
    kPlayer = 100,  // the owner's colour: player-colour runs, 8 shades
};
constexpr int kShadesPerMaterial = 16;

// Shade t (0 dark .. 1 light) of a material's ramp; kPlayer gives a blue
// stand-in, used for pictures outside the sprites.
Rgb MaterialColour(Material m, float t);
// The 256 palette colours: entry m * 16 + s is shade s of material m.
std::vector<Rgb> SpritePalette();

struct Style {
    Material material = kStone;
    float tone = 0;          // added to the light, -1..1
    float texture = 0;       // strength of the noise grain
    float textureScale = 3;  // grain size in pixels
    uint32_t seed = 1;
    float outline = 1;       // outline width in pixels; 0 for none
    float flat = 0;          // 0 full shading .. 1 no shading
};

// Shorthand for the style of a material with a tone.
Style Mat(Material m, float tone = 0, float outline = 1);

// Light 0..1 of every pixel of the shape that lies inside [0, w) x [0, h),
// with its depth inside the shape.
struct ShapeHit {
    int x, y;
    float depth;
    float light;
};
std::vector<ShapeHit> RasterShape(const Shape& s, int w, int h);

void Paint(Image& image, const Shape& s, const Style& style);
void Paint(Canvas& canvas, const Shape& s, const Style& style);
// Shadow runs where the canvas is still clear; the rim is dithered so the
// shadow's edge looks soft.
void PaintShadow(Canvas& canvas, const Shape& s);
// A darkened, softly edged patch on an image (the shadows of bitmaps).
void PaintShadow(Image& image, const Shape& s, float strength);

}  // namespace qvr::makedata
