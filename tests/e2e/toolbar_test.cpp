// The panel through the real binary on the default data set: a box around
// four of the player's units fills four icon slots, and the move button of
// their command menu followed by a left click on the map walks them there.
#include <gtest/gtest.h>

#include <string>

#include "e2e.h"

namespace {

using namespace e2e;

// The box of the walk scenario, then the move button's centre (542, 426)
// and the map point (600, 300).
const char* const kPanelScenario =
    "pass 6 keydown SPACE\npass 9 keyup SPACE\n"
    "pass 20 moveby -150 40\npass 21 down left\npass 22 moveby 160 70\npass 24 up left\n"
    "pass 28 moveby 132 96\npass 29 down left\npass 30 up left\n"
    "pass 32 moveby 58 -126\npass 33 down left\npass 34 up left\n";

// How many pixels of the icon slot k (53 x 53 at 193 + 58 k, 440) differ
// between the two pictures.
int SlotChanges(const Screen& a, const Screen& b, int k) {
    int n = 0;
    for (int y = 440; y < 493; ++y)
        for (int x = 193 + 58 * k; x < 246 + 58 * k; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}

int GreenBarPixels(const Screen& s, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += s.At(x, y) == 0x00FF00u;
    return n;
}

}  // namespace

TEST(PanelRun, FourBoxedUnitsFillFourSlotsAndTheMoveButtonWalksThem) {
    const std::string dir = MakeFolder("panel");
    Child child = Start(dir,
                        {"--data", QVR_GAME_DIR, "--clock-step", "16", "--log-stderr", "--input",
                         Script(dir, kPanelScenario), "--passes", "400", "--shot", "19:" + dir + "/before.png",
                         "--shot", "26:" + dir + "/boxed.png", "--shot", "399:" + dir + "/end.png"},
                        "panel");
    ASSERT_EQ(Wait(child), 0) << ReadFile(child.stderrPath);
    const Screen before = ReadScreen(dir + "/before.png"), boxed = ReadScreen(dir + "/boxed.png"),
                 end = ReadScreen(dir + "/end.png");
    ASSERT_TRUE(before.Ok() && boxed.Ok() && end.Ok());
    for (int k = 0; k < 4; ++k) EXPECT_GT(SlotChanges(before, boxed, k), 100) << "slot " << k;
    EXPECT_EQ(SlotChanges(before, boxed, 4), 0);
    // The four selected units stand around (600, 300), none where they were.
    EXPECT_GE(GreenBarPixels(end, 500, 200, 700, 400), 4 * 20);
    EXPECT_EQ(GreenBarPixels(end, 240, 240, 420, 340), 0);
}
