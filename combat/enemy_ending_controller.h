// EnemyEndingController: one enemy of the ending squad. Eight hit points; once the squad opens
// fire it turns to a random crowd member about once a second and shoots at it.
#pragma once

#include <cstdint>

#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/scene/resources.h"

class EnemyEndingController : public platform::Component {
public:
    void AimingTargetRandom();
    void ShootBullet();
    void OnHit();
    void OnDie();

    platform::Routine CoAimingTargetRandom();
    platform::Routine CoShootBullet();

    void Awake() override;
    void OnTriggerEnter(platform::Collider& other) override;

    [[nodiscard]] std::int32_t currentHp() const { return hp; }

    // The bullet template it fires.
    [[nodiscard]] const platform::TemplateRef& bullet() const { return bullet_; }

    static void RegisterType();

private:
    std::int32_t hp = 2;
    platform::TemplateRef bullet_;
};
