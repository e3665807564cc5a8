// CharController: one crowd member. Walks after its half's anchor, shoots forward while the crowd
// runs, dies on track enemies and obstacles, falls into pits, takes enemy bullets at the end and
// aims at chosen targets during the ending.
#pragma once

#include <cstdint>

#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/scene/resources.h"

namespace platform {
class Animator;
class Collider;
class NavAgent;
}  // namespace platform

class CharController : public platform::Component {
public:
    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::NavAgent> agent;
    bool isLeft = true;
    bool isJump = false;
    bool isFall = false;
    bool isFighting = false;
    bool isFightingBoss = false;
    float timePerShoot = 0.5f;
    std::int32_t hp = 2;

    void OnDie();
    void OnHit();
    void ShootBullet();
    void AimingTarget(platform::TransformRef target);
    void AimingTargetRandom();
    void OnEnding();

    platform::Routine CoShootBullet();
    platform::Routine CoAimingTarget(platform::TransformRef target);
    platform::Routine CoAimingTargetRandom();

    void Awake() override;
    void Preallocate() override;
    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider& other) override;

    // The bullet template it fires.
    [[nodiscard]] const platform::TemplateRef& bullet() const { return bullet_; }

    static void RegisterType();

private:
    void LowerHalfCount();
    void LeaveCrowdList();
    void OnBulletEnemy(platform::Collider& bullet);
    // The track's hazards: an enemy and an obstacle kill at once, an abyss starts a fall.
    enum class Hazard : std::uint8_t { Enemy, Obstacle, Abyss };
    void OnHazard(Hazard hazard);
    void Fall();

    platform::TemplateRef bullet_;
};
