#include "platform/physics/collider.h"

#include "platform/physics/physics_world.h"
#include "platform/scene/world.h"

namespace platform {

// The World tears objects down without OnDisable, so a collider leaves on its own.
Collider::~Collider() {
    if (!physics_) return;
    physics_->Remove(*this);
    ++physics_->collidersDestroyed_;
}

void Collider::OnEnable() { (physics_ ? *physics_ : PhysicsWorld::Of(gameObject().world())).Add(*this); }

void Collider::OnDisable() {
    if (physics_) physics_->Remove(*this);
}

Vec3 Collider::WorldCenter() const {
    if (center == Vec3(0.0f)) return transform().position();
    return transform().TransformPoint(center);
}

}  // namespace platform
