#pragma once

namespace platform {

class ComponentRegistry;

// SphereCollider, BoxCollider and CapsuleCollider with all their fields.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace platform
