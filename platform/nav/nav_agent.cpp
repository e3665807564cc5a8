#include "platform/nav/nav_agent.h"

#include <cmath>

#include "platform/scene/component_registry.h"
#include "platform/time/time.h"

namespace platform {

bool NavAgent::SetDestination(Vec3 target) {
    destination_ = target;
    hasDestination_ = true;
    return true;
}

void NavAgent::Update() {
    if (!hasDestination_) return;
    Transform& t = transform();
    const Vec3 at = t.position();
    Vec3 to{destination_.x - at.x, 0.0f, destination_.z - at.z};
    const float distance = std::sqrt(to.x * to.x + to.z * to.z);
    if (distance <= stoppingDistance || distance <= 1e-5f) return;
    const float step = speed * Time::deltaTime();
    to *= (step >= distance ? distance : step) / distance;
    t.SetPosition(at + to);
    t.LookAt(at + to * 2.0f);
}

void RegisterNavComponents(ComponentRegistry& registry) {
    registry.Register<NavAgent>("NavAgent")
        .Field("speed", &NavAgent::speed)
        .Field("stoppingDistance", &NavAgent::stoppingDistance);
}

}  // namespace platform
