// What the generated sprites hold, shared by the sprite writers, the
// hand-written script (which names the same frames) and the data-set tests.
#pragma once

#include <array>

namespace qvr::makedata {

// Every unit sprite has the same frame layout: one block per animation
// number, each block `directions` rows of `count` frames, rows in the order
// up, up-left, left, down-left, down (the right side is mirrored). A type
// names in the script only the animations its behaviours use; the other
// blocks hold plain walking frames.
constexpr int kUnitDirections = 5;
constexpr int kUnitAnimationCount = 18;
constexpr std::array<int, kUnitAnimationCount> kUnitAnimFrames = {
    7,  // 0 stand (frame 0) and walk
    4,  // 1 strike
    4,  // 2 strike
    7,  // 3 strike, or walking with a load of wood
    4,  // 4 follow-up strike
    5,  // 5 build and repair; row 1 also waiting on a ladder's top
    7,  // 6 hard death
    4,  // 7 throw at a target
    4,  // 8 throw at a point
    7,  // 9 flank pose (shield left)
    7,  // 10 flank pose (shield right); packing up
    4,  // 11 climbing a ladder
    7,  // 12 chopping; front-rank pose
    8,  // 13 dying
    6,  // 14 idle; deployed loop
    4,  // 15 cheering
    7,  // 16 deploying; inner pose of a block
    3,  // 17 riding on a tower
};

// First sprite frame (counted from 0) of row `row` of animation `anim`.
constexpr int UnitFrame(int anim, int row) {
    int first = 0;
    for (int a = 0; a < anim; ++a) first += kUnitAnimFrames[a] * kUnitDirections;
    return first + (anim < kUnitAnimationCount ? row * kUnitAnimFrames[anim] : 0);
}
constexpr int kUnitFrameCount = UnitFrame(kUnitAnimationCount, 0);
static_assert(kUnitFrameCount <= 512, "frame numbers are 9 bits");

// Projectiles: the rock spins in one row; the javelin has nine rows of
// three flight frames (rising, level, falling) from straight up to
// straight down; frame 1 of a row doubles as the ground shadow.
constexpr int kRockFrames = 4;
constexpr int kJavelinRows = 9;
constexpr int kJavelinFrames = 3;

// The health bar is drawn over a sprite box's top edge, five rows high:
// units and buildings leave that many rows above their figures.
constexpr int kBarRows = 5;

// Buildings: 0 and 1 under construction, 2 finished, 3 finished as the
// turned view shows it, 4 to 7 increasingly damaged.
constexpr int kBuildingFrames = 8;
// Ladders: 0 and 1 under construction, 2 standing, 3 turned.
constexpr int kLadderFrames = 4;
// Trees: whole, then three stages of being cut down.
constexpr int kTreeFrames = 4;

}  // namespace qvr::makedata
