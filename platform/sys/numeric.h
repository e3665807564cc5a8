// Arithmetic that never overflows into undefined behaviour: game values saturate instead.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

[[nodiscard]] int32_t SaturatingAdd(int32_t a, int32_t b);
[[nodiscard]] int32_t SaturatingSub(int32_t a, int32_t b);
[[nodiscard]] int32_t SaturatingMul(int32_t a, int32_t b);

// Truncates toward zero (20.9 -> 20, -1.5 -> -1); out of range and infinities clamp to the
// int32 limits; NaN gives 0.
[[nodiscard]] int32_t TruncateToInt32(double value);
[[nodiscard]] int32_t TruncateToInt32(float value);
// Same as TruncateToInt32: the name game code uses for a plain numeric cast.
[[nodiscard]] inline int32_t ClampToInt32(double value) { return TruncateToInt32(value); }
[[nodiscard]] inline int32_t ClampToInt32(float value) { return TruncateToInt32(value); }

// The float nearest to `value`, or nothing when it is not finite or beyond the float range
// (converting such a double is undefined behaviour).
[[nodiscard]] std::optional<float> ToFiniteFloat(double value);

// Banker's rounding: halves go to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// NaN and infinities come back unchanged.
[[nodiscard]] double RoundHalfToEven(double value);
// RoundHalfToEven, then clamped like TruncateToInt32; NaN gives 0.
[[nodiscard]] int32_t RoundToInt32(double value);

}  // namespace platform
