// Buildings, the ladder and the wall pieces.
#pragma once

#include <vector>

#include "makedata/figure.h"

namespace qvr::makedata {

struct BuildingLook {
    int typeId;
    const char* file;  // under data/graphics/buildings/
    Material walls, roof;
    bool timber;       // wooden walls on a stone footing
    bool chimney;      // smokes (its smoke leaves from the chimney's top)
    bool flag;         // flies the owner's colour over the ridge
};
const std::vector<BuildingLook>& BuildingLooks();

// The canvas the buildings are drawn on; the hot spot is the footprint's
// centre. Each building's sprite box is the canvas cut at the top to the
// bar's rows above its tallest frame.
constexpr int kBuildingBoxW = 144, kBuildingBoxH = 156, kBuildingHotX = 72, kBuildingHotY = 104;
// The foot of a building's walls on the screen, around the hot spot: the
// selection ring of the buildings' size classes goes round it.
constexpr float kBuildingFootHalfW = 44, kBuildingFootTop = -26.4f, kBuildingFootBottom = 45.6f;
// A chimney's smoke starts 22 pixels right of the hot spot, 8 above it on
// the ground and 70 high (the script's `smoke` clause says the same).

// Frame `frame` (catalogue.h: construction, finished, turned, damaged).
void DrawBuilding(Scene& scene, const BuildingLook& look, int frame);
View3 BuildingView(float scale = 1);

}  // namespace qvr::makedata
