// The real qvr program, run headless through the test harness.
#include <gtest/gtest.h>

#include "support/front_end_data.h"
#include "e2e.h"

using namespace e2e;

TEST(Program, ShowsTheFrontEndAndEscQuitsNormally) {
    std::string dir = MakeFolder("esc");
    qvr::test::WriteFrontEndData(dir);
    std::string input = Script(dir, "pass 30 keydown ESCAPE\npass 40 keyup ESCAPE\n");
    std::string shot = dir + "/frame.png";
    Child run = Start(dir, {"--log-stderr", "--input", input, "--shot", "20:" + shot, "--passes", "100000"}, "esc");
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(Wait(run), 0);
    std::string err = ReadFile(run.stderrPath);
    EXPECT_EQ(LastLine(err), "PROGRAM STOPPED NORMAL") << err;
    // The frame: the background, the logo and the menu's buttons.
    Screen frame = ReadScreen(shot);
    ASSERT_TRUE(frame.Ok()) << err;
    EXPECT_TRUE(qvr::test::IsBackground(frame.At(0, 150)));
    EXPECT_EQ(frame.At(170, 12), 0xFF00FFu);
    EXPECT_TRUE(qvr::test::IsButton(frame.At(240, 210)));
}

// Without --headless and without any display the program would run on
// SDL's invisible stand-in until killed; it says why it cannot start.
TEST(Program, WithoutADisplayItSaysSoAndFails) {
    std::string dir = MakeFolder("nodisplay");
    qvr::test::WriteFrontEndData(dir);
    Child run = Start(dir, {"--passes", "200"}, "nodisplay", false);
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(Wait(run), 2);
    EXPECT_EQ(ReadFile(run.stderrPath), "qvr: no display found: run the game on a desktop, or use --headless\n");
}

TEST(Program, MissingFrontEndPictureIsNamedAndEndsWithItsCode) {
    std::string dir = MakeFolder("missing");
    qvr::test::WriteFrontEndData(dir, "data/interface/fundal.bmp");
    Child run = Start(dir, {"--log-stderr", "--passes", "1000"}, "missing");
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(Wait(run), 34);
    std::string err = ReadFile(run.stderrPath);
    EXPECT_NE(err.find("Qvr: Unable to load data\\interface\\fundal.bmp!"), std::string::npos) << err;
    EXPECT_EQ(LastLine(err), "PROGRAM STOPPED NORMAL") << err;
}

TEST(Program, BothPixelFormatsStartAndStop) {
    std::string dir = MakeFolder("555");
    qvr::test::WriteFrontEndData(dir);
    Child run = Start(dir, {"--rgb555", "--log-stderr", "--passes", "50"}, "rgb555");
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(Wait(run), 0);
    EXPECT_EQ(LastLine(ReadFile(run.stderrPath)), "PROGRAM STOPPED NORMAL");
}

TEST(Program, DisplayWithoutTheModeGivesTheResolutionMessage) {
    std::string dir = MakeFolder("mode");
    Child run = Start(dir, {"--no-display-mode", "--log-stderr", "--passes", "50"}, "mode");
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(Wait(run), 0);
    std::string err = ReadFile(run.stderrPath);
    EXPECT_NE(err.find("Qvr: Your video hardware does not support the needed resolution (800 X 600 X 16bpp)!"),
              std::string::npos)
        << err;
    // Nothing after it was set up: no display, so no stop line either.
    EXPECT_EQ(err.find("PROGRAM STOPPED NORMAL"), std::string::npos) << err;
}

TEST(Program, SecondCopyEndsAndLeavesTheFirstRunning) {
    std::string dir = MakeFolder("second");
    qvr::test::WriteFrontEndData(dir);
    std::string started = dir + "/started.png";
    // The first copy runs until it is told to stop; its screenshot says it
    // owns the lock and runs its main loop.
    Child first = Start(dir, {"--shot", "2:" + started}, "first");
    ASSERT_GT(first.pid, 0);
    // However the test ends, the first copy goes with it.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } reaper{first.pid};
    struct stat st;
    for (int i = 0; i < 3000 && stat(started.c_str(), &st) != 0; ++i) usleep(10000);
    ASSERT_EQ(stat(started.c_str(), &st), 0) << ReadFile(first.stderrPath);
    Child second = Start(dir, {"--log-stderr"}, "second");
    ASSERT_GT(second.pid, 0);
    EXPECT_EQ(Wait(second), 0);
    EXPECT_EQ(ReadFile(second.stderrPath), "");  // it shows nothing
    // The first copy is still there.
    int status = 0;
    EXPECT_EQ(waitpid(first.pid, &status, WNOHANG), 0);
}
