// The whole game through the real binary on the default data set: the
// front end's "Campaign" (Space, as it has the focus), a box around four of
// the player's units, a right click far off, and the units walking there.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "e2e.h"

namespace {

using namespace e2e;

// Space on the front end's pass 6 enters the game by pass 8, where the
// cursor starts at (400, 220). The box runs from (250, 260) to (410, 330)
// and the right click lands on (600, 390).
const char* const kScenario =
    "pass 6 keydown SPACE\npass 9 keyup SPACE\n"
    "pass 20 moveby -150 40\npass 21 down left\npass 22 moveby 160 70\npass 24 up left\n"
    "pass 26 moveby 190 60\npass 27 down right\npass 28 up right\n";

struct ScenarioRun {
    int exitCode = -1;
    std::string err;
    std::string finalShot;
};

ScenarioRun RunScenario(const std::string& name, std::vector<std::string> extra = {}) {
    ScenarioRun run;
    std::string dir = MakeFolder(name);
    std::vector<std::string> args = {"--data", QVR_GAME_DIR, "--clock-step", "16", "--log-stderr", "--input",
                                     Script(dir, kScenario), "--passes", "400", "--shot",
                                     "399:" + dir + "/end.png"};
    args.insert(args.end(), extra.begin(), extra.end());
    Child child = Start(dir, args, name);
    run.exitCode = Wait(child);
    run.err = ReadFile(child.stderrPath);
    run.finalShot = ReadFile(dir + "/end.png");
    return run;
}

// Pixels of the selected units' health bars (pure green) in a box.
int BarPixels(const Screen& s, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += s.At(x, y) == 0x00FF00u;
    return n;
}

}  // namespace

TEST(GameRun, BoxSelectedUnitsWalkToTheRightClickAndTheRunRepeats) {
    ScenarioRun first = RunScenario("scenario1");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(LastLine(first.err), "PROGRAM STOPPED NORMAL");
    // The whole default set loaded: no message box ("caption: text" lines
    // headless), nothing refused in the log.
    std::istringstream lines(first.err);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(line.empty() || line.rfind("log: ", 0) == 0 || line == "PROGRAM STOPPED NORMAL") << line;
        EXPECT_EQ(line.find("Cannot"), std::string::npos) << line;
        EXPECT_EQ(line.find("Invalid"), std::string::npos) << line;
        EXPECT_EQ(line.find("Unable"), std::string::npos) << line;
    }
    Screen end;
    end.rgb = PngPixels(first.finalShot, &end.width, &end.height);
    ASSERT_TRUE(end.Ok());
    // The four selected units stand around the clicked point, none where
    // they were.
    EXPECT_GE(BarPixels(end, 450, 250, 700, 440), 4 * 20);
    EXPECT_EQ(BarPixels(end, 240, 240, 420, 340), 0);
    // The same input gives the same frames.
    ScenarioRun second = RunScenario("scenario2");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_TRUE(first.finalShot == second.finalShot);
}

// The walk searches paths; their timing lines reach stderr only with
// --log-verbose, and change nothing else.
TEST(GameRun, PathSearchTimingsAreMirroredOnlyWhenVerbose) {
    const char* const kTimings[] = {"log: start\n", "log:  begin in ", "log:  end in "};
    ScenarioRun quiet = RunScenario("quiet");
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    for (const char* line : kTimings) EXPECT_EQ(quiet.err.find(line), std::string::npos) << line;
    ScenarioRun verbose = RunScenario("verbose", {"--log-verbose"});
    ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
    for (const char* line : kTimings) EXPECT_NE(verbose.err.find(line), std::string::npos) << line;
    EXPECT_TRUE(quiet.finalShot == verbose.finalShot);
}

// The in-game menu under a pointer that another program moves (as over a
// window, or in full screen): Esc opens it with the cursor over the
// disabled "Save", then the pointer goes to "Exit" or "Back" and a click
// there presses that button. "Back" closes the menu, so the later click
// where "Exit" was falls on the map and the run goes on to its end. Run
// headless, and full screen through the SDL side on SDL's offscreen driver
// with the script's events in SDL's queue (the full-screen mouse used to
// count only its own relative motion, so the cursor stayed behind).
TEST(GameRun, TheInGameMenuTakesClicksWhereThePointerIs) {
    struct Case {
        const char* name;
        const char* clicks;
        bool runsToTheEnd;
    } cases[] = {
        {"menuexit", "pass 25 pointer 400 267\npass 27 down left\npass 28 up left\n", false},
        {"menuback",
         "pass 25 pointer 400 307\npass 27 down left\npass 28 up left\n"
         "pass 30 pointer 400 267\npass 32 down left\npass 33 up left\n",
         true},
    };
    const std::vector<std::string> offscreen = {"SDL_VIDEODRIVER=offscreen", "SDL_RENDER_DRIVER=software",
                                                "SDL_FRAMEBUFFER_ACCELERATION=0"};
    for (bool headless : {true, false}) {
        for (const Case& c : cases) {
            std::string name = std::string(c.name) + (headless ? "" : "sdl");
            std::string dir = MakeFolder(name);
            std::string script = std::string("pass 6 keydown SPACE\npass 9 keyup SPACE\n"
                                             "pass 20 keydown ESCAPE\npass 22 keyup ESCAPE\n") +
                                 c.clicks;
            std::vector<std::string> args = {"--data", QVR_GAME_DIR, "--clock-step", "10", "--input",
                                             Script(dir, script), "--passes", "60", "--shot", "59:" + dir + "/end.png"};
            Child child = Start(dir, args, name, headless, headless ? std::vector<std::string>{} : offscreen);
            EXPECT_EQ(Wait(child), 0) << name << "\n" << ReadFile(child.stderrPath);
            struct stat st;
            EXPECT_EQ(stat((dir + "/end.png").c_str(), &st) == 0, c.runsToTheEnd) << name;
        }
    }
}
