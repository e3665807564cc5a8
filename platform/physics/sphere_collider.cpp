/*
 * Gives a sphere collider's shape in world space.
 */
#include "platform/physics/sphere_collider.h"

#include <algorithm>

namespace platform {

WorldShape SphereCollider::worldShape() const {
    // Mirrored axes scale negatively: (-3, 1, 2) must turn radius 0.5 into 1.5.
    const Vec3 s = glm::abs(transform().lossyScale());
    return {ShapeKind::Sphere, WorldCenter(), Vec3(0.0f), radius * std::max({s.x, s.y, s.z})};
}

}  // namespace platform
