// Wall-clock time as 100-ns ticks since 0001-01-01 00:00:00 (proleptic Gregorian),
// the unit the saved data uses, plus the binary and text date forms written to disk.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int64_t kTicksPerMillisecond = 10'000;
inline constexpr int64_t kTicksPerSecond = 10'000'000;
inline constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
inline constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
inline constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;
// 9999-12-31 23:59:59.9999999, the last representable moment.
inline constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;
// 1970-01-01 00:00:00.
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

struct CivilDateTime {
    int year = 1;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const CivilDateTime&, const CivilDateTime&) = default;
};

[[nodiscard]] constexpr bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }
[[nodiscard]] int DaysInMonth(int year, int month);
// True when every field is within range for a moment in years 1..9999.
[[nodiscard]] bool IsValid(const CivilDateTime& civil);

// Days since 0001-01-01 for any year (proleptic Gregorian, negative before year 1).
[[nodiscard]] int64_t DaysFromCivil(int year, int month, int day);
// Fields are not range-checked: out-of-range values carry over arithmetically.
[[nodiscard]] int64_t TicksFromCivil(const CivilDateTime& civil);
// Sub-second ticks are dropped; ticks before year 1 give years <= 0.
[[nodiscard]] CivilDateTime CivilFromTicks(int64_t ticks);

struct LocalDateTime {
    int64_t localTicks = 0;
    int64_t utcOffsetTicks = 0;  // local minus UTC, e.g. +1 h for UTC+01:00

    [[nodiscard]] constexpr int64_t utcTicks() const { return localTicks - utcOffsetTicks; }
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual LocalDateTime Now() const = 0;
};

// Real wall clock in the C library's local zone (TZ environment variable).
class SystemClock final : public Clock {
public:
    [[nodiscard]] LocalDateTime Now() const override;
};

// Time that only moves when the host says so, so headless runs repeat exactly.
// The local reading advances uniformly; the offset follows the zone's rules for the
// current local moment, so crossing a DST change shifts the UTC reading, not the local one.
class SimulatedClock final : public Clock {
public:
    // Readings are kept within 0..kMaxTicks.
    explicit SimulatedClock(int64_t startLocalTicks) { SetLocalTicks(startLocalTicks); }

    [[nodiscard]] LocalDateTime Now() const override;
    // Rounds to whole ticks; non-finite values are ignored.
    void Advance(double seconds);
    void SetLocalTicks(int64_t localTicks) { localTicks_ = std::clamp(localTicks, int64_t{0}, kMaxTicks); }

private:
    int64_t localTicks_ = 0;
};

// Offset (in ticks) that the C library's local zone applies at the given local moment.
[[nodiscard]] int64_t LocalUtcOffsetTicks(int64_t localTicks);

// Binary date form of a local moment: bit 63 set, bit 62 clear, bits 0..61 the UTC ticks.
[[nodiscard]] int64_t ToBinaryLocal(const LocalDateTime& moment);
// UTC ticks of any binary form: local (bit 63), UTC (bit 62) or unspecified (neither).
[[nodiscard]] int64_t FromBinary(int64_t binary);

// "MM/dd/yyyy HH:mm:ss"; ticks outside 0..kMaxTicks are clamped.
[[nodiscard]] std::string FormatInvariantDateTime(int64_t localTicks);
// Accepts "M/d/yyyy H:mm[:ss]" (1- or 2-digit month, day and hour), "yyyy-MM-dd HH:mm:ss"
// and "yyyy-MM-ddTHH:mm:ss", with optional surrounding spaces; anything else is nullopt.
[[nodiscard]] std::optional<int64_t> ParseInvariantDateTime(std::string_view text);
// Exactly "YYYY-MM-DDTHH:MM:SS", nothing around it.
[[nodiscard]] std::optional<int64_t> ParseIsoLocal(std::string_view text);

}  // namespace platform
