#include "platform/host/platform_components.h"

#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/nav/nav_agent.h"
#include "platform/particles/particle_components.h"
#include "platform/physics/physics_registration.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_components.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_call.h"
#include "platform/scene/world.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_module.h"

namespace platform {

void RegisterPlatformComponents(ComponentRegistry& registry) {
    RegisterSceneComponents(registry);
    RegisterAudioComponents(registry);
    RegisterUiComponents(registry);
    RegisterRenderComponents(registry);
    RegisterParticleComponents(registry);
    RegisterPhysicsComponents(registry);
    RegisterNavComponents(registry);
    RegisterAnimComponents(registry);
}

void InstallPlatformSystems(World& world) {
    InstallUiHooks(world);
    InstallPhysics(world);
}

}  // namespace platform
