// BossController: the boss of every third level. Its look and hit points follow its place in
// the twelve-level cycle; in the fight it turns to a random member twice a second and fires a
// burst of three, and every crowd bullet that reaches it takes one hit point.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/scene/resources.h"

namespace platform {
class Collider;
}

class BossController : public platform::Component {
public:
    std::int32_t currentHP = 50;
    std::int32_t maxHP = 50;
    std::vector<platform::ObjectHandle> arSkin;
    std::vector<std::int32_t> arHP;

    void LoadBossStatus();
    // The boss stage (0 to 3) of a level: its place among the four bosses of each cycle.
    [[nodiscard]] static int StageFor(std::int32_t currentLevel);

    void AimingTarget();
    platform::Routine CoAimingTarget();
    void OnHit();
    void OnDie();

    void Awake() override;
    void OnTriggerEnter(platform::Collider& other) override;

    static void RegisterType();

private:
    void FireAt(platform::TransformRef target);

    platform::TemplateRef bullet_;
};
