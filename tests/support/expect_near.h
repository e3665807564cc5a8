// Vectors compared component by component, within a tolerance.
#pragma once

#include <gtest/gtest.h>

#include "platform/math/types.h"

namespace testkit {

inline void ExpectNear(platform::Vec3 actual, platform::Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace testkit
