// Buildings, the ladder and the wall pieces ("data/graphics/buildings/",
// "data/graphics/walls/").
#include "makedata/structures.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "makedata/art.h"
#include "makedata/catalogue.h"
#include "makedata/modules.h"

namespace qvr::makedata {

// Building body: walls from s0 (back) to s1 (front), across +-kHalfF, a hip
// roof above. The chimney's top is where the script's smoke starts.
constexpr float kHalfF = 44, kS0 = -44, kS1 = 76, kWallH = 34, kRoofH = 24;
static_assert(kBuildingFootHalfW == kHalfF, "the selection ring goes round the walls");
constexpr float kChimneyF = 22, kChimneyS = -14, kChimneyTop = 70;

View3 BuildingView(float scale) {
    View3 v;
    v.hotX = kBuildingHotX, v.hotY = kBuildingHotY;
    v.fx = 1, v.fy = 0;  // forward is screen right, the side axis points toward the viewer
    v.scale = scale;
    return v;
}

const std::vector<BuildingLook>& BuildingLooks() {
    static const std::vector<BuildingLook> looks = {
        {400, "townhall", kStone, kRoof, false, false, true},
        {401, "barracks", kWood, kStraw, true, false, false},
        {402, "workshop", kStone, kRoof, true, true, false},
    };
    return looks;
}

namespace {

Vec3 Lerp(Vec3 a, Vec3 b, float t) { return {a.f + (b.f - a.f) * t, a.s + (b.s - a.s) * t, a.z + (b.z - a.z) * t}; }

// Courses of tiles or thatch across one slope from its eave (a, b) up to its
// top edge (a2, b2; one point for a hip): bands of alternating tone, each
// with a shadowed lower lip.
void Courses(Scene& sc, Vec3 a, Vec3 b, Vec3 a2, Vec3 b2, int count, const Style& st, float bias) {
    Style lip = st;
    lip.tone -= 0.22f, lip.outline = 0, lip.texture = 0;
    for (int k = 0; k < count; ++k) {
        float t0 = static_cast<float>(k) / count, t1 = static_cast<float>(k + 1) / count;
        Style band = st;
        band.tone += k % 2 ? 0.05f : -0.03f, band.outline = 0, band.seed += k;
        sc.Face({Lerp(a, a2, t0), Lerp(b, b2, t0), Lerp(b, b2, t1), Lerp(a, a2, t1)}, band, bias);
        if (k > 0) sc.Limb(Lerp(a, a2, t0), Lerp(b, b2, t0), 0.6f, lip, bias + 1);
    }
}

void Roof(Scene& sc, float z, float h, float lower, const Style& st) {
    const float f0 = -kHalfF - 3, f1 = kHalfF + 3, s0 = kS0 - 3, s1 = kS1 + 3, mid = (kS0 + kS1) / 2;
    const float rf = kHalfF * 0.45f;
    const bool thatch = st.material == kStraw;
    const int courses = thatch ? 6 : 9;
    Style back = st, front = st, hip = st;
    back.tone -= 0.15f, hip.tone += 0.05f, front.tone += 0.1f;
    float top = z + h * lower;
    const Vec3 ridgeL{-rf, mid, top}, ridgeR{rf, mid, top};
    const Vec3 backL{f0, s0, z}, backR{f1, s0, z}, frontL{f0, s1, z}, frontR{f1, s1, z};
    sc.Face({backL, backR, ridgeR, ridgeL}, back, 200);
    Courses(sc, backL, backR, ridgeL, ridgeR, courses, back, 202);
    sc.Face({backL, ridgeL, frontL}, hip, 210);
    Courses(sc, frontL, backL, ridgeL, ridgeL, courses, hip, 212);
    sc.Face({backR, ridgeR, frontR}, hip, 210);
    Courses(sc, backR, frontR, ridgeR, ridgeR, courses, hip, 212);
    sc.Face({frontL, frontR, ridgeR, ridgeL}, front, 240);
    Courses(sc, frontL, frontR, ridgeL, ridgeR, courses, front, 242);
    // The ridge and the hips capped, the eaves edged.
    Style cap = st;
    cap.tone -= thatch ? 0.05f : 0.2f, cap.texture = 0;
    sc.Limb(frontL, ridgeL, thatch ? 1.6f : 1.1f, cap, 250);
    sc.Limb(frontR, ridgeR, thatch ? 1.6f : 1.1f, cap, 250);
    sc.Limb(ridgeL, ridgeR, thatch ? 2.4f : 1.7f, cap, 251);
    sc.Limb(frontL, frontR, 0.9f, Mat(kWood, -0.3f), 249);
    if (thatch) return;
    for (const Vec3& end : {ridgeL, ridgeR}) sc.Ball({end.f, end.s, end.z + 1.8f}, 2.0f, Mat(kRoof, -0.25f), 252);
}

// Two dormer windows on the front slope of a tiled roof, their little
// roofs running back into the slope.
void Dormers(Scene& sc, const BuildingLook& look, float z) {
    const float s1 = kS1 + 3, mid = (kS0 + kS1) / 2;
    auto slopeS = [&](float height) { return s1 + (mid - s1) * (height - z) / kRoofH; };
    const float z0 = z + kRoofH * 0.2f, sd = slopeS(z0), eave = z0 + 7, apex = z0 + 12;
    Style roof = Mat(look.roof, 0.1f), side = Mat(look.roof, -0.1f);
    for (float fc : {-22.0f, 22.0f}) {
        sc.Face({{fc - 6, sd, z0}, {fc + 6, sd, z0}, {fc + 6, sd, eave}, {fc - 6, sd, eave}}, Mat(look.walls, 0.1f), 256);
        sc.Face({{fc - 3, sd + 0.3f, z0 + 1}, {fc + 3, sd + 0.3f, z0 + 1}, {fc + 3, sd + 0.3f, z0 + 6}, {fc - 3, sd + 0.3f, z0 + 6}},
                Mat(kCharcoal, 0.2f), 257);
        sc.Face({{fc - 7.5f, sd + 1, eave}, {fc, sd + 1, apex}, {fc, slopeS(apex), apex}, {fc - 7.5f, slopeS(eave), eave}}, roof, 258);
        sc.Face({{fc + 7.5f, sd + 1, eave}, {fc, sd + 1, apex}, {fc, slopeS(apex), apex}, {fc + 7.5f, slopeS(eave), eave}}, side, 258);
        sc.Face({{fc - 7.5f, sd + 1, eave}, {fc + 7.5f, sd + 1, eave}, {fc, sd + 1, apex}}, Mat(look.walls, -0.05f), 259);
    }
}

void Flag(Scene& sc, float top) {
    const float mid = (kS0 + kS1) / 2, z = top + 26;
    sc.Limb({0, mid, top}, {0, mid, z + 1}, 0.8f, Mat(kWood, -0.1f), 253);
    sc.Ball({0, mid, z + 2}, 1.4f, Mat(kGold, 0.1f), 255);
    sc.Face({{0.8f, mid, z}, {17, mid, z - 1}, {12, mid, z - 5.5f}, {17, mid, z - 10}, {0.8f, mid, z - 10}}, Mat(kPlayer, 0.1f), 254);
}

void Front(Scene& sc, const BuildingLook& look, bool back) {
    // Door, windows and a banner in the owner's colour on the front wall.
    const float s = kS1 + 0.6f;
    if (!back) sc.Face({{-7, s, 0}, {7, s, 0}, {7, s, 19}, {-7, s, 19}}, Mat(kWood, -0.3f), 50);
    for (float f : {-28.0f, 24.0f}) sc.Face({{f, s, 16}, {f + 7, s, 16}, {f + 7, s, 25}, {f, s, 25}}, Mat(kCharcoal, 0.2f), 50);
    sc.Face({{-36, s, 30}, {-30, s, 30}, {-30, s, 14}, {-33, s, 11}, {-36, s, 14}}, Mat(kPlayer), 55);
    sc.Face({{30, s, 30}, {36, s, 30}, {36, s, 14}, {33, s, 11}, {30, s, 14}}, Mat(kPlayer), 55);
    // A shadow under the eaves; dressed corner stones on stone walls.
    sc.Face({{-kHalfF, s, kWallH - 3}, {kHalfF, s, kWallH - 3}, {kHalfF, s, kWallH}, {-kHalfF, s, kWallH}}, Mat(look.walls, -0.4f, 0), 51);
    if (!look.timber)
        for (int k = 0; k < 5; ++k) {
            float z = 1.0f + k * 6.0f, w = k % 2 ? 6.0f : 10.0f;
            for (float side : {-1.0f, 1.0f}) {
                float f0 = side * kHalfF, f1 = side * (kHalfF - w);
                sc.Face({{f0, s, z}, {f1, s, z}, {f1, s, z + 5}, {f0, s, z + 5}}, Mat(kStone, 0.06f), 51);
            }
        }
    if (look.timber)
        for (float f : {-42.0f, -14.0f, 14.0f, 42.0f}) sc.Face({{f - 1.5f, s, 4}, {f + 1.5f, s, 4}, {f + 1.5f, s, kWallH}, {f - 1.5f, s, kWallH}},
                                                          Mat(kWood, -0.2f), 52);
}

void Scaffold(Scene& sc, float height) {
    for (float f : {-48.0f, 0.0f, 48.0f})
        for (float s : {kS0 - 4, kS1 + 4}) sc.Limb({f, s, 0}, {f, s, height + 6}, 1.2f, Mat(kWood, 0.1f), s > 0 ? 60 : -60);
    sc.Limb({-48, kS1 + 4, height}, {48, kS1 + 4, height}, 1.2f, Mat(kWood, 0.15f), 61);
}

void Rubble(Scene& sc, int count, uint32_t seed) {
    for (int i = 0; i < count; ++i) {
        float f = (Hash01(i, 1, seed) - 0.5f) * 2.2f * kHalfF, s = kS1 + 2 + Hash01(i, 2, seed) * 14;
        sc.Ball({f, s, 2}, 2.5f + Hash01(i, 3, seed) * 3, Mat(kStone, -0.1f), 300);
    }
}

// One tongue of flame from its base (width 2 w) up to a tip h higher that
// sways sideways by `sway`; its edges ripple.
void Tongue(Scene& sc, Vec3 base, float w, float h, float sway, uint32_t seed, const Style& st, float bias) {
    constexpr int kSteps = 7;
    const float phase = Hash01(static_cast<int>(seed), 3, 77) * 6.3f;
    std::vector<Vec3> right, left;
    for (int k = 0; k <= kSteps; ++k) {
        float t = static_cast<float>(k) / kSteps;
        float bulge = std::sin(3.1416f * (0.25f + 0.75f * (1 - t))) * (1 + 0.2f * std::sin(phase + 9 * t));
        float half = w * std::max(0.0f, bulge) * (1 - t * 0.85f);
        float f = base.f + sway * t * t;
        right.push_back({f + half, base.s, base.z + h * t});
        left.push_back({f - half * (1 + 0.15f * std::sin(phase * 2 + 7 * t)), base.s, base.z + h * t});
    }
    std::vector<Vec3> outline(right.begin(), right.end() - 1);
    outline.push_back(right.back());
    for (int k = kSteps - 1; k >= 0; --k) outline.push_back(left[k]);
    sc.Face(outline, st, bias);
}

// A fire: a charred patch, a cluster of flame tongues in three heats (red
// rim, orange body, yellow core, each narrower and lower), sparks and a
// plume of dark smoke. Each fire's seed gives its own heights and lean.
void Fire(Scene& sc, Vec3 at, float size, uint32_t seed) {
    Style red = Mat(kFire, -0.3f, 0), orange = Mat(kFire, 0.05f, 0), core = Mat(kFire, 0.42f, 0);
    red.flat = orange.flat = core.flat = 0.8f;
    sc.Oval({at.f, at.s + 1, at.z - 0.5f}, size * 1.3f, size * 0.4f, Mat(kCharcoal, -0.2f, 0), 390);
    sc.Oval({at.f, at.s + 1.2f, at.z}, size * 0.95f, size * 0.26f, Mat(kFire, -0.25f, 0), 391);  // the embers glow
    const float lean = (Hash01(static_cast<int>(seed), 0, 5) - 0.5f) * size * 0.8f;
    const int tongues = 3 + static_cast<int>(Hash01(static_cast<int>(seed), 1, 5) * 2.99f);
    for (int k = 0; k < tongues; ++k) {
        float u = tongues == 1 ? 0 : static_cast<float>(k) / (tongues - 1) - 0.5f;
        float h = size * (1.6f + 1.4f * Hash01(k, static_cast<int>(seed), 11)) * (1 - std::fabs(u) * 0.8f);
        float w = size * (0.5f + 0.25f * Hash01(k, static_cast<int>(seed), 12));
        float sway = lean + (Hash01(k, static_cast<int>(seed), 13) - 0.5f) * size * 0.9f;
        Vec3 b{at.f + u * size * 1.2f, at.s + k * 0.1f, at.z};
        uint32_t ts = seed * 31 + k;
        Tongue(sc, b, w, h, sway, ts, red, 400 + k * 0.01f);
        Tongue(sc, {b.f + sway * 0.1f, b.s + 0.2f, b.z}, w * 0.7f, h * 0.72f, sway * 0.75f, ts + 7, orange, 401 + k * 0.01f);
        Tongue(sc, {b.f + sway * 0.05f, b.s + 0.4f, b.z}, w * 0.4f, h * 0.42f, sway * 0.5f, ts + 13, core, 402 + k * 0.01f);
    }
    for (int k = 0; k < 4; ++k) {  // sparks above the flames
        float f = at.f + lean * 1.5f + (Hash01(k, static_cast<int>(seed), 21) - 0.5f) * size * 2.2f;
        float z = at.z + size * (2.6f + Hash01(k, static_cast<int>(seed), 22) * 1.6f);
        sc.Ball({f, at.s + 1, z}, 0.6f + 0.3f * Hash01(k, static_cast<int>(seed), 23), Mat(kFire, 0.45f, 0), 404);
    }
    for (int k = 0; k < 3; ++k) {  // the smoke drifts up and away with the lean
        float z = at.z + size * (2.4f + k * 1.0f);
        float r = size * (0.45f + k * 0.25f);
        Style smoke = Mat(kCharcoal, 0.15f - k * 0.12f, 0);
        smoke.texture = 0.3f, smoke.seed = seed + k;
        sc.Oval({at.f + lean * (1.6f + k * 1.2f), at.s - 2, z}, r, r * 0.75f, smoke, 380 - k);
    }
}

void Body(Scene& sc, const BuildingLook& look, float wallH, float roofLower, bool roof, bool back) {
    const float c = (kS0 + kS1) / 2, halfS = (kS1 - kS0) / 2;
    if (look.timber) sc.Prism({0, c, 0}, kHalfF + 2, halfS + 2, 0, 6, Mat(kStone, -0.05f), Mat(kStone, 0.1f));
    Style wall = Mat(look.walls, look.walls == kStone ? -0.15f : 0.0f);
    wall.texture = 0.3f, wall.seed = static_cast<uint32_t>(look.typeId);
    Style top = wallH < kWallH ? Mat(kEarth, -0.1f) : Mat(look.walls, 0);
    sc.Prism({0, c, 0}, kHalfF, halfS, look.timber ? 5.0f : 0.0f, wallH, wall, top);
    if (wallH >= kWallH) Front(sc, look, back);
    if (!roof) return;
    Style r = Mat(look.roof, 0);
    r.texture = 0.35f, r.textureScale = 2, r.seed = 7;
    Roof(sc, wallH, kRoofH, roofLower, r);
    if (look.roof != kStraw && roofLower == 1) Dormers(sc, look, wallH);
    if (look.flag && roofLower == 1) Flag(sc, wallH + kRoofH);
    if (look.chimney) sc.Prism({kChimneyF, kChimneyS, 0}, 4, 4, wallH + 6, kChimneyTop, Mat(kStone, -0.05f), Mat(kCharcoal, 0.1f));
}

}  // namespace

void DrawBuilding(Scene& sc, const BuildingLook& look, int frame) {
    sc.Shadow({0, 16, 0}, 60, 30);
    switch (frame) {
    case 0:  // foundation and stacked timber
        sc.Prism({0, (kS0 + kS1) / 2, 0}, kHalfF, (kS1 - kS0) / 2, 0, 4, Mat(kStone, -0.1f), Mat(kEarth, 0.1f));
        for (int i = 0; i < 4; ++i) sc.Limb({-30, kS1 + 10, 2.0f + i * 3}, {10, kS1 + 10, 2.0f + i * 3}, 1.5f, Mat(kWood, 0.1f), 80);
        return;
    case 1:  // walls half raised inside scaffolding
        Body(sc, look, kWallH * 0.55f, 1, false, false);
        Scaffold(sc, kWallH * 0.55f);
        return;
    case 2: Body(sc, look, kWallH, 1, true, false); return;
    case 3: Body(sc, look, kWallH, 1, true, true); return;
    case 4:
    case 5:
        Body(sc, look, kWallH, 1, true, false);
        Rubble(sc, frame == 4 ? 3 : 5, 11);
        sc.Oval({-10, kS1 - 20, kWallH + 10}, 6, 4, Mat(kCharcoal, 0.1f, 0), 400);
        return;
    case 6:  // the roof half fallen in and burning in two places
        Body(sc, look, kWallH * 0.85f, 0.5f, true, false);
        Rubble(sc, 7, 12);
        Fire(sc, {-20, kS1 - 34, kWallH * 0.85f + 8}, 9.0f, static_cast<uint32_t>(look.typeId) * 7 + 1);
        Fire(sc, {22, kS1 - 16, kWallH * 0.85f + 3}, 6.5f, static_cast<uint32_t>(look.typeId) * 7 + 2);
        return;
    default:  // a burning shell
        Body(sc, look, kWallH * 0.4f, 0, false, false);
        Rubble(sc, 12, 13);
        Fire(sc, {-24, kS1 - 50, kWallH * 0.4f}, 10.0f, static_cast<uint32_t>(look.typeId) * 7 + 3);
        Fire(sc, {14, kS1 - 22, kWallH * 0.4f}, 8.0f, static_cast<uint32_t>(look.typeId) * 7 + 4);
        Fire(sc, {26, kS1 - 80, kWallH * 0.4f}, 6.5f, static_cast<uint32_t>(look.typeId) * 7 + 5);
        Fire(sc, {-14, kS1 + 6, 2}, 3.5f, static_cast<uint32_t>(look.typeId) * 7 + 6);
        return;
    }
}

namespace {

void WriteBuildings(Output& out) {
    for (const BuildingLook& look : BuildingLooks()) {
        std::vector<SpriteFrameImage> frames;
        for (int f = 0; f < kBuildingFrames; ++f) {
            Scene scene(BuildingView());
            DrawBuilding(scene, look, f);
            Canvas canvas(kBuildingBoxW, kBuildingBoxH);
            scene.PaintInto(canvas);
            frames.push_back(TrimmedFrame(canvas));
        }
        int top = kBuildingBoxH;
        for (const SpriteFrameImage& f : frames)
            if (!f.pixels.empty()) top = std::min(top, static_cast<int>(f.yOffset));
        const int cut = std::max(0, top - kBarRows);
        for (SpriteFrameImage& f : frames)
            if (!f.pixels.empty()) f.yOffset = static_cast<uint8_t>(f.yOffset - cut);
        WriteSpriteSet(out, std::string("data/graphics/buildings/") + look.file, kBuildingBoxW, kBuildingBoxH - cut,
                       kBuildingHotX, kBuildingHotY - cut, frames);
    }
}

// The ladder leans against a wall two cells high, its foot on the hot spot
// and its top 136 pixels up and 16 to the right, where climbers leave it.
// The box reaches as far below the hot spot as above, for the turned frame.
constexpr int kLadderW = 48, kLadderH = 301, kLadderHotX = 14, kLadderHotY = 150;

Canvas LadderFrame(float raised, int rungs) {
    Canvas c(kLadderW, kLadderH);
    const float x0 = kLadderHotX, y0 = kLadderHotY;
    float topX = x0 + 16 * raised + 26 * (1 - raised), topY = y0 - 136 * raised - 6 * (1 - raised);
    Style rail = Mat(kWood, 0.05f);
    for (float side : {-5.0f, 5.0f}) Paint(c, Capsule(x0 + side, y0, topX + side, topY, 1.6f), rail);
    for (int i = 1; i <= rungs; ++i) {
        float t = i / 14.0f;
        float x = x0 + (topX - x0) * t, y = y0 + (topY - y0) * t;
        Paint(c, Capsule(x - 5, y, x + 5, y, 1.1f), Mat(kWood, 0.2f));
    }
    for (int i = 0; i < 6; ++i) {
        float t = i / 6.0f;
        PaintShadow(c, Ellipse(x0 + 8 + (topX - x0) * t * 0.2f, y0 + 2, 6, 2.5f));
    }
    return c;
}

void WriteLadder(Output& out) {
    std::vector<SpriteFrameImage> frames = {TrimmedFrame(LadderFrame(0, 6)), TrimmedFrame(LadderFrame(0.5f, 10)),
                                            TrimmedFrame(LadderFrame(1, 13))};
    // The turned view shows the ladder leaning the other way.
    Canvas turned = LadderFrame(1, 13);
    Canvas flipped(kLadderW, kLadderH);
    for (int y = 0; y < kLadderH; ++y)
        for (int x = 0; x < kLadderW; ++x) {
            int sy = 2 * kLadderHotY - y;
            if (sy >= 0 && sy < kLadderH) flipped.At(x, y) = turned.At(x, sy);
        }
    frames.push_back(TrimmedFrame(flipped));
    WriteSpriteSet(out, "data/graphics/buildings/ladder", kLadderW, kLadderH, kLadderHotX, kLadderHotY, frames);
}

// Wall pieces of kind 1: stone, two cells high. The top is the walkway
// (the upper rows left black, so the crenels behind it show); the side
// pieces are the front face, eight rows taller than the wall so that they
// hide the feet of those standing on it.
Image WallStones(int w, int h, float tone, uint32_t seed) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int row = y / 8, col = (x + (row % 2) * 8) / 16;
            bool joint = y % 8 == 7 || (x + (row % 2) * 8) % 16 == 15;
            float n = FractalNoise(static_cast<float>(x), static_cast<float>(y), 6, seed, 2);
            float shade = joint ? 0.2f : 0.45f + Hash01(col, row, seed) * 0.25f + (n - 0.5f) * 0.2f + tone;
            img.At(x, y) = Opaque(MaterialColour(kStone, shade));
        }
    return img;
}

// The ladder's portrait: a ladder against a stretch of castle wall, its foot
// in the grass.
Image LadderPortrait() {
    Image frame = PortraitBackground();
    for (int y = 100; y < kPortraitSide; ++y)
        for (int x = 0; x < kPortraitSide; ++x) {
            float n = FractalNoise(static_cast<float>(x), static_cast<float>(y), 5, 21, 2);
            frame.At(x, y) = Opaque(MaterialColour(kLeaf, 0.4f + (n - 0.5f) * 0.25f + (y - 100) * 0.004f));
        }
    frame.Paste(WallStones(68, 92, 0.05f, 9), 64, 20);
    for (int k = 0; k < 3; ++k) frame.Paste(WallStones(14, 12, 0.15f, 10 + k), 70 + k * 22, 8);
    for (int y = 8; y < 112; ++y)
        for (int x = 64; x < 68; ++x)
            if (y >= 20 || x >= 70) frame.At(x, y) = Opaque(ScaleRgb(frame.At(x, y), 0.7f));
    PaintShadow(frame, Ellipse(80, 108, 52, 5), 0.35f);
    const float footL[2] = {26, 122}, footR[2] = {44, 125}, topL[2] = {70, 16}, topR[2] = {86, 20};
    // The rails' shadows fall on the wall and the grass at its foot.
    PaintShadow(frame, Capsule(footL[0] + 37, 108, topL[0] + 7, topL[1] + 6, 2.5f), 0.35f);
    PaintShadow(frame, Capsule(footR[0] + 37, 110, topR[0] + 7, topR[1] + 6, 2.5f), 0.35f);
    for (int i = 1; i <= 10; ++i) {
        float t = i / 11.0f;
        float xl = footL[0] + (topL[0] - footL[0]) * t, yl = footL[1] + (topL[1] - footL[1]) * t;
        float xr = footR[0] + (topR[0] - footR[0]) * t, yr = footR[1] + (topR[1] - footR[1]) * t;
        Paint(frame, Capsule(xl, yl, xr, yr, 1.8f), Mat(kWood, 0.2f));
    }
    Paint(frame, Capsule(footL[0], footL[1], topL[0], topL[1], 2.8f), Mat(kWood, 0.05f));
    Paint(frame, Capsule(footR[0], footR[1], topR[0], topR[1], 2.8f), Mat(kWood, 0.0f));
    for (int i = 1; i <= 10; i += 3) {  // lashings where the rungs meet the rails
        float t = i / 11.0f;
        Paint(frame, Ellipse(footL[0] + (topL[0] - footL[0]) * t, footL[1] + (topL[1] - footL[1]) * t, 2.4f, 1.6f), Mat(kLeather, 0.1f));
        Paint(frame, Ellipse(footR[0] + (topR[0] - footR[0]) * t, footR[1] + (topR[1] - footR[1]) * t, 2.4f, 1.6f), Mat(kLeather, 0.1f));
    }
    return frame;
}

void WriteWalls(Output& out) {
    const std::string dir = "data/graphics/walls/";
    Image top(128, 64);
    Image walk = WallStones(128, 40, 0.15f, 3);
    top.Paste(walk, 0, 24);
    for (int x = 0; x < 128; ++x) top.At(x, 24) = Opaque(MaterialColour(kStone, 0.1f));
    out.WriteBmp(dir + "wall_top.bmp", top);
    Image crenel(64, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 64; ++x)
            if (y >= 10 || x % 16 < 10) crenel.At(x, y) = Opaque(MaterialColour(kStone, x % 16 == 0 || y == 0 ? 0.25f : 0.55f));
    out.WriteBmp(dir + "wall_crenel_left.bmp", crenel);
    out.WriteBmp(dir + "wall_crenel_right.bmp", crenel);
    Image face = WallStones(64, 72, 0, 5);
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 8; ++y) face.At(x, y) = Opaque(MaterialColour(kStone, y < 2 ? 0.7f : 0.5f));
    out.WriteBmp(dir + "wall_left.bmp", face);
    out.WriteBmp(dir + "wall_right.bmp", face);
    Image back = WallStones(64, 72, -0.15f, 6);
    out.WriteBmp(dir + "wall_back_left.bmp", back);
    out.WriteBmp(dir + "wall_back_right.bmp", back);
}

}  // namespace

void WriteStructures(Output& out) {
    WriteBuildings(out);
    WriteLadder(out);
    out.WriteBmp("data/interface/portraits/ladder.bmp", PortraitSheet(LadderPortrait()));
    WriteWalls(out);
}

}  // namespace qvr::makedata
