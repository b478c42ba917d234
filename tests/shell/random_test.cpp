/*
 * Pins the shell's random sequence and checks that Rand and NextRandom, which advances a state
 * held by its caller, do not disturb each other.
 */
#include "shell/random.h"

#include <gtest/gtest.h>

namespace qvr {

TEST(Random, SeededWith300GivesTheKnownSequence) {
    Srand(300);
    const int expected[] = {1018, 20977, 6537, 12471, 23035};
    for (int value : expected) EXPECT_EQ(Rand(), value);
}

TEST(Random, StreamsAreIndependent) {
    Srand(300);
    uint32_t own = 300;
    EXPECT_EQ(NextRandom(own), 1018);
    EXPECT_EQ(Rand(), 1018);
    EXPECT_EQ(NextRandom(own), 20977);
}

}  // namespace qvr
