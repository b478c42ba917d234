// SysRq in a running game: one pass with the key down writes one
// screenshot, the screen as the pass before showed it, into the program's
// working directory, and the log says so.
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "e2e.h"

namespace {

using namespace e2e;

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// The 5-bit channels of a TGA pixel, from a PNG's 8-bit RGB.
uint16_t Rgb555(uint32_t rgb) { return uint16_t((rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31)); }

// File pixels whose bits 0-14 differ from the screen's; the file's rows
// run top-down for RGB555, bottom-up for RGB565.
int DifferingPixels(const std::string& tga, const Screen& screen, bool is555) {
    int differing = 0;
    for (int row = 0; row < 600; ++row) {
        const int y = is555 ? row : 599 - row;
        for (int x = 0; x < 800; ++x) {
            const size_t at = 18 + (size_t(row) * 800 + size_t(x)) * 2;
            const uint16_t pixel = uint16_t(uint8_t(tga[at]) | uint8_t(tga[at + 1]) << 8);
            differing += (pixel & 0x7FFF) != Rgb555(screen.At(x, y));
        }
    }
    return differing;
}

}  // namespace

TEST(GameRun, SysRqForOnePassWritesOneScreenshotOfTheShownScreen) {
    for (bool is555 : {false, true}) {
        const std::string name = is555 ? "sysrq555" : "sysrq565";
        const std::string dir = MakeFolder(name);
        const std::string work = dir + "/work";
        mkdir(work.c_str(), 0700);
        // In the game by pass 8; from pass 29 the cursor moves every pass,
        // so that each pass shows another screen. The screen is taken at
        // passes 30 and 31, SysRq is down for pass 31 alone.
        const std::string script = "pass 6 keydown SPACE\npass 9 keyup SPACE\npass 20 moveby 120 90\n"
                                   "pass 29 moveby 7 3\npass 30 moveby 7 3\npass 31 moveby 7 3\n"
                                   "pass 31 keydown SYSRQ\npass 32 keyup SYSRQ\npass 32 moveby 7 3\n";
        std::vector<std::string> args = {"--data", QVR_GAME_DIR, "--clock-step", "16", "--log-stderr",
                                         "--input", Script(dir, script), "--passes", "40",
                                         "--shot", "30:" + dir + "/before.png", "--shot", "31:" + dir + "/after.png"};
        if (is555) args.push_back("--rgb555");
        Child child = Start(dir, args, name, true, {}, work);
        ASSERT_EQ(Wait(child), 0) << name;
        const std::string err = ReadFile(child.stderrPath);
        EXPECT_NE(err.find("log: New screenshot !\n"), std::string::npos) << err;
        EXPECT_EQ(err.find("Screenshot failed"), std::string::npos) << err;
        EXPECT_EQ(Names(work), std::vector<std::string>{"screen00.tga"}) << name;
        const std::string tga = ReadFile(work + "/screen00.tga");
        ASSERT_EQ(tga.size(), 960018u) << name;
        EXPECT_EQ(uint8_t(tga[17]), is555 ? 0x20 : 0) << name;
        // The file is the screen the pass before showed, not the one after.
        Screen before = ReadScreen(dir + "/before.png"), after = ReadScreen(dir + "/after.png");
        ASSERT_TRUE(before.Ok() && after.Ok()) << name;
        EXPECT_EQ(DifferingPixels(tga, before, is555), 0) << name;
        EXPECT_GT(DifferingPixels(tga, after, is555), 0) << name;
    }
}
