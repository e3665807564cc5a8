#include "platform/sys/numeric.h"

#include <cmath>
#include <limits>

namespace platform {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

constexpr int32_t Saturate(int64_t value) {
    return value < kMin ? kMin : value > kMax ? kMax : static_cast<int32_t>(value);
}

}  // namespace

int32_t SaturatingAdd(int32_t a, int32_t b) { return Saturate(int64_t{a} + b); }
int32_t SaturatingSub(int32_t a, int32_t b) { return Saturate(int64_t{a} - b); }
int32_t SaturatingMul(int32_t a, int32_t b) { return Saturate(int64_t{a} * b); }

int32_t TruncateToInt32(double value) {
    if (std::isnan(value)) return 0;
    // Bounds are the first doubles whose truncation no longer fits.
    if (value >= 2147483648.0) return kMax;
    if (value <= -2147483649.0) return kMin;
    return static_cast<int32_t>(value);
}

std::optional<float> ToFiniteFloat(double value) {
    if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max()))) return std::nullopt;
    return static_cast<float>(value);
}

int32_t TruncateToInt32(float value) { return TruncateToInt32(static_cast<double>(value)); }

double RoundHalfToEven(double value) {
    if (!std::isfinite(value)) return value;
    // Exact for every double (Sterbenz), unlike a subtraction from floor(value) below zero;
    // independent of the floating-point rounding mode.
    const bool tie = std::fabs(value - std::trunc(value)) == 0.5;
    return tie ? 2.0 * std::round(value / 2.0) : std::round(value);
}

int32_t RoundToInt32(double value) { return TruncateToInt32(RoundHalfToEven(value)); }

}  // namespace platform
