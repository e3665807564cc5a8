/*
 * Limits a fill amount to 0..1, testing for NaN first because the comparisons in a clamp would let
 * it through.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

namespace platform {

float ClampFillAmount(float amount) { return std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

}  // namespace platform
