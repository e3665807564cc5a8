// Stand-in for the crowd member while its own source is being written: enough for the crowd to
// spawn, move and remove members. The build drops this file once combat/char_controller.cpp
// exists.
#include <algorithm>

#include "combat/char_controller.h"
#include "crowd/player_controller.h"
#include "platform/scene/component_registry.h"

using namespace platform;

void CharController::Awake() { hp = 3; }
void CharController::OnEnable() { isFall = false; }
void CharController::Update() {}
void CharController::OnTriggerEnter(Collider& /*other*/) {}

void CharController::OnDie() {
    if (PlayerController* crowd = PlayerController::Instance) {
        auto& list = crowd->listChars;
        list.erase(std::remove(list.begin(), list.end(), Ref<CharController>(this)), list.end());
    }
    gameObject().SetActive(false);
}

void CharController::OnHit() {}
void CharController::ShootBullet() {}
void CharController::AimingTarget(TransformRef /*target*/) {}
void CharController::AimingTargetRandom() {}
void CharController::OnEnding() {}
Routine CharController::CoShootBullet() { co_return; }
Routine CharController::CoAimingTarget(TransformRef /*target*/) { co_return; }
Routine CharController::CoAimingTargetRandom() { co_return; }

void CharController::RegisterType() {
    ComponentRegistry::Instance()
        .Register<CharController>("CharController")
        .Field("isLeft", &CharController::isLeft)
        .Field("timePerShoot", &CharController::timePerShoot);
}
