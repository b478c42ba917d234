// Command button icons ("data/interface/buttons/*.bmp": 52 x 208, the
// states normal, hover, pressed and disabled stacked), and the buildings'
// panel icons (53 x 53, "data/interface/icons/") and portraits.
#include <cmath>
#include <functional>
#include <string>

#include "makedata/art.h"
#include "makedata/catalogue.h"
#include "makedata/modules.h"
#include "makedata/structures.h"
#include "makedata/units.h"

namespace qvr::makedata {
namespace {

// Side of one button state. ButtonStates stacks four of them, and the symbol functions place their
// shapes around its middle, (26, 26).
constexpr int kButton = 52;
using Symbol = std::function<void(Image&)>;

// Runs `draw` four times, on a fresh plate per state, so a symbol needs no knowledge of the
// states: the plate's tone and the passes over the finished pixels make the difference.
Image ButtonStates(const Symbol& draw) {
    Image sheet(kButton, 4 * kButton);
    const float tones[4] = {0, 0.15f, -0.12f, -0.05f};
    for (int state = 0; state < 4; ++state) {
        Image face = Plate(kButton, kButton, kStone, tones[state]);
        draw(face);
        if (state == 3)
            for (Rgb& p : face.pixels) {
                // Half the mean brightness plus 30: white gives 765 / 6 + 30 = 157 and black gives
                // 30. The range 30..157 needs no clamp and cannot reach 0, the transparent colour.
                int grey = (RedOf(p) + GreenOf(p) + BlueOf(p)) / 6 + 30;
                p = MakeRgb(grey, grey, grey);
            }
        // Darkens plate and symbol together. Opaque lifts pixels that the scaling brings so low
        // that they would turn transparent in 16 bits.
        if (state == 2)
            for (Rgb& p : face.pixels) p = Opaque(ScaleRgb(p, 0.85f));
        sheet.Paste(face, 0, state * kButton);
    }
    return sheet;
}

// At angle 0 the arrow points right. Rows grow downwards, so a positive angle turns it clockwise:
// -0.7 points up and right, 1.57 straight down.
void Arrow(Image& img, float angle, Material m) {
    float c = std::cos(angle), s = std::sin(angle);
    // Rotates a point about the button's middle. With angle 1.57 the tip (16, 0) lands at about
    // (26, 42).
    auto at = [&](float x, float y) { return Vec2{26 + x * c - y * s, 26 + x * s + y * c}; };
    Paint(img, Polygon({at(-14, -5), at(2, -5), at(2, -12), at(16, 0), at(2, 12), at(2, 5), at(-14, 5)}), Mat(m, 0.1f));
}

// (x0, y0) is the hilt end and (x1, y1) the tip; swapping them moves the guard to the other end.
void Sword(Image& img, float x0, float y0, float x1, float y1) {
    Paint(img, Capsule(x0, y0, x1, y1, 2), Mat(kMetal, 0.15f));
    float gx = x0 + (x1 - x0) * 0.22f, gy = y0 + (y1 - y0) * 0.22f;
    // The guard is the blade's direction turned a quarter, 15% of its length to either side. For
    // (12, 42) to (40, 10) it crosses at about (18, 35) and runs from (23, 39) to (13, 31).
    Paint(img, Capsule(gx - (y1 - y0) * 0.15f, gy + (x1 - x0) * 0.15f, gx + (y1 - y0) * 0.15f, gy - (x1 - x0) * 0.15f, 1.8f), Mat(kGold));
}

void House(Image& img, float x, float y, float k) {
    Paint(img, Box(x - 12 * k, y - 8 * k, x + 12 * k, y + 10 * k), Mat(kStone, -0.05f));
    Paint(img, Polygon({{x - 16 * k, y - 7 * k}, {x + 16 * k, y - 7 * k}, {x, y - 20 * k}}), Mat(kRoof, 0.05f));
    Paint(img, Box(x - 3 * k, y + 1 * k, x + 3 * k, y + 10 * k, 1), Mat(kWood, -0.2f));
}

void Hammer(Image& img, float x, float y) {
    Paint(img, Capsule(x - 10, y + 12, x + 6, y - 4, 2), Mat(kWood, 0.1f));
    // The head lies at a right angle to the handle and is painted second, so it covers the
    // handle's upper end.
    Paint(img, Capsule(x + 1, y - 10, x + 12, y + 1, 4), Mat(kMetal, 0));
}

void Ladder(Image& img) {
    for (float side : {-7.0f, 7.0f}) Paint(img, Capsule(26 + side - 4, 44, 26 + side + 4, 8, 1.8f), Mat(kWood, 0.1f));
    for (int i = 1; i < 6; ++i) {
        // The rails lean 8 pixels to the right over 36 rows, about 1.33 per 6-row step; the 1.4
        // here keeps the rungs centred between them.
        float y = 44 - i * 6.0f, x = 26 - 4 + i * 1.4f;
        Paint(img, Capsule(x - 7, y, x + 7, y, 1.3f), Mat(kWood, 0.25f));
    }
}

void Tower(Image& img, float x, float y) {
    Paint(img, Box(x - 9, y - 18, x + 9, y + 10), Mat(kWood, 0.05f));
    Paint(img, Box(x - 11, y - 22, x + 11, y - 17), Mat(kPlayer, 0.1f));
    for (float wx : {-8.0f, 8.0f}) Paint(img, Ellipse(x + wx, y + 11, 4, 4), Mat(kWood, -0.2f));
}

// `file` is the bare bitmap name; WriteIcons adds the folder and the extension.
struct NamedSymbol {
    const char* file;
    Symbol draw;
};

std::vector<NamedSymbol> OrderSymbols() {
    return {
        {"move", [](Image& i) { Arrow(i, -0.7f, kLeaf); }},
        {"stop",
         [](Image& i) {
             std::vector<Vec2> oct;
             // Eight corners an eighth of a turn (0.785) apart. The half step turns the octagon so
             // that flat sides, not corners, face up, down, left and right.
             for (int k = 0; k < 8; ++k) oct.push_back({26 + 17 * std::cos((k + 0.5f) * 0.785f), 26 + 17 * std::sin((k + 0.5f) * 0.785f)});
             Paint(i, Polygon(oct), Mat(kRoof, 0.05f));
             Paint(i, Box(15, 23, 37, 29, 1), Mat(kCloth, 0.3f));
         }},
        {"attack",
         [](Image& i) {
             Sword(i, 12, 42, 40, 10);
             Sword(i, 40, 42, 12, 10);
         }},
        {"chop",
         [](Image& i) {
             Paint(i, Polygon({{30, 12}, {44, 38}, {16, 38}}), Mat(kPine, 0.1f));
             Paint(i, Capsule(10, 44, 26, 24, 2), Mat(kWood, 0.1f));
             Paint(i, Ellipse(26, 22, 6, 4), Mat(kMetal, 0.1f));
         }},
        {"build",
         [](Image& i) {
             House(i, 22, 30, 1);
             Hammer(i, 36, 22);
         }},
        {"repair",
         [](Image& i) {
             Paint(i, Box(8, 26, 44, 44), Mat(kStone, 0));
             Paint(i, Box(8, 26, 26, 35, 1), Mat(kStone, 0.15f));
             Hammer(i, 28, 18);
         }},
        {"climb", [](Image& i) { Ladder(i); }},
        {"throw",
         [](Image& i) {
             Paint(i, Ellipse(36, 36, 10, 10), Mat(kRoof, 0.1f));
             Paint(i, Ellipse(36, 36, 5, 5), Mat(kCloth, 0.3f));
             Paint(i, Capsule(8, 14, 34, 34, 1.2f), Mat(kWood, 0.2f));
         }},
        {"board", [](Image& i) { Tower(i, 26, 28); }},
        {"unload",
         [](Image& i) {
             Tower(i, 18, 28);
             // Arrow draws about (26, 26) whatever the symbol, so the tower stands 8 pixels left
             // of the middle to show beside it.
             Arrow(i, 1.57f, kGold);
         }},
        {"cheer",
         [](Image& i) {
             std::vector<Vec2> star;
             for (int k = 0; k < 10; ++k) {
                 // Ten points a tenth of a turn apart alternate between radius 18 and 8. The start
                 // at -1.57 puts the first tip straight up, at (26, 9).
                 float r = k % 2 ? 8 : 18, a = k * 0.628f - 1.57f;
                 star.push_back({26 + r * std::cos(a), 27 + r * std::sin(a)});
             }
             Paint(i, Polygon(star), Mat(kGold, 0.1f));
         }},
        {"buildmenu", [](Image& i) { House(i, 26, 30, 1.2f); }},
    };
}

// A building drawn small, its footprint centre at (x, y) of the picture.
void BuildingPicture(Image& img, const BuildingLook& look, float scale, float x, float y) {
    View3 v = BuildingView(scale);
    v.hotX = x, v.hotY = y;
    Scene scene(v);
    DrawBuilding(scene, look, 2);
    // The scene paints sprite pixels, not colours, so it goes to a canvas first. The canvas has
    // the picture's size, which is why it is composited at offset (0, 0).
    Canvas canvas(img.width, img.height);
    scene.PaintInto(canvas);
    CompositeCanvas(img, canvas, 0, 0);
}

}  // namespace

void WriteIcons(Output& out) {
    const std::string buttons = "data/interface/buttons/";
    for (const NamedSymbol& s : OrderSymbols()) out.WriteBmp(buttons + s.file + ".bmp", ButtonStates(s.draw));
    for (const UnitLook& look : UnitLooks()) {
        // Deer get no training button.
        if (look.body == Body::kDeer) continue;
        float scale = look.body == Body::kPerson ? 1.2f : 0.5f;
        // The lambda holds references to the loop's variables. That works because ButtonStates
        // calls it before returning and keeps no copy.
        out.WriteBmp(buttons + "train_" + look.file + ".bmp",
                     ButtonStates([&](Image& i) { DrawUnitPicture(i, look, scale, 26, 48); }));
    }
    // One look yields three bitmaps: a placing button, a panel icon and a portrait. They differ in
    // backdrop, scale and position, so a new entry in BuildingLooks gets its pictures without
    // further code here.
    for (const BuildingLook& look : BuildingLooks()) {
        out.WriteBmp(buttons + "place_" + look.file + ".bmp",
                     ButtonStates([&](Image& i) { BuildingPicture(i, look, 0.34f, 26, 38); }));
        Image icon = Plate(53, 53, kStone, 0.05f);
        BuildingPicture(icon, look, 0.34f, 26, 39);
        out.WriteBmp(std::string("data/interface/icons/") + look.file + ".bmp", icon);
        Image portrait = PortraitBackground();
        BuildingPicture(portrait, look, 0.85f, 66, 96);
        out.WriteBmp(std::string("data/interface/portraits/") + look.file + ".bmp", PortraitSheet(portrait));
    }
    // The ladder is drawn by its own function instead of from a BuildingLook, so its button and
    // icon are written apart from the loop. Its shape is laid out for 52 pixels and also fits the
    // 53-pixel plate.
    out.WriteBmp(buttons + "place_ladder.bmp", ButtonStates([](Image& i) { Ladder(i); }));
    Image ladder = Plate(53, 53, kStone, 0.05f);
    Ladder(ladder);
    out.WriteBmp("data/interface/icons/ladder.bmp", ladder);
}

}  // namespace qvr::makedata
