#pragma once

#include "platform/scene/load_context.h"
#include "platform/scene/resources.h"

namespace platform {

class Component;
class ComponentRegistry;

// Camera, MeshRenderer and SpriteRenderer, with their fields.
void RegisterRenderComponents(ComponentRegistry& registry);

// Reads "enabled": false into SetEnabled, for the components that can be switched off alone.
void ReadEnabledField(Component& component, const Json& value, LoadContext& ctx);

}  // namespace platform
