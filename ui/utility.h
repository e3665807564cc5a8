// Utility: short number labels for coin amounts, compact and clock-style durations, and the
// seconds elapsed since a stored moment.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class Utility {
public:
    // 1234 -> "1.2K", 2.5e18 -> "2.5ab"; below 1000 the whole number, ties to even.
    [[nodiscard]] static std::string Convert(double input);
    // 3725 -> "1h 2m", 86400 -> "1d ".
    [[nodiscard]] static std::string ConvertTime(std::int32_t second);
    // 3725 -> "01:02:05", 65 -> "01:05".
    [[nodiscard]] static std::string ConvertTime2(std::int32_t second);
    // Seconds from a "MM/dd/yyyy HH:mm:ss" moment to now; 0 for empty or unreadable text.
    [[nodiscard]] static std::int32_t Offline(std::string_view dateTime);
    // Seconds from a moment in the 64-bit binary date form (decimal text) to now; 0 for empty
    // or unreadable text.
    [[nodiscard]] static std::int32_t OfflineV2(std::string_view dateTime);

private:
    static const std::array<std::string_view, 30> format;
};
