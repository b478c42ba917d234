// Sprites drawn as small scenes: parts placed in the object's own frame
// (forward, side, up), seen from the game's three-quarter view, sorted back
// to front and painted in the shared style. Units, towers, buildings and
// effects are all built this way.
#pragma once

#include <vector>

#include "makedata/paint.h"

namespace qvr::makedata {

struct Vec3 {
    float f = 0, s = 0, z = 0;  // forward, to the right hand, up
};

// The three-quarter view of one facing direction around a hot spot.
struct View3 {
    float hotX = 0, hotY = 0;
    float fx = 0, fy = 1;  // the facing on the ground, screen axes
    float scale = 1;
    float fall = 0;  // radians the whole scene is tipped backward (negative: forward)
    // Screen rows above `capY` are pressed smoothly into the rows down to
    // `capTop` (when capTop < capY): a raised arm or weapon seems to lean
    // toward the viewer and stays inside a box cut just above the head.
    float capY = 0, capTop = 0;

    // Facing of a unit sprite row: 0 up, 1 up-left, 2 left, 3 down-left, 4 down.
    static View3 ForRow(int row, float hotX, float hotY, float scale);
    Vec2 Screen(Vec3 p) const;
    float Depth(Vec3 p) const;
};

// Parts collected for one frame, painted back to front.
class Scene {
public:
    explicit Scene(const View3& view) : view_(view) {}
    const View3& view() const { return view_; }

    void Ball(Vec3 c, float radius, const Style& style, float depthBias = 0);
    void Oval(Vec3 c, float rx, float ry, const Style& style, float depthBias = 0);
    void Limb(Vec3 a, Vec3 b, float radius, const Style& style, float depthBias = 0);
    // A screen-upright rectangle of half sizes (halfW, halfH) centred on `c`.
    void Panel(Vec3 c, float halfW, float halfH, const Style& style, float depthBias = 0);
    // A flat screen polygon through the given points, at their mean depth.
    void Face(const std::vector<Vec3>& points, const Style& style, float depthBias = 0);
    // A soft ground shadow ellipse (screen radii) under `c`.
    void Shadow(Vec3 c, float rx, float ry);
    // An upright box centred on `c` (on the ground plane), `halfF` deep and
    // `halfS` wide, from height z0 to z1: the faces the view sees and the top.
    void Prism(Vec3 c, float halfF, float halfS, float z0, float z1, const Style& side, const Style& top);

    // Whether an upright face with outward normal (nf, ns) turns toward the viewer.
    bool Sees(float nf, float ns) const { return nf * view_.fy + ns * view_.fx > 0.05f; }

    void PaintInto(Canvas& canvas) const;

private:
    struct Part {
        float depth;
        Shape shape;
        Style style;
        bool shadow;
    };
    View3 view_;
    std::vector<Part> parts_;
};

}  // namespace qvr::makedata
