// The minimap through the real binary on the default data set: after the
// first frames of "Campaign" the panel shows the play area with the
// player's units as green dots and the view's white frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "e2e.h"

namespace {

using namespace e2e;

TEST(MiniMapRun, ThePanelShowsTheViewFrameAndTheOwnUnits) {
    const std::string dir = MakeFolder("minimap");
    const std::vector<std::string> args = {"--data", QVR_GAME_DIR, "--clock-step", "16", "--input",
                                           Script(dir, "pass 6 keydown SPACE\npass 9 keyup SPACE\n"),
                                           "--passes", "40", "--shot", "39:" + dir + "/minimap.png"};
    Child child = Start(dir, args, "minimap");
    ASSERT_EQ(Wait(child), 0) << ReadFile(child.stderrPath);
    const Screen s = ReadScreen(dir + "/minimap.png");
    ASSERT_TRUE(s.Ok());
    // The frame: play area 0 with the view in its middle, 46 x 35 from
    // (70, 477), white, and nothing white just outside or inside it.
    const uint32_t white = 0xFFFFFFu;
    int left = 800, top = 600, right = -1, bottom = -1;
    for (int y = 418; y < 600; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (s.At(x, y) != white) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    EXPECT_EQ(left, 70);
    EXPECT_EQ(top, 477);
    EXPECT_EQ(right, 116);
    EXPECT_EQ(bottom, 512);
    for (int x = 70; x <= 116; ++x) EXPECT_EQ(s.At(x, 512), white) << x;
    for (int y = 477; y <= 512; ++y) EXPECT_EQ(s.At(116, y), white) << y;
    EXPECT_NE(s.At(93, 495), white);
    // A green dot of the player's units in the picture below the map view.
    int green = 0;
    for (int y = 448; y < 568; ++y)
        for (int x = 19; x < 169; ++x) green += s.At(x, y) == 0x00FF00u;
    EXPECT_GT(green, 0);
}

}  // namespace
