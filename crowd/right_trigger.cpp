/*
 * Passes a gate on to the crowd's TriggerPortal when this volume enters it. Objects without the
 * Portal tag are ignored, and a gate has no effect through here while the right half is empty.
 */
#include "crowd/right_trigger.h"

#include "crowd/player_controller.h"
#include "platform/physics/collider.h"
#include "platform/scene/component_registry.h"
#include "platform/sys/console.h"

void RightTrigger::Enter(platform::Component& other) {
    if (!other.gameObject().CompareTag("Portal")) return;
    platform::Console::Log("right trigger");
    PlayerController* crowd = PlayerController::Instance;
    if (crowd && crowd->totalCountRight >= 1) crowd->TriggerPortal(other);
}

void RightTrigger::OnTriggerEnter(platform::Collider& other) { Enter(other); }

void RightTrigger::RegisterType() { platform::ComponentRegistry::Instance().Register<RightTrigger>("RightTrigger"); }
