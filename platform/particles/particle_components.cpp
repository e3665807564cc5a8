/*
 * Binds ParticleSystem's settings and two of its methods to string names in a ComponentRegistry,
 * each through a member pointer. The strings are what name-based lookup sees, so a member can be
 * renamed in C++ without touching them.
 */
#include "platform/particles/particle_components.h"

#include "platform/particles/particle_system.h"
#include "platform/render/render_components.h"
#include "platform/scene/component_registry.h"

namespace platform {

void RegisterParticleComponents(ComponentRegistry& registry) {
    // "enabled" goes through ReadEnabledField instead of a member pointer. Play and Clear are
    // bound as methods; Stop, which takes a StopBehavior, is not.
    registry.Register<ParticleSystem>("ParticleSystem")
        .Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("bursts", &ParticleSystem::bursts)
        .Field("shape", &ParticleSystem::shape)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("look", &ParticleSystem::look)
        .Custom("enabled", ReadEnabledField)
        .Method("Play", &ParticleSystem::Play)
        .Method("Clear", &ParticleSystem::Clear);
}

}  // namespace platform
