// People, the animal and the siege tower, posed per animation frame.
#include "makedata/units.h"

#include <algorithm>
#include <cmath>

#include "makedata/catalogue.h"

namespace qvr::makedata {
namespace {

// Precision is that of a float, which is enough for angles that end up as offsets of a few figure
// units.
constexpr float kPi = 3.14159265f;

// Where a person's limbs are in one frame. Coordinates are the unit's own
// (forward, right, up) in figure units; the figure stands about 34 tall.
struct Pose {
    float stride[2] = {0, 0};  // forward offset of the right and the left foot
    // Height of each foot above the ground, indexed like stride: 0 is the right foot, 1 the left.
    float lift[2] = {0, 0};
    // Raises hips, shoulders, head and hands together. The feet stay put, so the legs stretch to
    // make up the difference.
    float bob = 0;
    // Lowers the same parts as bob raises, and pushes the knees forward by 0.3 of its value so
    // that the legs fold.
    float crouch = 0;
    float lean = 0;            // shoulders forward
    // Hand positions are given for a figure standing upright. DrawPerson subtracts crouch and adds
    // bob afterwards, so a pose must not allow for them itself: Build's top hand height of 26 with
    // a crouch of 4 is drawn at 22.
    Vec3 handR{1, 6, 15}, handL{1, -6, 15};
    float pitch = 1.1f;        // weapon: angle above forward
    float yaw = 0;             // weapon: angle toward the right hand
    // Gates whatever DrawPerson picks for the right hand, so useTool and chop show nothing while
    // this is false.
    bool weapon = true;
    bool missile = false;      // a stone or javelin in the right hand
    bool load = false;         // a bundle of wood on the shoulder
    bool useTool = false;      // the worker's hammer instead of its weapon
    bool chop = false;         // the axe, whatever the weapon
    int shield = 0;            // 0 on the left arm, 1 held forward, 2 overhead, 3 to the right
    bool pavise = false;       // the deployable shield planted in front
    float paviseHeight = 0;
    // Tilt of the whole figure in radians, its sign giving the direction. DrawUnit applies it
    // through the view, not the limbs. Zero means upright, which also keeps the ground shadow.
    float fall = 0;
};

// One full sine cycle over n frames, starting at 0, so frame n would repeat frame 0 and the loop
// closes without a jump.
float Wave(int i, int n) { return std::sin(2 * kPi * i / n); }

// Frame 0 is the plain standing pose, which UnitBox also measures and DrawUnitPicture shows, so a
// change to it moves the sprite box and the portraits too. The step cycle starts at frame 1 and
// takes six frames.
Pose Walk(const UnitLook& look, int i) {
    Pose p;
    if (i == 0) return p;
    float ph = 2 * kPi * (i - 1) / 6;
    // At frame 2 the phase is 60 degrees, so with a stride of 1 the right foot is 0.866 * 4 = 3.46
    // forward and the left as far back.
    float s = std::sin(ph) * 4 * look.stride;
    p.stride[0] = s, p.stride[1] = -s;
    // The cosine is positive while the sine rises, so a foot is off the ground just while it
    // swings forward and is flat on it while it goes back.
    p.lift[0] = std::max(0.0f, std::cos(ph)) * 2, p.lift[1] = std::max(0.0f, -std::cos(ph)) * 2;
    p.bob = std::fabs(std::sin(ph)) * 0.8f;
    // Each arm swings against the foot on its own side, by 0.6 of the step.
    p.handR.f = 1 - s * 0.6f, p.handL.f = 1 + s * 0.6f;
    return p;
}

// Poses for the melee animations, all with the feet planted apart. Pitches above a quarter turn
// (about 1.57) point the weapon back over the shoulder, and the blow brings them down past it.
Pose Strike(int anim, int i) {
    Pose p;
    p.stride[0] = 3, p.stride[1] = -2;
    // The frame number itself and not a fraction of the animation, so the factors below are
    // amounts per frame. Changing a frame count changes how far the blow travels unless they are
    // adjusted.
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
        // Over frames 0 to 6 the hand drops from 34 to 16 and the pitch goes from 2.4 to -0.9,
        // ending below the horizontal.
        p.handR = {-2 + t * 1.6f, 6, 34 - t * 3};
        p.pitch = 2.4f - t * 0.55f;
        p.lean = t * 0.3f;
        break;
    }
    p.shield = 1;
    return p;
}

// The missile is in the hand for frames 0 and 1 and gone from frame 2, when the body tips forward.
// The table has four entries, so i must stay within 0 to 3.
Pose Throw(int i) {
    Pose p;
    static const Vec3 hand[4] = {{-5, 6, 30}, {-1, 6, 33}, {6, 5, 28}, {6, 4, 19}};
    p.handR = hand[i];
    p.pitch = i < 2 ? 0.6f : 0.2f;
    p.missile = i < 2;
    // The weapon itself is hidden throughout. For a slinger DrawPerson puts a stone in the hand,
    // for others a javelin.
    p.weapon = false;
    p.stride[0] = -2, p.stride[1] = 3;
    p.lean = i >= 2 ? 1.5f : -0.5f;
    return p;
}

Pose Build(int i) {
    Pose p;
    p.crouch = 4;
    p.stride[0] = 3, p.stride[1] = -3;
    // Over frames 0 to 4 the hammer's height runs 0, 0.5, 1, 0.3, 0: a slow lift, a quick drop and
    // a rest at the work.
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
    // How far the axe is raised in each of the seven frames, 1 being the top at frame 3. It is 0
    // at both ends so that the loop joins, and i must not go past 6.
    static const float swing[7] = {0, 0.35f, 0.7f, 1, 0.6f, 0.2f, 0};
    float t = swing[i];
    p.stride[0] = 3, p.stride[1] = -3;
    // Raised (t = 1) the hand is at (3, 4, 28). At the bottom (t = 0) it is at (6, 6, 16), further
    // forward and lower.
    p.handR = {3 + (1 - t) * 3, 6 - t * 2, 16 + t * 12};
    p.handL = p.handR;
    // The second hand grips the same haft a little to the left and below, so it has to be derived
    // after handR is final.
    p.handL.s -= 2, p.handL.z -= 2;
    p.pitch = -0.1f + t * 1.9f, p.yaw = 0.3f - t * 0.5f;
    p.lean = (1 - t) * 1.5f;
    p.chop = true;
    return p;
}

// Two deaths that fall in opposite directions. The hard one is down after four frames instead of
// five and buckles at the knees.
Pose Die(int i, bool hard) {
    Pose p;
    int falling = hard ? 4 : 5;
    // Capped at 1 so that the body lies still for the frames left after it lands. A hard death at
    // frame 2 is half way, a fall of about -0.75.
    float t = std::min(1.0f, static_cast<float>(i) / falling);
    p.fall = (hard ? -1 : 1) * t * kPi / 2 * 0.96f;
    p.handR = {-3 * t, 8 + 3 * t, 20 + 8 * t};
    p.handL = {-3 * t, -8 - 3 * t, 18 + 8 * t};
    p.stride[0] = 2 * t, p.stride[1] = -1;
    p.crouch = hard ? 3 * t : 0;
    p.weapon = i < 3;
    // From frame 3 the weapon is gone, and position 3 together with a nonzero fall makes
    // DrawPerson leave the shield out as well.
    p.shield = i < 3 ? 0 : 3;
    return p;
}

Pose Cheer(int i) {
    Pose p;
    // Arms and body go up on even frames and sink on odd ones. The bob also reaches the hands, so
    // they are drawn at 38 and 30.8.
    float up = (i % 2 == 0) ? 1 : 0.4f;
    p.handR = {0, 6, 26 + up * 10}, p.handL = {0, -6, 26 + up * 10};
    p.bob = up * 2;
    p.pitch = 1.5f;
    return p;
}

// The equipment picks the gesture, and the spear and javelin test comes first: a spearman with a
// shield leans on his shaft and does not swing it.
Pose Idle(const UnitLook& look, int i) {
    Pose p;
    if (look.weapon == Weapon::kSpear || look.weapon == Weapon::kJavelin) {
        p.handR = {2, 6, 20 + (i % 3) * 1.5f};  // leans on the shaft, shifting
        p.pitch = 1.5f;
    } else if (look.shield != Shield::kNone) {
        p.handR = {3, 5, 20 + Wave(i, 6) * 4};  // swings the blade
        p.pitch = 0.8f + Wave(i, 6) * 0.7f;
    } else {
        // The raised hand at 31 is level with the middle of the head, which DrawPerson puts at
        // 30.8 for a figure standing straight. It stays there for frames 2 to 4.
        p.handL = {1, -3, 28.0f + (i > 1 && i < 5 ? 3 : 0)};  // scratches its head
        p.bob = i == 3 ? 0.5f : 0;
    }
    return p;
}

Pose Climb(int i) {
    Pose p;
    // Hand and foot of the same side go up together, and the sides change over on each frame, so
    // an even number of frames loops evenly.
    bool right = i % 2 == 0;
    p.handR = {2, 4, right ? 36.0f : 31.0f}, p.handL = {2, -4, right ? 31.0f : 36.0f};
    p.lift[0] = right ? 5 : 1, p.lift[1] = right ? 1 : 5;
    p.stride[0] = p.stride[1] = 2;
    p.weapon = false;
    // Nothing is falling here, so position 3 still draws the shield, moved clear of the left arm.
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
    // Packing plays the same poses backwards. With 5 frames, frame 1 is t = 0.25 when planting and
    // 0.75 when packing. It needs a count of at least 2, because of the division by count - 1.
    float t = static_cast<float>(packing ? count - 1 - i : i) / (count - 1);
    p.pavise = true;
    p.paviseHeight = t;
    p.crouch = t * 7;
    p.handL = {5, -3, 14 + (1 - t) * 8};
    p.handR = {3, 5, 16};
    // The hands are busy until the shield is practically upright, so the weapon comes in at the
    // last step of planting and goes at the first of packing.
    p.weapon = t > 0.9f;
    return p;
}

Pose Deployed(int i) {
    Pose p;
    p.pavise = true;
    p.paviseHeight = 1;
    // Crouch and shield height equal those of Deploy at t = 1, so the change between the two
    // animations does not jump.
    p.crouch = 7;
    // Over six frames this gives 0, 0.5, 1, 1, 0.5, 0: drawn, held for a frame and let down. The
    // right hand moves back by up to 3 while the left holds still.
    float draw = i < 3 ? i / 2.0f : (5 - i) / 2.0f;
    p.handL = {7, -1, 20}, p.handR = {3 - draw * 3, 3, 20};
    p.pitch = 1.5f;
    return p;
}

// Turns an animation number into a pose. Several numbers mean different things to different units:
// 3 and 12 depend on whether the unit is a worker, and 10, 14 and 16 on whether it can deploy. The
// frame index must be valid for that animation, as some poses look it up in fixed tables.
Pose PersonPose(const UnitLook& look, int anim, int i) {
    const int count = kUnitAnimFrames[anim];
    // Having a tool is what makes a unit a worker, so giving one to a soldier also changes its
    // animations 3 and 12 to carrying and felling.
    bool worker = look.tool != Weapon::kNone;
    bool deployable = look.typeId == 10;
    switch (anim) {
    case 1: case 2: case 4: return Strike(anim, i);
    case 3: {
        if (!worker) return Strike(3, i);
        // The legs come from the walk, and both hands then replace the walk's arm swing to steady
        // the bundle.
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
        // For the deployable unit 16 plants the shield and 10 packs it up. Animation 9 falls
        // through to the ordinary walk.
        if (deployable && anim != 9) return Deploy(i, count, anim == 10);
        Pose p = Walk(look, i);
        // Three walks that differ in where the shield is: on the arm for 9, to the right for 10
        // and overhead for 16, where the left hand goes up to hold it.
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
// A unit vector, so distances along it stay in figure units. Pitch 0 with yaw 0 is straight ahead
// (1, 0, 0). A pitch of 2.1 gives a forward part of about -0.5 and an upward part of 0.86, which
// points up and back.
Vec3 Direction(float pitch, float yaw) {
    return {std::cos(pitch) * std::cos(yaw), std::cos(pitch) * std::sin(yaw), std::sin(pitch)};
}

// Draws a weapon held at hand and pointing along d. The sling and the bow ignore d: one hangs down
// and the other stands upright whatever pitch the pose asks for.
void DrawTool(Scene& sc, Weapon w, Vec3 hand, Vec3 d) {
    // A point k units from the grip along the weapon. Negative values lie behind the hand, such as
    // the spear's butt at -9.
    auto at = [&](float k) { return Add(hand, Scale(d, k)); };
    const Style wood = Mat(kWood, 0.05f), metal = Mat(kMetal, 0.1f);
    switch (w) {
    case Weapon::kNone: return;
    case Weapon::kSword:
        sc.Limb(at(1), at(13), 1.0f, metal, 0.2f);
        sc.Limb(Add(at(1), {0, -2, 0}), Add(at(1), {0, 2, 0}), 0.8f, Mat(kGold), 0.3f);
        return;
    case Weapon::kSpear:
        sc.Limb(at(-9), at(19), 0.7f, wood, 0.2f);
        sc.Limb(at(19), at(24), 1.2f, metal, 0.25f);
        return;
    case Weapon::kJavelin:
        sc.Limb(at(-5), at(11), 0.55f, wood, 0.2f);
        sc.Limb(at(11), at(14), 0.8f, metal, 0.25f);
        return;
    case Weapon::kAxe:  // a broad felling axe
        sc.Limb(at(-1), at(12), 0.8f, wood, 0.2f);
        sc.Oval(Add(at(10.5f), {0, 0, 1.4f}), 3.0f, 2.3f, metal, 0.25f);
        return;
    case Weapon::kHammer:  // a carpenter's mallet
        sc.Limb(at(-1), at(8), 0.75f, wood, 0.2f);
        // The head lies across the unit's own left-right axis and does not turn with d, as does
        // the sword's guard.
        sc.Limb(Add(at(8), {0, -2.2f, 0}), Add(at(8), {0, 2.2f, 0}), 1.8f, Mat(kWood, -0.15f), 0.25f);
        return;
    case Weapon::kClub:  // knotted and studded
        sc.Limb(at(-1), at(9), 1.2f, Mat(kWood, -0.05f), 0.2f);
        sc.Ball(at(11), 2.6f, Mat(kWood, -0.1f), 0.22f);
        for (float k : {-1.0f, 1.0f}) sc.Ball(Add(at(11), {0, k * 2.4f, 0.6f}), 0.8f, metal, 0.26f);
        return;
    case Weapon::kSling:
        sc.Limb(hand, Add(hand, {-1, 0, -6}), 0.4f, Mat(kLeather), 0.2f);
        sc.Ball(Add(hand, {-1, 0, -7}), 1.1f, Mat(kStone), 0.25f);
        return;
    case Weapon::kBow:  // taller than its bearer's chest
        sc.Limb(Add(hand, {0, 0, -12}), Add(hand, {2, 0, 0}), 0.7f, wood, 0.2f);
        sc.Limb(Add(hand, {2, 0, 0}), Add(hand, {0, 0, 12}), 0.7f, wood, 0.2f);
        sc.Limb(Add(hand, {-0.5f, 0, -12}), Add(hand, {-0.5f, 0, 12}), 0.25f, Mat(kCloth, 0.3f, 0), 0.15f);
        return;
    }
}

// The pose picks the place and the look picks the shape, so poses may set a shield position for
// units that carry none.
void DrawShield(Scene& sc, const UnitLook& look, const Pose& p, Vec3 shoulderL) {
    Vec3 c;
    switch (p.shield) {
    case 1: c = {6, -1.5f, 19}; break;
    case 2: c = {1, 0, 37}; break;
    case 3: c = {3, 7, 19}; break;
    // Carried on the arm, the shield follows the shoulder through lean, crouch and bob. The three
    // places above are fixed points that ignore them.
    default: c = Add(shoulderL, {2, -1.8f, -7}); break;
    }
    const Style rim = Mat(kWood, 0.05f), face = Mat(kPlayer, 0.1f, 0);
    switch (look.shield) {
    case Shield::kNone: return;
    case Shield::kRound:
        sc.Oval(c, 5.6f, 6.4f, rim, 0.6f);
        sc.Oval(c, 4.0f, 4.7f, face, 0.65f);
        sc.Ball(c, 1.3f, Mat(kGold), 0.7f);
        return;
    case Shield::kKite:  // tall, pointed at the foot
        sc.Oval(Add(c, {0, 0, -2}), 4.6f, 9.0f, rim, 0.6f);
        sc.Oval(Add(c, {0, 0, -2}), 3.2f, 7.4f, face, 0.65f);
        sc.Limb(Add(c, {0.2f, 0, 3}), Add(c, {0.2f, 0, -7}), 0.7f, Mat(kCloth, 0.3f, 0), 0.7f);
        return;
    case Shield::kTower:  // a door of planks from knee to chin
        sc.Panel(Add(c, {0, 0, -1}), 6.0f, 9.5f, Mat(kMetal, -0.05f), 0.6f);
        sc.Panel(Add(c, {0, 0, -1}), 4.6f, 8.1f, face, 0.65f);
        sc.Panel(Add(c, {0, 0, -1}), 4.6f, 1.0f, Mat(kGold, 0, 0), 0.68f);
        sc.Ball(Add(c, {0, 0, -1}), 1.6f, Mat(kGold), 0.7f);
        return;
    }
}

// Offsets are from the centre of the head, with positive f toward the face. Headgear sits over a
// bare ball of skin, so a new kind has to cover as much of it as it means to hide.
void DrawHead(Scene& sc, const UnitLook& look, Vec3 head) {
    const Style skin = Mat(kSkin, 0.05f), metal = Mat(kMetal, 0.1f), cloth = Mat(look.headColour, 0.05f);
    sc.Ball(head, 4.2f, skin);
    if (look.beard) sc.Oval(Add(head, {3.0f, 0, -3.0f}), 2.5f, 1.8f, Mat(kWood, -0.2f), 0.35f);
    bool eyes = true;
    switch (look.head) {
    case Head::kStrawHat:  // a wide brim
        sc.Oval(Add(head, {-0.6f, 0, 2.0f}), 4.4f, 2.8f, cloth, 0.3f);
        sc.Oval(Add(head, {0, 0, 2.3f}), 7.8f, 2.0f, Mat(look.headColour, 0.15f), 0.32f);
        break;
    case Head::kCap:
        sc.Oval(Add(head, {-0.6f, 0, 2.0f}), 4.6f, 2.8f, cloth, 0.3f);
        sc.Oval(Add(head, {2.8f, 0, 1.4f}), 2.6f, 1.1f, Mat(look.headColour, -0.1f), 0.32f);
        break;
    case Head::kFurHat:
        sc.Oval(Add(head, {-0.6f, 0, 2.6f}), 5.2f, 3.6f, cloth, 0.3f);
        break;
    case Head::kHorns:
        sc.Oval(Add(head, {-0.6f, 0, 2.4f}), 5.0f, 3.2f, cloth, 0.3f);
        for (float k : {-1.0f, 1.0f}) {
            sc.Limb(Add(head, {-0.5f, k * 3.8f, 3}), Add(head, {0, k * 6.5f, 5.5f}), 1.1f, Mat(kCloth, 0.35f), 0.33f);
            sc.Limb(Add(head, {0, k * 6.5f, 5.5f}), Add(head, {1, k * 6.8f, 8.5f}), 0.7f, Mat(kCloth, 0.45f), 0.34f);
        }
        break;
    case Head::kScarf:
        sc.Oval(Add(head, {-1.0f, 0, 1.4f}), 4.7f, 3.6f, cloth, 0.3f);
        sc.Limb(Add(head, {-3.5f, 0, -1}), Add(head, {-4.5f, 1.5f, -5}), 1.2f, cloth, -0.3f);
        break;
    case Head::kHood:  // pointed at the back
        sc.Oval(Add(head, {-1.4f, 0, 1.4f}), 4.9f, 3.9f, cloth, 0.3f);
        sc.Limb(Add(head, {-3, 0, 2.5f}), Add(head, {-6, 0, 4.5f}), 1.3f, cloth, 0.28f);
        break;
    case Head::kHelmet:
        sc.Oval(Add(head, {-0.4f, 0, 1.7f}), 4.7f, 3.2f, metal, 0.3f);
        sc.Oval(Add(head, {0, 0, 0.7f}), 5.2f, 1.2f, Mat(kMetal, -0.1f), 0.31f);
        break;
    case Head::kConical:  // a point and a nose guard
        sc.Oval(Add(head, {-0.4f, 0, 1.7f}), 4.7f, 3.2f, metal, 0.3f);
        sc.Limb(Add(head, {-0.4f, 0, 3.5f}), Add(head, {-0.8f, 0, 8.5f}), 1.3f, metal, 0.31f);
        sc.Limb(Add(head, {3.9f, 0, 2.4f}), Add(head, {4.3f, 0, -0.6f}), 0.6f, metal, 0.45f);
        break;
    case Head::kGreatHelm:  // the whole head in iron, a slit to see through
        sc.Oval(Add(head, {0, 0, 0.6f}), 5.0f, 5.2f, metal, 0.3f);
        sc.Limb(Add(head, {4.4f, -2.2f, 1}), Add(head, {4.4f, 2.2f, 1}), 0.5f, Mat(kCharcoal, 0.1f, 0), 0.45f);
        // The eyes lie outside the helmet's slit, so they are left out here. The crest is still
        // drawn, since its test comes before the early return.
        eyes = false;
        break;
    }
    if (look.crest) sc.Limb(Add(head, {1.5f, 0, 5.0f}), Add(head, {-3.5f, 0, 5.6f}), 1.5f, Mat(kPlayer, 0.2f), 0.35f);
    if (!eyes) return;
    sc.Ball(Add(head, {3.6f, 1.5f, 0.2f}), 0.55f, Mat(kCharcoal, 0, 0), 0.4f);
    sc.Ball(Add(head, {3.6f, -1.5f, 0.2f}), 0.55f, Mat(kCharcoal, 0, 0), 0.4f);
}

// What hangs on the back or the hip.
void DrawGear(Scene& sc, const UnitLook& look, const Pose& p, float hip, float shoulder) {
    // Just behind the torso, whose girth grows with bulk and whose upper part moves with lean. At
    // a bulk of 1.08 and no lean it is about -4.5.
    const float back = p.lean * 0.6f - 4.2f * look.bulk;
    switch (look.gear) {
    case Gear::kNone: return;
    case Gear::kPlank:
        sc.Limb({back, -6, shoulder + 6}, {back, 6, hip - 5}, 1.6f, Mat(kWood, 0.25f), -0.2f);
        return;
    case Gear::kJavelins:
        // Three shafts fanned out a little, each with its point starting exactly where the shaft
        // ends.
        for (float s : {-2.0f, -0.4f, 1.2f}) {
            sc.Limb({back, s, hip - 3}, {back - 1, s + 1.5f, shoulder + 11}, 0.5f, Mat(kWood, 0.1f), -0.2f);
            sc.Limb({back - 1, s + 1.5f, shoulder + 11}, {back - 1.2f, s + 1.7f, shoulder + 13.5f}, 0.75f, Mat(kMetal, 0.1f), -0.2f);
        }
        return;
    case Gear::kQuiver:
        sc.Limb({back, 2, hip + 1}, {back - 0.5f, 3.5f, shoulder + 5}, 2.0f, Mat(kLeather, 0.05f), -0.2f);
        for (float s : {2.6f, 4.2f}) sc.Ball({back - 0.6f, s, shoulder + 6.5f}, 1.0f, Mat(kRoof, 0.25f), -0.15f);
        return;
    case Gear::kCape:
        // a pelt over the shoulders, hanging down the back
        sc.Limb({back + 2.5f, -6.5f * look.bulk, shoulder}, {back + 2.5f, 6.5f * look.bulk, shoulder}, 3.0f, Mat(kFur, -0.05f), -0.3f);
        sc.Oval({back + 0.5f, 0, shoulder - 3}, 4.0f * look.bulk, 4.5f, Mat(kFur, -0.1f), -0.35f);
        return;
    case Gear::kPouch:
        sc.Oval({p.lean * 0.3f + 1, 6.2f * look.bulk, hip - 1.5f}, 2.3f, 2.6f, Mat(kLeather, 0.1f), 0.35f);
        return;
    }
}

// Builds the figure from the ground up out of the joints the pose gives. It works in the unit's
// own coordinates, and direction, scale and any fall belong to the scene's view.
void DrawPerson(Scene& sc, const UnitLook& look, const Pose& p) {
    // Standing, the hips are at 15, the shoulders at 25 and the top of the head at 35. Crouch and
    // bob move both heights equally, so the torso keeps its length.
    const float hip = 15 - p.crouch + p.bob, shoulder = 25 - p.crouch + p.bob;
    const float bulk = look.bulk, shoulderS = 6.0f * bulk;
    const Style skin = Mat(kSkin, 0.05f), legs = Mat(look.legs), tunic = Mat(kPlayer);
    // A falling body has its view tilted, and a shadow drawn through that view would tilt with it.
    if (p.fall == 0) sc.Shadow({0, 0, 0}, 10 * look.size * bulk, 4.5f * look.size);
    for (int k = 0; k < 2; ++k) {
        float side = (k == 0 ? 2.8f : -2.8f) * bulk;
        Vec3 hipAt{0, side, hip}, foot{p.stride[k], side * 1.1f, p.lift[k] + 1};
        // Half way between hip and foot and set forward, more so in a crouch. Standing it is at f
        // 0.75, z 8.5, and with a crouch of 7 at f 2.85, z 5.
        Vec3 knee{(p.stride[k] + 1.5f) * 0.5f + p.crouch * 0.3f, side, (hip + p.lift[k]) * 0.5f + 1};
        sc.Limb(hipAt, knee, 2.5f * bulk, legs);
        sc.Limb(knee, foot, 2.2f * bulk, legs);
        sc.Oval(Add(foot, {1, 0, -0.4f}), 2.5f, 1.4f, Mat(kLeather, -0.2f));
    }
    if (look.robe) {
        sc.Limb({0, 0, hip + 1}, {0.5f, 0, 5}, 5.8f * bulk, Mat(kCloth, 0.1f), 0.8f);
        sc.Oval({0.5f, 0, 3.5f}, 7.2f * bulk, 3.6f, Mat(kCloth, 0.05f), 0.8f);
    }
    sc.Limb({0, 0, hip + 1}, {p.lean, 0, shoulder - 1}, 5.8f * bulk, tunic);
    sc.Oval({p.lean * 0.2f, 0, hip - 0.5f}, 6.6f * bulk, 3.4f, Mat(kPlayer, -0.1f), 0.05f);  // the tunic's hem
    sc.Limb({p.lean * 0.3f, -5.6f * bulk, hip + 1}, {p.lean * 0.3f, 5.6f * bulk, hip + 1}, 1.2f, Mat(kLeather, -0.1f), 0.3f);  // belt
    if (look.apron) sc.Limb({p.lean * 0.4f + 3.4f * bulk, 0, shoulder - 3}, {2.8f * bulk, 0, hip - 6}, 2.8f, Mat(kLeather, 0.15f), 0.4f);
    DrawGear(sc, look, p, hip, shoulder);
    if (p.load) sc.Limb({-1, -7, shoulder + 3}, {-1, 8, shoulder + 3}, 2.6f, Mat(kWood, 0.1f), 1);
    Vec3 shoulderR{p.lean, shoulderS, shoulder}, shoulderL{p.lean, -shoulderS, shoulder};
    // Brings the hands into line with shoulders that have already been moved by crouch and bob, so
    // the arms do not stretch.
    Vec3 handR = Add(p.handR, {0, 0, -p.crouch + p.bob}), handL = Add(p.handL, {0, 0, -p.crouch + p.bob});
    for (int k = 0; k < 2; ++k) {
        Vec3 s = k == 0 ? shoulderR : shoulderL, h = k == 0 ? handR : handL;
        // The middle of the arm, moved back, outward and down by one unit each so that it bends
        // the natural way on both sides.
        Vec3 elbow = Add(Scale(Add(s, h), 0.5f), {-1, k == 0 ? 1.0f : -1.0f, -1});
        // Sleeves set to skin mean short ones: the upper arm then takes the tunic's player colour.
        // The forearm is bare for all units.
        sc.Limb(s, elbow, 2.1f * bulk, Mat(look.sleeves == kSkin ? kPlayer : look.sleeves, -0.05f));
        sc.Limb(elbow, h, 1.8f * bulk, skin);
        sc.Ball(h, 1.7f, skin, 0.1f);
        if (look.pauldrons) sc.Ball(Add(s, {0, k == 0 ? 0.6f : -0.6f, 0.8f}), 3.0f * bulk, Mat(kMetal, 0.15f), 0.15f);
    }
    // The tool comes before the axe, and both before the unit's own weapon.
    Weapon w = p.useTool ? look.tool : p.chop ? Weapon::kAxe : look.weapon;
    if (p.weapon) DrawTool(sc, w, handR, Direction(p.pitch, p.yaw));
    if (p.missile) {
        if (look.weapon == Weapon::kSling) sc.Ball(Add(handR, {0, 0, 1}), 1.3f, Mat(kStone), 0.3f);
        else DrawTool(sc, Weapon::kJavelin, handR, Direction(p.pitch, 0));
    }
    // Position 3 has two uses: dropped when the figure is falling, carried to the right when it is
    // upright, as in Climb.
    if (p.shield != 3 || p.fall == 0) DrawShield(sc, look, p, shoulderL);
    if (p.pavise) {
        // From 4 when it has just been set down to 26 when fully raised, so something of the
        // shield shows from the first frame.
        float h = 4 + 22 * p.paviseHeight;
        sc.Prism({8, 0, 0}, 0.8f, 7, 0, h, Mat(kWood, 0.05f), Mat(kWood, 0.2f));
        sc.Oval({8.9f, 0, h * 0.6f}, 3, 4, Mat(kPlayer), 0.4f);
    }
    // Neck and head, facing the way the unit faces.
    Vec3 head{p.lean + 0.3f, 0, shoulder + 5.8f};
    sc.Limb({p.lean, 0, shoulder}, head, 2.0f, skin, -0.2f);
    DrawHead(sc, look, head);
}

// ---- the deer ----

void DrawDeer(Scene& sc, int anim, int i) {
    // Only the walk moves the legs, and as in Walk frame 0 stands still and the six-frame cycle
    // starts at 1. With a phase of 0 all four legs are straight.
    float ph = anim == 0 && i > 0 ? 2 * kPi * (i - 1) / 6 : 0;
    // The head is up at frame 0 and again from frame 5, so grazing begins and ends in the standing
    // pose.
    bool grazing = anim == 14 && i > 0 && i < 5;
    sc.Shadow({0, 0, 0}, 12, 5);
    const Style fur = Mat(kFur, 0.05f);
    for (int k = 0; k < 4; ++k) {
        float f = k < 2 ? 7 : -7, s = k % 2 == 0 ? 2.5f : -2.5f;
        // Legs move in diagonal pairs: front right with hind left, and the other two half a cycle
        // behind.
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

// A point on the upright face of a square storey (half side `half`) whose
// outward normal is (nf, ns): `u` along the face, at height z, just outside.
Vec3 OnFace(float nf, float ns, float half, float u, float z) {
    // The face runs along (-ns, nf), at right angles to its normal. For the right side (0, 1) with
    // half 14 and u 5 this is f = -5, s = 14.3. The extra 0.3 keeps details from sinking into the
    // wall.
    return {nf * (half + 0.3f) - ns * u, ns * (half + 0.3f) + nf * u, z};
}

// Outward normals in the order front, back, right, left.
const float kTowerFaces[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Corner posts, planks and braces on the faces the view sees.
void TowerStorey(Scene& sc, float half, float z0, float z1, bool braces) {
    const Style post = Mat(kWood, -0.2f), seam = Mat(kWood, -0.4f, 0), brace = Mat(kWood, -0.05f);
    for (const auto& n : kTowerFaces) {
        if (!sc.Sees(n[0], n[1])) continue;
        // Seams every 5 units, stopping short of the storey's top. From 4 to 34 they are at 9, 14,
        // 19, 24 and 29. The last argument climbs with the layers on the wall: 18 here, 19 for
        // braces, 20 for posts, and 21 upward for what DrawSiegeTower hangs in front.
        for (float z = z0 + 5; z < z1 - 1; z += 5) sc.Limb(OnFace(n[0], n[1], half, -half + 1, z), OnFace(n[0], n[1], half, half - 1, z), 0.3f, seam, 18);
        if (braces) {
            sc.Limb(OnFace(n[0], n[1], half, -half + 1.5f, z0 + 1.5f), OnFace(n[0], n[1], half, half - 1.5f, z1 - 1.5f), 0.9f, brace, 19);
            sc.Limb(OnFace(n[0], n[1], half, half - 1.5f, z0 + 1.5f), OnFace(n[0], n[1], half, -half + 1.5f, z1 - 1.5f), 0.9f, brace, 19);
        }
    }
    // A corner belongs to two faces, so its post is drawn when either of them is seen.
    for (float cf : {-1.0f, 1.0f})
        for (float cs : {-1.0f, 1.0f})
            if (sc.Sees(cf, 0) || sc.Sees(0, cs)) sc.Limb({cf * half, cs * half, z0}, {cf * half, cs * half, z1}, 1.3f, post, 20);
}

void TowerWheels(Scene& sc, float roll) {
    for (int k = 0; k < 4; ++k) {
        float f = k < 2 ? 11 : -11, s = k % 2 == 0 ? 15.5f : -15.5f;
        sc.Oval({f, s, 5.5f}, 5.6f, 5.6f, Mat(kWood, -0.3f), 0.1f);
        sc.Oval({f, s, 5.5f}, 3.6f, 3.6f, Mat(kWood, 0.0f), 0.12f);
        // Each wheel is a radian further round than the one before, so the spokes do not all line
        // up.
        float a = roll + k;
        sc.Limb({f + std::cos(a) * 3.5f, s, 5.5f + std::sin(a) * 3.5f}, {f - std::cos(a) * 3.5f, s, 5.5f - std::sin(a) * 3.5f}, 0.6f, Mat(kWood, -0.3f, 0), 0.13f);
        sc.Ball({f, s, 5.5f}, 1.5f, Mat(kMetal, 0.05f), 0.15f);
    }
    for (float f : {11.0f, -11.0f}) sc.Limb({f, -15.5f, 5.5f}, {f, 15.5f, 5.5f}, 1.0f, Mat(kMetal, -0.15f), -1);
}

// The fighting platform: a rail and merlons in the owner's colour, a
// pennant on a pole at the back.
void TowerTop(Scene& sc, float z) {
    sc.Prism({0, 0, 0}, 14.5f, 14.5f, z, z + 2.5f, Mat(kWood, 0.05f), Mat(kWood, 0.2f));
    sc.Prism({0, 0, 0}, 13.5f, 13.5f, z + 2.5f, z + 5, Mat(kPlayer, -0.05f), Mat(kWood, 0.25f));
    // A three by three grid without its middle, which leaves eight merlons around the edge.
    for (float f : {-11.5f, 0.0f, 11.5f})
        for (float s : {-11.5f, 0.0f, 11.5f})
            if (f != 0 || s != 0) sc.Prism({f, s, 0}, 2, 2, z + 5, z + 9.5f, Mat(kPlayer, 0.05f), Mat(kPlayer, 0.25f));
    Vec3 pole{-11.5f, -11.5f, z + 24};
    sc.Limb({-11.5f, -11.5f, z + 5}, pole, 0.6f, Mat(kWood, -0.1f), -2);
    // The pennant is two pieces, the second thinner and starting where the first ends, so that it
    // tapers away from the pole.
    sc.Limb(pole, Add(pole, {-4, 5, -1.5f}), 1.9f, Mat(kPlayer, 0.15f), -1.9f);
    sc.Limb(Add(pole, {-4, 5, -1.5f}), Add(pole, {-8, 10, -3.5f}), 1.0f, Mat(kPlayer, 0.15f), -1.9f);
}

// The parts are stacked by height: lower storey 4 to 34, upper 34 to 60, platform from 60. The
// same numbers are repeated for the walls and their planking, so they have to change together.
void DrawSiegeTower(Scene& sc, int anim, int i) {
    // The wheels turn 0.9 radians a frame, starting from rest at frame 0.
    float roll = anim == 0 && i > 0 ? i * 0.9f : 0;
    sc.Shadow({0, 0, 0}, 30, 12);
    Style wood = Mat(kWood), dark = Mat(kWood, -0.15f), top = Mat(kWood, 0.2f);
    wood.texture = dark.texture = 0.25f, wood.seed = 3, dark.seed = 4;
    TowerWheels(sc, roll);
    sc.Prism({0, 0, 0}, 14, 14, 4, 34, wood, top);
    TowerStorey(sc, 14, 4, 34, false);
    sc.Prism({0, 0, 0}, 12, 12, 34, 60, dark, top);
    TowerStorey(sc, 12, 34, 60, true);
    TowerTop(sc, 60);
    // Wet hides on the front and the bridge folded up against it, hung on chains.
    sc.Face({{14.4f, -9, 9}, {14.4f, 9, 9}, {14.4f, 8, 31}, {14.4f, -8, 31}}, Mat(kLeather, 0.1f), 21);
    sc.Face({{12.6f, -7, 37}, {12.6f, 7, 37}, {12.6f, 7, 58}, {12.6f, -7, 58}}, Mat(kWood, 0.2f), 21);
    for (float z = 41; z < 57; z += 4) sc.Limb({12.8f, -6.5f, z}, {12.8f, 6.5f, z}, 0.3f, Mat(kWood, -0.3f, 0), 21.5f);
    // Each chain runs from near the bridge's top edge at 57 up to the rail at 64, spreading from 6
    // to 9.6 units off the middle.
    for (float s : {-6.0f, 6.0f}) sc.Limb({12.9f, s, 57}, {13.5f, s * 1.6f, 64}, 0.45f, Mat(kMetal, -0.1f, 0), 22);
}

// The tower leans, then breaks up into a heap of its timbers.
void WreckSiegeTower(Scene& sc, int i) {
    sc.Shadow({0, 0, 0}, 30, 12);
    // DrawUnit starts the wreck at frame 4, so the stump is 20 high there, 12 at frame 5 and 8
    // from then on.
    const float h = i < 5 ? 20.0f : i < 6 ? 12.0f : 8.0f;
    TowerWheels(sc, 0);
    sc.Prism({0, 0, 0}, 14, 14, 4, h, Mat(kWood, -0.1f), Mat(kWood, -0.4f));  // the charred stump
    // There are 13 timbers at frame 4 and one more on each later frame. The hashes depend on k and
    // not on the frame, so timbers already lying there keep their place on the ground and just
    // settle as h shrinks.
    for (int k = 0; k < 9 + i; ++k) {
        float a = Hash01(k, 1, 31) * 2 * kPi, r = 6 + Hash01(k, 2, 31) * 18, len = 8 + Hash01(k, 3, 31) * 12;
        Vec3 c{std::cos(a) * r, std::sin(a) * r, h * 0.4f * Hash01(k, 4, 31) + 1.5f};
        float b = Hash01(k, 5, 31) * kPi;
        // Half the timber's length in a direction of its own. The limb runs from c - d to c + d,
        // which keeps c at its middle.
        Vec3 d{std::cos(b) * len / 2, std::sin(b) * len / 2, (Hash01(k, 6, 31) - 0.5f) * 4};
        sc.Limb(Add(c, Scale(d, -1)), Add(c, d), 1.4f, Mat(kWood, Hash01(k, 7, 31) * 0.3f - 0.2f), 30);
    }
    sc.Prism({-4, 18, 0}, 7, 4, 0, 4, Mat(kPlayer, -0.05f), Mat(kPlayer, 0.2f));  // the rail, fallen
}

}  // namespace

// The table is built on the first call and shared after that, so the reference stays valid until
// the program ends. WriteUnitSprites goes through it in this order and uses file to name the
// sprite, portrait and icon, so each name must be distinct.
const std::vector<UnitLook>& UnitLooks() {
    static const std::vector<UnitLook> looks = [] {
        std::vector<UnitLook> v;
        auto add = [&v](UnitLook l) { v.push_back(l); };
        // Fields left out keep their defaults from UnitLook. Those that are given have to follow
        // the order in which the struct declares them.
        add({.typeId = 1, .file = "woodcutter", .weapon = Weapon::kAxe, .tool = Weapon::kHammer, .head = Head::kStrawHat,
             .beard = true, .legs = kEarth, .bulk = 1.1f});
        add({.typeId = 2, .file = "carpenter", .weapon = Weapon::kHammer, .tool = Weapon::kHammer, .head = Head::kCap,
             .gear = Gear::kPlank, .apron = true, .legs = kCloth, .headColour = kLeather});
        add({.typeId = 3, .file = "siegetower", .body = Body::kSiegeTower});
        add({.typeId = 4, .file = "swordsman", .weapon = Weapon::kSword, .shield = Shield::kRound, .head = Head::kHelmet,
             .crest = true, .pauldrons = true, .legs = kLeather, .sleeves = kMetal, .bulk = 1.05f});
        add({.typeId = 5, .file = "spearman", .weapon = Weapon::kSpear, .shield = Shield::kKite, .head = Head::kConical,
             .legs = kCloth, .sleeves = kLeather});
        add({.typeId = 6, .file = "slinger", .weapon = Weapon::kSling, .head = Head::kScarf, .gear = Gear::kPouch,
             .legs = kSkin, .headColour = kRoof, .bulk = 0.92f});
        add({.typeId = 7, .file = "javelineer", .weapon = Weapon::kJavelin, .head = Head::kHelmet, .gear = Gear::kJavelins,
             .legs = kLeather, .sleeves = kLeather});
        // The longer stride goes into Walk's step: at frame 2 the foot reaches 4.85 instead of
        // 3.46.
        add({.typeId = 8, .file = "raider", .weapon = Weapon::kClub, .head = Head::kHorns, .gear = Gear::kCape, .beard = true,
             .legs = kFur, .headColour = kFur, .size = 0.97f, .bulk = 1.08f, .stride = 1.4f});
        add({.typeId = 9, .file = "guard", .weapon = Weapon::kSword, .shield = Shield::kTower, .head = Head::kGreatHelm,
             .crest = true, .pauldrons = true, .legs = kMetal, .sleeves = kMetal, .size = 1.1f, .bulk = 1.15f});
        // PersonPose recognises the deployable unit by this typeId, so renumbering it would take
        // the planted shield away.
        add({.typeId = 10, .file = "archer", .weapon = Weapon::kBow, .head = Head::kHood, .gear = Gear::kQuiver,
             .legs = kLeather, .headColour = kLeaf});
        add({.typeId = 11, .file = "villager", .head = Head::kScarf, .robe = true, .legs = kCloth, .sleeves = kCloth,
             .headColour = kCloth, .bulk = 0.95f});
        add({.typeId = 20, .file = "deer", .body = Body::kDeer});
        return v;
    }();
    return looks;
}

// Width, height and hot spot of the drawing area before UnitBox cuts spare rows off the top. The
// hot spot is in the middle across, and a person has 52 rows above it and 12 from it down.
SpriteBox UnitCanvas(Body body) {
    switch (body) {
    case Body::kSiegeTower: return {104, 128, 52, 104};
    case Body::kDeer: return {72, 60, 36, 46};
    default: return {64, 64, 32, 52};
    }
}

// Draws one frame into scene, whose view already holds the facing, position and scale. The scene
// should be a fresh one: for a falling or leaning unit it is replaced by another with a tilted
// view, and anything drawn in it before is lost.
void DrawUnit(Scene& scene, const UnitLook& look, int anim, int row, int frame) {
    (void)row;
    switch (look.body) {
    case Body::kDeer: {
        if (anim == 13) {
            View3 v = scene.view();
            // Reaches nine tenths of a quarter turn at frame 4 and stays there. Frame 2 is half
            // way, about 0.71 radians.
            v.fall = std::min(1.0f, frame / 4.0f) * kPi / 2 * 0.9f;
            Scene fallen(v);
            DrawDeer(fallen, 0, 0);
            scene = fallen;
            return;
        }
        // The deer has poses of its own for walking and grazing. Any other animation gets it
        // standing still.
        DrawDeer(scene, anim == 14 ? 14 : 0, anim == 14 ? frame : anim == 0 ? frame : 0);
        return;
    }
    case Body::kSiegeTower: {
        if (anim == 13 && frame >= 4) {
            WreckSiegeTower(scene, frame);
            return;
        }
        if (anim == 13) {
            View3 v = scene.view();
            // Leans a little more on each frame up to 0.27 radians at frame 3, after which the
            // wreck takes over.
            v.fall = -frame * 0.09f;
            Scene leaning(v);
            DrawSiegeTower(leaning, 0, 0);
            scene = leaning;
            return;
        }
        DrawSiegeTower(scene, 0, anim == 0 ? frame : 0);
        return;
    }
    case Body::kPerson: {
        Pose p = PersonPose(look, anim, frame);
        // Frame 0 of either death has no fall yet and so takes the upright path below, shadow
        // included.
        if (p.fall != 0) {
            // The feet slide out as the body goes down, keeping the fallen
            // body over the hot spot and inside the box.
            View3 v = scene.view();
            v.fall = p.fall;
            float towardViewer = std::max(0.0f, p.fall > 0 ? -v.fy : v.fy);  // the box is short below the feet
            // The slide has the sign of the fall, so each death moves the feet its own way. Fully
            // down, at a fall of 1.51, it is about 12 figure units when the body does not fall
            // toward the viewer and about 26 when towardViewer is 0.5.
            float slide = p.fall * (8 + 18 * towardViewer) * v.scale;
            v.hotX += v.fx * slide, v.hotY += v.fy * slide * 0.6f;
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
