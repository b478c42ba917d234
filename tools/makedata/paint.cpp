/*
 * Rasterises simple shapes into lit pixels and colours them from material ramps. A maker fills a
 * Shape, Bounds limits the area to scan, and SampleShape gives each pixel centre inside it a depth
 * and a surface normal, which Light turns into brightness. RasterShape gathers these as hits, and
 * the Paint and PaintShadow overloads turn hits into true colours or sprite runs. Sprite pixels
 * store palette indices, so Paint for a canvas, SpritePalette and the ramp table must agree on the
 * same layout of 16 shades per material.
 */
#include "makedata/paint.h"

#include <algorithm>
#include <cmath>

namespace qvr::makedata {

// The radii are held to at least 0.5 because SampleShape divides by them; a zero radius would
// otherwise give a division by zero.
Shape Ellipse(float cx, float cy, float rx, float ry) {
    Shape s;
    s.kind = Shape::kEllipse;
    s.a = cx, s.b = cy, s.c = std::max(rx, 0.5f), s.d = std::max(ry, 0.5f);
    return s;
}

Shape Capsule(float x0, float y0, float x1, float y1, float radius) {
    Shape s;
    s.kind = Shape::kCapsule;
    s.a = x0, s.b = y0, s.c = x1, s.d = y1, s.e = std::max(radius, 0.5f);
    return s;
}

Shape Box(float x0, float y0, float x1, float y1, float bevel) {
    Shape s;
    s.kind = Shape::kBox;
    s.a = x0, s.b = y0, s.c = x1, s.d = y1, s.bevel = bevel;
    return s;
}

Shape Polygon(std::vector<Vec2> points, float bevel) {
    Shape s;
    s.kind = Shape::kPolygon;
    s.points = std::move(points);
    s.bevel = bevel;
    return s;
}

namespace {

// Depth is in pixels from the shape's edge. The normal need not have unit length, since Light
// divides by its length.
struct Surface3 {
    float depth, nx, ny, nz;
};

// The light direction: from the upper left and above.
constexpr float kLx = -0.45f, kLy = -0.55f, kLz = 0.70f;

// Faces turned away from the light keep an ambient 0.30. A flat face with normal (0, 0, 1) has a
// dot product of 0.70 and so gets 0.30 + 0.70 * 0.70 = 0.79.
float Light(const Surface3& s) {
    float len = std::sqrt(s.nx * s.nx + s.ny * s.ny + s.nz * s.nz);
    if (len <= 0) return 0.6f;
    float dot = (s.nx * kLx + s.ny * kLy + s.nz * kLz) / len;
    return std::clamp(0.30f + 0.70f * std::max(dot, 0.0f), 0.0f, 1.0f);
}

// Distance from p to the segment a-b, and the closest point.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b, Vec2* closest) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len2 = dx * dx + dy * dy;
    // Clamping t keeps the closest point between the two ends, which gives capsules their round
    // caps. A segment of zero length uses its start point.
    float t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    *closest = {a.x + dx * t, a.y + dy * t};
    return std::hypot(p.x - closest->x, p.y - closest->y);
}

// The bevel's normal: tilted away from the nearest edge point `q`.
Surface3 Bevelled(Vec2 p, Vec2 q, float depth, float bevel) {
    // Past the bevel width the surface is flat and faces the viewer. With bevel 2, a pixel at
    // depth 0.5 gets tilt 0.75 and a z part of 0.625.
    if (bevel <= 0 || depth >= bevel) return {depth, 0, 0, 1};
    // This vector runs from the pixel to the edge, so the normal leans outwards and the left and
    // top bevels catch the light.
    float dx = q.x - p.x, dy = q.y - p.y;
    float len = std::hypot(dx, dy);
    if (len <= 0) return {depth, 0, 0, 1};
    float tilt = 1.0f - depth / bevel;
    return {depth, dx / len * tilt, dy / len * tilt, 1.0f - 0.5f * tilt};
}

bool SampleShape(const Shape& s, Vec2 p, Surface3* out) {
    switch (s.kind) {
    case Shape::kEllipse: {
        float dx = (p.x - s.a) / s.c, dy = (p.y - s.b) / s.d;
        float q = dx * dx + dy * dy;
        // In scaled coordinates the ellipse is the unit circle. Depth is exact along the shorter
        // axis but too small along the longer: with radii 10 and 4, halfway out gives 2 on both,
        // so outlines grow wider towards the long ends.
        if (q > 1) return false;
        float r = std::sqrt(q);
        *out = {(1 - r) * std::min(s.c, s.d), dx, dy, std::sqrt(std::max(0.0f, 1 - q))};
        return true;
    }
    case Shape::kCapsule: {
        Vec2 q;
        float dist = SegmentDistance(p, {s.a, s.b}, {s.c, s.d}, &q);
        if (dist > s.e) return false;
        // The offset from the axis, divided by the radius, is already the x and y of a unit
        // normal; z follows from the unit length.
        float ox = (p.x - q.x) / s.e, oy = (p.y - q.y) / s.e;
        *out = {s.e - dist, ox, oy, std::sqrt(std::max(0.0f, 1 - ox * ox - oy * oy))};
        return true;
    }
    case Shape::kBox: {
        // The right and bottom edges are excluded, so boxes that share an edge don't both claim a
        // pixel centre lying on it.
        if (p.x < s.a || p.x >= s.c || p.y < s.b || p.y >= s.d) return false;
        float left = p.x - s.a, right = s.c - p.x, top = p.y - s.b, bottom = s.d - p.y;
        float depth = std::min({left, right, top, bottom});
        Vec2 q = depth == left ? Vec2{s.a, p.y} : depth == right ? Vec2{s.c, p.y}
               : depth == top  ? Vec2{p.x, s.b} : Vec2{p.x, s.d};
        *out = Bevelled(p, q, depth, s.bevel);
        return true;
    }
    case Shape::kPolygon: {
        const auto& pts = s.points;
        bool inside = false;
        float depth = 1e9f;
        Vec2 nearest{};
        // Starting j at the last point closes the outline. With no points the loop doesn't run and
        // the pixel counts as outside.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Vec2& a = pts[i];
            const Vec2& b = pts[j];
            // Each edge crossed by a ray to the right flips `inside`. The first test demands ends
            // on different sides of p.y, so b.y - a.y can't be zero in the division.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
            Vec2 q;
            float dist = SegmentDistance(p, a, b, &q);
            if (dist < depth) depth = dist, nearest = q;
        }
        if (!inside) return false;
        *out = Bevelled(p, nearest, depth, s.bevel);
        return true;
    }
    }
    return false;
}

// The box must enclose the whole shape, because RasterShape never samples beyond it.
void Bounds(const Shape& s, float* x0, float* y0, float* x1, float* y1) {
    switch (s.kind) {
    case Shape::kEllipse:
        *x0 = s.a - s.c, *x1 = s.a + s.c, *y0 = s.b - s.d, *y1 = s.b + s.d;
        return;
    case Shape::kCapsule:
        *x0 = std::min(s.a, s.c) - s.e, *x1 = std::max(s.a, s.c) + s.e;
        *y0 = std::min(s.b, s.d) - s.e, *y1 = std::max(s.b, s.d) + s.e;
        return;
    case Shape::kBox:
        *x0 = s.a, *y0 = s.b, *x1 = s.c, *y1 = s.d;
        return;
    case Shape::kPolygon:
        *x0 = *y0 = 1e9f, *x1 = *y1 = -1e9f;
        // With no points the box stays inverted, and RasterShape's loops then find nothing to
        // visit.
        for (const Vec2& p : s.points) {
            *x0 = std::min(*x0, p.x), *x1 = std::max(*x1, p.x);
            *y0 = std::min(*y0, p.y), *y1 = std::max(*y1, p.y);
        }
        return;
    }
}

struct Ramp {
    Rgb dark, mid, light;
};

// Rows follow the order of Material, which indexes this table directly; a new material needs its
// row at the same position.
const Ramp kRamps[kMaterialCount] = {
    {MakeRgb(22, 18, 16), MakeRgb(70, 62, 58), MakeRgb(130, 120, 112)},     // charcoal
    {MakeRgb(96, 52, 36), MakeRgb(204, 142, 104), MakeRgb(255, 218, 186)},  // skin
    {MakeRgb(52, 32, 16), MakeRgb(132, 86, 46), MakeRgb(214, 166, 106)},    // wood
    {MakeRgb(44, 44, 50), MakeRgb(128, 126, 128), MakeRgb(222, 220, 212)},  // stone
    {MakeRgb(34, 40, 52), MakeRgb(132, 142, 158), MakeRgb(244, 248, 255)},  // metal
    {MakeRgb(46, 26, 16), MakeRgb(122, 72, 40), MakeRgb(194, 144, 98)},     // leather
    {MakeRgb(16, 42, 16), MakeRgb(64, 124, 42), MakeRgb(176, 214, 96)},     // leaf
    {MakeRgb(10, 32, 22), MakeRgb(36, 88, 52), MakeRgb(114, 164, 94)},      // pine
    {MakeRgb(82, 62, 22), MakeRgb(192, 158, 72), MakeRgb(252, 234, 156)},   // straw
    {MakeRgb(72, 26, 16), MakeRgb(174, 72, 46), MakeRgb(244, 154, 112)},    // roof
    {MakeRgb(82, 76, 66), MakeRgb(192, 182, 162), MakeRgb(252, 250, 242)},  // cloth
    {MakeRgb(62, 40, 24), MakeRgb(152, 110, 70), MakeRgb(228, 198, 152)},   // fur
    {MakeRgb(92, 62, 10), MakeRgb(204, 162, 40), MakeRgb(255, 246, 164)},   // gold
    {MakeRgb(124, 32, 4), MakeRgb(242, 132, 22), MakeRgb(255, 250, 176)},   // fire
    {MakeRgb(52, 36, 20), MakeRgb(116, 86, 56), MakeRgb(188, 152, 112)},    // earth
    {MakeRgb(20, 40, 82), MakeRgb(60, 110, 172), MakeRgb(172, 212, 242)},   // water
};

// `flat` blends the light towards a constant 0.65 before tone and grain are added, so both still
// act on a fully flat style. Subtracting 0.5 from the noise lets the grain darken as well as
// brighten.
float ShadeOf(const ShapeHit& hit, const Style& style) {
    float light = style.flat * 0.65f + (1 - style.flat) * hit.light + style.tone;
    if (style.texture > 0)
        light += (FractalNoise(static_cast<float>(hit.x), static_cast<float>(hit.y), style.textureScale * 2,
                               style.seed, 2) - 0.5f) * style.texture;
    return std::clamp(light, 0.0f, 1.0f);
}

}  // namespace

Rgb MaterialColour(Material m, float t) {
    // kPlayer is 100, far past the end of the table, so it borrows the water ramp.
    const Ramp& r = kRamps[m == kPlayer ? kWater : m];
    t = std::clamp(t, 0.0f, 1.0f);
    // The ramp has two halves meeting at mid: t = 0.25 lies halfway from dark to mid, t = 0.75
    // halfway from mid to light.
    return t < 0.5f ? MixRgb(r.dark, r.mid, t * 2) : MixRgb(r.mid, r.light, t * 2 - 1);
}

std::vector<Rgb> SpritePalette() {
    std::vector<Rgb> palette;
    for (int m = 0; m < kMaterialCount; ++m)
        for (int s = 0; s < kShadesPerMaterial; ++s)
            palette.push_back(Opaque(MaterialColour(static_cast<Material>(m), s / 15.0f)));
    return palette;
}

Style Mat(Material m, float tone, float outline) {
    Style s;
    s.material = m;
    s.tone = tone;
    s.outline = outline;
    return s;
}

std::vector<ShapeHit> RasterShape(const Shape& s, int w, int h) {
    float fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0;
    Bounds(s, &fx0, &fy0, &fx1, &fy1);
    // Clipping to the picture here lets painters use the hits as coordinates without checks of
    // their own. A shape wholly outside yields an empty list.
    int x0 = std::max(0, static_cast<int>(std::floor(fx0))), x1 = std::min(w - 1, static_cast<int>(std::ceil(fx1)));
    int y0 = std::max(0, static_cast<int>(std::floor(fy0))), y1 = std::min(h - 1, static_cast<int>(std::ceil(fy1)));
    std::vector<ShapeHit> hits;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            Surface3 surface;
            if (SampleShape(s, {x + 0.5f, y + 0.5f}, &surface)) hits.push_back({x, y, surface.depth, Light(surface)});
        }
    return hits;
}

void Paint(Image& image, const Shape& s, const Style& style) {
    for (const ShapeHit& hit : RasterShape(s, image.width, image.height)) {
        // The outline takes a shade near the dark end of the material's own ramp, not pure black.
        float shade = hit.depth < style.outline ? 0.02f : ShadeOf(hit, style);
        image.At(hit.x, hit.y) = Opaque(MaterialColour(style.material, shade));
    }
}

void Paint(Canvas& canvas, const Shape& s, const Style& style) {
    for (const ShapeHit& hit : RasterShape(s, canvas.width, canvas.height)) {
        bool rim = hit.depth < style.outline;
        float shade = rim ? 0 : ShadeOf(hit, style);
        if (style.material == kPlayer) {
            // Player runs hold a level, not a palette index: the rim is 0 and the body runs from 1
            // to 7, so shade 0.5 gives 4.
            int level = rim ? 0 : std::clamp(static_cast<int>(std::lround(1 + shade * 6)), 1, 7);
            canvas.At(hit.x, hit.y) = SpritePixel(kRunPlayer, static_cast<uint8_t>(level));
        } else {
            // Level 1 is kept for the rim and 2 to 15 for the body, so no body pixel is as dark as
            // its outline. Full light on kWood (2) gives index 2 * 16 + 15 = 47.
            int level = rim ? 1 : std::clamp(static_cast<int>(std::lround(2 + shade * 13)), 2, 15);
            canvas.At(hit.x, hit.y) = SpritePixel(kRunPalette, static_cast<uint8_t>(style.material * 16 + level));
        }
    }
}

void PaintShadow(Canvas& canvas, const Shape& s) {
    for (const ShapeHit& hit : RasterShape(s, canvas.width, canvas.height)) {
        if (!canvas.Clear(hit.x, hit.y)) continue;
        // Within 1.2 pixels of the edge, every second pixel is left out in a checkerboard.
        if (hit.depth < 1.2f && (hit.x + hit.y) % 2 == 1) continue;
        canvas.At(hit.x, hit.y) = SpritePixel(kRunShadow);
    }
}

void PaintShadow(Image& image, const Shape& s, float strength) {
    for (const ShapeHit& hit : RasterShape(s, image.width, image.height)) {
        // Darkening grows over the first four pixels of depth: strength 0.5 at depth 2 scales the
        // colour by 0.75. Overlapping patches multiply, so they darken further.
        float k = 1 - strength * std::clamp(hit.depth / 4.0f, 0.0f, 1.0f);
        image.At(hit.x, hit.y) = Opaque(ScaleRgb(image.At(hit.x, hit.y), k));
    }
}

}  // namespace qvr::makedata
