// The game's graphics bitmaps: the tile set, the player colours, the two
// cursor strips and the view mask.
#include <algorithm>
#include <cmath>

#include "makedata/modules.h"
#include "makedata/paint.h"
#include "makedata/terrain.h"

namespace qvr::makedata {
namespace {

// ---- tile set ----

// How far into the tile a pixel lies: 0 in the two rows and columns along
// its edges, rising to 1 `inset` pixels further in. The texture of a
// variant may differ from the others only where the tiles cannot meet.
float InnerWeight(float x, float y, float inset) {
    float d = std::min(std::min(x + 0.5f, kTileSize - 0.5f - x), std::min(y + 0.5f, kTileSize - 0.5f - y)) - 2;
    float t = std::clamp(d / inset, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The relief of rock: on the edges a field that repeats every tile, so
// every rock tile joins every other; inside, a field of the variant's own,
// so no two neighbouring plateau cells show the same stones.
float RockRelief(float x, float y, int variant) {
    float shared = FractalNoise(x, y, 16, 700, 3, kTileSize, kTileSize);
    float own = FractalNoise(x + variant * 37.0f, y + variant * 53.0f, 14, 700 + variant, 3);
    float w = InnerWeight(x, y, 10);
    return shared + (own - shared) * w;
}

// Texture of one terrain at a tile pixel; the noise repeats every tile so
// neighbouring tiles join.
Rgb TerrainTexel(Terrain t, int x, int y, int variant) {
    float n = FractalNoise(static_cast<float>(x), static_cast<float>(y), 16, 11 + t, 3, kTileSize, kTileSize);
    float fine = Hash01(x, y, 90 + t);
    switch (t) {
    case kGrass: {
        float blade = Hash01(x, y / 3, 41) > 0.80f ? 0.10f : 0.0f;
        return MixRgb(MakeRgb(52, 104, 36), MakeRgb(112, 158, 58), n * 0.9f + fine * 0.15f + blade);
    }
    case kDirt:
        return MixRgb(MakeRgb(112, 80, 50), MakeRgb(170, 132, 86), n * 0.85f + fine * 0.2f);
    default: {
        // Rough stone lit from the upper left: the relief's slope lights
        // or shades each pixel, so the ground reads as lumpy and raised.
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        float h = RockRelief(fx, fy, variant);
        float slope = RockRelief(fx - 1, fy - 1, variant) - RockRelief(fx + 1, fy + 1, variant);
        float shade = 0.5f + (h - 0.5f) * 0.55f + slope * 3.2f + (fine - 0.5f) * 0.12f;
        Rgb base = MixRgb(MakeRgb(88, 86, 88), MakeRgb(178, 172, 160), shade);
        float w = InnerWeight(fx, fy, 10);
        float crack = std::fabs(ValueNoise(fx, fy, 8, 77, kTileSize, kTileSize) * (1 - w) +
                                ValueNoise(fx + variant * 11.0f, fy, 9, 80 + variant) * w - 0.5f);
        if (crack < 0.025f) return ScaleRgb(base, 0.7f);
        float lichen = ValueNoise(fx + variant * 5.0f, fy + variant * 3.0f, 5, 90 + variant) * w;
        return lichen > 0.72f ? MixRgb(base, MakeRgb(132, 140, 84), 0.35f) : base;
    }
    }
}

// A variant's small detail away from the tile edges: flowers and tufts on
// grass, pebbles on dirt and rock.
void AddDetails(Image& tile, Terrain under[kTileSize][kTileSize], int variant, int tileIndex) {
    const int count = variant % 4;
    for (int i = 0; i < count; ++i) {
        int cx = 6 + static_cast<int>(Hash01(tileIndex, i, 5) * 20);
        int cy = 6 + static_cast<int>(Hash01(tileIndex, i, 6) * 20);
        Terrain t = under[cy][cx];
        float pick = Hash01(tileIndex, i, 7);
        if (t == kGrass && pick < 0.5f) {  // a flower
            Rgb petal = pick < 0.2f ? MakeRgb(236, 226, 120) : pick < 0.35f ? MakeRgb(230, 236, 240) : MakeRgb(200, 120, 200);
            for (int k = 0; k < 4; ++k) tile.At(cx + (k == 0) - (k == 1), cy + (k == 2) - (k == 3)) = petal;
            tile.At(cx, cy) = MakeRgb(240, 190, 60);
        } else if (t == kGrass) {  // a tuft
            for (int k = -2; k <= 2; ++k) {
                tile.At(cx + k, cy - std::abs(k) / 2) = MakeRgb(40, 90, 30);
                tile.At(cx + k, cy - 1 - (k == 0)) = MakeRgb(126, 176, 70);
            }
        } else {  // a pebble
            Style style{kStone, t == kRock ? -0.1f : 0.1f};
            Paint(tile, Ellipse(cx + 0.5f, cy + 0.5f, 1.5f + pick * 2, 1.2f + pick), style);
        }
    }
}

Image RenderTile(int index) {
    Terrain corners[4];
    int variant;
    if (index >= kExtraGrassFirst) {
        corners[0] = corners[1] = corners[2] = corners[3] = kGrass;
        variant = index - kExtraGrassFirst + kTileVariants;
    } else {
        int combo = index / kTileVariants;
        variant = index % kTileVariants;
        for (int i = 0; i < 4; ++i, combo /= 3) corners[i] = static_cast<Terrain>(combo % 3);
    }
    Image tile(kTileSize, kTileSize);
    Terrain under[kTileSize][kTileSize];
    for (int y = 0; y < kTileSize; ++y)
        for (int x = 0; x < kTileSize; ++x) {
            float u = (x + 0.5f) / kTileSize, v = (y + 0.5f) / kTileSize;
            float weight[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
            float best = -9, second = -9;
            Terrain winner = kGrass;
            for (int t = 0; t < kTerrainCount; ++t) {
                float w = 0;
                for (int c = 0; c < 4; ++c) w += corners[c] == t ? weight[c] : 0;
                if (w <= 0) continue;
                // Rock lies over dirt, dirt over grass; the edges wander.
                float score = w + 0.02f * t +
                              0.42f * (FractalNoise(static_cast<float>(x), static_cast<float>(y), 16, 300 + t, 2,
                                                    kTileSize, kTileSize) - 0.5f);
                if (score > best) second = best, best = score, winner = static_cast<Terrain>(t);
                else if (score > second) second = score;
            }
            under[y][x] = winner;
            Rgb c = TerrainTexel(winner, x, y, variant);
            if (best - second < 0.05f) c = ScaleRgb(c, winner == kRock ? 0.62f : 0.82f);
            tile.At(x, y) = Opaque(c);
        }
    AddDetails(tile, under, variant, index);
    return tile;
}

void WriteTileset(Output& out) {
    Image sheet(kTilesetColumns * kTileSize, kTilesetRows * kTileSize);
    for (int t = 0; t < kTileCount; ++t)
        sheet.Paste(RenderTile(t), t % kTilesetColumns * kTileSize, t / kTilesetColumns * kTileSize);
    out.WriteBmp("data/graphics/tileset/tileset.bmp", sheet);
}

// ---- player colours ----

}  // namespace

// Row k of the table is the 8 shades (dark to light) of colour k % 8.
Rgb PlayerShade(int row, int level) {
    static const Rgb hues[8] = {
        MakeRgb(60, 150, 60),   MakeRgb(200, 40, 36),  MakeRgb(44, 92, 212), MakeRgb(226, 196, 40),
        MakeRgb(150, 60, 190),  MakeRgb(236, 128, 30), MakeRgb(40, 180, 190), MakeRgb(220, 220, 220),
    };
    Rgb hue = hues[row % 8];
    float t = level / 7.0f;
    Rgb c = t < 0.6f ? MixRgb(ScaleRgb(hue, 0.25f), hue, t / 0.6f) : MixRgb(hue, MakeRgb(255, 255, 255), (t - 0.6f) * 0.9f);
    return Opaque(c);
}

namespace {

void WritePlayerColours(Output& out) {
    Image image(256, 8);
    for (int i = 0; i < 256; ++i)
        for (int y = 0; y < image.height; ++y) image.At(i, y) = PlayerShade(i / 8, i % 8);
    out.WriteBmp("data/graphics/id.bmp", image);
}

// ---- cursors ----

const Style kCursorStyle{kCloth, 0.1f, 0, 3, 1, 1.2f};

// An arrow whose tip is at (x, y), pointing along angle (radians, 0 = up,
// clockwise), of the given length.
void Arrow(Image& frame, float x, float y, float angle, float length, Material m) {
    const Vec2 shape[] = {{0, 0}, {-0.55f, 0.62f}, {-0.2f, 0.55f}, {-0.2f, 1}, {0.2f, 1}, {0.2f, 0.55f}, {0.55f, 0.62f}};
    float s = std::sin(angle), c = std::cos(angle);
    std::vector<Vec2> pts;
    for (const Vec2& p : shape) {
        float px = p.x * length, py = p.y * length;
        pts.push_back({x + px * c - py * s, y + px * s + py * c});
    }
    Style style = kCursorStyle;
    style.material = m;
    Paint(frame, Polygon(pts, 2.5f), style);
}

// The pointer: a slanted arrow with its tip at (x, y).
void Pointer(Image& frame, float x, float y) {
    std::vector<Vec2> pts = {{x, y}, {x, y + 21}, {x + 5, y + 16}, {x + 9, y + 25}, {x + 13, y + 23}, {x + 9, y + 15}, {x + 16, y + 15}};
    Paint(frame, Polygon(pts, 3), kCursorStyle);
}

void WriteCursors(Output& out) {
    Image front(32, 32);
    Pointer(front, 0.5f, 0.5f);
    out.WriteBmp("data/graphics/cursor.bmp", front);

    Image strip(32, 32 * 11);
    Image frame(32, 32);
    Pointer(frame, 3.5f, 1.5f);
    strip.Paste(frame, 0, 0);
    // Scroll arrows 1..8: up, down, left, right, up-left, up-right,
    // down-left, down-right, each tip at the frame's hot spot.
    const float pi = 3.14159265f;
    const struct { float x, y, angle; } scroll[8] = {
        {12, 2, 0}, {12, 23, pi}, {2, 12, -pi / 2}, {24, 12, pi / 2},
        {2, 2, -pi / 4}, {25, 2, pi / 4}, {2, 25, -3 * pi / 4}, {25, 25, 3 * pi / 4},
    };
    for (int d = 0; d < 8; ++d) {
        Image f(32, 32);
        Arrow(f, scroll[d].x + 0.5f, scroll[d].y + 0.5f, scroll[d].angle, 20, kGold);
        strip.Paste(f, 0, 32 * (d + 1));
    }
    // Frame 9, over an object: a sword with its point at (3, 1).
    Image sword(32, 32);
    Paint(sword, Capsule(4, 2, 20, 18, 2.2f), Style{kMetal, 0.15f});
    Paint(sword, Capsule(15, 23, 23, 15, 1.8f), Style{kGold});
    Paint(sword, Capsule(21, 21, 27, 27, 2.2f), Style{kLeather});
    strip.Paste(sword, 0, 32 * 9);
    // Frame 10, over a tree: an axe centred on (19, 17).
    Image axe(32, 32);
    Paint(axe, Capsule(10, 27, 25, 8, 1.8f), Style{kWood});
    Paint(axe, Polygon({{19, 6}, {28, 3}, {30, 13}, {23, 13}}, 2), Style{kMetal, 0.1f});
    strip.Paste(axe, 0, 32 * 10);
    out.WriteBmp("data/graphics/cursor2.bmp", strip);
}

// ---- view mask ----

// 86 header bytes (a top-down 8-bit BMP header with an 8-entry colour table)
// and 448 rows of 800 light levels 0..8 that tile seamlessly.
void WriteViewMask(Output& out) {
    const int w = 800, h = 448;
    std::vector<uint8_t> file;
    file.push_back('B');
    file.push_back('M');
    PutLe(file, 86 + w * h, 4);
    PutLe(file, 0, 4);
    PutLe(file, 86, 4);
    PutLe(file, 40, 4);
    PutLe(file, w, 4);
    PutLe(file, static_cast<uint32_t>(-h), 4);
    PutLe(file, 1, 2);
    PutLe(file, 8, 2);
    PutLe(file, 0, 4);
    PutLe(file, w * h, 4);
    PutLe(file, 2835, 4);
    PutLe(file, 2835, 4);
    PutLe(file, 8, 4);
    PutLe(file, 8, 4);
    for (int i = 0; i < 8; ++i) PutLe(file, static_cast<uint32_t>(i * 32) * 0x010101u, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float n = FractalNoise(static_cast<float>(x), static_cast<float>(y), 32, 4242, 2, w, h);
            int level = 8 - static_cast<int>(std::lround(std::max(0.0f, n - 0.35f) * 5.5f));
            file.push_back(static_cast<uint8_t>(std::clamp(level, 5, 8)));
        }
    out.Write("data/graphics/mask.bmp", file);
}

}  // namespace

void WriteGraphics(Output& out) {
    WriteTileset(out);
    WritePlayerColours(out);
    WriteCursors(out);
    WriteViewMask(out);
}

}  // namespace qvr::makedata
