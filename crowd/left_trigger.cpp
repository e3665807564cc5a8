#include "crowd/left_trigger.h"

#include "crowd/player_controller.h"
#include "platform/scene/component_registry.h"
#include "platform/sys/console.h"
#if THRONG_HAS_PHYSICS
#include "platform/physics/collider.h"
#endif

void LeftTrigger::Enter(platform::Component& other) {
    if (!other.gameObject().CompareTag("Portal")) return;
    PlayerController* crowd = PlayerController::Instance;
    if (crowd && crowd->totalCountLeft >= 1) crowd->TriggerPortal(other);
}

void LeftTrigger::OnTriggerEnter([[maybe_unused]] platform::Collider& other) {
#if THRONG_HAS_PHYSICS
    Enter(other);
#endif
}

void LeftTrigger::RegisterType() { platform::ComponentRegistry::Instance().Register<LeftTrigger>("LeftTrigger"); }
