#include "core/bullet_controller.h"

#include "platform/scene/component_registry.h"
#include "platform/time/time.h"

using namespace platform;

void BulletController::OnEnable() {
    // Switching off ends the routine, so a reused bullet always gets its full lifetime.
    StartCoroutine(CoDisappear());
    isFire = true;
}

void BulletController::OnDisable() { isFire = false; }

void BulletController::Update() {
    if (isFire) transform().Translate(dir * (speed * Time::deltaTime()));
}

Routine BulletController::CoDisappear() {
    co_await WaitForSeconds{timeDisappear};
    gameObject().SetActive(false);
}

void BulletController::RegisterType() {
    ComponentRegistry::Instance()
        .Register<BulletController>("BulletController")
        .Field("speed", &BulletController::speed)
        .Field("timeDisappear", &BulletController::timeDisappear)
        .Field("dir", &BulletController::dir)
        .Field("isFire", &BulletController::isFire);
}
