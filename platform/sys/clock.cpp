/*
 * Converts between ticks, calendar fields, zone offsets and the binary and text date forms.
 * Calendar conversions pass through a day count: fields become days and then ticks, and ticks are
 * floor-divided back into days and a second of the day, so moments before year 1 follow the same
 * path. Text is read by a cursor walking strict patterns, and the fields are range-checked before
 * conversion. Both clocks pair a local reading with its offset: one starts from UTC and asks the C
 * library for local fields, the other starts from local ticks and derives the offset.
 */
#include "platform/sys/clock.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>

namespace platform {
namespace {

// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochDays = 719'162;
// The two top bits are flags and the low 62 hold ticks, which is enough because kMaxTicks is below
// 2^62.
constexpr uint64_t kLocalMask = uint64_t{1} << 63;
constexpr uint64_t kUtcMask = uint64_t{1} << 62;
constexpr uint64_t kTicksMask = kUtcMask - 1;
constexpr int64_t kTicksCeiling = int64_t{1} << 62;

// Built-in division truncates toward zero, so a negative inexact quotient is lowered by one: for
// -1 and 10, q is 0 and the result -1. FloorMod gives 9 for the same pair, so days and remainders
// stay continuous across zero.
constexpr int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

constexpr int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// Howard Hinnant's days_from_civil, shifted to the 0001-01-01 epoch.
constexpr int64_t DaysFromCivilNormalised(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, so January and February belong to the previous year and a leap
    // day falls at the year's end.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // Turns the March-based month into the days before it: April is 1, and (153 + 2) / 5 = 31, the
    // length of March.
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146'097 + doe - 719'468 + kUnixEpochDays;
}

struct YearMonthDay {
    int64_t year;
    int month;
    int day;
};

// Howard Hinnant's civil_from_days, shifted to the 0001-01-01 epoch.
constexpr YearMonthDay CivilFromDays(int64_t days) {
    const int64_t z = days - kUnixEpochDays + 719'468;
    const int64_t era = FloorDiv(z, 146'097);
    const int64_t doe = z - era * 146'097;
    // Removes the leap days accumulated within the 400-year era before dividing by 365, so the
    // last day of a leap year does not spill into the next.
    const int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

static_assert(DaysFromCivilNormalised(1, 1, 1) == 0);
static_assert(DaysFromCivilNormalised(1970, 1, 1) == kUnixEpochDays);

int64_t TicksOfTm(const std::tm& t) {
    return TicksFromCivil({t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec});
}

class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    // Reads between minCount and maxCount decimal digits, greedily.
    [[nodiscard]] std::optional<int> Digits(size_t minCount, size_t maxCount) {
        int value = 0;
        size_t count = 0;
        while (count < maxCount && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            value = value * 10 + (text_[pos_] - '0');
            ++pos_;
            ++count;
        }
        // Too few digits fails with the ones read already consumed, so callers give up rather than
        // retry.
        if (count < minCount) return std::nullopt;
        return value;
    }

    [[nodiscard]] bool Take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    [[nodiscard]] bool AtEnd() const { return pos_ == text_.size(); }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

std::optional<int64_t> Validated(const CivilDateTime& civil) {
    if (!IsValid(civil)) return std::nullopt;
    return TicksFromCivil(civil);
}

// "yyyy-MM-dd?HH:mm:ss" where '?' is one of the given separators.
std::optional<int64_t> ParseIsoForm(std::string_view text, std::string_view separators) {
    Cursor c(text);
    const auto year = c.Digits(4, 4);
    if (!year || !c.Take('-')) return std::nullopt;
    const auto month = c.Digits(2, 2);
    if (!month || !c.Take('-')) return std::nullopt;
    const auto day = c.Digits(2, 2);
    if (!day) return std::nullopt;
    bool separated = false;
    // Once one separator matches, the short-circuit stops further Takes, so no second separator is
    // consumed.
    for (const char s : separators) separated = separated || c.Take(s);
    if (!separated) return std::nullopt;
    const auto hour = c.Digits(2, 2);
    if (!hour || !c.Take(':')) return std::nullopt;
    const auto minute = c.Digits(2, 2);
    if (!minute || !c.Take(':')) return std::nullopt;
    const auto second = c.Digits(2, 2);
    if (!second || !c.AtEnd()) return std::nullopt;
    return Validated({*year, *month, *day, *hour, *minute, *second});
}

std::optional<int64_t> ParseSlashForm(std::string_view text) {
    Cursor c(text);
    const auto month = c.Digits(1, 2);
    if (!month || !c.Take('/')) return std::nullopt;
    const auto day = c.Digits(1, 2);
    if (!day || !c.Take('/')) return std::nullopt;
    const auto year = c.Digits(4, 4);
    if (!year || !c.Take(' ')) return std::nullopt;
    while (c.Take(' ')) {}
    const auto hour = c.Digits(1, 2);
    if (!hour || !c.Take(':')) return std::nullopt;
    const auto minute = c.Digits(2, 2);
    if (!minute) return std::nullopt;
    int second = 0;
    if (c.Take(':')) {
        const auto s = c.Digits(2, 2);
        if (!s) return std::nullopt;
        second = *s;
    }
    if (!c.AtEnd()) return std::nullopt;
    return Validated({*year, *month, *day, *hour, *minute, second});
}

}  // namespace

int DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<size_t>(month - 1)];
}

bool IsValid(const CivilDateTime& c) {
    return c.year >= 1 && c.year <= 9999 && c.month >= 1 && c.month <= 12 && c.day >= 1 &&
           c.day <= DaysInMonth(c.year, c.month) && c.hour >= 0 && c.hour < 24 && c.minute >= 0 && c.minute < 60 &&
           c.second >= 0 && c.second < 60;
}

// Month overflow is moved into the year first: month 13 becomes January of the next year, month 0
// December of the previous one. The day is simply added, so day 0 is the last day of the month
// before.
int64_t DaysFromCivil(int year, int month, int day) {
    const int64_t m0 = int64_t{month} - 1;
    return DaysFromCivilNormalised(year + FloorDiv(m0, 12), FloorMod(m0, 12) + 1, day);
}

int64_t TicksFromCivil(const CivilDateTime& c) {
    const int64_t seconds = int64_t{c.hour} * 3600 + int64_t{c.minute} * 60 + c.second;
    return DaysFromCivil(c.year, c.month, c.day) * kTicksPerDay + seconds * kTicksPerSecond;
}

CivilDateTime CivilFromTicks(int64_t ticks) {
    const YearMonthDay ymd = CivilFromDays(FloorDiv(ticks, kTicksPerDay));
    // Floor arithmetic keeps the second of the day in 0..86399 even for negative ticks: tick -1 is
    // 23:59:59 on the day before year 1.
    const auto secondOfDay = static_cast<int>(FloorMod(ticks, kTicksPerDay) / kTicksPerSecond);
    return {static_cast<int>(ymd.year), ymd.month,       ymd.day, secondOfDay / 3600,
            secondOfDay / 60 % 60,      secondOfDay % 60};
}

int64_t LocalUtcOffsetTicks(int64_t localTicks) {
    const CivilDateTime c = CivilFromTicks(localTicks);
    std::tm t{};
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    t.tm_isdst = -1;  // let the zone rules decide whether DST is in force
    const std::time_t utc = std::mktime(&t);
    // Only absurd years fail here, and those have no zone rules worth honouring.
    if (utc == static_cast<std::time_t>(-1)) return 0;
    // mktime works in whole seconds, so the fraction is dropped from the local side too; otherwise
    // it would leak into the offset.
    const int64_t localWholeSeconds = FloorDiv(localTicks, kTicksPerSecond) * kTicksPerSecond;
    return localWholeSeconds - (kUnixEpochTicks + int64_t{utc} * kTicksPerSecond);
}

LocalDateTime SystemClock::Now() const {
    using TickDuration = std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>;
    const int64_t sinceEpoch =
        std::chrono::duration_cast<TickDuration>(std::chrono::system_clock::now().time_since_epoch()).count();
    const int64_t utcTicks = kUnixEpochTicks + sinceEpoch;
    const auto seconds = static_cast<std::time_t>(FloorDiv(sinceEpoch, kTicksPerSecond));
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return {utcTicks, 0};
    // Local fields read as if they were UTC, minus the true UTC second, leave the offset. It is
    // then added to the full tick count, so the sub-second part survives.
    const int64_t offset = TicksOfTm(local) - (kUnixEpochTicks + int64_t{seconds} * kTicksPerSecond);
    return {utcTicks + offset, offset};
}

LocalDateTime SimulatedClock::Now() const { return {localTicks_, LocalUtcOffsetTicks(localTicks_)}; }

void SimulatedClock::Advance(double seconds) {
    if (!std::isfinite(seconds)) return;
    // Clamped first so the conversion to an integer is defined.
    const double limit = static_cast<double>(kMaxTicks);
    const double delta = std::clamp(seconds * static_cast<double>(kTicksPerSecond), -limit, limit);
    // Both terms stay within about 3.16e18 in magnitude, so the sum cannot overflow int64 before
    // it is clamped. A negative step moves time back, stopping at 0.
    localTicks_ = std::clamp(localTicks_ + static_cast<int64_t>(std::llround(delta)), int64_t{0}, kMaxTicks);
}

int64_t ToBinaryLocal(const LocalDateTime& moment) {
    int64_t ticks = moment.utcTicks();
    // A local moment just after year 1 can be before it in UTC; the form wraps such ticks.
    if (ticks < 0) ticks += kTicksCeiling;
    return static_cast<int64_t>((static_cast<uint64_t>(ticks) & kTicksMask) | kLocalMask);
}

int64_t FromBinary(int64_t binary) {
    const auto bits = static_cast<uint64_t>(binary);
    auto ticks = static_cast<int64_t>(bits & kTicksMask);
    // Undoes the wrap of ToBinaryLocal: local tick 0 at UTC+01:00 is stored as 2^62 -
    // 36'000'000'000 and comes back as -36'000'000'000. Values in the last day below 2^62 exceed
    // kMaxTicks, so no moment up to year 9999 is mistaken for a wrapped one.
    if ((bits & kLocalMask) != 0 && ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;
    return ticks;
}

std::string FormatInvariantDateTime(int64_t localTicks) {
    const CivilDateTime c = CivilFromTicks(std::clamp(localTicks, int64_t{0}, kMaxTicks));
    std::string out = "00/00/0000 00:00:00";
    const auto put = [&out](size_t at, int value, size_t width) {
        for (size_t i = width; i-- > 0; value /= 10) out[at + i] = static_cast<char>('0' + value % 10);
    };
    put(0, c.month, 2);
    put(3, c.day, 2);
    put(6, c.year, 4);
    put(11, c.hour, 2);
    put(14, c.minute, 2);
    put(17, c.second, 2);
    return out;
}

std::optional<int64_t> ParseInvariantDateTime(std::string_view text) {
    const auto isSpace = [](char ch) { return ch == ' ' || ch == '\t'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // The order does not decide the result: one form needs a slash after at most two digits, the
    // other four digits first. The test is on the optional, so tick 0 counts as success.
    if (auto ticks = ParseSlashForm(text)) return ticks;
    return ParseIsoForm(text, " T");
}

std::optional<int64_t> ParseIsoLocal(std::string_view text) { return ParseIsoForm(text, "T"); }

}  // namespace platform
