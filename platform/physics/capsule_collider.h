#pragma once

#include "platform/physics/collider.h"

namespace platform {

// `height` is end to end, caps included; `direction` picks the local axis (0 x, 1 y, 2 z).
// The radius grows with the larger of the two other axes' scale, the height with its own.
class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(ShapeKind::Capsule) {}

    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    [[nodiscard]] WorldShape worldShape() const override;
};

}  // namespace platform
