// Exact distance and ray tests behind the trigger and ray queries.
#pragma once

#include <optional>

#include "platform/math/types.h"
#include "platform/physics/collider.h"

namespace platform {

[[nodiscard]] float SegmentPointDistanceSq(Vec3 a, Vec3 b, Vec3 p);
[[nodiscard]] float SegmentSegmentDistanceSq(Vec3 a0, Vec3 a1, Vec3 b0, Vec3 b1);
// Zero when the segment touches or enters the box.
[[nodiscard]] float SegmentBoxDistanceSq(Vec3 a, Vec3 b, Vec3 boxMin, Vec3 boxMax);

// The box (`lo`, `hi`) that holds `shape` all through a step in which it moved by `motion`, in
// a straight line, to where it stands.
inline void SweptBounds(const WorldShape& shape, Vec3 motion, Vec3& lo, Vec3& hi) {
    const Vec3 reach = glm::abs(shape.extent) + Vec3(shape.radius);
    const Vec3 start = shape.centre - motion;
    lo = glm::min(start, shape.centre) - reach;
    hi = glm::max(start, shape.centre) + reach;
}

// Whether two shapes met at some moment of a step in which they moved by motionA and motionB
// in straight lines (the shapes are where they ended up). Exact for spheres and boxes; a
// capsule that moves is tested along the outline of the area it swept and the path of its
// centre, which misses only a small shape passing wholly inside that area.
[[nodiscard]] bool ShapesMet(const WorldShape& a, Vec3 motionA, const WorldShape& b, Vec3 motionB);

struct RayShapeHit {
    float distance = 0.0f;
    Vec3 normal{0.0f};
};
// First crossing of the surface along a ray with unit `direction`. A ray that starts inside
// the shape does not hit it.
[[nodiscard]] std::optional<RayShapeHit> RayShape(const WorldShape& shape, Vec3 origin, Vec3 direction);

}  // namespace platform
