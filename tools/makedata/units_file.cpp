// "maps/map1/units.dat": the map's trees, gadgets and castle wall, then the
// players' objects: the local player's base in play area 0, the enemy's
// behind the wall (slot 1) and a few deer of the nature player (slot 8).
#include <cstdlib>
#include <vector>

#include "makedata/layout.h"
#include "makedata/modules.h"
#include "world/units_file.h"

namespace qvr::makedata {
namespace {

// The types the units file places and their class (the script's ai_type).
enum Type : uint16_t {
    kWoodcutter = 1, kCarpenter = 2, kSiegeTower = 3, kSwordsman = 4, kSpearman = 5, kSlinger = 6,
    kJavelineer = 7, kRaider = 8, kGuard = 9, kArcher = 10, kVillager = 11, kDeer = 20,
    kTownHall = 400, kBarracks = 401, kWorkshop = 402, kLadder = 410,
};

uint8_t ClassOf(uint16_t type) {
    switch (type) {
    case kWoodcutter: case kCarpenter: return 3;
    case kSiegeTower: return 5;
    case kRaider: return 4;
    case kGuard: return 6;
    case kArcher: return 12;
    case kVillager: return 13;
    case kDeer: return 10;
    case kTownHall: case kBarracks: case kWorkshop: return 1;
    case kLadder: return 7;
    default: return 8;
    }
}

// Which cells the objects placed so far take: one unit a cell, buildings
// their 3 x 3 footprint and a ring around it kept for walking.
class Placement {
public:
    explicit Placement(const WorldLayout& layout) : layout_(layout), taken_(kPlayWidth * kPlayHeight, 0) {}

    bool Free(int c, int r, bool wallTop) const {
        if (c < 1 || r < 1 || c >= kPlayWidth - 1 || r >= kPlayHeight - 1 || taken_[r * kPlayWidth + c]) return false;
        if (IsWallCell(c, r)) return wallTop && IsWallTop(c, r);
        return !wallTop && IsOpenGround(layout_, c, r) && !Gadget(c, r);
    }
    void Take(int c, int r) { taken_[r * kPlayWidth + c] = 1; }
    // The nearest free cell to (c, r), looked for in growing squares.
    Site Near(int c, int r, bool wallTop = false) const {
        for (int k = 0; k < 12; ++k)
            for (int dr = -k; dr <= k; ++dr)
                for (int dc = -k; dc <= k; ++dc)
                    if ((std::abs(dr) == k || std::abs(dc) == k) && Free(c + dc, r + dr, wallTop)) return {c + dc, r + dr};
        std::abort();  // the plan leaves room around every base
    }

private:
    bool IsWallCell(int c, int r) const {
        if (r != layout_.wallRow && r != layout_.wallRow + 1) return false;
        for (int w : layout_.wallColumns)
            if (c >= w && c <= w + 3) return true;
        return false;
    }
    // The inner columns of a segment are its walkable top.
    bool IsWallTop(int c, int r) const {
        (void)r;
        for (int w : layout_.wallColumns)
            if (c == w + 1 || c == w + 2) return true;
        return false;
    }
    bool Gadget(int c, int r) const {
        for (const auto& g : layout_.gadgets)
            if (c >= g.at.col && c <= g.at.col + 1 && r >= g.at.row && r <= g.at.row + 1) return true;
        return false;
    }
    const WorldLayout& layout_;
    std::vector<uint8_t> taken_;
};

class PlayerBlock {
public:
    PlayerBlock(Placement& place, uint8_t aggressive) : place_(place), aggressive_(aggressive) {}

    void Building(uint16_t type, int c, int r) {
        for (int dr = -2; dr <= 2; ++dr)
            for (int dc = -2; dc <= 2; ++dc)
                if (!place_.Free(c + dc, r + dr, false)) std::abort();  // the plan keeps the site open
        for (int dr = -2; dr <= 2; ++dr)
            for (int dc = -2; dc <= 2; ++dc) place_.Take(c + dc, r + dr);
        Add(type, c * 32 + 15, r * 32 + 15, 0, 0);
    }
    void Ladder(Site at) {
        place_.Take(at.col, at.row);
        Add(kLadder, at.col * 32 + 15, at.row * 32 + 15, 0, 1);
    }
    // `count` units of a type around (c, r), facing `row`.
    void Units(uint16_t type, int count, int c, int r, uint32_t row, bool wallTop = false) {
        for (int i = 0; i < count; ++i) {
            Site s = place_.Near(c, r, wallTop);
            place_.Take(s.col, s.row);
            Add(type, s.col * 32 + 8 + (i * 7) % 16, s.row * 32 + 10 + (i * 5) % 12, aggressive_, row);
        }
    }
    UnitsFileBlock Block(uint16_t slot) const { return {slot, objects_}; }

private:
    // `row` is the direction row, or for a ladder the climbers' drift.
    void Add(uint16_t type, int x, int y, uint8_t aggressive, uint32_t row) {
        UnitsFileObject o = {};
        o.aiClass = ClassOf(type);
        o.type = type;
        o.frame = o.aiClass == 1 || o.aiClass == 7 ? 2 : 0;  // finished buildings show frame 2
        o.x = static_cast<uint32_t>(x);
        o.y = static_cast<uint32_t>(y);
        o.aggressive = aggressive;
        if (o.aiClass == 7) o.drift = static_cast<uint8_t>(row);
        else if (o.aiClass != 1) o.directionRow = row;
        objects_.push_back(o);
    }

    Placement& place_;
    uint8_t aggressive_;
    std::vector<UnitsFileObject> objects_;
};

std::vector<UnitsFileFeature> Features(const WorldLayout& L) {
    std::vector<UnitsFileFeature> features;
    auto feature = [&features](int kind, int col, int row, uint8_t variant) {
        features.push_back({static_cast<uint8_t>(kind), static_cast<uint16_t>(col), static_cast<uint16_t>(row), variant});
    };
    for (int r = 1; r < kPlayHeight - 1; ++r)
        for (int c = 1; c < kPlayWidth - 1; ++c)
            if (L.Cell(c, r).forest) feature(129 + L.Cell(c, r).forest, c, r, 0);
    for (const auto& g : L.gadgets) feature(129 + g.decor, g.at.col, g.at.row, 0);
    // The wall segments show their crenels behind and their faces in front.
    for (int c : L.wallColumns) feature(1, c, L.wallRow, 3);
    return features;
}

}  // namespace

std::vector<uint8_t> UnitsFileImage() {
    const WorldLayout& L = Layout();
    UnitsFileContents contents;
    contents.features = Features(L);
    contents.otherPlayers = 1;

    Placement place(L);
    const int hc = L.homeBase.col, hr = L.homeBase.row;
    PlayerBlock home(place, 0);
    home.Building(kTownHall, hc, hr - 3);
    home.Building(kBarracks, hc + 6, hr + 2);
    home.Building(kWorkshop, hc - 6, hr + 3);
    home.Ladder(L.ladderSite);
    home.Units(kSiegeTower, 1, hc + 5, hr - 5, 1);
    home.Units(kWoodcutter, 4, hc - 4, hr - 5, 4);
    home.Units(kCarpenter, 2, hc + 1, hr + 1, 4);
    home.Units(kVillager, 2, hc - 2, hr + 1, 3);
    home.Units(kSwordsman, 4, hc + 3, hr - 8, 1);
    home.Units(kSpearman, 3, hc + 6, hr - 8, 1);
    home.Units(kGuard, 2, hc, hr - 7, 0);
    home.Units(kRaider, 2, hc + 9, hr - 6, 1);
    home.Units(kSlinger, 3, hc + 2, hr - 10, 0);
    home.Units(kJavelineer, 2, hc + 5, hr - 10, 0);
    home.Units(kArcher, 2, hc + 8, hr - 10, 0);

    const int ec = L.enemyBase.col, er = L.enemyBase.row;
    PlayerBlock enemy(place, 1);
    enemy.Building(kTownHall, ec + 7, er - 3);
    enemy.Building(kBarracks, ec - 7, er - 3);
    enemy.Units(kWoodcutter, 3, ec + 7, er + 2, 4);
    enemy.Units(kSwordsman, 4, ec - 1, er + 5, 4);
    enemy.Units(kSpearman, 3, ec + 2, er + 5, 4);
    enemy.Units(kGuard, 2, ec, er + 2, 4);
    enemy.Units(kSlinger, 2, L.wallColumns[2] + 1, L.wallRow, 4, true);
    enemy.Units(kJavelineer, 2, L.wallColumns.back() - 1, L.wallRow, 4, true);

    PlayerBlock nature(place, 0);
    nature.Units(kDeer, 3, 40, 85, 2);
    nature.Units(kDeer, 3, 120, 90, 3);

    contents.blocks = {home.Block(0), enemy.Block(1), nature.Block(8)};
    return EncodeUnitsFile(contents);
}

void WriteUnitsFile(Output& out) { out.Write("maps/map1/units.dat", UnitsFileImage()); }

}  // namespace qvr::makedata
