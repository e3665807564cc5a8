// Interim stand-in for the steering agent until the real one lands from its own branch: same
// names, arrive-at-destination only (no separation, no acceleration). Replace wholesale on merge.
#pragma once

#include "platform/math/types.h"
#include "platform/scene/component.h"

namespace platform {

class ComponentRegistry;

class NavAgent : public Component {
public:
    float speed = 3.5f;
    float stoppingDistance = 0.0f;

    bool SetDestination(Vec3 target);
    [[nodiscard]] Vec3 destination() const { return destination_; }
    [[nodiscard]] bool hasDestination() const { return hasDestination_; }

    void Update() override;

private:
    Vec3 destination_{0.0f};
    bool hasDestination_ = false;
};

void RegisterNavComponents(ComponentRegistry& registry);

}  // namespace platform
