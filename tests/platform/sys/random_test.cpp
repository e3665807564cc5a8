/*
 * Checks the seeded generator, the shared Random built on the same sequence, and the conversion
 * from hue, saturation and value to colour. Exact values pin the sequence for given seeds, while
 * the other tests check bounds and spread over many draws. Every draw advances the generator's
 * state, so in the exact tests the order and number of calls are part of what is expected.
 */
#include "platform/sys/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <climits>
#include <cmath>

namespace platform {
namespace {

constexpr int kDraws = 100'000;

// Golden values: a seed must give this sequence with every compiler and standard library.
TEST(RandomState, SeedGivesAFixedSequence) {
    RandomState zero(0);
    EXPECT_EQ(zero.NextU64(), 0x99EC5F36CB75F2B4ULL);
    EXPECT_EQ(zero.NextU64(), 0xBF6E1F784956452AULL);
    EXPECT_EQ(zero.NextU64(), 0x1A5F849D4933E6E0ULL);

    RandomState r(42);
    const std::array<int, 5> expected{8, 37, 68, 92, 99};
    for (const int value : expected) EXPECT_EQ(r.Range(0, 100), value);
    // This draw continues from the five integers above; adding or removing a call before it
    // changes the expected value.
    EXPECT_EQ(r.Value(), 0.769739509f);
    EXPECT_EQ(r.Range(-5.f, 5.f), 2.19258595f);
}

TEST(Random, SharedGeneratorReseedsToTheSameSequence) {
    Random::Seed(7);
    RandomState independent(7);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Random::Range(0, 1000), independent.Range(0, 1000));
    EXPECT_EQ(Random::Value(), independent.Value());
    Random::Seed(7);
    // The draws above have moved the shared generator on, so equality here shows that seeding
    // replaces the whole state.
    EXPECT_EQ(Random::State(), RandomState(7));
}

TEST(RandomState, IntRangeExcludesMaxAndReachesEveryValue) {
    RandomState r(1);
    std::array<int, 7> counts{};
    for (int i = 0; i < kDraws; ++i) {
        const int v = r.Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        ++counts[static_cast<size_t>(v + 3)];
    }
    // An even spread gives about 14285 per value, and 1428 either way is allowed. The standard
    // deviation is near 111, so only a real bias falls outside.
    for (const int count : counts) EXPECT_NEAR(count, kDraws / 7, kDraws / 70);

    for (int i = 0; i < 1000; ++i) {
        // The span is 4294967295, more than an int can hold, so computing it as max - min in int
        // would overflow.
        const int wide = r.Range(INT_MIN, INT_MAX);
        ASSERT_LT(wide, INT_MAX);
    }
}

TEST(RandomState, EmptyIntRangeGivesMin) {
    RandomState r(1);
    EXPECT_EQ(r.Range(5, 5), 5);
    // Reversed integer ends count as empty and give min, whereas the float overload draws between
    // reversed ends.
    EXPECT_EQ(r.Range(5, -2), 5);
    EXPECT_EQ(r.Range(INT_MAX, INT_MIN), INT_MAX);
}

TEST(RandomState, FloatRangeStaysWithinBothEnds) {
    RandomState r(2);
    float lowest = 1.f;
    float highest = 0.f;
    for (int i = 0; i < kDraws; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.f);
        // Unlike the integer range, the upper end is allowed here.
        ASSERT_LE(v, 1.f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        const float ranged = r.Range(-2.5f, 7.f);
        ASSERT_GE(ranged, -2.5f);
        ASSERT_LE(ranged, 7.f);
        const float reversed = r.Range(3.f, 1.f);
        ASSERT_GE(reversed, 1.f);
        ASSERT_LE(reversed, 3.f);
        // The difference of these ends overflows a float to infinity, so min + t * (max - min)
        // would not stay finite.
        const float huge = r.Range(-FLT_MAX, FLT_MAX);
        ASSERT_TRUE(std::isfinite(huge));
    }
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);
    EXPECT_EQ(r.Range(4.f, 4.f), 4.f);
}

TEST(RandomState, PointsLieInsideOrOnTheirShapes) {
    RandomState r(3);
    Vec3 sphereSum{0.f};
    float longest = 0.f;
    for (int i = 0; i < 10'000; ++i) {
        const Vec3 p = r.InsideUnitSphere();
        ASSERT_LE(glm::length(p), 1.f);
        sphereSum += p;
        longest = std::max(longest, glm::length(p));
        ASSERT_LE(glm::length(r.InsideUnitCircle()), 1.f);
        ASSERT_NEAR(glm::length(r.OnUnitCircle()), 1.f, 1e-6f);
    }
    // Centred on the origin and filling the whole ball, not a shrunken or shifted one.
    EXPECT_LT(glm::length(sphereSum / 10'000.f), 0.05f);
    // In an evenly filled ball about 3 percent of the volume lies beyond radius 0.99 (1 - 0.99^3),
    // some 300 of these 10,000 points.
    EXPECT_GT(longest, 0.99f);
}

TEST(Hsv, PrimariesAndGreys) {
    struct Case {
        float h, s, v;
        Color rgb;
    };
    // Each sixth of the hue moves to the next primary or mixed colour, and 1 comes round to red
    // again. Zero saturation gives grey and zero value gives black whatever the hue; a NaN hue is
    // treated as red.
    const Case cases[] = {
        {0.f, 1.f, 1.f, {1.f, 0.f, 0.f, 1.f}},       {1.f / 6.f, 1.f, 1.f, {1.f, 1.f, 0.f, 1.f}},
        {1.f / 3.f, 1.f, 1.f, {0.f, 1.f, 0.f, 1.f}}, {0.5f, 1.f, 1.f, {0.f, 1.f, 1.f, 1.f}},
        {2.f / 3.f, 1.f, 1.f, {0.f, 0.f, 1.f, 1.f}}, {5.f / 6.f, 1.f, 1.f, {1.f, 0.f, 1.f, 1.f}},
        {1.f, 1.f, 1.f, {1.f, 0.f, 0.f, 1.f}},       {0.3f, 0.f, 0.25f, {0.25f, 0.25f, 0.25f, 1.f}},
        {0.7f, 1.f, 0.f, {0.f, 0.f, 0.f, 1.f}},      {0.f, 0.5f, 1.f, {1.f, 0.5f, 0.5f, 1.f}},
        {NAN, 1.f, 1.f, {1.f, 0.f, 0.f, 1.f}},
    };
    for (const Case& c : cases) {
        const Color rgb = HsvToRgb(c.h, c.s, c.v);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(rgb[i], c.rgb[i], 1e-5f) << "h=" << c.h << " channel " << i;
    }
    RandomState r(4);
    // Each pair of limits is equal, so the draw has only one possible result, full blue.
    const Color blue = r.ColorHSV(2.f / 3.f, 2.f / 3.f, 1.f, 1.f, 1.f, 1.f);
    EXPECT_NEAR(blue.b, 1.f, 1e-5f);
    EXPECT_NEAR(blue.r + blue.g, 0.f, 1e-5f);
    EXPECT_EQ(blue.a, 1.f);
}

}  // namespace
}  // namespace platform
