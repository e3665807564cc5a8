#include "core/bullet_controller.h"

#include "core/bullet_system.h"
#include "platform/scene/component_registry.h"

using namespace platform;

void BulletController::OnEnable() {
    // Switching off ends the timer, so a reused bullet always gets its full lifetime.
    if (!system_) system_ = &BulletSystem::Of(gameObject().world());
    system_->Enable(*this);
    isFire = true;
}

void BulletController::Start() {
    // An Update would first run after Start; the flight waits for it too.
    started_ = true;
    system_->Started(*this);
}

void BulletController::OnDisable() {
    isFire = false;
    system_->Disable(*this);
}

void BulletController::RegisterType() {
    ComponentRegistry::Instance()
        .Register<BulletController>("BulletController")
        .Field("speed", &BulletController::speed)
        .Field("timeDisappear", &BulletController::timeDisappear)
        .Field("dir", &BulletController::dir)
        .Field("isFire", &BulletController::isFire);
}
