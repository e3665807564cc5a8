#pragma once

namespace platform {

class ComponentRegistry;

// Animator with all its fields.
void RegisterAnimComponents(ComponentRegistry& registry);

}  // namespace platform
