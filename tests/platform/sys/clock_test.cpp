/*
 * Tests the date arithmetic, text forms and clocks built on tick counts, where 0 is the start of
 * year 1 and a second holds 10,000,000 ticks. The Civil tests pin down the calendar that the later
 * tests rely on for their expected values. Text and binary forms are then checked in both
 * directions, including input that must be refused. The clock tests set the process time zone, so
 * they restore it when they end.
 */
#include "platform/sys/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace platform {
namespace {

constexpr int64_t kHour = kTicksPerHour;

// Sets TZ for one test and puts the previous value back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        // The old value is copied into a string because setenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        // The C library keeps its own record of the zone, and tzset makes it read TZ again.
        tzset();
    }
    ~ScopedTimeZone() {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            // A variable that was never set has to be removed, since an empty TZ isn't the same as
            // none. That is why previous_ is optional.
            unsetenv("TZ");
        }
        tzset();
    }
    // A copy would restore the zone a second time, at a moment when another value may be in force.
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

int64_t At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return TicksFromCivil({year, month, day, hour, minute, second});
}

TEST(Civil, KnownMoments) {
    EXPECT_EQ(At(1, 1, 1), 0);
    EXPECT_EQ(At(1970, 1, 1), kUnixEpochTicks);
    EXPECT_EQ(At(2024, 1, 1), 638'396'640'000'000'000);
    // The last valid tick is one short of a full second after 23:59:59. Converting it back drops
    // that fraction.
    EXPECT_EQ(At(9999, 12, 31, 23, 59, 59) + kTicksPerSecond - 1, kMaxTicks);
    EXPECT_EQ(CivilFromTicks(kMaxTicks), (CivilDateTime{9999, 12, 31, 23, 59, 59}));
    // Fields past their range carry into the next unit.
    EXPECT_EQ(At(2023, 13, 1), At(2024, 1, 1));
    // February 2024 has 29 days, so day 30 carries over to 1 March.
    EXPECT_EQ(At(2024, 2, 30), At(2024, 3, 1));
}

TEST(Civil, EveryDayRoundTripsAndFollowsTheLast) {
    // Days count from 0 for the first day of year 1, so the loop starts at 1 with day 0 as its
    // predecessor.
    const int64_t lastDay = DaysFromCivil(9999, 12, 31);
    CivilDateTime previous = CivilFromTicks(0);
    for (int64_t day = 1; day <= lastDay; ++day) {
        // Adding 13 hours checks that the time of day survives and doesn't shift the date.
        const CivilDateTime c = CivilFromTicks(day * kTicksPerDay + 13 * kHour);
        ASSERT_TRUE(IsValid(c)) << day;
        ASSERT_EQ(TicksFromCivil(c), day * kTicksPerDay + 13 * kHour) << day;
        const bool nextInMonth = c.day == previous.day + 1 && c.month == previous.month;
        // This doesn't check which month follows. The round trip above and the final date after
        // the loop do that.
        const bool newMonth = c.day == 1 && previous.day == DaysInMonth(previous.year, previous.month);
        ASSERT_TRUE(nextInMonth || newMonth) << c.year << '-' << c.month << '-' << c.day;
        previous = c;
    }
    EXPECT_EQ(previous, (CivilDateTime{9999, 12, 31, 13, 0, 0}));
}

TEST(Civil, LeapYears) {
    struct Case {
        int year;
        bool leap;
    };
    // 1900 and 2100 divide by 100 but not by 400, so they aren't leap years, while 2000 and 2400
    // are.
    for (const Case& c : {Case{1900, false}, Case{2000, true}, Case{2023, false}, Case{2024, true}, Case{2100, false},
                          Case{2400, true}}) {
        EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
        EXPECT_EQ(DaysInMonth(c.year, 2), c.leap ? 29 : 28) << c.year;
        EXPECT_EQ(DaysFromCivil(c.year + 1, 1, 1) - DaysFromCivil(c.year, 1, 1), c.leap ? 366 : 365);
    }
    EXPECT_EQ(DaysInMonth(2024, 4), 30);
    // A month outside 1 to 12 gives 0 days.
    EXPECT_EQ(DaysInMonth(2024, 13), 0);
}

TEST(Binary, LocalFormHoldsUtcTicksWithTheLocalFlag) {
    const int64_t utc = At(2024, 1, 1);
    // The local flag is the top bit, so the number is the UTC ticks minus 2^63:
    // 638,396,640,000,000,000 less 9,223,372,036,854,775,808 is the value shown. With the sign bit
    // set, its text starts with a minus.
    EXPECT_EQ(ToBinaryLocal({utc, 0}), -8'584'975'396'854'775'808);
    EXPECT_EQ(std::to_string(ToBinaryLocal({utc, 0})).front(), '-');
    // Same instant seen from UTC+02:00.
    EXPECT_EQ(ToBinaryLocal({utc + 2 * kHour, 2 * kHour}), ToBinaryLocal({utc, 0}));
    EXPECT_EQ(FromBinary(ToBinaryLocal({utc + 2 * kHour, 2 * kHour})), utc);
}

TEST(Binary, ReadsEveryKind) {
    const int64_t ticks = At(2024, 6, 15, 12);
    EXPECT_EQ(FromBinary(ticks), ticks);                                           // unspecified
    // Bit 62 marks the value as UTC and must be removed from the ticks on reading.
    EXPECT_EQ(FromBinary(ticks | (int64_t{1} << 62)), ticks);                      // UTC
    // 12:00 local time at UTC-05:00 is 17:00 UTC, hence the 5 hours added.
    EXPECT_EQ(FromBinary(ToBinaryLocal({ticks, -5 * kHour})), ticks + 5 * kHour);  // local
    // Year 1 local time east of UTC is before year 1 in UTC; the form wraps and unwraps it.
    EXPECT_EQ(FromBinary(ToBinaryLocal({kHour, 3 * kHour})), -2 * kHour);
}

TEST(InvariantText, Formats) {
    EXPECT_EQ(FormatInvariantDateTime(At(2024, 1, 31, 7, 5, 9)), "01/31/2024 07:05:09");
    // 9,999,999 ticks are one short of a second, so this shows that fractions are cut off and not
    // rounded up.
    EXPECT_EQ(FormatInvariantDateTime(At(2024, 12, 1, 23, 59, 59) + 9'999'999), "12/01/2024 23:59:59");
    // Ticks outside the calendar are held to its first or last second instead of being formatted
    // as impossible dates.
    EXPECT_EQ(FormatInvariantDateTime(-1), "01/01/0001 00:00:00");
    EXPECT_EQ(FormatInvariantDateTime(std::numeric_limits<int64_t>::max()), "12/31/9999 23:59:59");
}

// The slash form allows one-digit months, days and hours, missing seconds and outer spaces. The
// dashed form takes a space or a T before the time.
TEST(InvariantText, ParsesAcceptedForms) {
    struct Case {
        const char* text;
        int64_t ticks;
    };
    const Case cases[] = {
        {"01/31/2024 07:05:09", At(2024, 1, 31, 7, 5, 9)},
        {"1/5/2024 7:05:09", At(2024, 1, 5, 7, 5, 9)},
        {"1/5/2024 7:05", At(2024, 1, 5, 7, 5)},
        {"  2/29/2024 23:59:59 ", At(2024, 2, 29, 23, 59, 59)},
        {"12/31/9999 23:59:59", At(9999, 12, 31, 23, 59, 59)},
        {"01/01/0001 00:00:00", 0},
        {"2024-01-31 07:05:09", At(2024, 1, 31, 7, 5, 9)},
        {"2024-01-31T07:05:09", At(2024, 1, 31, 7, 5, 9)},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseInvariantDateTime(c.text), c.ticks) << c.text;
}

TEST(InvariantText, RejectsAnythingElse) {
    const char* rejected[] = {
        "",
        "   ",
        "garbage",
        "01/31/2024",           // no time
        "13/01/2024 00:00:00",  // month
        "0/01/2024 00:00:00",
        "02/29/2023 00:00:00",  // not a leap year
        "02/30/2024 00:00:00",
        "04/31/2024 00:00:00",
        "01/00/2024 00:00:00",
        "01/01/2024 24:00:00",  // hour
        "01/01/2024 00:60:00",  // minute
        "01/01/2024 00:00:60",  // second
        "01/01/2024 0:0:00",    // minutes need two digits
        "01/01/24 00:00:00",    // two-digit year
        "01/01/0000 00:00:00",  // year 0
        "001/01/2024 00:00:00",
        "01/31/2024 07:05:09 x",  // trailing junk
        "01/31/2024 07:05:09Z",
        "x01/31/2024 07:05:09",
        "01-31-2024 07:05:09",
        "2024-1-31 07:05:09",  // ISO fields are two digits
        "2024-01-31 07:05",    // ISO needs seconds
        "2024-01-31_07:05:09",
        "-1/31/2024 07:05:09",
    };
    // Failure is an empty optional and not 0, because 0 is a valid moment: midnight on the first
    // day of year 1.
    for (const char* text : rejected) EXPECT_EQ(ParseInvariantDateTime(text), std::nullopt) << '"' << text << '"';
}

TEST(InvariantText, FormatThenParseRoundTrips) {
    // The ticks are whole seconds, since the text has no room for a fraction.
    for (const int64_t ticks : {int64_t{0}, At(2000, 2, 29, 12, 34, 56), At(9999, 12, 31, 23, 59, 59)}) {
        EXPECT_EQ(ParseInvariantDateTime(FormatInvariantDateTime(ticks)), ticks);
    }
}

TEST(IsoLocal, AcceptsOnlyTheExactForm) {
    EXPECT_EQ(ParseIsoLocal("2024-03-10T01:59:00"), At(2024, 3, 10, 1, 59));
    // This parser is stricter than ParseInvariantDateTime, which accepts the first of these texts,
    // with a space in place of the T.
    for (const char* text : {"2024-03-10 01:59:00", " 2024-03-10T01:59:00", "2024-03-10T01:59:00 ", "2024-03-10T01:59",
                             "03/10/2024 01:59:00", "2024-02-30T00:00:00", ""}) {
        EXPECT_EQ(ParseIsoLocal(text), std::nullopt) << text;
    }
}

TEST(SimulatedClock, AdvancesOnlyWhenTold) {
    const ScopedTimeZone zone("UTC0");
    SimulatedClock clock(At(2024, 1, 31, 23, 59, 30));
    EXPECT_EQ(clock.Now(), (LocalDateTime{At(2024, 1, 31, 23, 59, 30), 0}));
    // 23:59:30 plus 45.25 s is 00:00:15.25 on 1 February, and the quarter second is 2,500,000
    // ticks.
    clock.Advance(45.25);
    EXPECT_EQ(clock.Now().localTicks, At(2024, 2, 1, 0, 0, 15) + 2'500'000);
    // A step that is not a number or is infinite must leave the time as it was.
    clock.Advance(std::nan(""));
    clock.Advance(std::numeric_limits<double>::infinity());
    EXPECT_EQ(clock.Now().localTicks, At(2024, 2, 1, 0, 0, 15) + 2'500'000);
    // Steps this large don't fit in 64-bit ticks. The clock stops at the ends of the calendar, 0
    // and kMaxTicks, and doesn't wrap.
    clock.Advance(-1e30);
    EXPECT_EQ(clock.Now().localTicks, 0);
    clock.Advance(1e30);
    EXPECT_EQ(clock.Now().localTicks, kMaxTicks);
}

TEST(SimulatedClock, OffsetFollowsDaylightSaving) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "the web build keeps no time zone set in-process";
#endif
    // The zone text carries its own rules: daylight time starts on the second Sunday of March and
    // ends on the first Sunday of November, at 02:00 by default.
    const ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    SimulatedClock clock(At(2024, 3, 10, 1, 59));
    EXPECT_EQ(clock.Now().utcOffsetTicks, -5 * kHour);
    // Advance moves the local reading, so 01:59 becomes 03:59. In UTC that is 06:59 to 07:59, one
    // hour and not two, because the offset changed from -5 to -4 on the way.
    clock.Advance(2 * 3600);
    EXPECT_EQ(clock.Now(), (LocalDateTime{At(2024, 3, 10, 3, 59), -4 * kHour}));
    EXPECT_EQ(clock.Now().utcTicks(), At(2024, 3, 10, 7, 59));

    // 00:30 comes before the 02:00 change on this day, so daylight time still holds. Three hours
    // later, at 03:30, it is over.
    clock.SetLocalTicks(At(2024, 11, 3, 0, 30));
    EXPECT_EQ(clock.Now().utcOffsetTicks, -4 * kHour);
    clock.Advance(3 * 3600);
    EXPECT_EQ(clock.Now().utcOffsetTicks, -5 * kHour);
}

TEST(SimulatedClock, EastOfUtcIsPositive) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "the web build keeps no time zone set in-process";
#endif
    // POSIX counts offsets west of UTC as positive, so "CET-1" means one hour ahead, which the
    // clock must report as a positive offset.
    const ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(SimulatedClock(At(2024, 1, 15, 12)).Now().utcOffsetTicks, kHour);
    EXPECT_EQ(SimulatedClock(At(2024, 7, 15, 12)).Now().utcOffsetTicks, 2 * kHour);
}

TEST(SystemClock, ReadsWallClockInTheLocalZone) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "the web build keeps no time zone set in-process";
#endif
    const ScopedTimeZone zone("XYZ-3");  // POSIX signs are inverted: this is UTC+03:00
    // The time is read before and after the clock, so the clock's reading has to fall between the
    // two.
    const int64_t before = kUnixEpochTicks + int64_t{std::time(nullptr)} * kTicksPerSecond;
    const LocalDateTime now = SystemClock().Now();
    // std::time drops the fraction of a second, so the clock may be almost a second past it. The
    // extra second keeps the upper bound true.
    const int64_t after = kUnixEpochTicks + (int64_t{std::time(nullptr)} + 1) * kTicksPerSecond;
    EXPECT_EQ(now.utcOffsetTicks, 3 * kHour);
    EXPECT_GE(now.utcTicks(), before);
    EXPECT_LE(now.utcTicks(), after);
}

}  // namespace
}  // namespace platform
