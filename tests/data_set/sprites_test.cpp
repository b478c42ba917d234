// The program's own sprite sets, checked by the renderer's sprite
// validator.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data_set.h"
#include "makedata/catalogue.h"
#include "makedata/paint.h"
#include "shell/sprite.h"
#include "shell/loaders.h"
#include "script/tables.h"

namespace qvr {
namespace {

std::vector<uint8_t> ReadGameFile(const char* name) {
    size_t size = 0;
    uint8_t* data = LoadFileToMemory(GameFile(name).c_str(), &size);
    std::vector<uint8_t> bytes(data, data + (data ? size : 0));
    std::free(data);
    return bytes;
}

// Frame f unpacked into its box: op << 8 | byte per pixel.
std::vector<uint16_t> Unpack(const Grp* grp, int f) {
    std::vector<uint16_t> box(grp->width * grp->height, 0);
    const GrpFrame& frame = grp->Frame(f);
    const uint8_t* data = grp->FrameData(f);
    for (int r = 0; r < FrameRowCount(data); ++r) {
        const uint8_t* p = data + FrameRowOffset(data, r);
        const uint8_t* end = data + FrameRowOffset(data, r + 1);
        for (int col = frame.xOffset; p < end;) {
            int op = *p >> 6, n = *p++ & 63;
            for (int i = 0; i < n; ++i, ++col) {
                uint16_t v = static_cast<uint16_t>(op << 8 | (op == kRunPalette || op == kRunPlayer ? *p++ : 0));
                if (op != kRunSkip) box[(frame.yOffset + r) * grp->width + col] = v;
            }
        }
    }
    return box;
}

TEST(Sprites, CliffPiecesPairUpTurnedBy180Degrees) {
    std::vector<uint8_t> bytes = ReadGameFile("data/graphics/clifs.spr");
    ASSERT_EQ(ValidateGrp(bytes.data(), bytes.size()), nullptr);
    const Grp* grp = reinterpret_cast<const Grp*>(bytes.data());
    ASSERT_EQ(grp->frameCount, 20);
    // The turned view draws piece k as the piece of this table.
    const int turned[20] = {10, 9, 11, 7, 6, 8, 4, 3, 5, 1, 0, 2, 15, 14, 13, 12, 17, 16, 19, 18};
    // Turning about the hot spot maps box column x to 2 * hotX - x.
    ASSERT_EQ(grp->width, 2 * grp->hotX + 1);
    ASSERT_EQ(grp->height, 2 * grp->hotY + 1);
    for (int k = 0; k < 20; ++k) {
        std::vector<uint16_t> a = Unpack(grp, k), b = Unpack(grp, turned[k]);
        std::vector<uint16_t> rotated(a.rbegin(), a.rend());
        EXPECT_EQ(rotated, b) << "piece " << k;
        int drawn = 0;
        for (uint16_t v : a) drawn += v >> 8 == kRunPalette;
        EXPECT_GT(drawn, 50) << "piece " << k;
    }
}

TEST(Sprites, SelectionMarkersGrowWithSize) {
    std::vector<uint8_t> bytes = ReadGameFile("data/graphics/selection.spr");
    ASSERT_EQ(ValidateGrp(bytes.data(), bytes.size()), nullptr);
    const Grp* grp = reinterpret_cast<const Grp*>(bytes.data());
    ASSERT_EQ(grp->frameCount, 20);
    for (int f = 1; f < 10; ++f) {
        EXPECT_GT(grp->Frame(f).width, grp->Frame(f - 1).width) << f;
        EXPECT_NEAR(grp->Frame(f).width, grp->Frame(f + 10).width, 2) << f;  // dashes may end short
    }
    // Markers are drawn in the owner's colour.
    for (uint16_t v : Unpack(grp, 0)) EXPECT_TRUE(v == 0 || v >> 8 == kRunPlayer);
    for (const char* name : {"data/graphics/clifs.p24", "data/graphics/selection.p24"}) EXPECT_GE(LoadGameBmp(name).width, 256);
}

// Every sprite set of the data: valid, every frame inside its box, and
// the units' sprites with clothing in the owner's colour and soft shadows.
TEST(Sprites, EveryFrameLiesInsideItsBox) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(GameFile("data/graphics"))) {
        if (entry.path().extension() != ".spr") continue;
        ++files;
        std::string name = entry.path().lexically_relative(QVR_GAME_DIR).string();
        std::vector<uint8_t> bytes = ReadGameFile(name.c_str());
        ASSERT_EQ(ValidateGrp(bytes.data(), bytes.size()), nullptr) << name;
        const Grp* grp = reinterpret_cast<const Grp*>(bytes.data());
        EXPECT_TRUE(grp->hotX < grp->width && grp->hotY < grp->height) << name;
        std::vector<int> ops(4, 0);
        for (int f = 0; f < grp->frameCount; ++f) {
            const GrpFrame& frame = grp->Frame(f);
            EXPECT_LE(frame.xOffset + frame.width, grp->width) << name << " frame " << f;
            EXPECT_LE(frame.yOffset + FrameRowCount(grp->FrameData(f)), grp->height) << name << " frame " << f;
            if (name.find("/units/") != std::string::npos && f % 50 == 0)
                for (uint16_t v : Unpack(grp, f)) ++ops[v >> 8];
        }
        if (name.find("/units/") != std::string::npos && name.find("deer") == std::string::npos) {
            EXPECT_GT(ops[kRunPlayer], 0) << name;
            EXPECT_GT(ops[kRunShadow], 0) << name;
        }
    }
    EXPECT_GE(files, 35);
}

// The health bar is drawn over the sprite box's top edge, five rows high,
// and centred on the hot spot. Standing, in each of the five facings, a
// unit's figure lies across its hot spot and is centred on it, and its head
// (the columns around the hot spot) reaches up to just under the bar: no
// more than four rows below it, so the bar reads as its own unit's and not
// as the head of the one behind.
TEST(Sprites, UnitsStandUnderTheirHealthBars) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(GameFile("data/graphics/units"))) {
        if (entry.path().extension() != ".spr") continue;
        ++files;
        std::string name = entry.path().filename().string();
        std::vector<uint8_t> bytes = ReadGameFile(entry.path().lexically_relative(QVR_GAME_DIR).c_str());
        ASSERT_EQ(ValidateGrp(bytes.data(), bytes.size()), nullptr) << name;
        const Grp* grp = reinterpret_cast<const Grp*>(bytes.data());
        const int kBar = 5, kBand = 3;
        int tallest = grp->height;
        for (int row = 0; row < makedata::kUnitDirections; ++row) {
            std::vector<uint16_t> box = Unpack(grp, makedata::UnitFrame(0, row));
            int left = grp->width, right = -1, head = grp->height;
            for (int y = 0; y < grp->height; ++y)
                for (int x = 0; x < grp->width; ++x) {
                    int op = box[y * grp->width + x] >> 8;
                    if (op == kRunSkip || op == kRunShadow) continue;
                    left = std::min(left, x), right = std::max(right, x);
                    if (std::abs(x - grp->hotX) <= kBand) head = std::min(head, y);
                }
            EXPECT_LE(left, grp->hotX) << name << " row " << row;
            EXPECT_GE(right, grp->hotX) << name << " row " << row;
            EXPECT_NEAR((left + right) / 2.0, grp->hotX, 4.0) << name << " row " << row;
            EXPECT_GE(head, kBar - 2) << name << " row " << row << ": the bar hides the head";
            tallest = std::min(tallest, head);
        }
        EXPECT_LE(tallest, kBar + 4) << name << ": the bar floats above the head";
    }
    EXPECT_GE(files, 12);
}

// A selected building: its ring is drawn before it (under every object),
// so the ring must show round the building, in front of it and at both
// sides; its bar sits just over its tallest frame.
class BuildingSprites : public DataSetTest {
protected:
    static void SetUpTestSuite() { LoadMainScript(); }
};

TEST_F(BuildingSprites, RingShowsRoundTheBuildingAndTheBarSitsOverIt) {
    std::vector<uint8_t> bytes = ReadGameFile("data/graphics/selection.spr");
    ASSERT_EQ(ValidateGrp(bytes.data(), bytes.size()), nullptr);
    const Grp* rings = reinterpret_cast<const Grp*>(bytes.data());
    const int kBar = 5;
    int buildings = 0;
    for (int id = 400; id < 512; ++id) {
        const ObjectType& t = g_objectTypes[id];
        if (t.ai_type != 1 || !t.grp) continue;
        ++buildings;
        const Grp* grp = t.grp;
        std::vector<uint16_t> house = Unpack(grp, 2);
        auto covered = [&](int dx, int dy) {  // by the building's picture, not its shadow
            int x = grp->hotX + dx, y = grp->hotY + dy;
            if (x < 0 || y < 0 || x >= grp->width || y >= grp->height) return false;
            int op = house[y * grp->width + x] >> 8;
            return op == kRunPalette || op == kRunPlayer;
        };
        int left = grp->width, right = -1, front = -1, top = grp->height;
        for (int y = 0; y < grp->height; ++y)
            for (int x = 0; x < grp->width; ++x)
                if (covered(x - grp->hotX, y - grp->hotY)) {
                    left = std::min(left, x - grp->hotX), right = std::max(right, x - grp->hotX);
                    top = std::min(top, y);
                    if (x == grp->hotX) front = std::max(front, y - grp->hotY);
                }
        for (int own : {0, 10}) {
            const int f = t.size - 1 + own;
            std::vector<uint16_t> ring = Unpack(rings, f);
            int ahead = 0, leftOf = 0, rightOf = 0;
            for (int y = 0; y < rings->height; ++y)
                for (int x = 0; x < rings->width; ++x) {
                    int dx = x - rings->hotX, dy = y - rings->hotY;
                    if (ring[y * rings->width + x] == 0 || covered(dx, dy)) continue;
                    ahead += dy > front && std::abs(dx) < 8;
                    leftOf += dx < left;
                    rightOf += dx > right;
                }
            EXPECT_GT(ahead, 0) << t.name << ": no ring in front, marker frame " << f;
            EXPECT_GT(leftOf, 0) << t.name << ": no ring on the left, marker frame " << f;
            EXPECT_GT(rightOf, 0) << t.name << ": no ring on the right, marker frame " << f;
        }
        int tallest = grp->height;
        for (int f = 0; f < grp->frameCount; ++f)
            if (FrameRowCount(grp->FrameData(f)) > 0) tallest = std::min(tallest, int{grp->Frame(f).yOffset});
        EXPECT_GE(tallest, kBar - 2) << t.name;
        EXPECT_LE(tallest, kBar + 4) << t.name << ": the bar floats above the building";
    }
    EXPECT_GE(buildings, 3);
}

// The burning frames (6 and 7) of a building show fires that look like
// fire: each lit in dark, middle and bright heats, and not one fire copied
// over the roof (the largest two differ in size by a tenth or more).
TEST_F(BuildingSprites, BurningFramesShowVariedFires) {
    const int kFireFirst = makedata::kFire * 16, kFireLast = kFireFirst + 15;
    for (int id = 400; id < 512; ++id) {
        const ObjectType& t = g_objectTypes[id];
        if (t.ai_type != 1 || !t.grp) continue;
        for (int f : {6, 7}) {
            std::vector<uint16_t> box = Unpack(t.grp, f);
            const int w = t.grp->width, h = t.grp->height;
            auto fire = [&](int x, int y) {
                uint16_t v = box[y * w + x];
                return v >> 8 == kRunPalette && (v & 255) >= kFireFirst && (v & 255) <= kFireLast;
            };
            int heats[3] = {};
            std::vector<int> seen(box.size(), 0), sizes;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    if (!fire(x, y)) continue;
                    int shade = (box[y * w + x] & 255) - kFireFirst;
                    ++heats[shade < 6 ? 0 : shade < 11 ? 1 : 2];
                    if (seen[y * w + x]) continue;
                    // The fire this pixel belongs to (8-connected).
                    int count = 0;
                    std::vector<int> stack = {y * w + x};
                    seen[y * w + x] = 1;
                    while (!stack.empty()) {
                        int p = stack.back();
                        stack.pop_back();
                        ++count;
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                int nx = p % w + dx, ny = p / w + dy;
                                if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[ny * w + nx] || !fire(nx, ny)) continue;
                                seen[ny * w + nx] = 1;
                                stack.push_back(ny * w + nx);
                            }
                    }
                    sizes.push_back(count);
                }
            for (int heat : heats) EXPECT_GE(heat, 10) << t.name << " frame " << f;
            std::sort(sizes.rbegin(), sizes.rend());
            ASSERT_GE(sizes.size(), 2u) << t.name << " frame " << f;
            EXPECT_GE(sizes[1], 30) << t.name << " frame " << f;
            EXPECT_GE(sizes[0] * 10, sizes[1] * 11) << t.name << " frame " << f << ": the fires are alike";
        }
    }
}

}  // namespace
}  // namespace qvr
