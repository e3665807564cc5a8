/*
 * Turns numbers and durations into short display text, and stored dates into seconds gone by.
 * Convert picks a suffix and leaves the digits to RoundTo and Plain, while both time formatters
 * share Split. Offline and OfflineV2 read different stored forms but meet in SecondsSince.
 */
#include "ui/utility.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/sys/clock.h"
#include "platform/sys/console.h"
#include "platform/sys/date_time.h"
#include "platform/sys/numeric.h"

using namespace platform;

// Entry i stands for 1000 to the power i + 1, so Convert depends on the order: K is 10^3 and aa is
// 10^15.
const std::array<std::string_view, 30> Utility::format{"K",  "M",  "B",  "T",  "aa", "ab", "ac", "ad", "ae", "af",
                                                       "ag", "ah", "ai", "aj", "ak", "al", "am", "an", "ao", "ap",
                                                       "aq", "ar", "as", "at", "au", "av", "aw", "ax", "ay", "az"};

namespace {

// Shortest text that reads back as the same value, "." as the decimal mark.
std::string Plain(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0.0) return "0";  // also -0
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    for (char& c : text) {
        if (c == 'e') c = 'E';
    }
    return text;
}

double RoundTo(double value, int decimals) {
    // Knows two cases: 0 gives whole numbers, anything else one decimal.
    const double scale = decimals == 0 ? 1.0 : 10.0;
    return RoundHalfToEven(value * scale) / scale;
}

std::string D2(std::int64_t value) {
    char buffer[24];
    if (value < 0) {
        // The width in %02 counts the sign, so the magnitude is padded by itself: -5 gives -05,
        // not -5.
        std::snprintf(buffer, sizeof buffer, "-%02lld", static_cast<long long>(-value));
    } else {
        std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(value));
    }
    return buffer;
}

struct Parts {
    std::int32_t days, hours, minutes, secs;
};

Parts Split(std::int32_t second) {
    // Each remainder strips the larger units: 93784 gives 1 day, 2 hours, 3 minutes and 4 seconds.
    return {second / 86400, (second % 86400) / 3600, (second % 3600) / 60, second % 60};
}

std::int32_t SecondsSince(std::int64_t thenLocalTicks, std::int64_t nowLocalTicks) {
    // Both readings must be on the same clock, or the zone offset would count as elapsed time. A
    // moment later than now gives a negative difference.
    const double seconds = (static_cast<double>(nowLocalTicks) - static_cast<double>(thenLocalTicks)) /
                           static_cast<double>(kTicksPerSecond);
    return RoundToInt32(seconds);
}

}  // namespace

std::string Utility::Convert(double input) {
    if (input < 1000.0) return Plain(RoundHalfToEven(input));
    double a = input;
    for (int i = 0; i < static_cast<int>(format.size()); ++i) {
        // 1234 gives a = 1.234 and so 1.2K; from 100 up the decimal goes, so 123456 gives 123K.
        // NaN fails each comparison and leaves through the last line as "NaN".
        a = input / std::pow(1000.0, i + 1);
        if (a < 1000.0) {
            return Plain(RoundTo(a, a < 100.0 ? 1 : 0)) + std::string(format[static_cast<std::size_t>(i)]);
        }
    }
    return Plain(a);
}

std::string Utility::ConvertTime(std::int32_t second) {
    const Parts p = Split(second);
    if (second >= 86400) return std::to_string(p.days) + "d " + (p.hours >= 1 ? std::to_string(p.hours) + "h" : "");
    if (second % 86400 >= 3600) {
        return std::to_string(p.hours) + "h " + (p.minutes >= 1 ? std::to_string(p.minutes) + "m" : "");
    }
    if (second % 3600 >= 60) {
        return std::to_string(p.minutes) + "m " + (p.secs >= 1 ? std::to_string(p.secs) + "s" : "");
    }
    return std::to_string(p.secs) + "s";
}

std::string Utility::ConvertTime2(std::int32_t second) {
    const Parts p = Split(second);
    // Days and hours appear only when reached, minutes and seconds always: 75 gives 01:15 and
    // 93784 gives 01:02:03:04.
    if (second >= 86400) return D2(p.days) + ":" + D2(p.hours) + ":" + D2(p.minutes) + ":" + D2(p.secs);
    if (second % 86400 >= 3600) return D2(p.hours) + ":" + D2(p.minutes) + ":" + D2(p.secs);
    return D2(p.minutes) + ":" + D2(p.secs);
}

std::int32_t Utility::Offline(std::string_view dateTime) {
    // No stored date counts as no time away; an unreadable one also gives 0 but is logged.
    if (dateTime.empty()) return 0;
    const std::optional<std::int64_t> then = ParseInvariantDateTime(dateTime);
    if (!then) {
        Console::Log("Offline: not a date and time: " + std::string(dateTime));
        return 0;
    }
    return SecondsSince(*then, DateTime::Now().localTicks);
}

std::int32_t Utility::OfflineV2(std::string_view dateTime) {
    if (dateTime.empty()) return 0;
    std::int64_t binary = 0;
    const char* end = dateTime.data() + dateTime.size();
    const auto [ptr, ec] = std::from_chars(dateTime.data(), end, binary);
    // from_chars stops at the first character it cannot use, so ptr must reach the end to reject
    // text such as 12x.
    if (ec != std::errc{} || ptr != end) {
        Console::Log("OfflineV2: not a binary date: " + std::string(dateTime));
        return 0;
    }
    // Compared in UTC, which is what the stored form holds; local readings differ from it by
    // the same offset unless the zone changed its rules in between.
    const LocalDateTime now = DateTime::Now();
    return SecondsSince(FromBinary(binary), now.utcTicks());
}
