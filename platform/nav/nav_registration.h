#pragma once

namespace platform {

class ComponentRegistry;

// NavAgent with all its fields.
void RegisterNavComponents(ComponentRegistry& registry);

}  // namespace platform
