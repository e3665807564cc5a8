#pragma once

#include "platform/physics/collider.h"

namespace platform {

// The radius grows with the largest axis of the object's scale.
class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(ShapeKind::Sphere) {}

    float radius = 0.5f;

    [[nodiscard]] WorldShape worldShape() const override;
};

}  // namespace platform
