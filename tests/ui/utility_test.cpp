// Number labels, durations and the seconds since a stored moment.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/sys/clock.h"
#include "platform/sys/console.h"
#include "support/test_engine.h"
#include "ui/utility.h"

using namespace platform;

namespace {

// Runs tables of inputs through the number and duration formatters, then checks the
// elapsed-seconds functions against an engine clock set to a known moment. The formatters need no
// engine; the second test creates one because its results depend on the current time and on the
// console's line count.
TEST(UtilityTest, NumberAndDurationTexts) {
    struct Number {
        double input;
        const char* text;
    };
    // The unit is chosen before rounding, so 999.5 gives "1000" and 999999 gives "1000K", not
    // "1M". Ties go to the even digit: 12.5 becomes 12, 13.5 becomes 14. Scaled values keep one
    // decimal below 100, dropped when it is zero, and none from there on. Negative numbers get no
    // unit.
    for (const Number& c : std::initializer_list<Number>{
             {0, "0"},          {12.5, "12"},     {13.5, "14"},      {999, "999"},        {999.4, "999"},
             {999.5, "1000"},   {1000, "1K"},     {1234, "1.2K"},    {1250, "1.2K"},      {1260, "1.3K"},
             {9999, "10K"},     {12345, "12.3K"}, {99999, "100K"},   {100000, "100K"},    {123456, "123K"},
             {999999, "1000K"}, {1000000, "1M"},  {1500000, "1.5M"}, {123456789, "123M"}, {1e9, "1B"},
             {1.5e12, "1.5T"},  {1e15, "1aa"},    {2.5e18, "2.5ab"}, {1e90, "1az"},       {-1234, "-1234"},
             {-0.4, "0"}}) {
        EXPECT_EQ(Utility::Convert(c.input), c.text) << c.input;
    }
    // Beyond the last unit: the quotient by 1000^30 itself, unrounded, no suffix.
    EXPECT_EQ(std::stod(Utility::Convert(2e93)), 2e93 / std::pow(1000.0, 30));
    // Rules out a unit, a sign and an exponent such as "e+03".
    EXPECT_EQ(Utility::Convert(2e93).find_first_not_of("0123456789."), std::string::npos);
    struct Duration {
        std::int32_t seconds;
        const char* compact;
        const char* clock;
    };
    // The compact form shows the two largest units and drops the second when it is zero, but keeps
    // the space: 172830 is two days and 30 seconds, so it reads "2d ". The clock form adds hours
    // from 3600 and days from 86400, each padded to at least two digits.
    for (const Duration& c : std::initializer_list<Duration>{{0, "0s", "00:00"},
                                                             {45, "45s", "00:45"},
                                                             {59, "59s", "00:59"},
                                                             {60, "1m ", "01:00"},
                                                             {65, "1m 5s", "01:05"},
                                                             {125, "2m 5s", "02:05"},
                                                             {3599, "59m 59s", "59:59"},
                                                             {3600, "1h ", "01:00:00"},
                                                             {3725, "1h 2m", "01:02:05"},
                                                             {86399, "23h 59m", "23:59:59"},
                                                             {86400, "1d ", "01:00:00:00"},
                                                             {90000, "1d 1h", "01:01:00:00"},
                                                             {90061, "1d 1h", "01:01:01:01"},
                                                             {172830, "2d ", "02:00:00:30"},
                                                             {8640000, "100d ", "100:00:00:00"}}) {
        EXPECT_EQ(Utility::ConvertTime(c.seconds), c.compact) << c.seconds;
        EXPECT_EQ(Utility::ConvertTime2(c.seconds), c.clock) << c.seconds;
    }
}

TEST(UtilityTest, SecondsSinceAStoredMoment) {
    TestEngine engine(TicksFromCivil({2026, 12, 1, 9, 0, 0}));
    // The text is month first: 12/01 is the first of December, the engine's own date, and 08:58:30
    // is 90 seconds before nine.
    EXPECT_EQ(Utility::Offline("12/01/2026 08:58:30"), 90);
    EXPECT_EQ(Utility::Offline("12/01/2026 09:00:10"), -10) << "a moment ahead counts negative";
    // Only the local ticks move back an hour; the offset stays the same, so the difference is
    // exactly 3600 seconds.
    const LocalDateTime earlier{engine.clock.Now().localTicks - 3600 * kTicksPerSecond,
                                engine.clock.Now().utcOffsetTicks};
    EXPECT_EQ(Utility::OfflineV2(std::to_string(ToBinaryLocal(earlier))), 3600);

    EXPECT_EQ(Utility::Offline(""), 0);
    EXPECT_EQ(Utility::OfflineV2(""), 0);
    // Counted after the empty texts, so the two lines expected below belong to the two unreadable
    // ones, one each.
    const std::size_t before = Console::LineCount();
    EXPECT_EQ(Utility::Offline("yesterday"), 0);
    EXPECT_EQ(Utility::OfflineV2("12ab"), 0);
    EXPECT_EQ(Console::LineCount(), before + 2) << "unreadable text is reported, not thrown";
}

}  // namespace
