#include "platform/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>

namespace platform {

WorldShape CapsuleCollider::worldShape() const {
    const int axis = std::clamp(direction, 0, 2);
    const Vec3 s = glm::abs(transform().lossyScale());
    const float r = radius * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    const float half = std::max(0.0f, 0.5f * height * s[axis] - r);
    Vec3 along(0.0f);
    along[axis] = 1.0f;
    // Members face where they run: an upright capsule turned about y stays upright.
    const bool keepsAxis = axis == 1 ? transform().uprightInWorld() : transform().unrotatedInWorld();
    if (!keepsAxis) along = transform().rotation() * along;
    return {ShapeKind::Capsule, WorldCenter(), along * half, r};
}

}  // namespace platform
