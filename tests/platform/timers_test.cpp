// The main-thread timers on a stepped clock: each runs when its period has
// passed by the tick, once however many periods went by, and a timer's call
// may kill it or another.
#include "platform/timers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "support/stepped_clock.h"

namespace qvr::test {
namespace {

struct Log {
    std::vector<std::string> calls;
    uint32_t kill = 0;  // a timer the next call kills
};

void Record(uint32_t id, void* user) {
    auto* log = static_cast<Log*>(user);
    log->calls.push_back(std::to_string(id) + "@" + std::to_string(GetTickCount() - kTickOffset));
    if (log->kill) timeKillEvent(log->kill), log->kill = 0;
}

// Steps the clock `passes` times by its step, running the timers after each.
void Passes(int passes) {
    for (int i = 0; i < passes; ++i) AdvanceTickOnePass(), RunTimers();
}

TEST(Timers, RunByTheTickOnceAPeriodAndOnceForManyPeriods) {
    SteppedClock clock(10, kTickOffset);
    Log log;
    const uint32_t a = timeSetEvent(30, 0, Record, &log, TIME_PERIODIC);
    const uint32_t b = timeSetEvent(50, 0, Record, &log, TIME_PERIODIC);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, a);
    Passes(10);
    const std::string A = std::to_string(a), B = std::to_string(b);
    EXPECT_EQ(log.calls, (std::vector<std::string>{A + "@30", B + "@50", A + "@60", A + "@90", B + "@100"}));
    // Five periods of a at once: one call.
    log.calls.clear();
    SetSteppedTick(GetTickCount() + 150);
    RunTimers();
    EXPECT_EQ(log.calls, (std::vector<std::string>{A + "@250", B + "@250"}));
    EXPECT_EQ(timeKillEvent(a), TIMERR_NOERROR);
    EXPECT_EQ(timeKillEvent(b), TIMERR_NOERROR);
    EXPECT_EQ(timeKillEvent(a), TIMERR_NOCANDO);
    log.calls.clear();
    Passes(20);
    EXPECT_TRUE(log.calls.empty());
}

TEST(Timers, ACallMayKillItsOwnTimerOrAnother) {
    SteppedClock clock(10, kTickOffset);
    Log first, second;
    const uint32_t a = timeSetEvent(10, 0, Record, &first, TIME_PERIODIC);
    const uint32_t b = timeSetEvent(10, 0, Record, &second, TIME_PERIODIC);
    first.kill = b;  // a's first call kills b before b's turn in the same run
    Passes(1);
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_TRUE(second.calls.empty());
    first.kill = a;  // and then itself
    Passes(3);
    EXPECT_EQ(first.calls, (std::vector<std::string>{std::to_string(a) + "@10", std::to_string(a) + "@20"}));
    EXPECT_EQ(timeKillEvent(a), TIMERR_NOCANDO);
    EXPECT_EQ(timeKillEvent(b), TIMERR_NOCANDO);
}

TEST(Timers, PeriodsOutsideTheCapsAndBadArgumentsGiveNoTimer) {
    TIMECAPS caps{};
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
    EXPECT_EQ(caps.wPeriodMin, 1u);
    EXPECT_EQ(caps.wPeriodMax, 1000000u);
    Log log;
    const struct {
        uint32_t period, flags;
        TimerProc proc;
        bool made;
    } cases[] = {
        {0, TIME_PERIODIC, Record, false},       {1, TIME_PERIODIC, Record, true},
        {1000000, TIME_PERIODIC, Record, true},  {1000001, TIME_PERIODIC, Record, false},
        {100, 0, Record, false},                 {100, TIME_PERIODIC, nullptr, false},
    };
    for (const auto& c : cases) {
        const uint32_t id = timeSetEvent(c.period, 0, c.proc, &log, c.flags);
        EXPECT_EQ(id != 0, c.made) << c.period;
        if (id) {
            EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
        }
    }
    EXPECT_EQ(timeKillEvent(0), TIMERR_NOCANDO);
}

}  // namespace
}  // namespace qvr::test
