/*
 * Checks how command-line options and QVR_ environment variables become the process-wide
 * g_settings, and which values are derived from it. Each test feeds an argument list through one
 * helper into ParseSettings, then reads g_settings directly or through DataRoot,
 * EffectiveClockStep and PacedFrameRate. Both g_settings and the environment outlive a test, so
 * the tests end by unsetting the variables they set and assigning a default Settings.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/files.h"

namespace qvr {
namespace {

// Puts a program name in front, because ParseSettings takes an argv-style list whose first entry
// is not an option. The list is taken by value, so the insertion leaves the caller's table
// unchanged.
bool Parse(std::vector<const char*> args, std::string* error) {
    args.insert(args.begin(), "qvr");
    return ParseSettings(int(args.size()), args.data(), error);
}

TEST(Settings, ReadsEveryOption) {
    std::string error;
    // Only the first colon of a shot separates pass from file: "0:b:c.png" gives pass 0 and file
    // "b:c.png".
    ASSERT_TRUE(Parse({"--headless", "--window", "--rgb555", "--data", "/tmp/qvr-data",
                       "--clock-step", "20", "--input", "in.txt", "--passes", "50", "--shot",
                       "10:a.png", "--shot", "0:b:c.png", "--log-stderr", "--no-display-mode",
                       "--no-sound", "--audio-out", "out.wav"},
                      &error))
        << error;
    EXPECT_TRUE(g_settings.headless);
    EXPECT_TRUE(g_settings.windowed);
    EXPECT_TRUE(g_settings.rgb555);
    EXPECT_EQ(g_settings.dataDir, "/tmp/qvr-data");
    EXPECT_EQ(DataRoot(), "/tmp/qvr-data");
    EXPECT_EQ(EffectiveClockStep(), 20u);
    EXPECT_EQ(g_settings.inputScript, "in.txt");
    EXPECT_EQ(g_settings.passes, 50u);
    ASSERT_EQ(g_settings.shots.size(), 2u);
    EXPECT_EQ(g_settings.shots[0].pass, 10u);
    EXPECT_EQ(g_settings.shots[0].file, "a.png");
    EXPECT_EQ(g_settings.shots[1].file, "b:c.png");
    EXPECT_TRUE(g_settings.logToStderr);
    EXPECT_TRUE(g_settings.noDisplayMode);
    EXPECT_TRUE(g_settings.noSound);
    EXPECT_EQ(g_settings.audioOut, "out.wav");
    g_settings = Settings();
}

TEST(Settings, TheClockStepsByDefaultOnlyHeadless) {
    std::string error;
    ASSERT_TRUE(Parse({}, &error));
    EXPECT_EQ(EffectiveClockStep(), 0u);
    ASSERT_TRUE(Parse({"--headless"}, &error));
    EXPECT_EQ(EffectiveClockStep(), 10u);
    // An explicit 0 differs from leaving the option out: it selects the real clock even headless,
    // where the default step would be 10.
    ASSERT_TRUE(Parse({"--headless", "--clock-step", "0"}, &error));
    EXPECT_EQ(EffectiveClockStep(), 0u);
    g_settings = Settings();
}

TEST(Settings, TheEnvironmentGivesWayToTheCommandLine) {
    setenv("QVR_HEADLESS", "1", 1);
    // A flag variable is read by its value, so "0" leaves the option off although the variable is
    // set.
    setenv("QVR_RGB555", "0", 1);
    setenv("QVR_PASSES", "7", 1);
    std::string error;
    ASSERT_TRUE(Parse({"--passes", "9"}, &error));
    EXPECT_TRUE(g_settings.headless);
    EXPECT_FALSE(g_settings.rgb555);
    EXPECT_EQ(g_settings.passes, 9u);
    setenv("QVR_PASSES", "many", 1);
    EXPECT_FALSE(Parse({}, &error));
    unsetenv("QVR_HEADLESS");
    unsetenv("QVR_RGB555");
    unsetenv("QVR_PASSES");
    g_settings = Settings();
}

// Stepped runs (headless by default, or any --clock-step) go at full
// speed; the real clock is paced, headless or not.
TEST(Settings, TheFrameRateIsPacedOnlyOnTheRealClock) {
    const struct {
        std::vector<const char*> args;
        uint32_t paced;
    } cases[] = {
        {{}, 60},
        {{"--fps", "30"}, 30},
        {{"--fps", "0"}, 0},
        {{"--window", "--fps", "1000"}, 1000},
        {{"--headless"}, 0},
        {{"--headless", "--fps", "30"}, 0},
        {{"--headless", "--clock-step", "0"}, 60},
        {{"--headless", "--clock-step", "0", "--fps", "25"}, 25},
        {{"--clock-step", "16"}, 0},
    };
    // Each parse starts from defaults, not from the previous result: "--headless --clock-step 0"
    // expects 60 although the case before it asked for 30.
    for (const auto& c : cases) {
        std::string error;
        ASSERT_TRUE(Parse(c.args, &error)) << error;
        // back() needs a non-empty list, so the case without arguments gets its own label.
        EXPECT_EQ(PacedFrameRate(), c.paced) << (c.args.empty() ? "(none)" : c.args.back());
    }
    setenv("QVR_FPS", "45", 1);
    setenv("QVR_LOG_VERBOSE", "1", 1);
    std::string error;
    ASSERT_TRUE(Parse({}, &error)) << error;
    EXPECT_EQ(PacedFrameRate(), 45u);
    EXPECT_TRUE(g_settings.logVerbose);
    ASSERT_TRUE(Parse({"--fps", "50"}, &error)) << error;
    EXPECT_EQ(PacedFrameRate(), 50u);
    setenv("QVR_FPS", "fast", 1);
    EXPECT_FALSE(Parse({}, &error));
    unsetenv("QVR_FPS");
    unsetenv("QVR_LOG_VERBOSE");
    ASSERT_TRUE(Parse({"--log-verbose"}, &error)) << error;
    EXPECT_TRUE(g_settings.logVerbose);
    g_settings = Settings();
}

TEST(Settings, RefusesBadOptionsWithAReason) {
    // These cover unknown options, missing values, trailing characters, values out of range and
    // incomplete shots. For the frame rate, 1001 is refused while 1000 is accepted in the pacing
    // test.
    const std::vector<std::vector<const char*>> bad = {
        {"--fullscreen"}, {"--data"}, {"--passes", "-1"}, {"--passes", "3x"},
        {"--clock-step", "60001"}, {"--shot", "5"}, {"--shot", "x:a.png"}, {"--shot", "5:"},
        {"--fps"}, {"--fps", "1001"}, {"--fps", "-5"}, {"--fps", "sixty"},
        {"--audio-out"}, {"--audio-out", "out.wav"},  // a recording follows the stepped tick: headless only
    };
    for (const auto& args : bad) {
        // A fresh string each time means a non-empty reason must come from this parse.
        std::string error;
        EXPECT_FALSE(Parse(args, &error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
    EXPECT_NE(std::string(SettingsUsage()).find("--headless"), std::string::npos);
    // From the environment too.
    setenv("QVR_AUDIO_OUT", "out.wav", 1);
    std::string error;
    EXPECT_FALSE(Parse({}, &error));
    EXPECT_EQ(error, "--audio-out records headless runs only: add --headless");
    // Headless makes the same recording request valid, and switching sound off does not cancel it.
    setenv("QVR_HEADLESS", "1", 1);
    setenv("QVR_NO_SOUND", "1", 1);
    EXPECT_TRUE(Parse({}, &error)) << error;
    EXPECT_EQ(g_settings.audioOut, "out.wav");
    EXPECT_TRUE(g_settings.noSound);
    unsetenv("QVR_AUDIO_OUT");
    unsetenv("QVR_HEADLESS");
    unsetenv("QVR_NO_SOUND");
    g_settings = Settings();
}

}  // namespace
}  // namespace qvr
