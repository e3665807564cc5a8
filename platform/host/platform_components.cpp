#include "platform/host/platform_components.h"

#include "platform/audio/audio_source.h"
#include "platform/particles/particle_components.h"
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
}

void InstallPlatformSystems(World& world) { InstallUiHooks(world); }

}  // namespace platform
