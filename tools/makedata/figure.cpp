/*
 * Projects points given as forward, side and up onto the screen and paints the resulting parts in
 * depth order. A Scene copies its View3 when built, so fall and the cap rows must be set before
 * that. Each part is projected as it is added; PaintInto then sorts the solid parts and lays the
 * shadows last.
 */
#include "makedata/figure.h"

#include <algorithm>
#include <cmath>

namespace qvr::makedata {

// Ground depth is drawn shortened: the view looks down at the map steeply.
constexpr float kGroundDepth = 0.6f;

// The row must be 0 to 4. Diagonal facings have unit length like the straight ones, so figures
// keep their size when they turn.
View3 View3::ForRow(int row, float hotX, float hotY, float scale) {
    static const float kFacing[5][2] = {{0, -1}, {-0.7071f, -0.7071f}, {-1, 0}, {-0.7071f, 0.7071f}, {0, 1}};
    View3 v;
    v.hotX = hotX, v.hotY = hotY, v.scale = scale;
    v.fx = kFacing[row][0], v.fy = kFacing[row][1];
    return v;
}

// Rotates about the side axis: at fall pi / 2 a point 10 up lands 10 behind, on the ground. Tipped
// points are held at or above z = 0; with no fall even a negative z passes unchanged.
static Vec3 Tip(Vec3 p, float fall) {
    if (fall == 0) return p;
    float c = std::cos(fall), s = std::sin(fall);
    return {p.f * c - p.z * s, p.s, std::max(p.f * s + p.z * c, 0.0f)};
}

Vec2 View3::Screen(Vec3 p) const {
    p = Tip(p, fall);
    float sx = -fy, sy = fx;  // the right hand's side
    float wx = (p.f * fx + p.s * sx) * scale, wy = (p.f * fy + p.s * sy) * scale;
    float y = hotY + wy * kGroundDepth - p.z * scale;
    // With capY 10 and capTop 4, row 4 moves to about 5.4, and higher rows approach 4 without
    // passing it. Equal caps, the default, switch this off and avoid dividing by zero.
    if (capTop < capY && y < capY) y = capY - (capY - capTop) * std::tanh((capY - y) / (capY - capTop));
    return {hotX + wx, y};
}

float View3::Depth(Vec3 p) const {
    p = Tip(p, fall);
    // Larger means nearer the viewer. This is the unscaled screen-down distance; the small z term
    // lets the higher of two otherwise level parts win.
    return p.f * fy + p.s * fx + p.z * 0.01f;
}

void Scene::Ball(Vec3 c, float radius, const Style& style, float depthBias) {
    Oval(c, radius, radius, style, depthBias);
}

void Scene::Oval(Vec3 c, float rx, float ry, const Style& style, float depthBias) {
    Vec2 p = view_.Screen(c);
    parts_.push_back({view_.Depth(c) + depthBias, Ellipse(p.x, p.y, rx * view_.scale, ry * view_.scale), style, false});
}

void Scene::Limb(Vec3 a, Vec3 b, float radius, const Style& style, float depthBias) {
    Vec2 p = view_.Screen(a), q = view_.Screen(b);
    float depth = (view_.Depth(a) + view_.Depth(b)) / 2;
    parts_.push_back({depth + depthBias, Capsule(p.x, p.y, q.x, q.y, radius * view_.scale), style, false});
}

void Scene::Panel(Vec3 c, float halfW, float halfH, const Style& style, float depthBias) {
    Vec2 p = view_.Screen(c);
    float w = halfW * view_.scale, h = halfH * view_.scale;
    parts_.push_back({view_.Depth(c) + depthBias, Box(p.x - w, p.y - h, p.x + w, p.y + h, 1.5f), style, false});
}

void Scene::Face(const std::vector<Vec3>& points, const Style& style, float depthBias) {
    std::vector<Vec2> screen;
    float depth = 0;
    for (const Vec3& p : points) {
        screen.push_back(view_.Screen(p));
        depth += view_.Depth(p);
    }
    // The points must follow the outline and must not be empty, since their number divides the
    // depth.
    parts_.push_back({depth / points.size() + depthBias, Polygon(screen, 1.5f), style, false});
}

void Scene::Shadow(Vec3 c, float rx, float ry) {
    Vec2 p = view_.Screen({c.f, c.s, 0});
    // The radii and the offset are screen pixels, unaffected by the view's scale.
    parts_.push_back({0, Ellipse(p.x + 3, p.y + 1, rx, ry), Style{}, true});
}

void Scene::Prism(Vec3 c, float halfF, float halfS, float z0, float z1, const Style& side, const Style& top) {
    // Side faces by their outward normal (forward, side); a face shows when
    // it turns toward the viewer, and is lit when it turns left.
    const float faces[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& n : faces) {
        if (!Sees(n[0], n[1])) continue;
        // The screen x of the face's normal: negative turns left and is lightened, positive turns
        // right and is darkened.
        float sideX = n[0] * view_.fx - n[1] * view_.fy;
        float f = c.f + n[0] * halfF, s = c.s + n[1] * halfS;
        float ef = n[1] * halfF, es = -n[0] * halfS;  // along the face
        Style st = side;
        st.tone += sideX < -0.3f ? 0.12f : sideX > 0.3f ? -0.12f : 0;
        Face({{f - ef, s - es, z0}, {f + ef, s + es, z0}, {f + ef, s + es, z1}, {f - ef, s - es, z1}}, st, -0.5f);
    }
    Face({{c.f - halfF, c.s - halfS, z1}, {c.f + halfF, c.s - halfS, z1}, {c.f + halfF, c.s + halfS, z1}, {c.f - halfF, c.s + halfS, z1}},
         top, 0.5f);
}

void Scene::PaintInto(Canvas& canvas) const {
    std::vector<const Part*> order;
    for (const Part& p : parts_)
        if (!p.shadow) order.push_back(&p);
    // The sort is stable, so parts of equal depth keep the order in which they were added.
    std::stable_sort(order.begin(), order.end(), [](const Part* a, const Part* b) { return a->depth < b->depth; });
    for (const Part* p : order) Paint(canvas, p->shape, p->style);
    // Shadows go only where nothing else is drawn.
    for (const Part& p : parts_)
        if (p.shadow) PaintShadow(canvas, p.shape);
}

}  // namespace qvr::makedata
