#include "platform/pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace qvr {
namespace {

// A clock that moves only when the pacer sleeps or a frame does work, and
// window-system events planned at given times: a sleep ends at its time
// or at the next event, whichever comes first.
struct FakePlatform {
    uint64_t now = 5000000;
    std::vector<uint64_t> events;  // times at which an event brings a message
    bool message = false;          // a message waits
    std::vector<uint64_t> sleeps;  // the sleeps asked for

    void Sleep(uint64_t us) {
        sleeps.push_back(us);
        uint64_t until = now + us;
        for (uint64_t& e : events)
            if (e != 0 && e >= now && e <= until) {
                until = e;
                e = 0;
                message = true;
                break;
            }
        now = until;
    }
};

FakePlatform* g_fake = nullptr;

const PacerHooks kHooks = {
    [] { return g_fake->now; },
    [] { return g_fake->message; },
    [](uint64_t us) { g_fake->Sleep(us); },
};

class Pacer : public testing::Test {
protected:
    void SetUp() override {
        g_fake = &fake;
        SetFrameRate(&pacer, 60);
    }
    void TearDown() override { g_fake = nullptr; }
    // Starts frames until `count` have started; each frame then takes
    // `workUs`. The start times of the frames.
    std::vector<uint64_t> Frames(int count, uint64_t workUs) {
        std::vector<uint64_t> starts;
        while (int(starts.size()) < count) {
            EXPECT_TRUE(WaitForFrame(&pacer, kHooks));
            starts.push_back(fake.now);
            fake.now += workUs;
        }
        return starts;
    }
    FakePlatform fake;
    FramePacer pacer;
};

TEST_F(Pacer, FramesComeOneFrameTimeApartWhateverTheyCost) {
    EXPECT_EQ(pacer.periodUs, 16666u);
    for (uint64_t work : {0u, 3000u, 16000u}) {
        SetFrameRate(&pacer, 60);
        std::vector<uint64_t> starts = Frames(6, work);
        for (size_t i = 1; i < starts.size(); ++i)
            EXPECT_EQ(starts[i] - starts[i - 1], 16666u) << "work " << work << " frame " << i;
        // The sleeps make up what the frame did not use, in one piece.
        ASSERT_FALSE(fake.sleeps.empty());
        EXPECT_EQ(fake.sleeps.back(), 16666u - work);
        fake.sleeps.clear();
    }
}

// Time spent waiting elsewhere (a present on the vertical blank) within the
// frame time is not waited again.
TEST_F(Pacer, AWaitOutsideThePacerShortensItsSleep) {
    Frames(1, 0);
    fake.now += 12000;  // the present waited 12 ms
    std::vector<uint64_t> starts = Frames(2, 0);
    EXPECT_EQ(fake.sleeps, (std::vector<uint64_t>{4666, 16666}));
    EXPECT_EQ(starts[1] - starts[0], 16666u);
}

TEST_F(Pacer, ALongFrameIsFollowedByOneFullFrameTimeNotABurst) {
    Frames(1, 0);
    const uint64_t lateStart = fake.now + 100000;
    fake.now = lateStart;  // a 100 ms frame
    std::vector<uint64_t> starts = Frames(3, 0);
    EXPECT_EQ(starts[0], lateStart);
    EXPECT_EQ(starts[1] - starts[0], 16666u);
    EXPECT_EQ(starts[2] - starts[1], 16666u);
    // A frame late by less than a frame time keeps the cadence: the next
    // one comes on its old schedule, sooner but never at once.
    fake.now += 16666 + 5000;
    std::vector<uint64_t> next = Frames(2, 0);
    EXPECT_EQ(next[0] - starts[2], 16666u + 5000);
    EXPECT_EQ(next[1] - starts[2], 2u * 16666u);
}

TEST_F(Pacer, UnpacedNeverSleeps) {
    SetFrameRate(&pacer, 0);
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(WaitForFrame(&pacer, kHooks));
    EXPECT_TRUE(fake.sleeps.empty());
    EXPECT_EQ(FrameWaitUs(pacer, fake.now), 0u);
}

// An event that brings a message ends the sleep at once; the frame
// schedule stays, so the next wait sleeps only the rest.
TEST_F(Pacer, AMessageWakesTheSleepAndTheRestIsSleptAfterIt) {
    Frames(1, 0);
    const uint64_t due = fake.now + 16666;
    fake.events = {fake.now + 5000};
    EXPECT_FALSE(WaitForFrame(&pacer, kHooks));
    EXPECT_EQ(fake.sleeps, (std::vector<uint64_t>{16666}));
    EXPECT_EQ(due - fake.now, 11666u);
    fake.message = false;  // the loop handled it
    EXPECT_TRUE(WaitForFrame(&pacer, kHooks));
    EXPECT_EQ(fake.now, due);
    EXPECT_EQ(fake.sleeps.back(), 11666u);
}

TEST_F(Pacer, AMessageAlreadyWaitingIsTakenFirst) {
    Frames(1, 0);
    fake.message = true;
    EXPECT_FALSE(WaitForFrame(&pacer, kHooks));
    EXPECT_TRUE(fake.sleeps.empty());
}

// A loop that leaves the message waiting (a modal loop takes no messages)
// gets one early return per frame time and otherwise sleeps: it never
// spins.
TEST_F(Pacer, AMessageLeftWaitingDoesNotMakeTheLoopSpin) {
    Frames(1, 0);
    fake.message = true;
    int early = 0, frames = 0;
    const uint64_t start = fake.now;
    while (frames < 10) (WaitForFrame(&pacer, kHooks) ? frames : early)++;
    EXPECT_EQ(early, 10);
    EXPECT_EQ(fake.now - start, 10u * 16666u);
}

}  // namespace
}  // namespace qvr
