// People, the animal and the siege tower, posed per animation frame.
#include "makedata/units.h"

#include <algorithm>
#include <cmath>

#include "makedata/catalogue.h"

namespace qvr::makedata {
namespace {

constexpr float kPi = 3.14159265f;

// Where a person's limbs are in one frame. Coordinates are the unit's own
// (forward, right, up) in figure units; the figure stands about 34 tall.
struct Pose {
    float stride[2] = {0, 0};  // forward offset of the right and the left foot
    float lift[2] = {0, 0};
    float bob = 0;
    float crouch = 0;
    float lean = 0;            // shoulders forward
    Vec3 handR{1, 6, 15}, handL{1, -6, 15};
    float pitch = 1.1f;        // weapon: angle above forward
    float yaw = 0;             // weapon: angle toward the right hand
    bool weapon = true;
    bool missile = false;      // a stone or javelin in the right hand
    bool load = false;         // a bundle of wood on the shoulder
    bool useTool = false;      // the worker's hammer instead of its axe
    int shield = 0;            // 0 on the left arm, 1 held forward, 2 overhead, 3 to the right
    bool pavise = false;       // the deployable shield planted in front
    float paviseHeight = 0;
    float fall = 0;
};

float Wave(int i, int n) { return std::sin(2 * kPi * i / n); }

Pose Walk(const UnitLook& look, int i) {
    Pose p;
    if (i == 0) return p;
    float ph = 2 * kPi * (i - 1) / 6;
    float s = std::sin(ph) * 4 * look.stride;
    p.stride[0] = s, p.stride[1] = -s;
    p.lift[0] = std::max(0.0f, std::cos(ph)) * 2, p.lift[1] = std::max(0.0f, -std::cos(ph)) * 2;
    p.bob = std::fabs(std::sin(ph)) * 0.8f;
    p.handR.f = 1 - s * 0.6f, p.handL.f = 1 + s * 0.6f;
    return p;
}

Pose Strike(int anim, int i) {
    Pose p;
    p.stride[0] = 3, p.stride[1] = -2;
    const float t = static_cast<float>(i);
    switch (anim) {
    case 1:  // overhead chop
        p.handR = {1 + t * 2.2f, 5, 33 - t * 4.5f};
        p.pitch = 2.1f - t * 0.8f;
        break;
    case 2:  // sweep from the right
        p.handR = {2 + t * 1.5f, 8 - t * 3.5f, 24};
        p.pitch = 0.2f, p.yaw = 1.2f - t * 0.8f;
        break;
    case 4:  // thrust
        p.handR = {-1 + t * 3, 5, 22};
        p.pitch = 0.05f;
        p.lean = t * 0.8f;
        break;
    default:  // 3: a heavy blow in seven frames
        p.handR = {-2 + t * 1.6f, 6, 34 - t * 3};
        p.pitch = 2.4f - t * 0.55f;
        p.lean = t * 0.3f;
        break;
    }
    p.shield = 1;
    return p;
}

Pose Throw(int i) {
    Pose p;
    static const Vec3 hand[4] = {{-5, 6, 30}, {-1, 6, 33}, {6, 5, 28}, {6, 4, 19}};
    p.handR = hand[i];
    p.pitch = i < 2 ? 0.6f : 0.2f;
    p.missile = i < 2;
    p.weapon = false;
    p.stride[0] = -2, p.stride[1] = 3;
    p.lean = i >= 2 ? 1.5f : -0.5f;
    return p;
}

Pose Build(int i) {
    Pose p;
    p.crouch = 4;
    p.stride[0] = 3, p.stride[1] = -3;
    float up = (i == 0 || i == 4) ? 0 : i == 1 ? 0.5f : i == 2 ? 1 : 0.3f;
    p.handR = {6, 4, 12 + up * 14};
    p.pitch = -0.4f + up * 2.0f;
    p.handL = {6, -2, 12};
    p.useTool = true;
    p.lean = 2;
    return p;
}

Pose Chop(int i) {
    Pose p;
    static const float swing[7] = {0, 0.35f, 0.7f, 1, 0.6f, 0.2f, 0};
    float t = swing[i];
    p.stride[0] = 3, p.stride[1] = -3;
    p.handR = {3 + (1 - t) * 3, 6 - t * 2, 16 + t * 12};
    p.handL = p.handR;
    p.handL.s -= 2, p.handL.z -= 2;
    p.pitch = -0.1f + t * 1.9f, p.yaw = 0.3f - t * 0.5f;
    p.lean = (1 - t) * 1.5f;
    return p;
}

Pose Die(int i, bool hard) {
    Pose p;
    int falling = hard ? 4 : 5;
    float t = std::min(1.0f, static_cast<float>(i) / falling);
    p.fall = (hard ? -1 : 1) * t * kPi / 2 * 0.96f;
    p.handR = {-3 * t, 8 + 3 * t, 20 + 8 * t};
    p.handL = {-3 * t, -8 - 3 * t, 18 + 8 * t};
    p.stride[0] = 2 * t, p.stride[1] = -1;
    p.crouch = hard ? 3 * t : 0;
    p.weapon = i < 3;
    p.shield = i < 3 ? 0 : 3;
    return p;
}

Pose Cheer(int i) {
    Pose p;
    float up = (i % 2 == 0) ? 1 : 0.4f;
    p.handR = {0, 6, 26 + up * 10}, p.handL = {0, -6, 26 + up * 10};
    p.bob = up * 2;
    p.pitch = 1.5f;
    return p;
}

Pose Idle(const UnitLook& look, int i) {
    Pose p;
    if (look.weapon == Weapon::kSpear || look.weapon == Weapon::kJavelin) {
        p.handR = {2, 6, 20 + (i % 3) * 1.5f};  // leans on the shaft, shifting
        p.pitch = 1.5f;
    } else if (look.shield) {
        p.handR = {3, 5, 20 + Wave(i, 6) * 4};  // swings the blade
        p.pitch = 0.8f + Wave(i, 6) * 0.7f;
    } else {
        p.handL = {1, -3, 28.0f + (i > 1 && i < 5 ? 3 : 0)};  // scratches its head
        p.bob = i == 3 ? 0.5f : 0;
    }
    return p;
}

Pose Climb(int i) {
    Pose p;
    bool right = i % 2 == 0;
    p.handR = {2, 4, right ? 36.0f : 31.0f}, p.handL = {2, -4, right ? 31.0f : 36.0f};
    p.lift[0] = right ? 5 : 1, p.lift[1] = right ? 1 : 5;
    p.stride[0] = p.stride[1] = 2;
    p.weapon = false;
    p.shield = 3;
    return p;
}

Pose Ride(int i) {
    Pose p;
    p.handR = {4, 5, 22}, p.handL = {4, -5, 22};
    p.bob = i == 1 ? 0.6f : 0;
    p.pitch = 1.5f;
    return p;
}

// The deployable soldier plants a tall shield and kneels behind it.
Pose Deploy(int i, int count, bool packing) {
    Pose p;
    float t = static_cast<float>(packing ? count - 1 - i : i) / (count - 1);
    p.pavise = true;
    p.paviseHeight = t;
    p.crouch = t * 7;
    p.handL = {5, -3, 14 + (1 - t) * 8};
    p.handR = {3, 5, 16};
    p.weapon = t > 0.9f;
    return p;
}

Pose Deployed(int i) {
    Pose p;
    p.pavise = true;
    p.paviseHeight = 1;
    p.crouch = 7;
    float draw = i < 3 ? i / 2.0f : (5 - i) / 2.0f;
    p.handL = {7, -1, 20}, p.handR = {3 - draw * 3, 3, 20};
    p.pitch = 1.5f;
    return p;
}

Pose PersonPose(const UnitLook& look, int anim, int i) {
    const int count = kUnitAnimFrames[anim];
    bool worker = look.tool != Weapon::kNone;
    bool deployable = look.typeId == 10;
    switch (anim) {
    case 1: case 2: case 4: return Strike(anim, i);
    case 3: {
        if (!worker) return Strike(3, i);
        Pose p = Walk(look, i);
        p.load = true;
        p.handR = {2, 4, 27}, p.handL = {2, -3, 27};
        p.weapon = false;
        return p;
    }
    case 5: return Build(i);
    case 6: return Die(i, true);
    case 7: case 8: return Throw(i);
    case 9: case 10: case 16: {
        if (deployable && anim != 9) return Deploy(i, count, anim == 10);
        Pose p = Walk(look, i);
        p.shield = anim == 9 ? 0 : anim == 10 ? 3 : 2;
        if (anim == 16) p.handL = {2, -2, 36};
        return p;
    }
    case 11: return Climb(i);
    case 12: {
        if (worker) return Chop(i);
        Pose p = Walk(look, i);  // front rank: weapon levelled, shield forward
        p.shield = 1;
        p.handR = {6, 5, 21}, p.pitch = 0.1f;
        return p;
    }
    case 13: return Die(i, false);
    case 14: return deployable ? Deployed(i) : Idle(look, i);
    case 15: return Cheer(i);
    case 17: return Ride(i);
    default: return Walk(look, i);
    }
}

Vec3 Add(Vec3 a, Vec3 b) { return {a.f + b.f, a.s + b.s, a.z + b.z}; }
Vec3 Scale(Vec3 a, float k) { return {a.f * k, a.s * k, a.z * k}; }
Vec3 Direction(float pitch, float yaw) {
    return {std::cos(pitch) * std::cos(yaw), std::cos(pitch) * std::sin(yaw), std::sin(pitch)};
}

void DrawTool(Scene& sc, Weapon w, Vec3 hand, Vec3 d) {
    auto at = [&](float k) { return Add(hand, Scale(d, k)); };
    const Style wood = Mat(kWood, 0.05f), metal = Mat(kMetal, 0.1f);
    switch (w) {
    case Weapon::kNone: return;
    case Weapon::kSword:
        sc.Limb(at(1), at(12), 0.9f, metal, 0.2f);
        sc.Limb(Add(at(1), {0, -1.5f, 0}), Add(at(1), {0, 1.5f, 0}), 0.7f, Mat(kGold), 0.3f);
        return;
    case Weapon::kSpear:
        sc.Limb(at(-8), at(16), 0.65f, wood, 0.2f);
        sc.Limb(at(16), at(20), 1.0f, metal, 0.25f);
        return;
    case Weapon::kJavelin:
        sc.Limb(at(-5), at(11), 0.55f, wood, 0.2f);
        sc.Limb(at(11), at(14), 0.8f, metal, 0.25f);
        return;
    case Weapon::kAxe:
        sc.Limb(at(-1), at(10), 0.7f, wood, 0.2f);
        sc.Oval(Add(at(9), {0, 0, 1.2f}), 2.2f, 1.6f, metal, 0.25f);
        return;
    case Weapon::kHammer:
        sc.Limb(at(-1), at(8), 0.7f, wood, 0.2f);
        sc.Limb(Add(at(8), {0, -1.8f, 0}), Add(at(8), {0, 1.8f, 0}), 1.4f, Mat(kMetal, -0.1f), 0.25f);
        return;
    case Weapon::kClub:
        sc.Limb(at(-1), at(10), 1.3f, Mat(kWood, -0.05f), 0.2f);
        return;
    case Weapon::kSling:
        sc.Limb(hand, Add(hand, {-1, 0, -6}), 0.4f, Mat(kLeather), 0.2f);
        sc.Ball(Add(hand, {-1, 0, -7}), 1.1f, Mat(kStone), 0.25f);
        return;
    case Weapon::kBow:
        sc.Limb(Add(hand, {0, 0, -9}), Add(hand, {1.5f, 0, 0}), 0.6f, wood, 0.2f);
        sc.Limb(Add(hand, {1.5f, 0, 0}), Add(hand, {0, 0, 9}), 0.6f, wood, 0.2f);
        return;
    }
}

void DrawShield(Scene& sc, const Pose& p, Vec3 shoulderL) {
    Vec3 c;
    switch (p.shield) {
    case 1: c = {6, -1.5f, 19}; break;
    case 2: c = {1, 0, 37}; break;
    case 3: c = {3, 7, 19}; break;
    default: c = Add(shoulderL, {2, -1.5f, -7}); break;
    }
    sc.Oval(c, 5.2f, 6.2f, Mat(kWood, 0.05f), 0.6f);
    sc.Oval(c, 3.6f, 4.4f, Mat(kPlayer, 0.1f, 0), 0.65f);
    sc.Ball(c, 1.2f, Mat(kGold), 0.7f);
}

void DrawPerson(Scene& sc, const UnitLook& look, const Pose& p) {
    const float hip = 15 - p.crouch + p.bob, shoulder = 25 - p.crouch + p.bob;
    const Style skin = Mat(kSkin, 0.05f), legs = Mat(look.legs), tunic = Mat(kPlayer);
    if (p.fall == 0) sc.Shadow({0, 0, 0}, 9 * look.size, 4 * look.size);
    for (int k = 0; k < 2; ++k) {
        float side = k == 0 ? 2.6f : -2.6f;
        Vec3 hipAt{0, side, hip}, foot{p.stride[k], side * 1.1f, p.lift[k] + 1};
        Vec3 knee{(p.stride[k] + 1.5f) * 0.5f + p.crouch * 0.3f, side, (hip + p.lift[k]) * 0.5f + 1};
        sc.Limb(hipAt, knee, 2.1f, legs);
        sc.Limb(knee, foot, 1.9f, legs);
        sc.Oval(Add(foot, {1, 0, -0.4f}), 2.2f, 1.3f, Mat(kLeather, -0.2f));
    }
    sc.Limb({0, 0, hip + 1}, {p.lean, 0, shoulder - 1}, 5.0f, tunic);
    sc.Limb({p.lean * 0.3f, -4.5f, hip + 1}, {p.lean * 0.3f, 4.5f, hip + 1}, 1.1f, Mat(kLeather, -0.1f), 0.3f);  // belt
    if (p.load) sc.Limb({-1, -6, shoulder + 3}, {-1, 7, shoulder + 3}, 2.4f, Mat(kWood, 0.1f), 1);
    Vec3 shoulderR{p.lean, 5.2f, shoulder}, shoulderL{p.lean, -5.2f, shoulder};
    Vec3 handR = Add(p.handR, {0, 0, -p.crouch + p.bob}), handL = Add(p.handL, {0, 0, -p.crouch + p.bob});
    for (int k = 0; k < 2; ++k) {
        Vec3 s = k == 0 ? shoulderR : shoulderL, h = k == 0 ? handR : handL;
        Vec3 elbow = Add(Scale(Add(s, h), 0.5f), {-1, k == 0 ? 1.0f : -1.0f, -1});
        sc.Limb(s, elbow, 1.8f, Mat(look.sleeves == kSkin ? kPlayer : look.sleeves, -0.05f));
        sc.Limb(elbow, h, 1.6f, skin);
        sc.Ball(h, 1.5f, skin, 0.1f);
    }
    Weapon w = p.useTool ? look.tool : look.weapon;
    if (p.weapon) DrawTool(sc, w, handR, Direction(p.pitch, p.yaw));
    if (p.missile) {
        if (look.weapon == Weapon::kSling) sc.Ball(Add(handR, {0, 0, 1}), 1.3f, Mat(kStone), 0.3f);
        else DrawTool(sc, Weapon::kJavelin, handR, Direction(p.pitch, 0));
    }
    if (look.shield && (p.shield != 3 || p.fall == 0)) DrawShield(sc, p, shoulderL);
    if (p.pavise) {
        float h = 4 + 22 * p.paviseHeight;
        sc.Prism({8, 0, 0}, 0.8f, 7, 0, h, Mat(kWood, 0.05f), Mat(kWood, 0.2f));
        sc.Oval({8.9f, 0, h * 0.6f}, 3, 4, Mat(kPlayer), 0.4f);
    }
    // Head, hair or helmet, and a face that looks the way the unit faces.
    Vec3 head{p.lean + 0.3f, 0, shoulder + 5.5f};
    sc.Limb({p.lean, 0, shoulder}, head, 1.8f, skin, -0.2f);
    sc.Ball(head, 4.0f, skin);
    if (look.helmet) {
        sc.Oval(Add(head, {-0.4f, 0, 1.6f}), 4.4f, 3.0f, Mat(kMetal, 0.1f), 0.3f);
        if (look.crest) sc.Limb(Add(head, {1.5f, 0, 4.2f}), Add(head, {-3, 0, 4.8f}), 1.2f, Mat(kPlayer, 0.2f), 0.35f);
    } else {
        sc.Oval(Add(head, {-0.8f, 0, 1.8f}), 4.2f, 2.6f, Mat(look.hat, 0.05f), 0.3f);
        if (look.hat == kStraw) sc.Oval(Add(head, {0, 0, 2.2f}), 6.2f, 1.4f, Mat(kStraw, 0.1f), 0.32f);
    }
    sc.Ball(Add(head, {3.4f, 1.4f, 0.2f}), 0.5f, Mat(kCharcoal, 0, 0), 0.4f);
    sc.Ball(Add(head, {3.4f, -1.4f, 0.2f}), 0.5f, Mat(kCharcoal, 0, 0), 0.4f);
}

// ---- the deer ----

void DrawDeer(Scene& sc, int anim, int i) {
    float ph = anim == 0 && i > 0 ? 2 * kPi * (i - 1) / 6 : 0;
    bool grazing = anim == 14 && i > 0 && i < 5;
    sc.Shadow({0, 0, 0}, 12, 5);
    const Style fur = Mat(kFur, 0.05f);
    for (int k = 0; k < 4; ++k) {
        float f = k < 2 ? 7 : -7, s = k % 2 == 0 ? 2.5f : -2.5f;
        float swing = std::sin(ph + (k == 0 || k == 3 ? 0 : kPi)) * 3;
        sc.Limb({f, s, 12}, {f + swing, s, 1}, 1.1f, Mat(kFur, -0.1f));
    }
    sc.Limb({-7, 0, 14}, {7, 0, 14.5f}, 5.0f, fur);
    sc.Ball({-9.5f, 0, 16}, 1.6f, Mat(kCloth, 0.2f), 0.2f);  // tail
    Vec3 neck{9, 0, 17}, head = grazing ? Vec3{15, 0, 3} : Vec3{12, 0, 26};
    sc.Limb(neck, head, 2.2f, fur, 0.2f);
    sc.Oval(Add(head, {1.5f, 0, 0}), 3.0f, 2.4f, fur, 0.3f);
    for (float s : {1.8f, -1.8f}) {
        sc.Limb(Add(head, {-0.5f, s, 2}), Add(head, {-2, s * 2.2f, 7}), 0.5f, Mat(kWood, 0.25f), 0.35f);
        sc.Limb(Add(head, {-1.4f, s * 1.7f, 5}), Add(head, {0.5f, s * 2.6f, 7.5f}), 0.45f, Mat(kWood, 0.25f), 0.35f);
    }
}

// ---- the siege tower ----

void DrawSiegeTower(Scene& sc, int anim, int i) {
    float roll = anim == 0 && i > 0 ? (i % 3) * 0.6f : 0;
    sc.Shadow({0, 0, 0}, 30, 12);
    const Style wood = Mat(kWood), dark = Mat(kWood, -0.15f), top = Mat(kWood, 0.2f);
    for (int k = 0; k < 4; ++k) {
        float f = k < 2 ? 11 : -11, s = k % 2 == 0 ? 15.5f : -15.5f;
        sc.Oval({f, s, 5}, 5, 5, Mat(kWood, -0.2f), 0.1f);
        sc.Limb({f - 3 + roll, s, 5}, {f + 3 - roll, s, 5}, 0.9f, Mat(kMetal, -0.1f), 0.2f);
    }
    sc.Prism({0, 0, 0}, 14, 14, 4, 34, wood, top);
    sc.Prism({0, 0, 0}, 12, 12, 34, 62, dark, top);
    sc.Prism({1, 0, 0}, 13, 13, 62, 66, Mat(kPlayer), Mat(kPlayer, 0.2f));
    // Hides on the front and a ramp folded up against it.
    sc.Face({{14.2f, -9, 10}, {14.2f, 9, 10}, {14.2f, 9, 30}, {14.2f, -9, 30}}, Mat(kLeather, 0.1f), 0.2f);
    sc.Face({{12.2f, -7, 38}, {12.2f, 7, 38}, {12.2f, 7, 58}, {12.2f, -7, 58}}, Mat(kWood, 0.15f), 0.2f);
}

}  // namespace

const std::vector<UnitLook>& UnitLooks() {
    static const std::vector<UnitLook> looks = [] {
        std::vector<UnitLook> v;
        auto add = [&v](UnitLook l) { v.push_back(l); };
        add({.typeId = 1, .file = "woodcutter", .weapon = Weapon::kAxe, .tool = Weapon::kHammer, .hat = kStraw, .legs = kEarth});
        add({.typeId = 2, .file = "carpenter", .weapon = Weapon::kAxe, .tool = Weapon::kHammer, .hat = kLeather, .legs = kCloth});
        add({.typeId = 3, .file = "siegetower", .body = Body::kSiegeTower});
        add({.typeId = 4, .file = "swordsman", .weapon = Weapon::kSword, .shield = true, .helmet = true, .crest = true,
             .legs = kLeather, .sleeves = kMetal});
        add({.typeId = 5, .file = "spearman", .weapon = Weapon::kSpear, .shield = true, .helmet = true, .legs = kCloth});
        add({.typeId = 6, .file = "slinger", .weapon = Weapon::kSling, .hat = kFur, .legs = kEarth});
        add({.typeId = 7, .file = "javelineer", .weapon = Weapon::kJavelin, .helmet = true, .legs = kLeather});
        add({.typeId = 8, .file = "raider", .weapon = Weapon::kClub, .hat = kFur, .legs = kFur, .size = 0.95f, .stride = 1.4f});
        add({.typeId = 9, .file = "guard", .weapon = Weapon::kSword, .shield = true, .helmet = true, .crest = true,
             .legs = kMetal, .sleeves = kMetal, .size = 1.08f});
        add({.typeId = 10, .file = "archer", .weapon = Weapon::kBow, .helmet = true, .legs = kLeather});
        add({.typeId = 11, .file = "villager", .hat = kCloth, .legs = kCloth, .sleeves = kCloth});
        add({.typeId = 20, .file = "deer", .body = Body::kDeer});
        return v;
    }();
    return looks;
}

SpriteBox UnitBox(Body body) {
    switch (body) {
    case Body::kSiegeTower: return {104, 128, 52, 104};
    case Body::kDeer: return {72, 56, 36, 42};
    default: return {64, 64, 32, 52};
    }
}

void DrawUnit(Scene& scene, const UnitLook& look, int anim, int row, int frame) {
    (void)row;
    switch (look.body) {
    case Body::kDeer: {
        if (anim == 13) {
            View3 v = scene.view();
            v.fall = std::min(1.0f, frame / 4.0f) * kPi / 2 * 0.9f;
            Scene fallen(v);
            DrawDeer(fallen, 0, 0);
            scene = fallen;
            return;
        }
        DrawDeer(scene, anim == 14 ? 14 : 0, anim == 14 ? frame : anim == 0 ? frame : 0);
        return;
    }
    case Body::kSiegeTower: {
        if (anim == 13) {
            View3 v = scene.view();
            v.fall = -std::min(1.0f, frame / 5.0f) * kPi / 2 * 0.85f;
            Scene fallen(v);
            DrawSiegeTower(fallen, 0, 0);
            scene = fallen;
            return;
        }
        DrawSiegeTower(scene, 0, anim == 0 ? frame : 0);
        return;
    }
    case Body::kPerson: {
        Pose p = PersonPose(look, anim, frame);
        if (p.fall != 0) {
            View3 v = scene.view();
            v.fall = p.fall;
            Scene fallen(v);
            DrawPerson(fallen, look, p);
            scene = fallen;
            return;
        }
        DrawPerson(scene, look, p);
        return;
    }
    }
}

}  // namespace qvr::makedata
