#pragma once

namespace platform {

class ComponentRegistry;

// ParticleSystem with its fields.
void RegisterParticleComponents(ComponentRegistry& registry);

}  // namespace platform
