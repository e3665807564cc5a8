#pragma once

#include "platform/physics/collider.h"

namespace platform {

// Axis-aligned in world space: a rotated object gets the box that encloses its turned shape,
// which is exact for quarter turns (the track's obstacles) and a little loose otherwise.
class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(ShapeKind::Box) {}

    Vec3 size{1.0f};

    [[nodiscard]] WorldShape worldShape() const override;
};

}  // namespace platform
