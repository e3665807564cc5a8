/*
 * Ties field names to NavAgent's members so that the registry knows them by name.
 */
#include "platform/nav/nav_registration.h"

#include "platform/nav/nav_agent.h"
#include "platform/scene/component_registry.h"

namespace platform {

void RegisterNavComponents(ComponentRegistry& registry) {
    // Only the public settings are listed; destination and velocity are run-time state, set
    // through SetDestination and NavSystem::Step.
    registry.Register<NavAgent>("NavAgent")
        .Field("speed", &NavAgent::speed)
        .Field("acceleration", &NavAgent::acceleration)
        .Field("angularSpeed", &NavAgent::angularSpeed)
        .Field("stoppingDistance", &NavAgent::stoppingDistance)
        .Field("radius", &NavAgent::radius)
        .Field("isStopped", &NavAgent::isStopped)
        .Field("updateRotation", &NavAgent::updateRotation);
}

}  // namespace platform
