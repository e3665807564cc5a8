/*
 * Checks integer arithmetic that stops at the int32 limits instead of wrapping, and the
 * conversions from floating point to int32. The tables crowd around the limits, halves, NaN and
 * infinities, where a plain cast or operator would be undefined or give another result. Rounding
 * is tested alone first, then together with clamping.
 */
#include "platform/sys/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

TEST(Saturating, ClampsAtTheLimits) {
    struct Case {
        int32_t a, b, sum, difference, product;
    };
    // Several products are chosen to expose wrapping. 65536 * 65536 is 2^32, whose low 32 bits are
    // 0, and kMin * -1 is 2^31, one more than kMax. 46341 is the smallest positive integer whose
    // square, 2147488281, no longer fits.
    const Case cases[] = {
        {2, 3, 5, -1, 6},
        {-7, 3, -4, -10, -21},
        {kMax, 1, kMax, kMax - 1, kMax},
        {kMax, kMax, kMax, 0, kMax},
        {kMin, -1, kMin, kMin + 1, kMax},
        {kMin, 1, kMin + 1, kMin, kMin},
        {kMin, kMin, kMin, 0, kMax},
        {kMax, kMin, -1, kMax, kMin},
        {0, kMin, kMin, kMax, 0},
        {-1, kMin, kMin, kMax, kMax},
        {65536, 65536, 131072, 0, kMax},
        {-65536, 65536, 0, -131072, kMin},
        {46341, -46341, 0, 92682, kMin},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(SaturatingSub(c.a, c.b), c.difference) << c.a << " - " << c.b;
        EXPECT_EQ(SaturatingMul(c.a, c.b), c.product) << c.a << " * " << c.b;
    }
}

TEST(TruncateToInt32, TruncatesTowardZeroAndClamps) {
    struct Case {
        double in;
        int32_t out;
    };
    const Case cases[] = {
        {20.9, 20},
        {-1.5, -1},
        {-0.9, 0},
        {0.0, 0},
        {kNaN, 0},
        {kInf, kMax},
        {-kInf, kMin},
        {1e300, kMax},
        {-1e300, kMin},
        {2147483647.0, kMax},
        {2147483647.9, kMax},
        {2147483648.0, kMax},
        {-2147483648.0, kMin},
        {-2147483648.9, kMin},
        {-2147483649.0, kMin},
        {-2147483647.5, -2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TruncateToInt32(c.in), c.out) << c.in;
        // Both functions must agree on every row, including 0 for NaN.
        EXPECT_EQ(ClampToInt32(c.in), c.out) << c.in;
    }
    EXPECT_EQ(TruncateToInt32(20.9f), 20);
    EXPECT_EQ(TruncateToInt32(std::numeric_limits<float>::quiet_NaN()), 0);
    // kMax has no exact float; the nearest is 2147483648, already out of range. Float input
    // therefore needs its own check at the limits.
    EXPECT_EQ(TruncateToInt32(3e9f), kMax);
    EXPECT_EQ(TruncateToInt32(-3e9f), kMin);
}

TEST(RoundHalfToEven, HalvesGoToEven) {
    struct Case {
        double in;
        double out;
    };
    const Case cases[] = {
        {0.5, 0.0},
        {1.5, 2.0},
        {2.5, 2.0},
        {3.5, 4.0},
        {-0.5, -0.0},
        {-1.5, -2.0},
        {-2.5, -2.0},
        {2.4, 2.0},
        {2.6, 3.0},
        {-2.6, -3.0},
        {-0.3, -0.0},
        {7.0, 7.0},
        // Just below a half: a naive floor(x + 0.5) rounds this up.
        {0.49999999999999994, 0.0},
        {4503599627370497.0, 4503599627370497.0},  // 2^52 + 1, already whole
        {kInf, kInf},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundHalfToEven(c.in), c.out) << c.in;
        // -0.0 equals 0.0, so the comparison above cannot see a lost sign; -0.3 must round to
        // -0.0.
        EXPECT_EQ(std::signbit(RoundHalfToEven(c.in)), std::signbit(c.out)) << c.in;
    }
    // NaN is unequal to itself and would fail in the table.
    EXPECT_TRUE(std::isnan(RoundHalfToEven(kNaN)));
}

TEST(RoundToInt32, RoundsThenClamps) {
    struct Case {
        double in;
        int32_t out;
    };
    // Rounding may carry a value over the limit, so the clamp must come after it: 2147483647.5
    // rounds to 2147483648 and is cut to kMax. -2147483647.5 lies between two integers and goes to
    // the even one, which is exactly kMin.
    const Case cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {20.9, 21},
        {kNaN, 0},
        {kInf, kMax},
        {-kInf, kMin},
        {2147483646.5, 2147483646},
        {2147483647.4, kMax},
        {2147483647.5, kMax},
        {-2147483648.5, kMin},
        {-2147483647.5, -2147483648},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundToInt32(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace platform
