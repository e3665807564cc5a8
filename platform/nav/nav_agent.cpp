/*
 * Holds an agent's destination and its membership in the world's NavSystem, whose Step does the
 * moving.
 */
#include "platform/nav/nav_agent.h"

#include <cmath>

#include "platform/nav/nav_system.h"
#include "platform/scene/world.h"

namespace platform {

// The World tears objects down without OnDisable, so an agent leaves on its own.
NavAgent::~NavAgent() {
    if (system_) system_->Remove(*this);
}

// Add stores the system in system_, so only the first enable has to look it up.
void NavAgent::OnEnable() { (system_ ? *system_ : NavSystem::Of(gameObject().world())).Add(*this); }

void NavAgent::OnDisable() {
    if (system_) system_->Remove(*this);
    velocity_ = Vec3(0.0f);
}

void NavAgent::SetDestination(Vec3 target) {
    destination_ = target;
    hasDestination_ = true;
}

void NavAgent::ResetPath() { hasDestination_ = false; }

float NavAgent::remainingDistance() const {
    if (!hasDestination_) return 0.0f;
    // Height is ignored: 3 along x and 4 along z gives 5.
    const Vec3 d = destination_ - transform().position();
    return std::sqrt(d.x * d.x + d.z * d.z);
}

void NavAgent::Warp(Vec3 position) {
    transform().SetPosition(position);
    velocity_ = Vec3(0.0f);
}

}  // namespace platform
