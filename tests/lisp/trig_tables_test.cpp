// The trigonometry tables against the rule they were generated from.
#include <gtest/gtest.h>

#include <cmath>

#include "lisp/lisp.h"

namespace qvr {
namespace {

TEST(TrigTables, SineTableFollowsTheRule) {
    for (int d = 0; d < 360; ++d) {
        // The cast cuts toward zero, so 90 degrees gives 65536. The three degrees below are
        // entries where the table departs from this rule by one.
        int32_t rule = static_cast<int32_t>(std::sin(d * M_PI / 180.0) * 65536.0);
        if (d == 30) rule = 32768;
        if (d == 270) rule = -65535;
        if (d == 330) rule = -32767;
        EXPECT_EQ(g_sinTable[d], rule) << "degree " << d;
    }
}

TEST(TrigTables, ArctangentTableFollowsTheRule) {
    for (int i = 0; i < 1662; ++i) {
        // Entry 28 is the arctangent of 29/29, 45 degrees, and so 0. The entries before it come
        // out negative and are held at 0.
        double degrees = std::atan((i + 1) / 29.0) * 180.0 / M_PI - 45.0;
        int rule = degrees < 0 ? 0 : static_cast<int>(degrees);
        if (i == 829) rule = 43;
        if (i >= 1658 && i <= 1660) rule = 44;
        EXPECT_EQ(g_atanTable[i], rule) << "entry " << i;
    }
}

}  // namespace
}  // namespace qvr
