// The front end of the real program, headless, driven by scripted input and
// read back from screenshots. With the default 10 ms per pass, passes 1 and
// 2 take the start-up messages, pass 3 builds the front end and pass 4 is
// its first frame.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/front_end_data.h"
#include "e2e.h"

using namespace e2e;
using namespace qvr::test;

namespace {

constexpr int kFirstFrame = 4;

// Points inside each of the menu's five buttons, clear of the cursor.
constexpr int kButtonX = 240;
constexpr int kButtonY[5] = {210, 270, 330, 390, 450};

struct Outcome {
    std::string dir;
    int exitCode = -1;
    std::string err;
    Screen Shot(int pass) const { return ReadScreen(dir + "/shot" + std::to_string(pass) + ".png"); }
    bool HasShot(int pass) const {
        struct stat st;
        return stat((dir + "/shot" + std::to_string(pass) + ".png").c_str(), &st) == 0;
    }
};

// Runs qvr on the front end's pictures with the script, for at most
// `passes` passes, with a screenshot after each pass listed.
Outcome RunFrontEnd(const std::string& name, const std::string& script, int passes, std::vector<int> shots,
                std::vector<std::string> extra = {}) {
    Outcome run;
    run.dir = MakeFolder(name);
    WriteFrontEndData(run.dir);
    std::vector<std::string> args = {"--log-stderr", "--input", Script(run.dir, script), "--passes",
                                     std::to_string(passes)};
    for (int pass : shots) {
        args.push_back("--shot");
        args.push_back(std::to_string(pass) + ":" + run.dir + "/shot" + std::to_string(pass) + ".png");
    }
    args.insert(args.end(), extra.begin(), extra.end());
    Child child = Start(run.dir, args, name);
    run.exitCode = Wait(child);
    run.err = ReadFile(child.stderrPath);
    return run;
}

int FrameAt(const Screen& s, int button) {
    uint32_t rgb = s.At(kButtonX, kButtonY[button]);
    return IsButton(rgb) && ButtonOf(rgb) == button ? FrameOf(rgb) : -1;
}

std::vector<int> Frames(const Screen& s) {
    std::vector<int> frames;
    for (int b = 0; b < 5; ++b) frames.push_back(FrameAt(s, b));
    return frames;
}

// "LOADING..." at (10, 574): white glyphs on the background.
bool ShowsLoading(const Screen& s) {
    int lit = 0;
    for (int x = 0; x < 200; ++x) lit += s.At(x, 574) == 0xFFFFFFu;
    return lit == 10 * 6 && !IsButton(s.At(kButtonX, kButtonY[0]));
}

int CountOf(const Screen& s, uint32_t rgb) {
    int n = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) n += s.At(x, y) == rgb;
    return n;
}

}  // namespace

TEST(FrontEndRun, ButtonFramesAtStartAndHoverOnTheSecondPoll) {
    Outcome run = RunFrontEnd("frames", "", 10, {kFirstFrame - 1, kFirstFrame, kFirstFrame + 1});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    Screen before = run.Shot(kFirstFrame - 1), first = run.Shot(kFirstFrame), second = run.Shot(kFirstFrame + 1);
    ASSERT_TRUE(before.Ok() && first.Ok() && second.Ok()) << run.err;
    EXPECT_FALSE(IsBackground(before.At(0, 150)));
    EXPECT_TRUE(IsBackground(first.At(0, 150)));
    EXPECT_EQ(first.At(170, 12), 0xFF00FFu);  // the logo
    // The cursor at (400, 230) is over "Campaign": the first poll moves the
    // focus there, the second shows it hovered.
    EXPECT_EQ(Frames(first), (std::vector<int>{0, 3, 3, 3, 0}));
    EXPECT_EQ(Frames(second), (std::vector<int>{1, 3, 3, 3, 0}));
    EXPECT_EQ(second.At(400, 230), 0x00FF00u);  // the cursor
}

TEST(FrontEndRun, SpaceStartsTheGame) {
    // Space on pass 6 goes to "Campaign", which has the focus; its command
    // comes on pass 7, which closes the front end; pass 8 enters the game,
    // which, in a folder with the front end's pictures alone, finds no
    // cursor strip and closes the program.
    Outcome run = RunFrontEnd("space", "pass 6 keydown SPACE\npass 9 keyup SPACE\n", 30, {6, 7});
    EXPECT_EQ(run.exitCode, 34) << run.err;
    EXPECT_NE(run.err.find("DDLoadBitmap Cursor Failed!"), std::string::npos) << run.err;
    EXPECT_EQ(LastLine(run.err), "PROGRAM STOPPED NORMAL");
    EXPECT_EQ(FrameAt(run.Shot(6), 0), 0);  // a key event: the button is not hovered
    EXPECT_TRUE(ShowsLoading(run.Shot(7)));
}

TEST(FrontEndRun, PressOnThePollTheCursorEntersDoesNothingAndQuitEnds) {
    // Onto "QUIT" with the button going down on the same poll: nothing.
    // A later click quits: "LOADING..." for one frame, then the end.
    Outcome run = RunFrontEnd("quit",
                          "pass 6 moveby 0 240\npass 6 down left\npass 7 up left\n"
                          "pass 10 down left\npass 11 up left\n",
                          200, {8, 10, 11, 100});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(LastLine(run.err), "PROGRAM STOPPED NORMAL");
    EXPECT_EQ(Frames(run.Shot(8)), (std::vector<int>{0, 3, 3, 3, 1}));
    EXPECT_EQ(FrameAt(run.Shot(10), 4), 2);
    EXPECT_TRUE(ShowsLoading(run.Shot(11)));
    EXPECT_FALSE(run.HasShot(100));  // it ended long before
}

TEST(FrontEndRun, DisabledButtonsDoNothing) {
    std::string script;
    for (int i = 0; i < 3; ++i) {
        int at = 6 + 6 * i;
        script += "pass " + std::to_string(at) + " moveby 0 60\n";
        script += "pass " + std::to_string(at + 2) + " down left\n";
        script += "pass " + std::to_string(at + 3) + " up left\n";
    }
    Outcome run = RunFrontEnd("disabled", script, 40, {9, 25, 39});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Frames(run.Shot(9)), (std::vector<int>{0, 3, 3, 3, 0}));
    EXPECT_EQ(Frames(run.Shot(39)), (std::vector<int>{0, 3, 3, 3, 0}));
    EXPECT_TRUE(run.HasShot(39));  // still in the menu at the end
}

TEST(FrontEndRun, BackgroundStepsOncePerMoreThan30MsAndWraps) {
    // 10 ms a pass: a step every fourth pass, the first at once.
    Outcome slow = RunFrontEnd("bg10", "", 20, {4, 7, 8, 12});
    EXPECT_EQ(slow.exitCode, 0) << slow.err;
    EXPECT_EQ(BackgroundColumn(slow.Shot(4).At(0, 150)), 1);
    EXPECT_EQ(BackgroundColumn(slow.Shot(7).At(0, 150)), 1);
    EXPECT_EQ(BackgroundColumn(slow.Shot(8).At(0, 150)), 2);
    EXPECT_EQ(BackgroundColumn(slow.Shot(12).At(0, 150)), 3);
    // 30 ms a pass is not more than 30: every second pass.
    Outcome exact = RunFrontEnd("bg30", "", 20, {4, 5, 6}, {"--clock-step", "30"});
    EXPECT_EQ(BackgroundColumn(exact.Shot(5).At(0, 150)), 1);
    EXPECT_EQ(BackgroundColumn(exact.Shot(6).At(0, 150)), 2);
    // 31 ms a pass: every pass; past 200 the band wraps around the
    // 1000-pixel picture.
    Outcome fast = RunFrontEnd("bg31", "", 400, {303}, {"--clock-step", "31"});
    Screen s = fast.Shot(303);
    ASSERT_TRUE(s.Ok()) << fast.err;
    EXPECT_EQ(BackgroundColumn(s.At(0, 150)), 300);
    EXPECT_EQ(BackgroundColumn(s.At(699, 150)), 999);
    EXPECT_EQ(BackgroundColumn(s.At(700, 150)), 0);
    EXPECT_EQ(BackgroundColumn(s.At(799, 150)), 99);
}

TEST(FrontEndRun, CreditsScrollAndRepeat) {
    // A scroll step every pass: the strip moves up a row a pass and its
    // twenty lines come round again after 400 steps.
    Outcome run = RunFrontEnd("credits", "", 520, {104, 105, 504}, {"--clock-step", "31"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    Screen a = run.Shot(104), b = run.Shot(105), again = run.Shot(504);
    ASSERT_TRUE(a.Ok() && b.Ok() && again.Ok()) << run.err;
    auto lit = [](const Screen& s, int x, int y) { return s.At(x, y) == 0xFFFFFFu; };
    int shown = 0, same = 0, shifted = 0;
    for (int y = 500; y < 600; ++y)
        for (int x = 0; x < 320; ++x) {
            shown += lit(a, x, y);
            same += lit(a, x, y) == lit(again, x, y);
            if (y > 500) shifted += lit(a, x, y) == lit(b, x, y - 1);
        }
    EXPECT_GT(shown, 50);
    EXPECT_EQ(same, 320 * 100);
    EXPECT_EQ(shifted, 320 * 99);
}

TEST(FrontEndRun, CursorStopsAtTheScreensEdge) {
    Outcome run = RunFrontEnd("cursor", "pass 6 moveby 10000 10000\npass 8 moveby -5 -5\npass 10 moveby -10000 -10000\n",
                          12, {6, 8, 10});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // At (799, 599) its top-left pixel still shows.
    Screen edge = run.Shot(6);
    EXPECT_EQ(CountOf(edge, 0x00FF00u), 1);
    EXPECT_EQ(edge.At(799, 599), 0x00FF00u);
    Screen corner = run.Shot(8);
    EXPECT_EQ(CountOf(corner, 0x00FF00u), 36);
    EXPECT_EQ(corner.At(794, 594), 0x00FF00u);
    Screen home = run.Shot(10);
    EXPECT_EQ(CountOf(home, 0x00FF00u), 32 * 32);
    EXPECT_EQ(home.At(0, 0), 0x00FF00u);
}
