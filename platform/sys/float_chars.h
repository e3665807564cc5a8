// Floating-point text in std::to_chars / std::from_chars form, on snprintf and strtod: the
// shortest text that reads back to the same value, fixed or scientific ("1e+20", "0.25",
// "1e-04"), whichever is shorter (fixed on a tie). The web build's standard library lacks the
// floating-point forms of those two; natively they are the reference these are tested against.
#pragma once

#include <system_error>

namespace platform {

struct FloatToCharsResult {
    char* ptr;
    bool ok;  // false: the text did not fit; ptr is then `last`
};

struct FloatFromCharsResult {
    const char* ptr;  // past the number read, or `first` when there was none
    std::errc error;  // invalid_argument: no number; result_out_of_range: value left unchanged
};

FloatToCharsResult FloatToChars(char* first, char* last, double value);
FloatToCharsResult FloatToChars(char* first, char* last, float value);
// Reads "-"? then digits with an optional point and exponent, "inf", "infinity" or "nan"; no
// leading "+" or space, as std::from_chars with chars_format::general.
FloatFromCharsResult FloatFromChars(const char* first, const char* last, double& value);
FloatFromCharsResult FloatFromChars(const char* first, const char* last, float& value);

}  // namespace platform
