// The unit types' looks and how they are drawn: people, the animal and the
// siege tower, in every animation and direction of the shared layout
// (catalogue.h), plus their portraits and panel icons.
#pragma once

#include <string>

#include "makedata/catalogue.h"
#include "makedata/figure.h"

namespace qvr::makedata {

enum class Weapon { kNone, kAxe, kHammer, kSword, kSpear, kSling, kJavelin, kBow, kClub };
enum class Body { kPerson, kDeer, kSiegeTower };
// What a person wears on its head: the strongest mark of its trade at the
// game's scale, so no two soldier types share one.
enum class Head { kStrawHat, kCap, kFurHat, kHorns, kScarf, kHood, kHelmet, kConical, kGreatHelm };
enum class Shield { kNone, kRound, kKite, kTower };
// What a person carries on its back or hip, widening its outline.
enum class Gear { kNone, kPlank, kJavelins, kQuiver, kCape, kPouch };

struct UnitLook {
    int typeId;
    const char* file;  // sprite and palette base name under data/graphics/units/
    Body body = Body::kPerson;
    Weapon weapon = Weapon::kNone;
    Weapon tool = Weapon::kNone;   // a worker's second tool: the hammer it builds with
    Shield shield = Shield::kNone;
    Head head = Head::kStrawHat;
    Gear gear = Gear::kNone;
    bool crest = false;            // a plume in the owner's colour
    bool pauldrons = false;        // metal plates on the shoulders
    bool apron = false;            // a leather apron over the tunic
    bool robe = false;             // a long skirt hiding the legs
    bool beard = false;
    Material legs = kLeather;
    Material sleeves = kSkin;
    Material headColour = kStraw;  // of cloth and fur headwear
    float size = 1;                // figure scale
    float bulk = 1;                // width of the body
    float stride = 1;              // longer steps for runners
};

// The unit types 1..11, the animal 20 and nothing else, in type order.
const std::vector<UnitLook>& UnitLooks();

// Draws frame `frame` of row `row` of animation `anim` for a look into a
// scene seen through `view`.
void DrawUnit(Scene& scene, const UnitLook& look, int anim, int row, int frame);

// The unit standing, turned toward the viewer, drawn into a picture at
// `scale` with its feet at (footX, footY), in the local player's colours.
void DrawUnitPicture(Image& image, const UnitLook& look, float scale, float footX, float footY);

// Box and hot spot of a sprite.
struct SpriteBox {
    int width, height, hotX, hotY;
};
// The canvas a body is drawn on: room for every pose around the feet.
SpriteBox UnitCanvas(Body body);
// The sprite box of a look: its canvas cut at the top to a few rows above
// the standing figure's head, where the health bar sits (the box's top
// edge); poses that reach higher are pressed into those rows.
SpriteBox UnitBox(const UnitLook& look);


}  // namespace qvr::makedata
