// Projectiles (351 the sling stone, 352 the javelin) and effects (380 the
// siege tower's dust, 381 chimney smoke, 382 the stone's dust burst, 383
// the javelin's splinters, 384 the stone's trail) under
// "data/graphics/effects/".
#include <cmath>
#include <string>

#include "makedata/art.h"
#include "makedata/catalogue.h"
#include "makedata/modules.h"

namespace qvr::makedata {
namespace {

constexpr float kPi = 3.14159265f;
const std::string kDir = "data/graphics/effects/";

void WriteRock(Output& out) {
    std::vector<SpriteFrameImage> frames;
    for (int f = 0; f < kRockFrames; ++f) {
        Canvas c(16, 16);
        // The angle runs 0, 22.5, 45, 67.5 degrees, taking the radii from 4.4 x 2.8 to about 3.8 x
        // 3.2; the ellipse's axes stay upright.
        float a = f * kPi / 2 / kRockFrames;
        Paint(c, Ellipse(8, 8, 3.4f + std::cos(a), 3.4f - std::cos(a) * 0.6f), Mat(kStone, 0.1f));
        frames.push_back(TrimmedFrame(c));
    }
    WriteSpriteSet(out, kDir + "stone", 16, 16, 8, 8, frames);
}

// Row r flies at angle -90 (up) .. 90 (down) degrees, toward the left; the
// frames tilt it rising, level and falling.
void WriteJavelin(Output& out) {
    static const float kRowAngle[kJavelinRows] = {-90, -81, -62, -34, 0, 34, 62, 81, 90};
    std::vector<SpriteFrameImage> frames;
    for (int r = 0; r < kJavelinRows; ++r)
        for (int f = 0; f < kJavelinFrames; ++f) {
            // The tilt is 22 degrees scaled by the row's cosine: the level row gets -22, 0 and 22,
            // the -34 row about -52, -34 and -16, and the vertical rows none, so their three
            // frames match.
            float a = (kRowAngle[r] + (f - 1) * 22.0f * std::cos(kRowAngle[r] * kPi / 180)) * kPi / 180;
            // Screen y grows downward, so -90 degrees gives dy = -1, straight up.
            float dx = -std::cos(a), dy = std::sin(a);
            Canvas c(28, 28);
            Paint(c, Capsule(14 - dx * 10, 14 - dy * 10, 14 + dx * 7, 14 + dy * 7, 0.9f), Mat(kWood, 0.15f, 0.5f));
            Paint(c, Capsule(14 + dx * 7, 14 + dy * 7, 14 + dx * 11, 14 + dy * 11, 1.2f), Mat(kMetal, 0.1f, 0.5f));
            frames.push_back(TrimmedFrame(c));
        }
    WriteSpriteSet(out, kDir + "javelin", 28, 28, 14, 14, frames);
}

// Puffs that grow and thin out over `count` frames.
std::vector<SpriteFrameImage> Puffs(int rows, int count, int box, Material m, float size, uint32_t seed, bool shadow) {
    std::vector<SpriteFrameImage> frames;
    for (int r = 0; r < rows; ++r)
        for (int f = 0; f < count; ++f) {
            Canvas c(box, box);
            float t = (f + 1.0f) / count;
            for (int k = 0; k < 5; ++k) {
                // The angle depends on puff and row but not on the frame, so each puff drifts
                // outward along one line.
                float ang = Hash01(k, r, seed) * 2 * kPi, dist = t * size * 0.6f;
                float x = box / 2.0f + std::cos(ang) * dist, y = box / 2.0f + std::sin(ang) * dist * 0.7f;
                float rad = size * (0.3f + 0.4f * t) * (0.6f + 0.4f * Hash01(k, 9, seed));
                // This test is rolled anew per frame and ignores the row: the same puffs drop out
                // in every row, and one that is gone may return. If all five go, an empty frame is
                // still added, which keeps the total at rows * count.
                if (Hash01(k, f, seed + 1) < t * 0.7f) continue;  // the cloud breaks up
                Shape s = Ellipse(x, y, rad, rad * 0.8f);
                if (shadow) PaintShadow(c, s);
                else Paint(c, s, Mat(m, 0.1f - t * 0.2f, 0));
            }
            frames.push_back(TrimmedFrame(c));
        }
    return frames;
}

void WriteSplinters(Output& out) {
    std::vector<SpriteFrameImage> frames;
    for (int f = 0; f < 4; ++f) {
        Canvas c(32, 32);
        for (int k = 0; k < 6; ++k) {
            float ang = k * kPi / 3 + 0.3f, d = 3 + f * 3.0f;
            // The last term lifts the splinters by 0, 2, 2 and 1 pixels over the four frames, a
            // short hop while d grows from 3 to 12.
            float x = 16 + std::cos(ang) * d, y = 16 + std::sin(ang) * d * 0.7f - (f < 2 ? f * 2 : 4 - f);
            Paint(c, Capsule(x, y, x + std::cos(ang) * 2, y + std::sin(ang) * 2, 0.7f), Mat(kWood, 0.2f, 0));
        }
        frames.push_back(TrimmedFrame(c));
    }
    WriteSpriteSet(out, kDir + "splinters", 32, 32, 16, 16, frames);
}

}  // namespace

void WriteEffects(Output& out) {
    WriteRock(out);
    WriteJavelin(out);
    // The box given to Puffs must equal the sprite size, because hot spot and frame offsets are
    // both measured in it. Dust puffs reach at most 6.6 + 7.7 = 14.3 pixels from the centre of
    // their 48-pixel box.
    WriteSpriteSet(out, kDir + "dust", 48, 48, 24, 24, Puffs(5, 6, 48, kEarth, 11, 380, true));
    WriteSpriteSet(out, kDir + "smoke", 40, 40, 20, 20, Puffs(1, 8, 40, kStone, 9, 381, false));
    WriteSpriteSet(out, kDir + "burst", 40, 40, 20, 20, Puffs(1, 5, 40, kEarth, 10, 382, false));
    WriteSplinters(out);
    WriteSpriteSet(out, kDir + "trail", 16, 16, 8, 8, Puffs(1, 3, 16, kCloth, 3, 384, false));
}

}  // namespace qvr::makedata
