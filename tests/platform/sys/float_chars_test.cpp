/*
 * Checks conversion between floating-point values and text in both directions, for double and
 * float. Fixed tables pin the exact text, the number of characters read and the error reported.
 * Outside Emscripten the results are also compared with std::to_chars and std::from_chars; under
 * Emscripten the tables alone decide, so a rule that matters there needs a row of its own.
 */
#include "platform/sys/float_chars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace platform {
namespace {

template <typename T>
std::string Ours(T value) {
    // Ample room: a double's shortest text takes at most 24 characters, as in
    // -2.2250738585072014e-308.
    char buffer[64];
    const auto [ptr, ok] = FloatToChars(buffer, buffer + sizeof buffer, value);
    EXPECT_TRUE(ok);
    // The text ends at ptr and the string is built from that range, so no terminating zero is
    // needed.
    return std::string(buffer, ptr);
}

template <typename T>
std::string Reference(T value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Texts the game prints (coins, revenue, stored floats) and the edges of each form.
TEST(FloatChars, WritesTheShortestTextThatReadsBack) {
    struct Case {
        double value;
        const char* asDouble;
        const char* asFloat;
    };
    // The shorter of plain and exponent form wins, and a tie goes to plain. 0.0001 has 6
    // characters against 5 for 1e-04, so it takes the exponent; 0.00123 has 7 against 8 for
    // 1.23e-03 and stays plain; 1500000 ties with 1.5e+06 at 7 and stays plain.
    const Case cases[] = {
        {0.0, "0", "0"},
        {-0.0, "-0", "-0"},
        {1.0, "1", "1"},
        {50.0, "50", "50"},
        {-2.5, "-2.5", "-2.5"},
        {0.1, "0.1", "0.1"},
        {0.3, "0.3", "0.3"},
        {1.0 / 3.0, "0.3333333333333333", "0.33333334"},
        {0.0001, "1e-04", "1e-04"},
        {0.00123, "0.00123", "0.00123"},
        {123456.0, "123456", "123456"},
        {1500000.0, "1500000", "1500000"},
        {1e20, "1e+20", "1e+20"},
        {1.5e-7, "1.5e-07", "1.5e-07"},
        {3.4028234663852886e38, "3.4028234663852886e+38", "3.4028235e+38"},
        {1e300, "1e+300", "inf"},
        {5e-324, "5e-324", "0"},
        {std::numeric_limits<double>::infinity(), "inf", "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf", "-inf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ours(c.value), c.asDouble) << c.asDouble;
        // The cast comes first, so the float column shows the nearest float: a third needs only 8
        // digits, 1e300 has already become infinity and 5e-324 has become 0.
        EXPECT_EQ(Ours(static_cast<float>(c.value)), c.asFloat) << c.asFloat;
    }
    EXPECT_EQ(Ours(std::nan("")), "nan");
}

#if !defined(__EMSCRIPTEN__)
// Natively the standard library is the reference: the same text for values of every size.
TEST(FloatChars, MatchesTheStandardLibrary) {
    // A fixed seed makes a failure repeat with the same values.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = random();
        double d;
        // Using random bits as the double itself spreads the exponents over the whole range,
        // subnormals included; random numbers from an ordinary interval would hardly reach the
        // extremes.
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d)) continue;
        ASSERT_EQ(Ours(d), Reference(d)) << "bits " << bits;
        // A double's exponent reaches far beyond a float's, so many of these casts give 0 or
        // infinity. The everyday values below supply floats with ordinary digits.
        const float f = static_cast<float>(d);
        ASSERT_EQ(Ours(f), Reference(f)) << "bits " << bits;
        // Values of the size games use: prices, tuning, positions.
        const double everyday = std::ldexp(static_cast<double>(bits >> 40), -static_cast<int>(bits % 40));
        // The value is a 24-bit integer divided by a power of two from 2^0 to 2^39; 25 with a
        // shift of 3 gives 3.125. A float holds 24 significant bits, so the cast on the next line
        // loses nothing.
        ASSERT_EQ(Ours(everyday), Reference(everyday)) << everyday;
        ASSERT_EQ(Ours(static_cast<float>(everyday)), Reference(static_cast<float>(everyday))) << everyday;
    }
}
#endif

TEST(FloatChars, RefusesABufferTooShort) {
    // One character short of the four that 0.25 needs.
    char buffer[3];
    const auto [ptr, ok] = FloatToChars(buffer, buffer + sizeof buffer, 0.25);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ptr, buffer + sizeof buffer);
}

TEST(FloatChars, ReadsAsTheStandardLibraryDoes) {
    struct Case {
        const char* text;
        std::errc error;
        std::size_t used;  // characters read
        // Rows with an error expect -1.0, the value set before the call, which shows that a failed
        // read leaves the output alone.
        double value;
    };
    // Reading stops at the first character that cannot continue the number. An exponent without
    // digits is left unread, so 7e uses 1 character, and 0x10 gives the 0 before the x. A number
    // out of range is still consumed whole: 1e999 uses 5.
    const Case cases[] = {
        {"2.5", std::errc{}, 3, 2.5},
        {"-0.125", std::errc{}, 6, -0.125},
        {"1e3", std::errc{}, 3, 1000.0},
        {"1E-2x", std::errc{}, 4, 0.01},
        {"7e", std::errc{}, 1, 7.0},
        {"7e+", std::errc{}, 1, 7.0},
        {".5", std::errc{}, 2, 0.5},
        {"5.", std::errc{}, 2, 5.0},
        {"12abc", std::errc{}, 2, 12.0},
        {"inf", std::errc{}, 3, std::numeric_limits<double>::infinity()},
        {"-Infinity", std::errc{}, 9, -std::numeric_limits<double>::infinity()},
        {"+1", std::errc::invalid_argument, 0, -1.0},
        {" 1", std::errc::invalid_argument, 0, -1.0},
        {"", std::errc::invalid_argument, 0, -1.0},
        {"-", std::errc::invalid_argument, 0, -1.0},
        {".", std::errc::invalid_argument, 0, -1.0},
        {"0x10", std::errc{}, 1, 0.0},
        {"1e999", std::errc::result_out_of_range, 5, -1.0},
    };
    for (const Case& c : cases) {
        const char* end = c.text + std::strlen(c.text);
        double ours = -1.0;
        const auto [ptr, error] = FloatFromChars(c.text, end, ours);
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(ptr - c.text), c.used) << c.text;
        EXPECT_EQ(ours, c.value) << c.text;
#if !defined(__EMSCRIPTEN__)
        double reference = -1.0;
        const auto expected = std::from_chars(c.text, end, reference);
        EXPECT_EQ(error, expected.ec) << c.text;
        EXPECT_EQ(ptr, expected.ptr) << c.text;
        EXPECT_EQ(ours, reference) << c.text;
#endif
    }
    // Beyond a float's range, though within a double's.
    const char* big = "1e39";
    float f = -1.0f;
    EXPECT_EQ(FloatFromChars(big, big + 4, f).error, std::errc::result_out_of_range);
    EXPECT_EQ(f, -1.0f);
    const char* tenth = "0.1";
    EXPECT_EQ(FloatFromChars(tenth, tenth + 3, f).error, std::errc{});
    EXPECT_EQ(f, 0.1f);
}

}  // namespace
}  // namespace platform
