/*
 * Checks the message log's limits on lines, length and age, and its mirror on stderr. Lines are
 * stamped from the global clock g_now, which the tests set by hand wherever age matters, and
 * ExpireLines measures against the same clock. Each test has a log of its own, but the clock and
 * the mirror flags are shared.
 */
#include "shell/log.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/globals.h"

namespace qvr {

TEST(MessageLog, KeepsTheTwentyNewestLinesOldestFirst) {
    MessageLog log;
    for (int i = 1; i <= 25; ++i) {
        g_now = 1000u + static_cast<uint32_t>(i);
        LogPrintf(&log, "line %d", i);
    }
    ASSERT_EQ(log.Count(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(std::string(log.Line(i)), "line " + std::to_string(i + 6));
        EXPECT_EQ(log.Time(i), 1006u + static_cast<uint32_t>(i));
    }
    log.Clear();
    EXPECT_EQ(log.Count(), 0);
}

TEST(MessageLog, LongLinesAreBoundedAndTruncated) {
    MessageLog log;
    std::string exact(255, 'a'), longer(1000, 'b');
    LogPrintf(&log, "%s", exact.c_str());
    // The formatted text of 2000 bytes is cut to 255, while the line before it fits exactly.
    LogPrintf(&log, "%s%s", longer.c_str(), longer.c_str());
    EXPECT_EQ(std::string(log.Line(0)), exact);
    EXPECT_EQ(std::string(log.Line(1)), std::string(255, 'b'));
}

TEST(MessageLog, LinesAgeOutAfter3000Ms) {
    MessageLog log;
    const uint32_t t = 100000;
    // Seen from t this line is 3001 ms old and goes; the next is exactly 3000 ms old and stays.
    g_now = t - 3001;
    LogPrintf(&log, "old");
    g_now = t - 3000;
    LogPrintf(&log, "kept");
    g_now = t;
    LogPrintf(&log, "new");
    log.ExpireLines();
    ASSERT_EQ(log.Count(), 2);
    EXPECT_EQ(std::string(log.Line(0)), "kept");
    g_now = t + 5000;
    log.ExpireLines();
    EXPECT_EQ(log.Count(), 0);
}

TEST(MessageLog, AgeingSurvivesTheTickWrapping) {
    MessageLog log;
    g_now = 0xFFFFFF00u;
    LogPrintf(&log, "before the wrap");
    g_now = 0x100;  // 512 ms later
    // The age is right only as an unsigned difference: 0x100 - 0xFFFFFF00 wraps to 0x200, although
    // the clock now reads lower than the stamp.
    log.ExpireLines();
    EXPECT_EQ(log.Count(), 1);
}

// The stderr mirror carries every ordinary line and the verbose ones only
// when asked; the log keeps both kinds.
TEST(MessageLog, TheStderrMirrorLeavesOutVerboseLinesUnlessAsked) {
    const struct {
        bool toStderr, verbose;
        const char* mirrored;
    } cases[] = {
        {false, false, ""},
        {false, true, ""},
        {true, false, "log: ordinary 1\n"},
        {true, true, "log: ordinary 1\nlog: often 2\n"},
    };
    for (const auto& c : cases) {
        g_logToStderr = c.toStderr;
        g_logVerbose = c.verbose;
        MessageLog log;
        testing::internal::CaptureStderr();
        LogPrintf(&log, "ordinary %d", 1);
        LogPrintfVerbose(&log, "often %d", 2);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.mirrored);
        ASSERT_EQ(log.Count(), 2);
        EXPECT_EQ(std::string(log.Line(1)), "often 2");
    }
    // Left on, the global flags would mirror the lines of later tests.
    g_logToStderr = g_logVerbose = false;
}

}  // namespace qvr
