#include "platform/physics/box_collider.h"

namespace platform {

WorldShape BoxCollider::worldShape() const {
    const Vec3 half = 0.5f * glm::abs(size * transform().lossyScale());
    Vec3 extent = half;
    if (!transform().unrotatedInWorld()) {
        const glm::mat3 r = glm::mat3_cast(transform().rotation());
        // Column j of r is where local axis j points; the enclosing box sums their spans.
        extent = glm::abs(r[0]) * half.x + glm::abs(r[1]) * half.y + glm::abs(r[2]) * half.z;
    }
    return {ShapeKind::Box, WorldCenter(), extent, 0.0f};
}

}  // namespace platform
