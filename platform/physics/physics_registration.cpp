/*
 * Registers the collider types and LayerCollisionMatrix by name, tying field names to members.
 */
#include "platform/physics/physics_registration.h"

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/layer_collision_matrix.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/component_registry.h"

namespace platform {

namespace {

// Binds the fields every collider inherits, then returns the builder so the caller can chain the
// fields of its own shape.
template <class T>
TypeBuilder<T> RegisterCollider(ComponentRegistry& registry, std::string name) {
    auto builder = registry.Register<T>(std::move(name));
    // The builder's type depends on T, so the template keyword is needed for Field<bool> to parse.
    // The members belong to Collider, so &T::center is a pointer to a member of Collider, not of
    // T.
    builder.template Field<bool>("isTrigger", &T::isTrigger).template Field<Vec3>("center", &T::center);
    return builder;
}

}  // namespace

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    RegisterCollider<SphereCollider>(registry, "SphereCollider").Field("radius", &SphereCollider::radius);
    RegisterCollider<BoxCollider>(registry, "BoxCollider").Field("size", &BoxCollider::size);
    RegisterCollider<CapsuleCollider>(registry, "CapsuleCollider")
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
    registry.Register<LayerCollisionMatrix>("LayerCollisionMatrix").Field("ignore", &LayerCollisionMatrix::ignore);
}

}  // namespace platform
