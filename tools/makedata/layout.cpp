#include "makedata/layout.h"

#include <algorithm>
#include <cmath>

#include "makedata/image.h"
#include "shell/random.h"

namespace qvr::makedata {
namespace {

// Grid cells kept clear of plateaus, forests and gadgets: the bases, the
// castle yard and the road between them.
struct Reserved {
    std::vector<uint8_t> cells = std::vector<uint8_t>(kPlayWidth * kPlayHeight, 0);
    void Mark(int c, int r) {
        if (c >= 0 && r >= 0 && c < kPlayWidth && r < kPlayHeight) cells[r * kPlayWidth + c] = 1;
    }
    void Disc(Site s, float radius) {
        for (int r = s.row - static_cast<int>(radius); r <= s.row + radius; ++r)
            for (int c = s.col - static_cast<int>(radius); c <= s.col + radius; ++c)
                if (std::hypot(c - s.col, r - s.row) <= radius) Mark(c, r);
    }
    void Line(Site a, Site b, float width) {
        int steps = std::max(std::abs(b.col - a.col), std::abs(b.row - a.row));
        for (int i = 0; i <= steps; ++i) {
            float t = steps > 0 ? static_cast<float>(i) / steps : 0;
            Disc({static_cast<int>(std::lround(a.col + (b.col - a.col) * t)), static_cast<int>(std::lround(a.row + (b.row - a.row) * t))}, width);
        }
    }
    bool At(int c, int r) const { return c < 0 || r < 0 || c >= kPlayWidth || r >= kPlayHeight || cells[r * kPlayWidth + c] != 0; }
};

float Noise(int c, int r, float scale, uint32_t seed) { return FractalNoise(static_cast<float>(c), static_cast<float>(r), scale, seed, 3); }

// Plateaus: blobs of the noise field away from the reserved cells, cleared
// of every cell that would need a cliff on two opposite sides.
std::vector<uint8_t> Plateaus(const Reserved& reserved) {
    std::vector<uint8_t> p(kPlayWidth * kPlayHeight, 0);
    auto at = [&](int c, int r) { return c >= 0 && r >= 0 && c < kPlayWidth && r < kPlayHeight && p[r * kPlayWidth + c]; };
    for (int r = 3; r < kPlayHeight - 3; ++r)
        for (int c = 3; c < kPlayWidth - 3; ++c) {
            bool clear = true;
            for (int dr = -3; dr <= 3 && clear; ++dr)
                for (int dc = -3; dc <= 3 && clear; ++dc) clear = !reserved.At(c + dc, r + dr);
            if (clear && Noise(c, r, 24, 7) > 0.64f) p[r * kPlayWidth + c] = 1;
        }
    for (bool changed = true; changed;) {
        changed = false;
        for (int r = 0; r < kPlayHeight; ++r)
            for (int c = 0; c < kPlayWidth; ++c) {
                if (!at(c, r)) continue;
                bool thinV = !at(c, r - 1) && !at(c, r + 1), thinH = !at(c - 1, r) && !at(c + 1, r);
                bool pinch = (!at(c - 1, r - 1) && !at(c + 1, r + 1)) || (!at(c + 1, r - 1) && !at(c - 1, r + 1));
                if (thinV || thinH || (pinch && (!at(c, r - 1) || !at(c, r + 1) || !at(c - 1, r) || !at(c + 1, r)))) {
                    p[r * kPlayWidth + c] = 0;
                    changed = true;
                }
            }
    }
    return p;
}

// The cliff piece of a plateau cell by the neighbours outside the plateau;
// 0 for an inner cell. Pieces k and their turned twins follow the cliff
// sprite's numbering (clifs.spr): 0 top-left, 1/12/16 top, 2 top-right,
// 3/13/18 left, 4 inner top-left, 5 inner top-right, 6 inner bottom-right,
// 7/14/19 right, 8 inner bottom-left, 9/15/17 bottom, 10 bottom-right,
// 11 bottom-left.
int CliffPiece(bool n, bool s, bool w, bool e, bool nw, bool ne, bool sw, bool se, float pick) {
    static const int kTop[3] = {1, 12, 16}, kBottom[3] = {9, 15, 17}, kLeft[3] = {3, 13, 18}, kRight[3] = {7, 14, 19};
    int variant = pick < 0.5f ? 0 : pick < 0.75f ? 1 : 2;
    if (n && w) return 200;
    if (n && e) return 202;
    if (s && e) return 210;
    if (s && w) return 211;
    if (n) return 200 + kTop[variant];
    if (s) return 200 + kBottom[variant];
    if (w) return 200 + kLeft[variant];
    if (e) return 200 + kRight[variant];
    if (nw) return 204;
    if (ne) return 205;
    if (se) return 206;
    if (sw) return 208;
    return 0;
}

WorldLayout Build() {
    WorldLayout L;
    L.corners.assign((kFileWidth + 1) * (kFileHeight + 1), kGrass);
    L.cells.assign(kFileWidth * kFileHeight, CellPlan{});
    L.areas[0] = {0, 0, 79, 59};
    L.areas[1] = {80, 0, 159, 59};
    L.areas[2] = {0, 60, 79, 119};
    L.areas[3] = {80, 60, 159, 119};
    L.homeBase = {38, 31};
    L.enemyBase = {64, 9};
    L.wallRow = 17;
    for (int c = 48; c <= 78; c += 2)
        if (c < 58 || c > 64) L.wallColumns.push_back(c);  // the gate gap: columns 60..63
    L.ladderSite = {53, L.wallRow + 2};

    Reserved reserved;
    reserved.Disc(L.homeBase, 11);
    reserved.Disc({64, 18}, 4);
    for (int r = 0; r <= L.wallRow + 3; ++r)
        for (int c = 46; c <= 81; ++c) reserved.Mark(c, r);
    reserved.Line(L.homeBase, {62, 21}, 2.5f);

    // Terrain: grass, dirt around the bases and along the road, rocky
    // plateaus; corners take the terrain of the cells around them.
    std::vector<uint8_t> plateau = Plateaus(reserved);
    std::vector<Terrain> cellTerrain(kFileWidth * kFileHeight, kGrass);
    for (int fr = 0; fr < kFileHeight; ++fr)
        for (int fc = 0; fc < kFileWidth; ++fc) {
            int c = fc - kFileLeft, r = fr - kFileTop;
            float dirt = Noise(c, r, 12, 21);
            float home = std::hypot(c - L.homeBase.col, r - L.homeBase.row), yard = std::hypot(c - L.enemyBase.col, (r - L.enemyBase.row) * 1.3f);
            bool onRoad = false;
            {
                // distance to the road segment
                float ax = static_cast<float>(L.homeBase.col), ay = static_cast<float>(L.homeBase.row), bx = 62, by = 21;
                float t = std::clamp(((c - ax) * (bx - ax) + (r - ay) * (by - ay)) / ((bx - ax) * (bx - ax) + (by - ay) * (by - ay)), 0.0f, 1.0f);
                onRoad = std::hypot(c - (ax + (bx - ax) * t), r - (ay + (by - ay) * t)) < 1.2f + dirt * 1.5f;
            }
            Terrain t = kGrass;
            if (home < 5.5f + dirt * 3 || yard < 7 + dirt * 3 || onRoad || dirt > 0.74f) t = kDirt;
            bool inPlay = c >= 0 && r >= 0 && c < kPlayWidth && r < kPlayHeight;
            if (inPlay && plateau[r * kPlayWidth + c]) t = kRock;
            if (inPlay && t == kGrass && Noise(c, r, 6, 33) > 0.78f) t = kRock;  // rocky patches
            cellTerrain[fr * kFileWidth + fc] = t;
        }
    for (int y = 0; y <= kFileHeight; ++y)
        for (int x = 0; x <= kFileWidth; ++x) {
            // A corner is rock only when every cell around it is rock, so
            // rock stays on the plateaus; otherwise the most common terrain.
            int count[kTerrainCount] = {};
            for (int dy = -1; dy <= 0; ++dy)
                for (int dx = -1; dx <= 0; ++dx) {
                    int cx = std::clamp(x + dx, 0, kFileWidth - 1), cy = std::clamp(y + dy, 0, kFileHeight - 1);
                    ++count[cellTerrain[cy * kFileWidth + cx]];
                }
            L.Corner(x, y) = count[kRock] == 4 ? kRock : count[kDirt] >= 2 ? kDirt : count[kGrass] > 0 ? kGrass : kDirt;
        }

    // Cells: borders and the playable rim blocked, plateaus blocked with
    // cliff pieces on their edges, forests on open grass.
    auto isPlateau = [&](int c, int r) { return c >= 0 && r >= 0 && c < kPlayWidth && r < kPlayHeight && plateau[r * kPlayWidth + c]; };
    for (int fr = 0; fr < kFileHeight; ++fr)
        for (int fc = 0; fc < kFileWidth; ++fc) {
            CellPlan& cell = L.FileCell(fc, fr);
            int c = fc - kFileLeft, r = fr - kFileTop;
            bool inPlay = c >= 1 && r >= 1 && c < kPlayWidth - 1 && r < kPlayHeight - 1;
            if (!inPlay) {
                cell.layer = 3;
                cell.clearance = 0;
                continue;
            }
            if (isPlateau(c, r)) {
                cell.layer = 3;
                cell.clearance = 0;
                cell.feature = static_cast<uint8_t>(CliffPiece(!isPlateau(c, r - 1), !isPlateau(c, r + 1), !isPlateau(c - 1, r),
                                                               !isPlateau(c + 1, r), !isPlateau(c - 1, r - 1), !isPlateau(c + 1, r - 1),
                                                               !isPlateau(c - 1, r + 1), !isPlateau(c + 1, r + 1), Hash01(c, r, 5)));
                continue;
            }
            if (reserved.At(c, r) || cellTerrain[fr * kFileWidth + fc] != kGrass) continue;
            float forest = Noise(c, r, 10, 55);
            if (forest > 0.60f && Hash01(c, r, 56) < 0.35f + (forest - 0.6f) * 2.5f) {
                bool pine = Noise(c, r, 30, 57) > 0.5f;
                cell.forest = static_cast<uint8_t>((pine ? 1 : 6) + static_cast<int>(Hash01(c, r, 58) * 5));
            }
        }

    // Tiles: the corners choose the tile, a hash the variant. A plateau
    // cell is rock to its edges: where it meets the ground below, its cliff
    // piece covers the border, so no strip of the lower ground shows
    // inside the rim.
    L.tiles.resize(kFileWidth * kFileHeight);
    for (int fr = 0; fr < kFileHeight; ++fr)
        for (int fc = 0; fc < kFileWidth; ++fc) {
            int variant = static_cast<int>(Hash01(fc, fr, 99) * kTileVariants);
            L.tiles[fr * kFileWidth + fc] = isPlateau(fc - kFileLeft, fr - kFileTop)
                                                ? TileIndex(kRock, kRock, kRock, kRock, variant)
                                                : TileIndex(L.Corner(fc, fr), L.Corner(fc + 1, fr), L.Corner(fc, fr + 1),
                                                            L.Corner(fc + 1, fr + 1), variant);
        }

    // Gadgets on open ground, their footprints (up to 2 x 2 from the
    // origin) kept free.
    uint32_t seed = 2024;
    for (int tries = 0; tries < 4000 && L.gadgets.size() < 60; ++tries) {
        int c = 2 + NextRandom(seed) % (kPlayWidth - 5), r = 2 + NextRandom(seed) % (kPlayHeight - 5);
        int decor = 21 + NextRandom(seed) % 4;
        bool free = true;
        for (int dr = -1; dr <= 2 && free; ++dr)
            for (int dc = -1; dc <= 2 && free; ++dc) free = IsOpenGround(L, c + dc, r + dr) && !reserved.At(c + dc, r + dr);
        for (const auto& g : L.gadgets) free = free && (std::abs(g.at.col - c) > 3 || std::abs(g.at.row - r) > 3);
        if (free) L.gadgets.push_back({decor, {c, r}});
    }
    return L;
}

}  // namespace

bool IsOpenGround(const WorldLayout& layout, int col, int row) {
    if (col < 1 || row < 1 || col >= kPlayWidth - 1 || row >= kPlayHeight - 1) return false;
    const CellPlan& cell = layout.Cell(col, row);
    return cell.layer == 0 && cell.forest == 0;
}

const WorldLayout& Layout() {
    static const WorldLayout layout = Build();
    return layout;
}

}  // namespace qvr::makedata
