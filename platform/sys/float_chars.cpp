/*
 * Writes and reads floating-point numbers through the C library's formatting and parsing. Writing
 * finds the shortest digit string that parses back to the same value, builds a fixed and a
 * scientific spelling from it and copies the shorter one out. Reading first scans the range to
 * find where the number ends, then hands just that piece to strtof or strtod. Both directions are
 * templates shared by the float and double entry points.
 */
#include "platform/sys/float_chars.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

namespace {

// A float goes through strtof, since parsing as double and narrowing could round twice and spoil
// the round-trip test.
template <typename T>
T Parse(const char* text) {
    if constexpr (sizeof(T) == sizeof(float)) return std::strtof(text, nullptr);
    else return std::strtod(text, nullptr);
}

// The shortest decimal digits of a finite, positive `value` that read back to it, and the
// power of ten of the first of them: value ≈ d.ddd × 10^exponent.
template <typename T>
void ShortestDigits(T value, std::string& digits, int& exponent) {
    // Nine digits identify any float and seventeen any double, so the last precision needs no
    // match to end the loop.
    constexpr int kMaxDigits = sizeof(T) == sizeof(float) ? 9 : 17;
    char buffer[48];
    for (int precision = 1; precision <= kMaxDigits; ++precision) {
        // For 0.25, one digit gives 2e-01, which does not read back; two give 2.5e-01, so digits
        // becomes 25 and exponent -1.
        std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(value));
        if (Parse<T>(buffer) == value || precision == kMaxDigits) break;
    }
    const char* e = std::strchr(buffer, 'e');
    exponent = std::atoi(e + 1);
    digits.clear();
    for (const char* p = buffer; p < e; ++p)
        if (*p != '.') digits += *p;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

template <typename T>
FloatToCharsResult ToChars(char* first, char* last, T value) {
    std::string text;
    // signbit also catches negative zero, which a comparison with 0 would miss, so -0.0 is written
    // as -0.
    if (std::signbit(value)) text += '-';
    if (std::isnan(value)) {
        text += "nan";
    } else if (std::isinf(value)) {
        text += "inf";
    } else if (value == 0) {
        text += '0';
    } else {
        std::string digits;
        int exponent = 0;
        ShortestDigits(std::fabs(value), digits, exponent);
        const int n = static_cast<int>(digits.size());
        std::string scientific = digits.substr(0, 1);
        if (n > 1) scientific += "." + digits.substr(1);
        char power[16];
        std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        scientific += power;
        std::string fixed;
        if (exponent >= 0) {
            if (n <= exponent + 1) {
                // An integer wider than its shortest digits is written exactly, as the
                // standard library does ("1416748288", not "1416748300").
                char whole[400];
                std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(value)));
                fixed = whole;
            } else {
                fixed = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
            }
        } else {
            fixed = "0." + std::string(-exponent - 1, '0') + digits;
        }
        // For 0.001 both spellings take five characters and fixed wins; 0.0001 needs six against
        // five for 1e-04, so scientific is used.
        text += fixed.size() <= scientific.size() ? fixed : scientific;
    }
    // Nothing is written unless the whole text fits, and no terminating zero is added.
    if (text.size() > static_cast<std::size_t>(last - first)) return {last, false};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), true};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Matches `word` case-insensitively at p; returns past it or null.
const char* Match(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p) {
        // Setting bit 0x20 lower-cases ASCII letters, so word must be given in lower case.
        if (p == last || (*p | 0x20) != *word) return nullptr;
    }
    return p;
}

template <typename T>
FloatFromCharsResult FromChars(const char* first, const char* last, T& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    const char* end = nullptr;
    if (const char* inf = Match(p, last, "inf")) {
        const char* infinity = Match(p, last, "infinity");
        end = infinity ? infinity : inf;
    } else if (const char* nan = Match(p, last, "nan")) {
        end = nan;
        // nan(n-char-sequence)
        if (end != last && *end == '(') {
            const char* q = end + 1;
            while (q != last && (IsDigit(*q) || std::isalpha(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
            if (q != last && *q == ')') end = q + 1;
        }
    } else {
        const char* q = p;
        bool any = false;
        while (q != last && IsDigit(*q)) ++q, any = true;
        if (q != last && *q == '.') {
            ++q;
            while (q != last && IsDigit(*q)) ++q, any = true;
        }
        if (!any) return {first, std::errc::invalid_argument};
        end = q;
        // An exponent counts only with a digit in it: in 1e+ the number ends after the 1 and the
        // rest is left unread.
        if (q != last && (*q == 'e' || *q == 'E')) {
            ++q;
            if (q != last && (*q == '+' || *q == '-')) ++q;
            if (q != last && IsDigit(*q)) {
                while (q != last && IsDigit(*q)) ++q;
                end = q;
            }
        }
    }
    if (!end) return {first, std::errc::invalid_argument};
    // The copy supplies the terminator strtod needs and stops it reading past the scan, as it
    // would in 0x1F, where only the 0 is taken.
    const std::string text(first, end);
    // The parsers set errno on a range error but do not clear it on success.
    errno = 0;
    char* parsedEnd = nullptr;
    T parsed;
    if constexpr (sizeof(T) == sizeof(float)) parsed = std::strtof(text.c_str(), &parsedEnd);
    else parsed = std::strtod(text.c_str(), &parsedEnd);
    if (errno == ERANGE) {
        // Underflow to a denormal still reads; only a value beyond the type's range is refused.
        if (std::isinf(parsed) || parsed == 0) return {end, std::errc::result_out_of_range};
    }
    value = parsed;
    return {end, std::errc{}};
}

}  // namespace

FloatToCharsResult FloatToChars(char* first, char* last, double value) { return ToChars(first, last, value); }
FloatToCharsResult FloatToChars(char* first, char* last, float value) { return ToChars(first, last, value); }
FloatFromCharsResult FloatFromChars(const char* first, const char* last, double& value) {
    return FromChars(first, last, value);
}
FloatFromCharsResult FloatFromChars(const char* first, const char* last, float& value) {
    return FromChars(first, last, value);
}

}  // namespace platform
