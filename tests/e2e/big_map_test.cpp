// The world-map picker through the real binary on the default data set:
// the panel's BIG MAP switch opens it, the picture shows with the current
// area darkened, a click picks the area at (500, 400) and "Back" returns to
// the game there with the panel as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e.h"

namespace {

using namespace e2e;

// Space on pass 6 enters the game (the cursor at (400, 220)); pass 22
// clicks the BIG MAP switch at (145, 586), the same click the panel's
// button takes; the cursor then rests over area 0 for the picture, picks
// (500, 400), and presses "Back" at (685, 564) once the strip has the
// focus. The cursor ends where it started.
const char* const kScript =
    "pass 6 keydown SPACE\npass 9 keyup SPACE\n"
    "pass 20 pointer 145 586\npass 22 down left\npass 23 up left\n"
    "pass 26 pointer 200 150\n"
    "pass 32 pointer 500 400\npass 34 down left\npass 35 up left\n"
    "pass 38 pointer 685 564\npass 40 down left\npass 41 up left\n"
    "pass 44 pointer 400 220\n";

// A 24-bit bottom-up BMP as 0x00RRGGBB, top row first; empty when it is
// not one.
std::vector<uint32_t> ReadBmp24(const std::string& bytes, int* width, int* height) {
    auto le32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0 || uint8_t(bytes[28]) != 24) return {};
    const uint32_t offset = le32(10);
    *width = int(le32(18));
    *height = int(le32(22));
    const size_t rowBytes = (size_t(*width) * 3 + 3) / 4 * 4;
    if (*width <= 0 || *height <= 0 || offset + rowBytes * size_t(*height) > bytes.size()) return {};
    std::vector<uint32_t> pixels(size_t(*width) * size_t(*height));
    for (int y = 0; y < *height; ++y) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(bytes.data()) + offset + rowBytes * size_t(*height - 1 - y);
        for (int x = 0; x < *width; ++x)
            pixels[size_t(y) * size_t(*width) + size_t(x)] = uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
    }
    return pixels;
}

// Every channel of `shown` within `tolerance` of `want` scaled by
// `scale` / 31 (16-bit pixels, darkened at 5 bits a channel, lose up to
// about 10 of 255; darkening takes away about 20 of a channel at 128).
bool Near(uint32_t shown, uint32_t want, int scale, int tolerance) {
    for (int shift : {0, 8, 16}) {
        const int s = int(shown >> shift & 0xFF), w = int(want >> shift & 0xFF) * scale / 31;
        if (std::abs(s - w) > tolerance) return false;
    }
    return true;
}

bool Inside(int x, int y, int x0, int y0, int x1, int y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; }

}  // namespace

TEST(BigMapRun, TheSwitchShowsTheWorldMapAndBackResumesAtThePickedArea) {
    std::string dir = MakeFolder("bigmap");
    std::vector<std::string> args = {"--data", QVR_GAME_DIR, "--clock-step", "10", "--input", Script(dir, kScript),
                                     "--passes", "50", "--shot", "19:" + dir + "/before.png", "--shot",
                                     "29:" + dir + "/bigmap.png", "--shot", "49:" + dir + "/after.png"};
    Child child = Start(dir, args, "bigmap");
    ASSERT_EQ(Wait(child), 0) << ReadFile(child.stderrPath);
    Screen before = ReadScreen(dir + "/before.png"), shown = ReadScreen(dir + "/bigmap.png"),
           after = ReadScreen(dir + "/after.png");
    ASSERT_TRUE(before.Ok() && shown.Ok() && after.Ok());
    int width = 0, height = 0;
    const std::vector<uint32_t> picture = ReadBmp24(ReadFile(std::string(QVR_GAME_DIR) + "/maps/map1/map1.bmp"), &width, &height);
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 600);
    // The picture, area 0 (its top-left quarter) darkened as the selected
    // and hovered region; the "Back" button and the cursor aside.
    int wrong = 0;
    for (int y = 0; y < 600; y += 3) {
        for (int x = 0; x < 800; x += 3) {
            if (Inside(x, y, 620, 539, 751, 590) || Inside(x, y, 190, 140, 240, 190)) continue;
            const bool area0 = x < 400 && y < 300;
            wrong += !Near(shown.At(x, y), picture[size_t(y) * 800 + size_t(x)], area0 ? 26 : 31, 12);
        }
    }
    EXPECT_EQ(wrong, 0);
    // Back in the game: the view shows another area, the panel is as it was
    // before the picker opened (the minimap's corner aside, whose view
    // frame follows the view).
    int viewChanged = 0, panelChanged = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const bool differs = before.At(x, y) != after.At(x, y);
            if (y < 448) {
                viewChanged += differs;
            } else if (x >= 180) {
                panelChanged += differs;
            }
        }
    }
    EXPECT_GT(viewChanged, 800 * 448 / 4);
    EXPECT_EQ(panelChanged, 0);
}

// The program ends while the picker is open: its pictures go with the game
// and the run ends normally.
TEST(BigMapRun, TheProgramEndsNormallyWithThePickerOpen) {
    std::string dir = MakeFolder("bigmapend");
    std::vector<std::string> args = {"--data",   QVR_GAME_DIR, "--clock-step", "10", "--log-stderr", "--input",
                                     Script(dir, kScript), "--passes", "30"};
    Child child = Start(dir, args, "bigmapend");
    ASSERT_EQ(Wait(child), 0) << ReadFile(child.stderrPath);
    EXPECT_EQ(LastLine(ReadFile(child.stderrPath)), "PROGRAM STOPPED NORMAL");
}
