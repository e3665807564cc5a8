// Registers every engine component type and installs the engine's per-frame systems.
#pragma once

namespace platform {

class ComponentRegistry;
class World;

void RegisterPlatformComponents(ComponentRegistry& registry);
void InstallPlatformSystems(World& world);

}  // namespace platform
