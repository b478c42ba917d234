// Trees (decor 1..10) and gadgets (decor 21..24) under
// "data/graphics/decor/", drawn with their hot spot on the cell's centre.
#include <cmath>
#include <string>

#include "makedata/art.h"
#include "makedata/catalogue.h"
#include "makedata/figure.h"
#include "makedata/modules.h"

namespace qvr::makedata {
namespace {

// Draws every tree stage and gadget from simple shapes, trims the canvases to frames and writes
// one sprite set per decor id. Trees are painted directly in canvas pixels around their hot spot,
// while gadgets are built in a Scene that is painted into the canvas at the end. The size and hot
// spot constants serve both the drawing and the sprite set, so they must change together with the
// shapes.
constexpr int kTreeW = 80, kTreeH = 104, kTreeHotX = 40, kTreeHotY = 90;

// Decor 1..5 are pines, 6..10 broadleaf trees; each a little different.
Canvas Tree(int decor, int stage) {
    Canvas c(kTreeW, kTreeH);
    const bool pine = decor <= 5;
    // Scales the tree from 0.85 to 1.13 over five ids, then starts again, so decor 6 is as small
    // as decor 1.
    const float k = 0.85f + 0.07f * ((decor - 1) % 5);
    const float x = kTreeHotX, y = kTreeHotY;
    const uint32_t seed = static_cast<uint32_t>(decor * 13);
    // The last stage returns early and is the same size for all ids; neither k nor the kind of
    // tree affects it.
    if (stage == 3) {  // a stump and a log
        Paint(c, Ellipse(x, y - 2, 5, 3.5f), Mat(kWood, 0.2f));
        Paint(c, Capsule(x + 6, y + 3, x + 22, y + 6, 2.5f), Mat(kWood, 0));
        PaintShadow(c, Ellipse(x + 4, y + 3, 10, 4));
        return c;
    }
    // Only the crown and its shadow shrink with the stage; the trunk below keeps its full height.
    float crown = stage == 0 ? 1 : stage == 1 ? 0.8f : 0.55f;
    Paint(c, Capsule(x, y, x, y - 22 * k, 3 * k), Mat(kWood, -0.05f));
    if (pine) {
        for (int tier = 0; tier < 4; ++tier) {
            // Tiers rise by 13 * k * crown but are 20 * k tall, so they overlap at every stage.
            // For decor 1 at stage 0 the lowest tier has a half width of 18.7 and spans y 55.9 to
            // 72.9.
            float w = (22 - tier * 4.5f) * k * crown, top = y - (26 + tier * 13) * k * crown - 12, base = top + 20 * k;
            Style st = Mat(kPine, 0.05f + tier * 0.05f);
            // A separate seed per tier keeps the texture from repeating up the tree.
            st.texture = 0.3f, st.seed = seed + tier;
            Paint(c, Polygon({{x - w, base}, {x + w, base}, {x + 1, top}}, 3), st);
        }
    } else {
        // Each row is an x offset, a y offset (negative is up) and a radius, before scaling.
        const float blobs[6][3] = {{0, -44, 17}, {-13, -36, 12}, {13, -36, 12}, {-7, -52, 12}, {8, -52, 11}, {0, -30, 12}};
        for (const auto& b : blobs) {
            Style st = Mat(kLeaf, 0.05f);
            st.texture = 0.35f, st.textureScale = 2, st.seed = seed;
            // Shrinking pulls the blobs down towards the hot spot, and the (1 - crown) term lifts
            // them back a little. For decor 6 at stage 2 the first blob sits about 25 pixels up,
            // still above the 18.7 pixel trunk.
            Paint(c, Ellipse(x + b[0] * k, y + b[1] * k * crown - (1 - crown) * 10, b[2] * k * crown, b[2] * k * crown * 0.9f), st);
        }
    }
    PaintShadow(c, Ellipse(x + 10, y + 2, 20 * k * crown, 7 * k * crown));
    return c;
}

void WriteTrees(Output& out) {
    for (int decor = 1; decor <= 10; ++decor) {
        std::vector<SpriteFrameImage> frames;
        // The frame's index is the stage, so the order of this loop fixes which frame shows the
        // full tree and which the stump.
        for (int stage = 0; stage < kTreeFrames; ++stage) frames.push_back(TrimmedFrame(Tree(decor, stage)));
        WriteSpriteSet(out, "data/graphics/decor/tree" + std::to_string(decor), kTreeW, kTreeH, kTreeHotX, kTreeHotY, frames);
    }
}

// Gadgets: 21 a boulder (2 x 2 cells), 22 a well, 23 a haystack, 24 a cart
// (2 x 1). A footprint of two cells extends right (and down) of the cell the
// hot spot stands on.
constexpr int kGadgetW = 96, kGadgetH = 96, kGadgetHotX = 32, kGadgetHotY = 56;

// dx and dy move the model's origin away from the hot spot, towards the middle of its footprint:
// the boulder uses (16, 22), the cart (16, 4) and the one-cell gadgets (0, 4).
Scene GadgetScene(float dx, float dy) {
    View3 v = View3::ForRow(4, kGadgetHotX + dx, kGadgetHotY + dy, 1);
    v.fx = 1, v.fy = 0;
    return Scene(v);
}

Canvas Gadget(int decor) {
    Canvas c(kGadgetW, kGadgetH);
    switch (decor) {
    case 21: {
        Scene sc = GadgetScene(16, 22);
        sc.Shadow({0, 0, 0}, 28, 11);
        Style rock = Mat(kStone, 0);
        rock.texture = 0.4f, rock.seed = 21;
        sc.Oval({-6, -6, 12}, 18, 15, rock);
        sc.Oval({10, 4, 8}, 12, 10, Mat(kStone, 0.1f), 5);
        sc.PaintInto(c);
        break;
    }
    case 22: {
        Scene sc = GadgetScene(0, 4);
        sc.Shadow({0, 0, 0}, 16, 7);
        sc.Prism({0, 0, 0}, 12, 12, 0, 12, Mat(kStone, 0), Mat(kWater, -0.1f));
        for (float f : {-11.0f, 11.0f}) sc.Limb({f, 0, 12}, {f, 0, 34}, 1.5f, Mat(kWood), 20);
        sc.Face({{-15, -9, 32}, {15, -9, 32}, {15, 9, 36}, {-15, 9, 36}}, Mat(kRoof, 0.05f), 30);
        sc.PaintInto(c);
        break;
    }
    case 23: {
        Scene sc = GadgetScene(0, 4);
        sc.Shadow({0, 0, 0}, 16, 7);
        Style hay = Mat(kStraw, 0);
        hay.texture = 0.5f, hay.textureScale = 1.5f, hay.seed = 23;
        sc.Oval({0, 0, 11}, 14, 14, hay);
        sc.PaintInto(c);
        break;
    }
    // The cart, decor 24. WriteGadgets passes only 21 to 24, so no other id arrives here; a new
    // gadget needs its own case or it is drawn as a cart.
    default: {
        Scene sc = GadgetScene(16, 4);
        sc.Shadow({0, 0, 0}, 26, 8);
        for (float f : {-12.0f, 12.0f}) sc.Oval({f, 9, 7}, 7, 7, Mat(kWood, -0.15f), 20);
        sc.Prism({0, 0, 0}, 22, 9, 7, 15, Mat(kWood, 0.05f), Mat(kWood, 0.2f));
        sc.Oval({-6, -1, 19}, 8, 5, Mat(kStraw, 0.1f), 10);
        sc.Limb({22, 0, 10}, {36, 0, 8}, 1.2f, Mat(kWood), 5);
        sc.PaintInto(c);
        break;
    }
    }
    return c;
}

void WriteGadgets(Output& out) {
    for (int decor = 21; decor <= 24; ++decor)
        WriteSpriteSet(out, "data/graphics/decor/gadget" + std::to_string(decor), kGadgetW, kGadgetH, kGadgetHotX, kGadgetHotY,
                       {TrimmedFrame(Gadget(decor))});
}

}  // namespace

void WriteNature(Output& out) {
    WriteTrees(out);
    WriteGadgets(out);
}

}  // namespace qvr::makedata
