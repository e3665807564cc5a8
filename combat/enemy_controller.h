// EnemyController: one track enemy. Dies from one crowd bullet or together with the crowd member
// that touches it; stands down for good once the crowd has passed it or the ending starts.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace platform {
class Animator;
class NavAgent;
}  // namespace platform

class EnemyController : public platform::Component {
public:
    void OnDie();

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider& other) override;

    static void RegisterType();

private:
    platform::Ref<platform::NavAgent> agent_;
    platform::Ref<platform::Animator> anim_;
};
