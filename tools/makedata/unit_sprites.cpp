// The unit sprites ("data/graphics/units/*.spr" with their palettes), and
// each unit type's portrait (132 x 396: two frames fading in, then the
// portrait) and panel icon (53 x 53).
#include <algorithm>
#include <cmath>

#include "makedata/art.h"
#include "makedata/catalogue.h"
#include "makedata/modules.h"
#include "makedata/units.h"

namespace qvr::makedata {
namespace {

// Columns either side of the hot spot in which the standing head is looked for.
constexpr int kHeadBand = 3;

std::vector<SpriteFrameImage> UnitFrames(const UnitLook& look) {
    const SpriteBox box = UnitBox(look);
    std::vector<SpriteFrameImage> frames;
    frames.reserve(kUnitFrameCount);
    for (int anim = 0; anim < kUnitAnimationCount; ++anim)
        for (int row = 0; row < kUnitDirections; ++row)
            for (int i = 0; i < kUnitAnimFrames[anim]; ++i) {
                View3 view = View3::ForRow(row, static_cast<float>(box.hotX), static_cast<float>(box.hotY), look.size);
                view.capY = kBarRows, view.capTop = 1;
                Scene scene(view);
                DrawUnit(scene, look, anim, row, i);
                Canvas canvas(box.width, box.height);
                scene.PaintInto(canvas);
                frames.push_back(TrimmedFrame(canvas));
            }
    return frames;
}

// Head and shoulders over a sky.
Image Portrait(const UnitLook& look) {
    const int kSide = kPortraitSide;
    Image frame = PortraitBackground();
    bool person = look.body == Body::kPerson;
    float scale = person ? 3.7f : look.body == Body::kDeer ? 2.6f : 1.3f;
    DrawUnitPicture(frame, look, scale, kSide / 2.0f + (person ? 0 : -8), person ? 170.0f : 120.0f);
    return PortraitSheet(frame);
}

Image Icon(const UnitLook& look) {
    Image icon = Plate(53, 53, kStone, 0.05f);
    bool person = look.body == Body::kPerson;
    float scale = person ? 1.25f : look.body == Body::kDeer ? 1.1f : 0.52f;
    DrawUnitPicture(icon, look, scale, 26, person ? 49.0f : 44.0f);
    return icon;
}

}  // namespace

SpriteBox UnitBox(const UnitLook& look) {
    const SpriteBox c = UnitCanvas(look.body);
    // The head is measured without what the figure holds: a spear held
    // upright is pressed toward the viewer like any raised weapon.
    UnitLook bare = look;
    bare.weapon = bare.tool = Weapon::kNone;
    bare.shield = Shield::kNone;
    int head = c.height;
    for (int row = 0; row < kUnitDirections; ++row) {
        Scene scene(View3::ForRow(row, static_cast<float>(c.hotX), static_cast<float>(c.hotY), look.size));
        DrawUnit(scene, bare, 0, row, 0);
        Canvas canvas(c.width, c.height);
        scene.PaintInto(canvas);
        for (int y = 0; y < head; ++y)
            for (int x = c.hotX - kHeadBand; x <= c.hotX + kHeadBand; ++x)
                if (!canvas.Clear(x, y) && canvas.At(x, y) >> 8 != kRunShadow) head = std::min(head, y);
    }
    const int cut = std::max(0, head - kBarRows);
    return {c.width, c.height - cut, c.hotX, c.hotY - cut};
}

void DrawUnitPicture(Image& image, const UnitLook& look, float scale, float footX, float footY) {
    Canvas canvas(image.width, image.height);
    Scene scene(View3::ForRow(3, footX, footY, scale * look.size));
    DrawUnit(scene, look, 0, 3, 0);
    scene.PaintInto(canvas);
    CompositeCanvas(image, canvas, 0, 0);
}

void WriteUnitSprites(Output& out) {
    for (const UnitLook& look : UnitLooks()) {
        const SpriteBox box = UnitBox(look);
        std::string name = std::string("data/graphics/units/") + look.file;
        WriteSpriteSet(out, name, box.width, box.height, box.hotX, box.hotY, UnitFrames(look));
        out.WriteBmp(std::string("data/interface/portraits/") + look.file + ".bmp", Portrait(look));
        out.WriteBmp(std::string("data/interface/icons/") + look.file + ".bmp", Icon(look));
    }
}

}  // namespace qvr::makedata
