// Sprite files (".spr") and their palettes (".p24"): the cliff pieces and
// the selection markers. Every sprite draws with the shared palette of
// paint.h; a palette file's top row holds it.
#include <algorithm>
#include <cmath>

#include "makedata/art.h"
#include "makedata/modules.h"
#include "makedata/paint.h"
#include "makedata/structures.h"
#include "shell/sprite_writer.h"

namespace qvr::makedata {
namespace {

SpriteFrameImage WholeFrame(const Canvas& c) {
    SpriteFrameImage f;
    f.width = c.width;
    f.height = c.height;
    f.pixels = c.pixels;
    return f;
}

// ---- cliffs ----

// A cliff piece stands on a plateau cell and shows the rocky rim toward
// the neighbours outside the plateau. The box is 39 x 39 around the hot
// spot (19, 19), which lands on the cell's pixel (15, 15): the box's
// column 0 is the cell's pixel -4.
constexpr int kCliffBox = 39, kCliffHot = 19;

// Outside sides of a base piece: bit 0 above, 1 left, 2 right, 3 the
// above-left corner, 4 the above-right corner.
Canvas CliffPiece(int outside, uint32_t seed) {
    Canvas c(kCliffBox, kCliffBox);
    for (int by = 0; by < kCliffBox; ++by)
        for (int bx = 0; bx < kCliffBox; ++bx) {
            float x = bx - 4 + 0.5f, y = by - 4 + 0.5f;  // cell pixels
            // Distance from the outside region (negative inside it).
            float d = 99;
            if (outside & 1) d = std::min(d, y);
            if (outside & 2) d = std::min(d, x);
            if (outside & 4) d = std::min(d, 32 - x);
            if (outside & 8) d = std::min(d, x < 0 && y < 0 ? -std::min(-x, -y) : std::hypot(std::max(x, 0.0f), std::max(y, 0.0f)));
            if (outside & 16) d = std::min(d, x > 32 && y < 0 ? -std::min(x - 32, -y) : std::hypot(std::max(32 - x, 0.0f), std::max(y, 0.0f)));
            float wobble = (FractalNoise(static_cast<float>(bx), static_cast<float>(by), 6, seed, 2) - 0.5f) * 6;
            float rim = d + wobble;
            if (rim < -3 || rim > 11) continue;
            if (rim < 0) {
                if ((bx + by) % 2 == 0 || rim > -1.5f) c.At(bx, by) = SpritePixel(kRunShadow);
                continue;
            }
            // Boulders: cells of the noise lit as little domes.
            float n = FractalNoise(static_cast<float>(bx), static_cast<float>(by), 5, seed + 9, 2);
            float light = 0.35f + 0.6f * (1 - rim / 11) + (n - 0.5f) * 0.5f;
            int shade = rim < 1 ? 1 : std::clamp(static_cast<int>(std::lround(2 + light * 12)), 2, 15);
            c.At(bx, by) = SpritePixel(kRunPalette, static_cast<uint8_t>(kStone * 16 + shade));
        }
    return c;
}

void WriteCliffs(Output& out) {
    enum { kAbove = 1, kLeft = 2, kRight = 4, kAboveLeft = 8, kAboveRight = 16 };
    // Base pieces and the pieces that are their turned twins.
    const struct { int piece, outside, turned; } base[10] = {
        {0, kAbove | kLeft, 10}, {1, kAbove, 9}, {2, kAbove | kRight, 11}, {3, kLeft, 7},
        {4, kAboveLeft, 6},      {5, kAboveRight, 8}, {12, kAbove, 15},   {13, kLeft, 14},
        {16, kAbove, 17},        {18, kLeft, 19},
    };
    std::vector<Canvas> pieces(20, Canvas(kCliffBox, kCliffBox));
    for (const auto& b : base) {
        pieces[b.piece] = CliffPiece(b.outside, 100 + b.piece);
        pieces[b.turned] = Turned(pieces[b.piece]);
    }
    std::vector<SpriteFrameImage> frames;
    for (const Canvas& p : pieces) frames.push_back(WholeFrame(p));
    out.Write("data/graphics/clifs.spr", EncodeGrp(kCliffBox, kCliffBox, kCliffHot, kCliffHot, frames));
}

// ---- selection markers ----

// Frames 0..9 ring the local player's objects of size 1..10 (solid), 10..19
// everybody else's (dashed), in the owner's colour, around the hot spot.
// The map view draws the rings under every object, so a ring must reach
// out beyond what it rings. Units (sizes 1 to 3) are rung at their feet; the
// buildings' sizes (4 and up) ring the foot of the walls, which stands in
// front of the hot spot, passing behind the front corners: the ring shows
// in front of the building and at its sides.
constexpr int kMarkerW = 320, kMarkerH = 288;
constexpr int kFirstBuildingSize = 4;

struct Ring {
    float rx, ry, cy;  // radii and the centre's offset below the hot spot
    float width;       // of the line, in pixels
};

Ring MarkerRing(int size) {
    if (size < kFirstBuildingSize) {
        float rx = 12.0f * size + 3;
        return {rx, rx * 0.5f, 0, 2};
    }
    const float k = size / static_cast<float>(kFirstBuildingSize);
    const float footMid = (kBuildingFootTop + kBuildingFootBottom) / 2, footHalfH = (kBuildingFootBottom - kBuildingFootTop) / 2;
    return {(kBuildingFootHalfW + 16) * k, (footHalfH + 8) * k, footMid * k, 3};
}

void WriteSelection(Output& out) {
    std::vector<SpriteFrameImage> frames;
    for (int f = 0; f < 20; ++f) {
        int size = f % 10 + 1;
        bool own = f < 10;
        Ring ring = MarkerRing(size);
        Canvas c(kMarkerW, kMarkerH);
        for (int y = 0; y < kMarkerH; ++y)
            for (int x = 0; x < kMarkerW; ++x) {
                float dx = (x + 0.5f - kMarkerW / 2) / ring.rx, dy = (y + 0.5f - kMarkerH / 2 - ring.cy) / ring.ry;
                float r = std::sqrt(dx * dx + dy * dy);
                float edge = (r - 1) * std::min(ring.rx, ring.ry);
                if (edge < -ring.width || edge > 0) continue;
                if (!own && static_cast<int>((std::atan2(dy, dx) + 3.1416f) * ring.rx / 6) % 2 == 0) continue;
                c.At(x, y) = SpritePixel(kRunPlayer, static_cast<uint8_t>(edge > -1 ? 7 : 4));
            }
        frames.push_back(TrimmedFrame(c));
    }
    out.Write("data/graphics/selection.spr", EncodeGrp(kMarkerW, kMarkerH, kMarkerW / 2, kMarkerH / 2, frames));
}

}  // namespace

void WriteSprites(Output& out) {
    const Image palette = PaletteImage();
    WriteCliffs(out);
    out.WriteBmp("data/graphics/clifs.p24", palette);
    WriteSelection(out);
    out.WriteBmp("data/graphics/selection.p24", palette);
}

}  // namespace qvr::makedata
