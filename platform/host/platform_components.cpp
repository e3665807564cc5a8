/*
 * Gathers the engine modules' own registration and install calls behind two functions, one filling
 * a ComponentRegistry with component types, the other attaching systems to a World. Neither keeps
 * any state here.
 */
#include "platform/host/platform_components.h"

#include "platform/anim/anim_registration.h"
#include "platform/audio/audio_source.h"
#include "platform/nav/nav_registration.h"
#include "platform/nav/nav_system.h"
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

// Physics runs in the fixed steps; steering and UI clicks at the end of each frame.
void InstallPlatformSystems(World& world) {
    InstallPhysics(world);
    // Does nothing new for a world that already has a navigation system, such as one created when
    // an agent was enabled earlier through NavSystem::Of: it returns the existing one.
    InstallNavigation(world);
    InstallUiHooks(world);
}

}  // namespace platform
